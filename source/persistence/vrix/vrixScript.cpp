// Registration of Vrix with the script engine and the engine interface: the
// class, its fields and methods, and VrixWrite, VrixRead and GenerateVrixSchema.
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "persistence/vrix/vrix.h"

namespace
{
// Exposes Vrix to the script language and to the engine's export interface. Static type records
// come first, then registerFields binds the members to script field names, and the thin wrapper
// functions are bound to script names by the macros further down. The methods work on a live Vrix
// object and use whatever settings it holds, while VrixWrite and VrixRead build a temporary Vrix
// for one call and take the format from their arguments. Both ways of reading go through
// placeReadRoot, so a tree handed to script gets a group when it has none.
constexpr const char* kVrixDoc = "Writes objects to files and reads them back (Vrix persistence).";

// Pairs each mode that can be named with its script text. FormatInvalid is left out on purpose of
// the lookup: it marks a failed search and is not a mode to choose.
constexpr EnumTable::Value kFormatModeValues[] = {
    {Vrix::FormatXml, "xml", nullptr},
    {Vrix::FormatBinary, "binary", nullptr},
};
// The count is written by hand, because the pointer carries no length. A mode added to
// kFormatModeValues stays invisible until the 2 is raised with it.
constexpr EnumTable kFormatModeTable = {2, kFormatModeValues};

// Both the engine interface and the console type below draw on this record, so the names in
// kFormatModeTable serve the two of them.
EngineSimpleTypeInfo<Vrix::FormatMode> gFormatModeType("_VrixFormatMode", &EngineExportScope::root(),
                                                       "The read/write formats of Vrix.", EngineTypeKindEnum,
                                                       &kFormatModeTable);
// Holds -1 at first and is handed by address to gTypeVrixFormatMode. registerFields passes it by
// value, so the real type id has to be in place before that method runs.
std::int32_t TypeVrixFormatMode = -1;
// Statics of one source file are constructed in the order they are defined, so gFormatModeType is
// complete by the time its address is taken here. Keep that order.
EnumConsoleBaseType gTypeVrixFormatMode(&TypeVrixFormatMode, "Type_VrixFormatMode", "_VrixFormatMode",
                                        &gFormatModeType);

// Same pattern as the format type: the id variable starts at -1 and the type object gets its
// address.
std::int32_t gTypeVrixRefId = -1;
SimObjectRefConsoleBaseType<Vrix> gTypeVrixRef(&gTypeVrixRefId, "TypeVrixRef");
} // namespace

// SimObject is named as the parent here and again in staticGetType, once for the console and once
// for the engine interface. A change of base class has to be made in both places.
ConcreteClassRep<Vrix> Vrix::sClassRep("Vrix", "TypeVrix", &SimObject::sClassRep, "", kVrixDoc);

// The record is a function-local static, built on the first call and not at program start. Its
// initialiser asks SimObject for its record first, so the parent exists whatever order the source
// files are initialised in. Later calls return the same pointer, which may therefore be compared
// by address.
const EngineTypeInfo* Vrix::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<Vrix, _Private::_ConcreteClassBase<Vrix>>> sType(
        "Vrix", &EngineExportScope::root(), kVrixDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Vrix::getType() const
{
    return staticGetType();
}

void Vrix::registerFields()
{
    // Brings in the fields that SimObject registers; without this call they would be missing from
    // Vrix.
    SimObject::registerFields();
    // Fields are bound by their offset within Vrix and not through setters. A check added to
    // setFormatMode or its siblings would therefore not cover assignments made to the field.
    addTypedField("Format", TypeVrixFormatMode, fieldOffset(&Vrix::mFormatMode),
                  "The read/write format that should be used.");
    addTypedField("JSONStrict", TypeBool, fieldOffset(&Vrix::mJSONStrict),
                  "Whether to write JSON that is strictly compatible with RFC4627 or not.\n");
    addTypedField("BinaryCompression", TypeBool, fieldOffset(&Vrix::mBinaryCompression),
                  "Whether ZIP compression is used on binary formatting or not.\n");
    addTypedField("WriteDefaults", TypeBool, fieldOffset(&Vrix::mWriteDefaults),
                  "Whether to write static fields that are at their default or not.\n");
    addTypedField("ProgenitorUpdate", TypeBool, fieldOffset(&Vrix::mProgenitorUpdate),
                  "Whether to update each type instances file-progenitor or not.\n");
    addTypedField("AutoFormat", TypeBool, fieldOffset(&Vrix::mAutoFormat),
                  "Whether the format type is automatically determined by the filename extension or not.\n");
    // The three extension fields matter only while AutoFormat is on; otherwise the Format field
    // decides.
    addTypedField("AutoFormatXmlExtension", TypeString, fieldOffset(&Vrix::mAutoFormatXmlExtension),
                  "When using auto-format, this is the extension (end of filename) used to detect the XML "
                  "format.\n");
    addTypedField("AutoFormatBinaryExtension", TypeString, fieldOffset(&Vrix::mAutoFormatBinaryExtension),
                  "When using auto-format, this is the extension (end of filename) used to detect the BINARY "
                  "format.\n");
    // Script reaches this ending as a field only, whereas the XML and binary endings also have get
    // and set methods below.
    addTypedField("AutoFormatJSONExtension", TypeString, fieldOffset(&Vrix::mAutoFormatJSONExtension),
                  "When using auto-format, this is the extension (end of filename) used to detect the JSON "
                  "format.\n");
}

// ---- Methods ---------------------------------------------------------------

namespace
{
// An unknown name leaves the current mode as it was. This differs from formatOrXml, which replaces
// an unknown name with XML.
void vrixSetFormat(Vrix* vrix, const char* format)
{
    const Vrix::FormatMode mode = Vrix::getFormatModeEnum(format);
    if (mode == Vrix::FormatInvalid)
    {
        // Passing null for %s is undefined in printf-style formatting, so a null text is printed
        // as an empty one. The other warnings here do the same with the file name.
        Con::warnLine("Vrix::setFormat() - Invalid format mode used: '%s'.", format ? format : "");
        return;
    }
    vrix->setFormatMode(mode);
}
// Script receives the mode as text, not as the number of the enum value.
const char* vrixGetFormat(Vrix* vrix)
{
    return Vrix::getFormatModeDescription(vrix->getFormatMode());
}
void vrixSetAutoFormat(Vrix* vrix, bool value)
{
    vrix->setAutoFormat(value);
}
bool vrixGetAutoFormat(Vrix* vrix)
{
    return vrix->getAutoFormat();
}
void vrixSetWriteDefaults(Vrix* vrix, bool value)
{
    vrix->setWriteDefaults(value);
}
bool vrixGetWriteDefaults(Vrix* vrix)
{
    return vrix->getWriteDefaults();
}
void vrixSetProgenitorUpdate(Vrix* vrix, bool value)
{
    vrix->setProgenitorUpdate(value);
}
bool vrixGetProgenitorUpdate(Vrix* vrix)
{
    return vrix->getProgenitorUpdate();
}
void vrixSetXmlExtension(Vrix* vrix, const char* extension)
{
    vrix->setAutoFormatXmlExtension(extension);
}
// The pointer owns nothing. It points into the buffer of the String behind it and holds good only
// while that String lives unchanged.
const char* vrixGetXmlExtension(Vrix* vrix)
{
    return vrix->getAutoFormatXmlExtension().c_str();
}
void vrixSetBinaryExtension(Vrix* vrix, const char* extension)
{
    vrix->setAutoFormatBinaryExtension(extension);
}
const char* vrixGetBinaryExtension(Vrix* vrix)
{
    return vrix->getAutoFormatBinaryExtension().c_str();
}
void vrixSetBinaryCompression(Vrix* vrix, bool value)
{
    vrix->setBinaryCompression(value);
}
bool vrixGetBinaryCompression(Vrix* vrix)
{
    return vrix->getBinaryCompression();
}
void vrixSetJSONStrict(Vrix* vrix, bool value)
{
    vrix->setJSONStrict(value);
}
bool vrixGetJSONStrict(Vrix* vrix)
{
    return vrix->getJSONStrict();
}
// Uses the object's settings as they stand, auto-format included, so the file name's ending may
// choose the format. The null object is turned away here, while the file name goes on to
// Vrix::write unchecked.
bool vrixWrite(Vrix* vrix, SimObject* object, const char* fileName)
{
    if (!object)
    {
        Con::warnLine("Vrix::write() - Tried to write a NULL object to file '%s'.", fileName ? fileName : "");
        return false;
    }
    return vrix->write(object, fileName);
}
/// A tree read for script has no other owner: its root joins the group a
/// top-level declaration would ($instantGroup's, else the root group).
SimObject* placeReadRoot(SimObject* object)
{
    // Null passes straight through, which lets callers test the result once, after this call. An
    // object that already has a group stays there.
    if (!object || object->getGroup())
        return object;
    const char* instantGroup = Con::getVariableText("$instantGroup");
    // An empty variable skips the lookup. If the text names nothing, or names an object that is
    // not a SimGroup, the cast yields null and the root group is used instead.
    SimGroup* group = instantGroup[0] ? dynamic_cast<SimGroup*>(Sim::lookupObject(instantGroup)) : nullptr;
    if (!group)
        group = Sim::getRootGroup();
    // Without even a root group the object is returned ungrouped, and the caller still gets it.
    if (group)
        group->addObject(object);
    return object;
}

// The group, not the caller, holds the returned object. Placement may come before the null test
// because placeReadRoot accepts null.
SimObject* vrixRead(Vrix* vrix, const char* fileName)
{
    SimObject* object = placeReadRoot(vrix->read(fileName));
    if (!object)
        Con::warnLine("Vrix::read() - Could not read object from file '%s'.", fileName ? fileName : "");
    return object;
}

/// The named mode, or XML (after the lookup's warning) for any other name.
Vrix::FormatMode formatOrXml(const char* format)
{
    // For example, "binary" gives FormatBinary, while a name that is not in use gives
    // FormatInvalid and so ends as FormatXml. Callers never see FormatInvalid.
    const Vrix::FormatMode mode = Vrix::getFormatModeEnum(format);
    return mode == Vrix::FormatInvalid ? Vrix::FormatXml : mode;
}

bool vrixWriteFunction(SimObject* object, const char* fileName, const char* format, bool compressed)
{
    if (!object)
    {
        Con::warnLine("VrixWrite() - Could not find object to write to file '%s'.", fileName ? fileName : "");
        return false;
    }
    // A local Vrix carries the settings of this one call, so nothing set here leaks into later
    // writes.
    Vrix vrix;
    vrix.setFormatMode(formatOrXml(format));
    // Compression is applied to binary output alone. With the defaults "xml" and true, the test
    // fails and the compressed argument has no effect.
    if (vrix.getFormatMode() == Vrix::FormatBinary)
        vrix.setBinaryCompression(compressed);
    // The format argument alone decides the form, whatever the name's ending.
    vrix.setAutoFormat(false);
    return vrix.write(object, fileName);
}

// Returns the object's id as text by value, so the result does not depend on the local Vrix or on
// the object's own buffer.
String vrixReadFunction(const char* fileName, const char* format)
{
    Vrix vrix;
    vrix.setFormatMode(formatOrXml(format));
    // With auto-format off, the default "xml" applies even to a file whose name has the binary
    // ending. Reading a binary file takes an explicit "binary".
    vrix.setAutoFormat(false);
    // The local Vrix ends with this function, so the tree needs its place in a group before the
    // return.
    SimObject* object = placeReadRoot(vrix.read(fileName));
    if (!object)
    {
        Con::warnLine("VrixRead() - Could not read object from file '%s'.", fileName ? fileName : "");
        // The empty string is the failure value that script tests for; no partial result is
        // returned.
        return String();
    }
    return String(object->getIdString());
}

// Needs no Vrix object, since the generator is a static method.
bool generateVrixSchemaFunction()
{
    return Vrix::generateVrixSchema();
}
} // namespace

ENGINE_EXPORT_CREATE(Vrix);
ENGINE_EXPORT_STATIC_GET_TYPE(Vrix);

// The prototype and usage strings are plain text that the compiler does not compare with the
// wrapper. Change them by hand whenever the wrapper's parameters change.
ENGINE_SCRIPT_METHOD(
    Vrix, setFormat, vrixSetFormat, "void setFormat( const char* format )",
    "(format) - Sets the format that Vrix should use to read/write.\n@param format The format "
    "to use: 'xml' or 'binary'.");
// The variant ending in 0 is for wrappers whose only parameter is the Vrix object itself.
ENGINE_SCRIPT_METHOD0(
    Vrix, getFormat, vrixGetFormat, "const char* getFormat()",
    "() - Gets the format that Vrix should use to read/write.\n@return The format that Vrix "
    "should use to read/write.");
ENGINE_SCRIPT_METHOD(Vrix, setAutoFormat, vrixSetAutoFormat, "void setAutoFormat( bool autoFormat )",
                     "(autoFormat) Sets whether the format type is automatically determined by the filename "
                     "extension or not.");
ENGINE_SCRIPT_METHOD0(Vrix, getAutoFormat, vrixGetAutoFormat, "bool getAutoFormat()",
                      "() Gets whether the format type is automatically determined by the filename extension "
                      "or not.");
ENGINE_SCRIPT_METHOD(Vrix, setWriteDefaults, vrixSetWriteDefaults,
                     "void setWriteDefaults( bool writeDefaults )",
                     "(writeDefaults) Sets whether to write static fields that are at their default or not.");
ENGINE_SCRIPT_METHOD0(Vrix, getWriteDefaults, vrixGetWriteDefaults, "bool getWriteDefaults()",
                      "() Gets whether to write static fields that are at their default or not.");
ENGINE_SCRIPT_METHOD(Vrix, setProgenitorUpdate, vrixSetProgenitorUpdate,
                     "void setProgenitorUpdate( bool progenitorUpdate )",
                     "(progenitorUpdate) Sets whether to update each type instances file-progenitor or not.");
ENGINE_SCRIPT_METHOD0(Vrix, getProgenitorUpdate, vrixGetProgenitorUpdate, "bool getProgenitorUpdate()",
                      "() Gets whether to update each type instances file-progenitor or not.");
// The script name and the wrapper's name differ here. Scripts depend on the former, so only the
// wrapper can be renamed freely.
ENGINE_SCRIPT_METHOD(Vrix, setAutoFormatXmlExtension, vrixSetXmlExtension,
                     "void setAutoFormatXmlExtension( const char* extension )",
                     "(extension) Sets the extension (end of filename) used to detect the XML format.");
ENGINE_SCRIPT_METHOD0(Vrix, getAutoFormatXmlExtension, vrixGetXmlExtension,
                      "const char* getAutoFormatXmlExtension()",
                      "() Gets the extension (end of filename) used to detect the XML format.");
ENGINE_SCRIPT_METHOD(Vrix, setAutoFormatBinaryExtension, vrixSetBinaryExtension,
                     "void setAutoFormatBinaryExtension( const char* extension )",
                     "(extension) Sets the extension (end of filename) used to detect the Binary format.");
ENGINE_SCRIPT_METHOD0(Vrix, getAutoFormatBinaryExtension, vrixGetBinaryExtension,
                      "const char* getAutoFormatBinaryExtension()",
                      "() Gets the extension (end of filename) used to detect the Binary format.");
ENGINE_SCRIPT_METHOD(Vrix, setBinaryCompression, vrixSetBinaryCompression,
                     "void setBinaryCompression( bool compressed )",
                     "(compressed) - Sets whether ZIP compression is used on binary formatting or not.");
ENGINE_SCRIPT_METHOD0(Vrix, getBinaryCompression, vrixGetBinaryCompression, "bool getBinaryCompression()",
                      "() - Gets whether ZIP compression is used on binary formatting or not.");
ENGINE_SCRIPT_METHOD(
    Vrix, setJSONStrict, vrixSetJSONStrict, "void setJSONStrict( bool jsonStrict )",
    "(jsonStrict) - Sets whether to write JSON that is strictly compatible with RFC4627 or not.");
ENGINE_SCRIPT_METHOD0(Vrix, getJSONStrict, vrixGetJSONStrict, "bool getJSONStrict()",
                      "() - Gets whether to write JSON that is strictly compatible with RFC4627 or not.");
ENGINE_SCRIPT_METHOD(
    Vrix, write, vrixWrite, "bool write( SimObject* obj, const char* filename )",
    "(object, filename) - Writes an object to a file using Vrix.\n@param object The object to "
    "write.\n@param filename The filename to write to.\n@return Whether the write was "
    "successful or not.");
// The wrapper returns a pointer, and null reaches script as an empty string, the same failure
// value that VrixRead gives.
ENGINE_SCRIPT_METHOD(
    Vrix, read, vrixRead, "SimObject* read( const char* filename )",
    "(filename) - Read an object from a file using Vrix.\n@param filename The filename to read "
    "from.\n@return (Object) The object read from the file or an empty string if failed.");

// The trailing values are defaults for the last parameters, matched from the right: format gets
// "xml" and compressed gets true. VrixWrite(obj, file) thus runs as VrixWrite(obj, file, "xml",
// true), while object and file name stay required.
ENGINE_SCRIPT_FUNCTION(
    VrixWrite, vrixWriteFunction,
    "bool VrixWrite( SimObject* simObject, const char* filename, const char* format, bool "
    "compressed )",
    "(object, filename, [format], [compressed]) - Writes an object to a file using Vrix.\n"
    "@param object The object to write.\n@param filename The filename to write to.\n@param "
    "format The file format to use.  Optional: Defaults to 'xml'.  Can be set to 'binary'.\n"
    "@param compressed Whether ZIP compression is used on binary formatting or not.  "
    "Optional: Defaults to 'true'.\n@return Whether the write was successful or not.",
    "xml", true);
// One trailing value, so only format may be omitted.
ENGINE_SCRIPT_FUNCTION(
    VrixRead, vrixReadFunction, "const char* VrixRead( const char* filename, const char* format )",
    "(filename, [format]) - Read an object from a file using Vrix.\n@param filename The "
    "filename to read from.\n@param format The file format to use.  Optional: Defaults to "
    "'xml'.  Can be set to 'binary'.\n@return (Object) The object read from the file or an "
    "empty string if failed.",
    "xml");

// No arguments, so the export takes no argument record.
QUENOR_EXPORT bool fnGenerateVrixSchema()
{
    // The thunk is instantiated for the function itself, so the call and its result type are fixed
    // at compile time; the string only names it.
    return EngineAPI::FunctionThunk<&generateVrixSchemaFunction>::call("GenerateVrixSchema");
}
// The cast to void* drops the function's type, so the functionType argument has to describe it.
// The name "fnGenerateVrixSchema" must stay equal to that of the exported function above.
static EngineFunctionInfo engineFunction_GenerateVrixSchema(
    "GenerateVrixSchema", &EngineExportScope::root(),
    "() - Generate a VRIX schema file of all engine types.\nThe schema file name is taken from the variable "
    "\"$pref::K7Z::VRIXSchema\".\n@return Whether the schema file was written or not.",
    "bool GenerateVrixSchema()", "fnGenerateVrixSchema",
    EngineAPI::FunctionThunk<&generateVrixSchemaFunction>::functionType(), nullptr,
    reinterpret_cast<void*>(&fnGenerateVrixSchema), 0);
// Empty because the function has no parameters, yet still needed: its address is a template
// argument below, which calls for an object with static storage.
static const EngineAPI::DefaultsOf<&generateVrixSchemaFunction>::Type engineDefaults_GenerateVrixSchema{};
using engineScript_GenerateVrixSchema =
    EngineAPI::ScriptFunction<&generateVrixSchemaFunction, &engineDefaults_GenerateVrixSchema>;
// Makes the function callable from script, next to the engine interface record above. The usage
// text appears in both and has to be kept in step by hand.
static ConsoleConstructor engineScriptRecord_GenerateVrixSchema(
    nullptr, "GenerateVrixSchema", &engineScript_GenerateVrixSchema::call,
    "() - Generate a VRIX schema file of all engine types.\nThe schema file name is taken from the variable "
    "\"$pref::K7Z::VRIXSchema\".\n@return Whether the schema file was written or not.",
    engineScript_GenerateVrixSchema::minArgs(0), engineScript_GenerateVrixSchema::maxArgs());
