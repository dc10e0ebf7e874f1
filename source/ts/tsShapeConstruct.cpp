// TSShapeConstructor: registration, attaching to loaded shapes, the
// callbacks, dumping and saving the shape and writing the change set back
// into the shape's script.
#include "ts/tsShapeConstruct.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "core/module.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/stringTable.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Default paths, used until the $pref variables bound to these three statics in the module's
// initialize are assigned something else.
String TSShapeConstructor::smCubeShapePath("core/art/shapes/unit_cube.dts");
String TSShapeConstructor::smSphereShapePath("core/art/shapes/unit_sphere.dts");
String TSShapeConstructor::smCapsuleShapePath("core/art/shapes/unit_capsule.dts");

namespace
{
constexpr const char* kGroupName = "TSShapeConstructorGroup";
constexpr const char* kConstructorDoc =
    "An object used to modify a DTS or COLLADA shape model after it has been loaded by the engine.\n\n"
    "@ingroup TSShapeConstructor";
constexpr const char* kCollada = "Has no effect on DTS files.";

/// The lines of text; a line ends at LF, CR or CR LF.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A terminator ends a line but does not open a new one, so a trailing line end adds no empty
    // entry, while blank lines inside the text are kept. For example "a\r\n\nb" gives "a", "" and
    // "b", and "a\n" gives just "a". Empty text gives no lines.
    while (start < text.size())
    {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
        // CR LF has to be consumed as one terminator; stepping over the CR alone would turn the LF
        // into an extra blank line.
        if (start < text.size() && text[start] == '\r')
        {
            ++start;
            if (start < text.size() && text[start] == '\n')
                ++start;
        }
        else if (start < text.size())
            ++start;
    }
    return lines;
}

constexpr EnumTable::Value kUpAxisValues[] = {
    {UPAXISTYPE_X_UP, "X_AXIS", ""},
    {UPAXISTYPE_Y_UP, "Y_AXIS", ""},
    {UPAXISTYPE_Z_UP, "Z_AXIS", ""},
    {UPAXISTYPE_COUNT, "DEFAULT", ""},
};
// The count is written by hand and has to change together with the array above.
constexpr EnumTable kUpAxisTable{4, kUpAxisValues};
constexpr EnumTable::Value kLodTypeValues[] = {
    {ColladaUtils::ImportOptions::DetectDTS, "DetectDTS", ""},
    {ColladaUtils::ImportOptions::SingleSize, "SingleSize", ""},
    {ColladaUtils::ImportOptions::TrailingNumber, "TrailingNumber", ""},
};
constexpr EnumTable kLodTypeTable{3, kLodTypeValues};
} // namespace

// The unnamed parameter serves to pick the overload for an enum type; its value is not used. The
// descriptor is a function-local static, so it is built on the first call and is ready even when a
// global in this file asks for it during static initialisation.
const EngineTypeInfo& engineEnumType(domUpAxisType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<domUpAxisType>> sType(
        "TSShapeConstructorUpAxis", &EngineExportScope::root(),
        "Axis to use for upwards direction when importing from Collada.\n\n@ingroup TSShapeConstructor",
        EngineTypeKindEnum, &kUpAxisTable);
    return *sType;
}
const EngineTypeInfo& engineEnumType(ColladaUtils::ImportOptions::eLodType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ColladaUtils::ImportOptions::eLodType>> sType(
        "TSShapeConstructorLodType", &EngineExportScope::root(), "", EngineTypeKindEnum, &kLodTypeTable);
    return *sType;
}

namespace
{
// The type object below receives the address of this id, and registerFields passes the id to
// addTypedField, so it has to be assigned before the fields are registered.
std::int32_t gTypeUpAxisId = -1;
EnumConsoleBaseType gTypeUpAxis(&gTypeUpAxisId, "TypeTSShapeConstructorUpAxis", "TSShapeConstructorUpAxis",
                                &engineEnumType(domUpAxisType{}));
std::int32_t gTypeLodTypeId = -1;
EnumConsoleBaseType gTypeLodType(&gTypeLodTypeId, "TypeTSShapeConstructorLodType",
                                 "TSShapeConstructorLodType",
                                 &engineEnumType(ColladaUtils::ImportOptions::eLodType{}));
std::int32_t gTypeConstructorRefId = -1;
SimObjectRefConsoleBaseType<TSShapeConstructor> gTypeConstructorRef(&gTypeConstructorRefId,
                                                                    "TypeTSShapeConstructorRef");

const char* emptySequenceField(void*, const char*)
{
    return "";
}
} // namespace

ConcreteClassRep<TSShapeConstructor> TSShapeConstructor::sClassRep("TSShapeConstructor",
                                                                   "TypeTSShapeConstructor",
                                                                   &SimObject::sClassRep, "",
                                                                   kConstructorDoc);

const EngineTypeInfo* TSShapeConstructor::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<TSShapeConstructor, _Private::_ConcreteClassBase<TSShapeConstructor>>>
        sType("TSShapeConstructor", &EngineExportScope::root(), kConstructorDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TSShapeConstructor::getType() const
{
    return staticGetType();
}

void TSShapeConstructor::registerFields()
{
    SimObject::registerFields();
    using Options = ColladaUtils::ImportOptions;
    const std::int32_t options = fieldOffset(&TSShapeConstructor::mOptions);
    // The import options live inside mOptions, but a field is registered by its offset from the
    // whole object, so the two offsets are added. If mOptions sat at 200 and a member 8 bytes into
    // it, the result would be 208. The static sample exists for measuring addresses; its values
    // are not read.
    auto option = [options](auto member)
    {
        static const Options sample;
        return options + std::int32_t(reinterpret_cast<const char*>(&(sample.*member)) -
                                      reinterpret_cast<const char*>(&sample));
    };
    beginFieldGroup("Media");
    addTypedField("baseShape", TypeStringFilename, fieldOffset(&TSShapeConstructor::mBaseShape),
                  "Specifies the path to the DTS or DAE file to be operated on by this object.\nSince the "
                  "TSShapeConstructor script must be in the same folder as the DTS or DAE file, it is "
                  "recommended to use a relative path so that the shape and script files can be copied to "
                  "another location without having to modify the path.");
    endFieldGroup("Media");
    beginFieldGroup("Collada");
    addTypedField("upAxis", gTypeUpAxisId, option(&Options::upAxis),
                  "Override the <up_axis> element in the COLLADA (.dae) file. No effect for DTS files.");
    addTypedField("unit", TypeF32, option(&Options::unit),
                  "Override the <unit> element in the COLLADA (.dae) file. No effect for DTS files.");
    addTypedField("lodType", gTypeLodTypeId, option(&Options::lodType), kCollada);
    addTypedField("singleDetailSize", TypeS32, option(&Options::singleDetailSize), kCollada);
    addTypedField("matNamePrefix", TypeRealString, option(&Options::matNamePrefix), kCollada);
    addTypedField("alwaysImport", TypeRealString, option(&Options::alwaysImport), kCollada);
    addTypedField("neverImport", TypeRealString, option(&Options::neverImport), kCollada);
    addTypedField("alwaysImportMesh", TypeRealString, option(&Options::alwaysImportMesh), kCollada);
    addTypedField("neverImportMesh", TypeRealString, option(&Options::neverImportMesh), kCollada);
    addTypedField("ignoreNodeScale", TypeBool, option(&Options::ignoreNodeScale), kCollada);
    addTypedField("adjustCenter", TypeBool, option(&Options::adjustCenter), kCollada);
    addTypedField("adjustFloor", TypeBool, option(&Options::adjustFloor), kCollada);
    addTypedField("forceUpdateMaterials", TypeBool, option(&Options::forceUpdateMaterials), kCollada);
    endFieldGroup("Collada");
    beginFieldGroup("Sequences");
    // The entries are a list, not one text: reads go through the getter alone.
    addStoragelessField("sequence", TypeStringFilename, &TSShapeConstructor::appendSequenceEntry,
                        &emptySequenceField,
                        "Legacy method of adding sequences to a DTS or DAE shape after loading.");
    endFieldGroup("Sequences");
}

TSShapeConstructor::TSShapeConstructor() = default;
TSShapeConstructor::~TSShapeConstructor() = default;

// Setter behind the "sequence" field. Assigning the field appends rather than replaces, so several
// "sequence = ..." lines in one declaration build up a list in script order. Null or empty text is
// ignored. The result is false whether or not an entry was added, so it says nothing about
// success.
bool TSShapeConstructor::appendSequenceEntry(void* object, const char*, const char* data)
{
    if (data && *data)
        static_cast<TSShapeConstructor*>(object)->mSequences.push_back(String(data));
    return false;
}

// ---- Finding and attaching ------------------------------------------------------------

TSShapeConstructor* TSShapeConstructor::findShapeConstructor(const String& path)
{
    // The group is created by the first constructor that is added, so a failed lookup simply means
    // there is none to find yet.
    auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject(kGroupName));
    if (!group)
        return nullptr;
    // Linear search that ignores case but does no other path clean-up: mBaseShape must be spelled
    // like the full path of the resource, or the load and unload handlers will not find this
    // object.
    for (SimObject* member : *group)
        if (auto* ctor = dynamic_cast<TSShapeConstructor*>(member))
            if (ctor->mBaseShape.equal(path, String::NoCase))
                return ctor;
    return nullptr;
}

bool TSShapeConstructor::onAdd()
{
    // One constructor per shape. The test runs before the base onAdd, so a refused object has
    // nothing to undo, and before this object joins the group, so it cannot find itself.
    if (TSShapeConstructor* other = findShapeConstructor(mBaseShape))
    {
        Con::errorLine("TSShapeConstructor::onAdd failed: %s is already referenced by another "
                       "TSShapeConstructor object (%s - %d)",
                       mBaseShape.c_str(), other->getName() ? other->getName().c_str() : "", other->getId());
        return false;
    }
    if (!SimObject::onAdd())
        return false;
    auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject(kGroupName));
    if (!group)
    {
        // Created on demand. If the group cannot be registered, it is deleted and the base
        // registration made just above is taken back, so that returning false leaves nothing half
        // added.
        group = new SimGroup();
        if (!group->addToSim(kGroupName))
        {
            Con::errorLine("TSShapeConstructor::onAdd failed: Could not register TSShapeConstructorGroup");
            delete group;
            SimObject::onRemove();
            return false;
        }
        Sim::getRootGroup()->addObject(group);
    }
    // From here on findShapeConstructor can return this object, which is what lets the load signal
    // reach it.
    group->addObject(this);

    // Entries given through the "sequence" field take precedence: when there is at least one, the
    // numbered fields are not looked at. Otherwise sequence0 to sequence126 are read, and with
    // sequence0, sequence1 and sequence3 set, sequence3 is left out because the scan stops at the
    // missing sequence2.
    if (mSequences.empty())
    {
        // Dynamic fields sequence0, sequence1, ... up to the first gap.
        for (std::int32_t i = 0; i < 127; ++i)
        {
            const InternedString slot = StringTable::get().insert(String::format("sequence%d", i).c_str());
            const char* value = getDataField(slot, nullptr);
            if (!value || !*value)
                break;
            // When the path cannot be expanded into this buffer, the raw field value is kept
            // instead of being dropped.
            char expanded[1024];
            mSequences.push_back(Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), value)
                                     ? String(expanded)
                                     : String(value));
        }
    }

    // Only a shape already loaded is attached here: a header whose load is
    // under way (this script runs inside it) attaches through the load signal.
    const ResourceBase known = ResourceManager::get().find(Quenor::Path(mBaseShape.c_str()));
    const ResourceBase::Header* header = known.getHeader();
    // The resource pointer is untyped here, so the signature has to confirm that it is a TSShape
    // before the cast. A null header or a null resource means there is nothing to attach yet.
    if (header && header->getResource() && header->getSignature() == Resource<TSShape>::signature())
        attachShape(static_cast<TSShape*>(header->getResource()));
    return true;
}

bool TSShapeConstructor::fieldWriteFilter(InternedString slotName, const char* value)
{
    // Compares the first eight characters, so "sequence" and the numbered "sequence0", "sequence1"
    // and so on are all withheld from saved objects.
    if (slotName && strncasecmp(slotName.c_str(), "sequence", 8) == 0)
        return false;
    // Written whatever the base filter would answer, since the path is what ties the saved object
    // to its shape.
    if (slotName && strncasecmp(slotName.c_str(), "baseShape", 9) == 0)
        return true;
    return SimObject::fieldWriteFilter(slotName, value);
}

void TSShapeConstructor::writeFieldLines(Stream& stream, std::uint32_t tabStop)
{
    const char* text = mBaseShape.c_str();
    // Saves the shape path relative to the script: "art/shapes/rock.dts" is written as
    // "./rock.dts". An empty path, one without a slash, or one whose single slash is the leading
    // character is written unchanged.
    const char* last = std::strrchr(text, '/');
    if (!*text || !last || last == text)
    {
        SimObject::writeFieldLines(stream, tabStop);
        return;
    }
    // Only the written text changes: the stored path is put back at once.
    const String stored = mBaseShape;
    // The new text is complete before it is assigned, which matters because last points into the
    // text being replaced.
    mBaseShape = String("./") + String(last + 1);
    SimObject::writeFieldLines(stream, tabStop);
    mBaseShape = stored;
}

// Binds the object to a loaded shape. The order matters: the old shape is released first, mShape
// is set before anything edits the shape, the legacy sequences are added, and the onLoad callback
// comes last so that the script can already refer to those sequences.
void TSShapeConstructor::attachShape(TSShape* shape)
{
    if (mShape)
        detachShape();
    mShape = shape;
    // Recorded edits belong to one loaded shape. Starting empty keeps a reload from recording the
    // same edits a second time when the sequences and onLoad run again.
    mChangeSet.clear();
    // Each legacy entry is "<source> <name>": added, and recorded, as addSequence.
    for (const String& entry : mSequences)
    {
        String source;
        String name;
        splitSequenceSource(entry, source, name);
        (void)addSequence(source, name, 0, -1, true, false);
    }
    onLoad();
}

void TSShapeConstructor::detachShape()
{
    // The callback is raised while mShape is still set, so script clean-up can still reach the
    // shape. The change set is left alone here; attachShape clears it.
    onUnload();
    mShape = nullptr;
}

ENGINE_CALLBACK(TSShapeConstructor, onLoad, void, "virtual void onLoad()",
                "Called immediately after the DTS or DAE file has been loaded; before the shape data is "
                "available to any other object (StaticShape, Player etc). This is where you should put any "
                "post-load commands to modify the shape in-memory such as addNode, renameSequence etc.");
ENGINE_CALLBACK(TSShapeConstructor, onUnload, void, "virtual void onUnload()",
                "Called when the DTS or DAE resource is flushed from memory. Not normally required, but may "
                "be useful to perform cleanup.");

void TSShapeConstructor::onLoad()
{
    // Raises the callback object that the ENGINE_CALLBACK declaration above defines for this name;
    // onUnload does the same with its own.
    TSShapeConstructor_onLoad_callback.raise(this);
}

void TSShapeConstructor::onUnload()
{
    TSShapeConstructor_onUnload_callback.raise(this);
}

// Called for TSShape loads in general; a shape without a constructor for its path is passed over.
void TSShapeConstructor::onShapeResourceLoaded(Resource<TSShape>& resource)
{
    if (TSShapeConstructor* ctor = findShapeConstructor(resource.getPath().getFullPath()))
        ctor->attachShape(resource.getPointer());
}

void TSShapeConstructor::onShapeResourceUnloaded(const Quenor::Path& path, TSShape* shape)
{
    TSShapeConstructor* ctor = findShapeConstructor(path.getFullPath());
    // Matching the path is not enough. If shape B has already replaced shape A under the same
    // path, the late unload of A must not detach B, so the pointers are compared too.
    if (ctor && ctor->mShape == shape)
        ctor->detachShape();
}

// Guard for operations that need an attached shape. The method argument is used in the error
// message, so pass the name the script author called.
bool TSShapeConstructor::checkShape(const char* method) const
{
    if (mShape)
        return true;
    Con::errorLine("TSShapeConstructor::%s - shape not loaded", method);
    return false;
}

// ---- Dump, save and the change set ----------------------------------------------------

void TSShapeConstructor::dumpShape(const String& filename)
{
    // Expects an attached shape. With a file name the hierarchy goes to that file; with an empty
    // one it is collected in memory and printed to the console.
    TSShapeInstance instance(mShape, false);
    if (!filename.isEmpty())
    {
        char expanded[1024];
        // An unexpandable name is used as given, cut to 1023 characters. The comma joins the copy
        // and the terminator into one statement, so both depend on the if; strncpy writes no
        // terminator when the source fills the limit.
        if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), filename.c_str()))
            std::strncpy(expanded, filename.c_str(), sizeof(expanded) - 1),
                expanded[sizeof(expanded) - 1] = 0;
        SafeFileWrite file{String(expanded)};
        if (!file.open())
        {
            Con::errorLine("dumpShape failed: Could not open file '%s' for writing", expanded);
            return;
        }
        instance.dumpHierarchy(file.stream());
        if (!file.commit())
            Con::errorLine("dumpShape failed: Could not write file '%s'", expanded);
        return;
    }
    MemStream stream(8192);
    instance.dumpHierarchy(stream);
    // The position after the dump is the number of bytes written, so it has to be taken before the
    // stream is rewound for reading.
    const std::uint32_t size = stream.getPosition();
    std::string text(size, '\0');
    (void)stream.setPosition(0);
    if (size > 0 && !stream.read(size, text.data()))
        return;
    // Printed line by line, each cut to 1023 characters. The text goes through "%s" so that a
    // percent sign in a node or mesh name is not taken as a format.
    for (const std::string& line : splitLines(text))
        Con::printLine("%s", line.substr(0, 1023).c_str());
}

void TSShapeConstructor::saveShape(const String& filename)
{
    char expanded[1024];
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), filename.c_str()))
        std::strncpy(expanded, filename.c_str(), sizeof(expanded) - 1), expanded[sizeof(expanded) - 1] = 0;
    // Whole or not at all: a shape cut short would be loaded next time.
    SafeFileWrite file{String(expanded)};
    if (!file.open())
    {
        Con::errorLine("saveShape failed: Could not open '%s' for writing", expanded);
        return;
    }
    // Expects an attached shape. The target path takes the new contents at the commit below, so an
    // error before that point leaves an earlier file in place.
    mShape->write(file.stream());
    if (!file.commit())
        Con::errorLine("saveShape failed: Could not write '%s'", expanded);
}

namespace
{
/// False when the file exists but cannot be read whole.
bool readExistingScript(const String& path, std::string& text, bool& exists)
{
    // A missing file counts as success with empty text, because the caller then starts a new
    // script. It has to be told apart from a file that exists but cannot be read, which the caller
    // must not overwrite.
    exists = bool(Quenor::FS::getMountSystem().getFileNode(Quenor::Path(path.c_str())));
    if (!exists)
        return true;
    FileStream stream;
    if (!stream.open(path, Quenor::FS::AccessMode::Read))
        return false;
    const std::uint32_t size = stream.getStreamSize();
    text.assign(size, '\0');
    // An empty file succeeds without a read.
    return size == 0 || stream.read(size, text.data());
}
} // namespace

void TSShapeConstructor::writeChangeSet()
{
    // The script sits beside the shape under the same base name: "art/rock.dts" gives
    // "art/rock.cs".
    Quenor::Path scriptPath(mBaseShape.c_str());
    scriptPath.setExtension("cs");
    const String fullPath = scriptPath.getFullPath();

    // The function is written as "<name>::onLoad", so without an object name there is no valid
    // header to write or to look for.
    if (!getName() || !*getName().c_str())
    {
        Con::errorLine("TSShapeConstructor::writeChangeSet: the constructor has no name, so its onLoad "
                       "function cannot be written to %s",
                       fullPath.c_str());
        return;
    }
    std::string old;
    bool exists = false;
    // Going on after a failed read would replace the whole script with just the onLoad function.
    if (!readExistingScript(fullPath, old, exists))
    {
        Con::errorLine("TSShapeConstructor::writeChangeSet: Could not read %s; it is left as it was",
                       fullPath.c_str());
        return;
    }
    const std::vector<std::string> lines = splitLines(old);
    // This text is compared with whole lines, so an existing function is recognised when its
    // header is spelled exactly like this, with no indentation, trailing space or comment.
    const std::string header = std::string("function ") + getName().c_str() + "::onLoad(%this)";

    // Stays at lines.size() when no header is found, which makes the copy loop below keep the
    // entire old script.
    std::size_t headerLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header)
        {
            headerLine = i;
            break;
        }
    // Replacing needs at least one line after the header. With five lines and the header at index
    // 1, 2 < 5 holds. Without a header the index is 5 and the test fails, so the function is
    // appended. A header alone on the last line, index 4, also fails: the first four lines are
    // kept and the function is written anew.
    const bool replacing = headerLine + 1 < lines.size();
    std::size_t closing = lines.size();
    if (replacing)
    {
        // The body ends at the first line that is exactly "}". Indented braces of inner blocks do
        // not match and are skipped.
        for (std::size_t i = headerLine + 1; i < lines.size(); ++i)
            if (lines[i] == "}")
            {
                closing = i;
                break;
            }
        // Without a known end, everything after the header would be lost, so nothing is written.
        if (closing == lines.size())
        {
            Con::errorLine("TSShapeConstructor::writeChangeSet: the onLoad function in %s has no closing "
                           "\"}\" line; the script is left as it was",
                           fullPath.c_str());
            return;
        }
    }

    MemStream out(8192);
    auto put = [&out](const std::string& text) { (void)out.write(std::uint32_t(text.size()), text.data()); };
    // Copies what stands before the function. Kept lines are written with CR LF whatever ending
    // they had before.
    for (std::size_t i = 0; i < headerLine && i < lines.size(); ++i)
        put(lines[i] + "\r\n");
    if (!replacing)
        put("\r\n");
    put(header + "\r\n{\r\n");
    // The change set supplies the function body, while the braces are written here. A body line
    // consisting of just "}" would be taken for the end of the function the next time the script
    // is rewritten.
    mChangeSet.write(mShape, out, scriptPath.getPath());
    put("}\r\n");
    for (std::size_t i = closing + 1; replacing && i < lines.size(); ++i)
        put(lines[i] + "\r\n");

    const std::uint32_t size = out.getPosition();
    std::string bytes(size, '\0');
    (void)out.setPosition(0);
    // The file is touched once, after the whole text has been assembled in memory, so every
    // earlier return leaves the old script intact.
    if (!out.read(size, bytes.data()) || !SafeFileWrite::writeFile(fullPath, bytes.data(), size))
        Con::errorLine("Failed to write TSShapeConstructor change set to %s", fullPath.c_str());
}

// Tells the subscribers of the changed signal, by path, that the shape has been altered in memory.
void TSShapeConstructor::notifyShapeChanged()
{
    ResourceManager::get().getChangedSignal().notify(Quenor::Path(mBaseShape.c_str()));
}

// ---- Start-up ------------------------------------------------------------------------

// The constructors follow every shape load and flush from start-up on.
struct TSShapeConstructorSignals
{
    // Runs during static initialisation through the global below, so the handlers are in place
    // before shapes are loaded. They are static members that look up the constructor by path, so
    // no object has to subscribe or unsubscribe itself.
    TSShapeConstructorSignals()
    {
        Resource<TSShape>::getLoadedSignal().subscribe(&TSShapeConstructor::onShapeResourceLoaded, 0.5f);
        Resource<TSShape>::getUnloadedSignal().subscribe(&TSShapeConstructor::onShapeResourceUnloaded, 0.5f);
    }
};
TSShapeConstructorSignals gTSShapeConstructorSignals;

namespace _TSShapeConstructor
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "TSShapeConstructor"; }
    // Binds the console variables to the addresses of the statics, so an assignment in script
    // changes the path that C++ code reads next.
    void initialize() override
    {
        Con::addVariable("$pref::TSShapeConstructor::CapsuleShapePath", TypeRealString,
                         &TSShapeConstructor::smCapsuleShapePath,
                         "File path to the capsule shape used by tsMeshFit.\n\n@ingroup MeshFit\n");
        Con::addVariable("$pref::TSShapeConstructor::CubeShapePath", TypeRealString,
                         &TSShapeConstructor::smCubeShapePath,
                         "File path to the cube shape used by tsMeshFit.\n\n@ingroup MeshFit\n");
        Con::addVariable("$pref::TSShapeConstructor::SphereShapePath", TypeRealString,
                         &TSShapeConstructor::smSphereShapePath,
                         "File path to the sphere shape used by tsMeshFit.\n\n@ingroup MeshFit\n");
    }
} gModuleInst;
} // namespace _TSShapeConstructor
