// The Vrix object: form choice, the three entry points and the compilation
// of an object tree into write nodes.
#include "persistence/vrix/vrix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simFieldDictionary.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/path.h"
#include "persistence/vrix/binary/vrixBinaryReader.h"
#include "persistence/vrix/binary/vrixBinaryWriter.h"
#include "persistence/vrix/fsTiXml.h"
#include "persistence/vrix/xml/vrixXmlParser.h"
#include "persistence/vrix/xml/vrixXmlReader.h"
#include "persistence/vrix/xml/vrixXmlWriter.h"

namespace
{
// Saves and loads object trees, choosing XML or binary from the file extension or the set mode.
// For a write, compileObject() first turns the objects into write nodes, in which a repeated
// object becomes a reference to its first node, and a form-specific writer then prints them. For a
// read, the chosen reader builds the objects, with createType() making instances by class name.
// The compiled nodes, the id counter and mFilePathBuffer are members shared by these steps, so one
// Vrix handles one file at a time, and resetCompilation() runs before and after each.
struct FormatName
{
    const char* name;
    Vrix::FormatMode mode;
};
// Order fixed: the first match wins and the description is the first name.
constexpr FormatName kFormatNames[] = {
    {"xml", Vrix::FormatXml},
    {"binary", Vrix::FormatBinary},
};

// The length test must come first, or the pointer would start before the text. No dot is required:
// "level.VRIX" and "myvrix" both end in "vrix", while "level.vrixbin" does not. An empty ending
// matches every name.
bool endsWithNoCase(const char* text, const char* ending)
{
    const std::size_t textLength = std::strlen(text);
    const std::size_t endingLength = ending ? std::strlen(ending) : 0;
    return endingLength <= textLength &&
           strcasecmp(text + textLength - endingLength, ending ? ending : "") == 0;
}

// The array reference lets only buffers of exactly FilePathBufferSize through. A name that cannot
// be expanded leaves an empty path.
void expandInto(char (&buffer)[Vrix::FilePathBufferSize], const char* fileName)
{
    if (!expandScriptFilename(buffer, fileName ? fileName : ""))
        buffer[0] = 0;
}

} // namespace

Vrix::Vrix()
    : mAutoFormatXmlExtension(StringTable::get().insert("vrix")),
      mAutoFormatBinaryExtension(StringTable::get().insert("vrixbin")),
      mAutoFormatJSONExtension(StringTable::get().insert("json"))
{
}

Vrix::~Vrix()
{
    resetCompilation();
}

bool Vrix::onAdd()
{
    if (!SimObject::onAdd())
        return false;
    // Sampled when the object is registered; a later change of the variable does not reach this
    // object until it is added again.
    mJSONStrict = Con::getVariableBool("$pref::K7Z::JSONStrict", true);
    resetCompilation();
    return true;
}

void Vrix::onRemove()
{
    resetCompilation();
    SimObject::onRemove();
}

// ---- Format modes ----------------------------------------------------------

Vrix::FormatMode Vrix::getFormatModeEnum(const char* name)
{
    // JSON is not in the table, so asking for it by name warns and gives FormatInvalid, although
    // getFileFormatMode() can still return FormatJSON for an extension.
    for (const FormatName& entry : kFormatNames)
        if (strcasecmp(entry.name, name ? name : "") == 0)
            return entry.mode;
    Con::warnLine("Vrix::getFormatModeEnum() - Invalid format of '%s'.", name ? name : "");
    return FormatInvalid;
}

const char* Vrix::getFormatModeDescription(FormatMode mode)
{
    for (const FormatName& entry : kFormatNames)
        if (entry.mode == mode)
            return entry.name;
    Con::warnLine("Vrix::getFormatModeDescription() - Invalid format mode.");
    return "";
}

// With automatic choice off, the set mode holds for every name. With it on, extensions are tried
// as XML, binary, JSON, which matters when one configured ending is the tail of another, and the
// set mode is the fallback.
Vrix::FormatMode Vrix::getFileFormatMode(const char* fileName) const
{
    if (!mAutoFormat)
        return mFormatMode;
    const char* name = fileName ? fileName : "";
    if (endsWithNoCase(name, mAutoFormatXmlExtension))
        return FormatXml;
    if (endsWithNoCase(name, mAutoFormatBinaryExtension))
        return FormatBinary;
    if (endsWithNoCase(name, mAutoFormatJSONExtension))
        return FormatJSON;
    return mFormatMode;
}

void Vrix::setAutoFormatXmlExtension(const char* extension)
{
    mAutoFormatXmlExtension = StringTable::get().insert(extension ? extension : "");
}

void Vrix::setAutoFormatBinaryExtension(const char* extension)
{
    mAutoFormatBinaryExtension = StringTable::get().insert(extension ? extension : "");
}

void Vrix::setAutoFormatJSONExtension(const char* extension)
{
    mAutoFormatJSONExtension = StringTable::get().insert(extension ? extension : "");
}

// ---- Entry points ----------------------------------------------------------

bool Vrix::write(SimObject* object, const char* fileName)
{
    expandInto(mFilePathBuffer, fileName);

    // The form is known before the target is touched, so a write that cannot
    // happen leaves an existing file as it was.
    const FormatMode mode = getFileFormatMode(mFilePathBuffer);
    switch (mode)
    {
    case FormatXml:
    case FormatBinary:
        break;
    case FormatInvalid:
        Con::warnLine("Vrix::write() - Cannot write, invalid format.");
        return false;
    case FormatJSON:
        return false;
    default:
        Con::warnLine("Vrix::write() - Unknown format.");
        return false;
    }
    // Checked before the file is opened, so a null object does not touch the target either.
    if (!object)
        return false;

    SafeFileWrite file{String(mFilePathBuffer)};
    if (!file.open())
    {
        Con::warnLine("Vrix::writeFile() - Could not open filename '%s' for write.", mFilePathBuffer);
        return false;
    }

    // Compiles the complete tree before the first byte is written. An object's id may be given
    // only when a second use of it turns up, and its first record must already carry that id.
    resetCompilation();
    VrixWriteNode* root = compileObject(object, false);
    // Leaves without commit(), as does a failed write below; only a complete file is committed.
    if (mCompiledTooDeep)
    {
        resetCompilation();
        Con::errorLine("Vrix::write() - objects nest deeper than %u levels, which cannot be read back: '%s'",
                       MaxNestingDepth, mFilePathBuffer);
        return false;
    }
    bool written = false;
    if (mode == FormatXml)
        written = VrixXmlWriter(*this).write(file.stream(), root);
    else
        written = VrixBinaryWriter(*this).write(file.stream(), root, mBinaryCompression);
    // The root belongs to mCompiledNodes, so the nodes can be released only after the writer has
    // finished.
    resetCompilation();

    // The file did open: a failure now is the writing's (a file that cannot
    // replace the old one says so itself).
    if (!written)
    {
        Con::warnLine("Vrix::write() - Could not write the object to '%s'.", mFilePathBuffer);
        return false;
    }
    return file.commit();
}

SimObject* Vrix::read(const char* fileName)
{
    // The path stays in the member during the whole read, because createType() stamps it on new
    // objects as their progenitor file.
    expandInto(mFilePathBuffer, fileName);

    FileStream stream;
    if (!stream.open(String(mFilePathBuffer), Quenor::FS::AccessMode::Read))
    {
        Con::warnLine("Vrix::read() - Could not open filename '%s' for read.", mFilePathBuffer);
        return nullptr;
    }

    const FormatMode mode = getFileFormatMode(mFilePathBuffer);
    resetCompilation();

    SimObject* object = nullptr;
    switch (mode)
    {
    case FormatXml:
    {
        // The document lives only inside this case, so the reader has to finish with its elements
        // before the block ends.
        fsTiXmlDocument document;
        if (!document.LoadFile(stream))
            Con::warnLine("Vrix: Could not load Vrix XML file from stream.");
        else
            object = VrixXmlReader(*this).read(document.RootElement());
        break;
    }
    case FormatBinary:
        object = VrixBinaryReader(*this).read(stream);
        break;
    case FormatJSON:
        break;
    case FormatInvalid:
        Con::warnLine("Vrix::read() - Cannot read, invalid format.");
        break;
    default:
        Con::warnLine("Vrix::read() - Unknown format.");
        break;
    }

    stream.close();
    resetCompilation();
    if (!object)
        Con::warnLine("Vrix::read() - Failed to load an object from the file '%s'.", mFilePathBuffer);
    return object;
}

// Feeds the file to a visitor without creating objects here. Only XML has a parser: JSON fails
// silently, and other modes fail with a warning. The form is chosen from the name as given, before
// any expansion.
bool Vrix::parse(const char* fileName, VrixVisitor& visitor)
{
    const FormatMode mode = getFileFormatMode(fileName);
    if (mode == FormatXml)
    {
        (void)visitor.needsPropertyChanges();
        VrixXmlParser parser;
        return parser.parseFile(fileName, visitor);
    }
    if (mode == FormatJSON)
        return false;
    const char* description = getFormatModeDescription(mode);
    Con::warnLine("Vrix::parse() - Cannot parse '%s' file-type for filename '%s' as a required parser is not "
                  "available.",
                  description, fileName ? fileName : "");
    return false;
}

// ---- Compilation -----------------------------------------------------------

void Vrix::resetCompilation()
{
    mCompiledNodes.clear();
    mCompiledObjects.clear();
    mLastRefId = 0;
    mCompileDepth = 0;
    mCompiledTooDeep = false;
}

// Changing one bound without the other stops the build; otherwise a file could be written that the
// reader refuses.
static_assert(Vrix::MaxNestingDepth == VrixBinaryReader::MaxDepth, "writers keep the reader's nesting bound");

// Returns a node owned by mCompiledNodes. The first meeting with an object compiles it in full;
// each later one yields a small node pointing to the first. forceId gives an id even to an object
// that is met once.
VrixWriteNode* Vrix::compileObject(SimObject* object, bool forceId)
{
    const auto found = mCompiledObjects.find(object);
    if (found != mCompiledObjects.end())
    {
        VrixWriteNode* first = found->second;
        // An id of 0 means none. The first node gets its id only now that something refers to it,
        // so objects used once stay without one.
        if (first->mRefId == 0)
            first->mRefId = nextRefId();
        auto reference = std::make_unique<VrixWriteNode>();
        reference->mReferencedNode = first;
        reference->mObject = object;
        reference->mCallbacks = object;
        mCompiledNodes.push_back(std::move(reference));
        return mCompiledNodes.back().get();
    }

    auto made = std::make_unique<VrixWriteNode>();
    VrixWriteNode* node = made.get();
    node->mObject = object;
    node->mCallbacks = object;
    const InternedString name = object->getName();
    if (!name.isNull() && *name.c_str())
        node->mObjectName = name;
    if (forceId)
        node->mRefId = nextRefId();
    // The vector holds pointers, so nodes keep their address while it grows, and the raw pointers
    // in the map and in other nodes stay valid.
    mCompiledNodes.push_back(std::move(made));
    // Entered before fields and children are visited. An object that contains itself further down
    // is then found here and becomes a reference, where it would otherwise recurse until the depth
    // bound.
    mCompiledObjects.emplace(object, node);

    // Past the readers' bound the walk stops: the write is refused, and the
    // recursion stays shallow whatever the depth of the tree.
    if (mCompileDepth > MaxNestingDepth)
    {
        mCompiledTooDeep = true;
        return node;
    }
    // Counts this object for as long as its call runs; the destructor takes the step back on any
    // way out.
    struct DepthStep
    {
        std::uint32_t& depth;
        explicit DepthStep(std::uint32_t& counter) : depth(++counter) {}
        ~DepthStep() { --depth; }
    } step(mCompileDepth);

    // The pre and post callbacks enclose the gathering of data, not the writing of the file: both
    // have run for the entire tree before the writer starts.
    object->onVrixPreWrite();
    compileStaticFields(node);
    compileDynamicFields(node);

    // Children come before custom nodes, as in the binary record. Keeping the two orders alike
    // makes the full record of a shared object come first in the file and its references later.
    if (auto* children = dynamic_cast<VrixChildren*>(object))
    {
        const std::uint32_t count = children->getVrixChildCount();
        if (count > 0)
        {
            node->mChildren = std::make_unique<std::vector<VrixWriteNode*>>();
            node->mChildren->reserve(count);
            // Null children are skipped. With no children at all mChildren stays null, which the
            // binary writer counts as 0.
            for (std::uint32_t i = 0; i < count; ++i)
                if (SimObject* child = children->getVrixChildAt(i))
                    node->mChildren->push_back(compileObject(child, false));
        }
    }

    // The callback receives the list that already holds the nodes made for static arrays. Objects
    // carried by custom nodes are compiled afterwards, since they are known only once it has
    // returned.
    object->onVrixCustomWrite(&node->mCustomNodes);
    for (VrixCustomNode* custom : node->mCustomNodes.getList())
        compileCustomNodeObjects(custom);
    object->onVrixPostWrite();
    return node;
}

// Walks the flat field list, where markers open and close groups. Plain fields go to mFields;
// array elements go to custom nodes, with current naming the node whose children stand for the
// elements.
void Vrix::compileStaticFields(VrixWriteNode* node)
{
    SimObject* object = node->mObject;
    AbstractClassRep* rep = object->getClassRep();
    if (!rep)
        return;

    std::int32_t arrayDepth = 0;
    VrixCustomNode* current = nullptr;
    char indexText[16];
    for (const AbstractClassRep::Field& field : rep->getFieldList())
    {
        if (field.type == AbstractClassRep::GroupBeginMarker ||
            field.type == AbstractClassRep::GroupEndMarker ||
            field.type == AbstractClassRep::DeprecatedMarker)
            continue;
        // Makes one child per element in advance. A marker named Frame with group name Frames and
        // a count of 3 gives a Frames node with three Frame children, and element i of each field
        // up to the end marker lands in child i.
        if (field.type == AbstractClassRep::ArrayBeginMarker)
        {
            current = node->mCustomNodes.addNode(
                vrixXmlName(field.groupName ? field.groupName : field.name.c_str()).c_str());
            for (std::int32_t i = 0; i < field.elementCount; ++i)
                current->addNode(vrixXmlName(field.name.c_str()).c_str());
            ++arrayDepth;
            continue;
        }
        if (field.type == AbstractClassRep::ArrayEndMarker)
        {
            --arrayDepth;
            continue;
        }
        if (field.isMarker())
            continue;

        // The field's own interned name stays as registered; the node spells
        // it with a capital on a copy.
        const char* customName = field.name.c_str();
        std::string capitalised;
        // An array field outside any array group gets a node of its own: "color" with 4 elements
        // becomes "Colors" with four "Color" children, each holding one field "Color".
        if (arrayDepth == 0 && field.elementCount > 1)
        {
            capitalised = field.name.c_str();
            if (!capitalised.empty())
                capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
            current = node->mCustomNodes.addNode((capitalised + "s").c_str());
            for (std::int32_t i = 0; i < field.elementCount; ++i)
                current->addNode(capitalised.c_str());
            customName = capitalised.c_str();
        }
        // The write check applies to single fields only and is passed over when defaults are to be
        // written. Arrays rely on the filter for each element below.
        if (field.elementCount == 1 && !mWriteDefaults && field.writeCheck &&
            !field.writeCheck(object, field.name))
            continue;

        const bool custom = arrayDepth > 0 || field.elementCount > 1;
        for (std::int32_t i = 0; i < field.elementCount; ++i)
        {
            std::snprintf(indexText, sizeof(indexText), "%d", i);
            const char* raw = object->getDataField(field.name, indexText);
            std::string value = raw ? raw : "";
            // Empty values get no prefix, so they stay recognisable as empty.
            if (!value.empty())
            {
                ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
                if (type && !type->typePrefix().isNull())
                    value = std::string(type->typePrefix().c_str()) + value;
            }
            // Booleans are stored in one spelling: "1", "7" and "TRUE" become "true", while "0"
            // and other text without a leading non-zero number become "false".
            if (field.type == TypeBool)
                value = (strcasecmp(value.c_str(), "true") == 0 || std::atoi(value.c_str()) != 0) ? "true"
                                                                                                  : "false";
            // The filter sees the value with its prefix and in its final boolean form, but a file
            // name still uncollapsed. A refused array element leaves its child in place, so the
            // positions of the others do not shift.
            if (!object->fieldWriteFilter(field.name, value.c_str()))
                continue;
            if (field.type == TypeFilename)
            {
                char collapsed[1024];
                Con::collapseScriptPath(collapsed, sizeof(collapsed), value.c_str());
                value = collapsed;
            }
            if (custom)
            {
                // Elements beyond the children made for the group are dropped, which keeps the
                // index in range when a field has more elements than its group.
                if (current && static_cast<std::uint32_t>(i) < current->getChildren().size())
                    (void)current->getChildren()[static_cast<std::uint32_t>(i)]->addField(customName,
                                                                                          value.c_str());
            }
            else
                node->mFields.push_back({field.name, value});
        }
    }
}

// Adds the fields set at run time after the static ones, with their values as stored: the prefix,
// boolean and path steps of the static pass are not applied.
void Vrix::compileDynamicFields(VrixWriteNode* node)
{
    SimObject* object = node->mObject;
    SimFieldDictionary* dictionary = object->getFieldDictionary();
    if (!dictionary || !object->getCanSaveDynamicFields())
        return;
    AbstractClassRep* rep = object->getClassRep();

    std::vector<SimFieldDictionary::Entry*> entries;
    for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
    {
        SimFieldDictionary::Entry* entry = *it;
        // An entry whose name matches a registered field, case ignored, is left out, because the
        // static pass is responsible for that name.
        bool isStatic = false;
        if (rep)
            for (const AbstractClassRep::Field& field : rep->getFieldList())
                if (field.name.c_str() && strcasecmp(field.name.c_str(), entry->slotName.c_str()) == 0)
                {
                    isStatic = true;
                    break;
                }
        if (!isStatic && object->fieldWriteFilter(entry->slotName, entry->value()))
            entries.push_back(entry);
    }
    // Sorting by name makes the output independent of the order in which the dictionary hands out
    // its entries.
    std::sort(entries.begin(), entries.end(),
              [](const SimFieldDictionary::Entry* a, const SimFieldDictionary::Entry* b)
              { return strcasecmp(a->slotName.c_str(), b->slotName.c_str()) < 0; });
    for (const SimFieldDictionary::Entry* entry : entries)
        node->mFields.push_back({entry->slotName, entry->value()});
}

// Searches a custom node and its descendants for carried objects and attaches their write nodes,
// which the binary writer needs to emit an object record. The search ends at a node that carries
// an object, as its content is that object.
void Vrix::compileCustomNodeObjects(VrixCustomNode* node)
{
    if (SimObject* carried = node->getNodeObject())
    {
        node->setObjectWriteNode(compileObject(carried, true));
        return;
    }
    for (VrixCustomNode* child : node->getChildren())
        compileCustomNodeObjects(child);
}

// ---- Creating objects by class name -----------------------------------------

SimObject* Vrix::createType(const char* className)
{
    // Names as spelled in files, found once without case and kept for the run.
    static std::unordered_map<std::string, AbstractClassRep*> classTable;
    // The table is static and so shared by all Vrix objects. Keys keep their case, so two
    // spellings of a class are two entries for the same class. Failed lookups are not stored, and
    // a class registered later can still be found.
    auto* table = &classTable;

    const std::string key = className ? className : "";
    AbstractClassRep* rep = nullptr;
    const auto found = table->find(key);
    if (found != table->end())
        rep = found->second;
    else if ((rep = AbstractClassRep::lookupClass(key.c_str())) != nullptr)
        table->emplace(key, rep);
    if (!rep)
    {
        Con::warnLine("Vrix: Failed to create type '%s' as such a registered type could not be found.",
                      key.c_str());
        return nullptr;
    }
    ConsoleObject* instance = rep->create();
    // An instance of another kind still belongs to this method and is deleted here; a successful
    // one passes to the caller.
    auto* object = dynamic_cast<SimObject*>(instance);
    if (!object)
    {
        Con::warnLine("Vrix: Failed to create type '%s' as it is not a SimObject.", key.c_str());
        delete instance;
        return nullptr;
    }
    if (mProgenitorUpdate)
        object->setProgenitorFile(mFilePathBuffer);
    return object;
}

// Makes a usable XML name from any text. "2 Frames" becomes "_2_Frames", and empty text becomes
// "_". Different texts can give the same name: "a b" and "a:b" both end as "a_b".
std::string vrixXmlName(const char* text)
{
    std::string name = text ? text : "";
    // Works byte by byte, so a UTF-8 character of two bytes turns into two underscores. The
    // explicit ranges do not depend on the locale.
    for (char& c : name)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '.' || c == '-';
        if (!plain)
            c = '_';
    }
    // A digit, dot or hyphen is allowed inside an XML name but not at its start, hence the extra
    // underscore in front.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '.' || name[0] == '-')
        name.insert(name.begin(), '_');
    return name;
}
