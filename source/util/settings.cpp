// Settings: relative naming, defaults, searching, and the XML file.
#include "util/settings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/library/simXMLDocument.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simFieldDictionary.h"

namespace
{
// Keeps preferences as dynamic fields whose names are full slash-separated paths, and moves them
// to and from XML. Setters and getters build the path from the open groups, then go through
// writeField or readField, which shut out the registered fields. Saving sorts the flat names into
// a SaveGroup tree and writes it as nested elements; loading walks the elements and rebuilds the
// flat names, ignoring the open groups. A search stores its hits in the object, so findFirstValue
// must run before findNextValue has anything to return. The functions at the end adapt these
// methods for script.
constexpr const char* kSettingsDoc =
    "@brief Class used for writing out preferences and settings for editors\n\nNot intended for game "
    "development, for editors or internal use only.\n\n@internal";

std::int32_t gTypeSettingsRefId = -1;
SimObjectRefConsoleBaseType<Settings> gTypeSettingsRef(&gTypeSettingsRefId, "TypeSettingsRef");

InternedString intern(const String& name)
{
    return StringTable::get().insert(name.c_str());
}

// Compares only the tail of the text, so "Grid/size_DEFAULT" ends with "_default".
bool endsWithNoCase(const char* text, const char* suffix)
{
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    // The length test must come first: with a text shorter than the suffix, the pointer would
    // start before the text.
    return length >= suffixLength && strcasecmp(text + length - suffixLength, suffix) == 0;
}

/// A default or type kept beside a setting; only the suffix marks one, so
/// a setting such as my_typeface is a value like any other.
bool isCompanion(const char* name)
{
    return endsWithNoCase(name, "_default") || endsWithNoCase(name, "_type");
}

/// The names of every dynamic field, so that a walk can remove fields.
std::vector<InternedString> fieldNames(const SimFieldDictionary* fields)
{
    std::vector<InternedString> names;
    for (SimFieldDictionaryIterator it(fields); *it; ++it)
        names.push_back((*it)->slotName);
    return names;
}

/// A temporary registered XML document, deleted with the guard.
class TemporaryDocument
{
public:
    TemporaryDocument() : mDocument(new SimXMLDocument)
    {
        if (!mDocument->addToSim())
        {
            // Never registered, so it is deleted directly; the destructor uses deleteObject for a
            // registered one.
            delete mDocument;
            mDocument = nullptr;
        }
    }
    ~TemporaryDocument()
    {
        if (mDocument)
            mDocument->deleteObject();
    }
    // A copy would make two guards delete the same document.
    TemporaryDocument(const TemporaryDocument&) = delete;
    TemporaryDocument& operator=(const TemporaryDocument&) = delete;

    SimXMLDocument* operator->() const { return mDocument; }
    explicit operator bool() const { return mDocument != nullptr; }

private:
    SimXMLDocument* mDocument;
};

/// One level of the file being written: its settings, then its groups, in
/// the order their first field was met.
struct SaveGroup
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> settings;
    // Held by pointer, so the references that group() hands out stay good while this vector grows.
    std::vector<std::unique_ptr<SaveGroup>> groups;

    // Finds the child group of that name or appends a new one, so fields that share a path prefix
    // end up in one Group element even when other fields lie between them.
    SaveGroup& group(const std::string& groupName)
    {
        for (const auto& child : groups)
            if (child->name == groupName)
                return *child;
        groups.push_back(std::make_unique<SaveGroup>());
        groups.back()->name = groupName;
        return *groups.back();
    }

    // Writes the contents of this level but no element for the level itself; the caller has
    // already opened the root or Group element. Each push needs its pop, or the siblings that
    // follow would be nested inside the element left open.
    void write(SimXMLDocument& document) const
    {
        for (const auto& [settingName, settingValue] : settings)
        {
            document.pushNewElement("Setting");
            document.setAttribute("name", settingName.c_str());
            document.addText(settingValue.c_str());
            document.popElement();
        }
        for (const auto& child : groups)
        {
            document.pushNewElement("Group");
            document.setAttribute("name", child->name.c_str());
            child->write(document);
            document.popElement();
        }
    }
};

/// Files the field's value under its path: every "/" after the first
/// character starts a deeper group; the last segment names the setting.
void fileUnder(SaveGroup& root, const char* fieldName, const char* value)
{
    // For "Editor/Grid/size" the walk enters group "Editor", then group "Grid", and files the
    // value there as "size". A leading slash stays part of the first segment, so "/size" is a root
    // setting named "/size".
    SaveGroup* level = &root;
    std::string segment;
    for (const char* at = fieldName; *at; ++at)
    {
        if (*at == '/' && at != fieldName)
        {
            level = &level->group(segment);
            segment.clear();
        }
        else
            segment += *at;
    }
    level->settings.emplace_back(segment, value);
}
} // namespace

ConcreteClassRep<Settings> Settings::sClassRep("Settings", "TypeSettings", &SimObject::sClassRep, "",
                                               kSettingsDoc);

const EngineTypeInfo* Settings::staticGetType()
{
    // Built on the first call; the base class's type is an argument, so it exists before this one
    // is made.
    static EngineAPI::Lasting<EngineClassTypeInfo<Settings, _Private::_ConcreteClassBase<Settings>>> sType(
        "Settings", &EngineExportScope::root(), kSettingsDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Settings::getType() const
{
    return staticGetType();
}

void Settings::registerFields()
{
    addTypedField("file", TypeStringFilename, fieldOffset(&Settings::mFile),
                  "The file path and name to be saved to and loaded from.");
    SimObject::registerFields();
}

// ---------------------------------------------------------------------------
// Fields

String Settings::fullName(const char* settingName) const
{
    String name;
    for (const String& group : mGroupStack)
        name += group + "/";
    name += settingName ? settingName : "";
    return name;
}

const char* Settings::readField(const String& name)
{
    // With static fields switched off, a setting called "file" reaches the dynamic field of that
    // name and not mFile. They must be switched on again before returning, as other code reads and
    // writes the registered fields of this object.
    setModStaticFields(false);
    const char* text = getDataField(intern(name), nullptr);
    setModStaticFields(true);
    return text;
}

void Settings::writeField(const String& name, const char* value)
{
    setModStaticFields(false);
    setDataField(intern(name), nullptr, value ? value : "");
    setModStaticFields(true);
}

void Settings::setValue(const char* settingName, const char* value)
{
    writeField(fullName(settingName), value);
}

void Settings::setDefaultValue(const char* settingName, const char* value)
{
    // The path is built once, so the default and the type companion land beside the setting in the
    // same group: "Editor/size" gets "Editor/size_default" and "Editor/size_type".
    const String name = fullName(settingName);
    writeField(name + "_default", value);
    writeField(name + "_type", "");
}

const char* Settings::value(const char* settingName, const char* defaultValue)
{
    // An empty text counts as not set at each stage. With "size" empty, "size_default" holding "8"
    // and a defaultValue of "4", the result is "8"; without the stored default it is "4". The
    // result is never null.
    const String name = fullName(settingName);
    const char* stored = readField(name);
    if (stored && *stored)
        return stored;
    const char* storedDefault = readField(name + "_default");
    if (storedDefault && *storedDefault)
        return storedDefault;
    return defaultValue ? defaultValue : "";
}

void Settings::remove(const char* settingName, bool includeDefaults)
{
    SimFieldDictionary* fields = getFieldDictionary();
    if (!fields)
        return;
    const String name = fullName(settingName);
    const InternedString value = intern(name);
    const InternedString companion = intern(name + "_default");
    // Works on a copy of the names, since storing an empty text removes the field from the
    // dictionary being walked. The name is empty only when no group contributes to it, and then
    // every dynamic field goes, defaults included, whatever includeDefaults says.
    for (InternedString field : fieldNames(fields))
        if (name.isEmpty() || field == value || (includeDefaults && field == companion))
            fields->setFieldValue(field, "");
}

// ---------------------------------------------------------------------------
// Groups

void Settings::beginGroup(const char* groupName, bool fromStart)
{
    if (fromStart)
        clearGroups();
    // One call adds one entry even when groupName contains slashes, so a single endGroup closes
    // "Editor/Grid" opened in one go.
    mGroupStack.emplace_back(groupName ? groupName : "");
}

void Settings::endGroup()
{
    // An endGroup without an open group does nothing.
    if (!mGroupStack.empty())
        mGroupStack.pop_back();
}

void Settings::clearGroups()
{
    mGroupStack.clear();
}

const char* Settings::getCurrentGroups() const
{
    String joined;
    for (std::size_t i = 0; i < mGroupStack.size(); ++i)
    {
        if (i > 0)
            joined += "/";
        joined += mGroupStack[i];
    }
    // The joined text is a local that ends with this call, so the pointer handed out has to come
    // from the string table.
    return intern(joined).c_str();
}

// ---------------------------------------------------------------------------
// Searching

const char* Settings::findFirstValue(const char* pattern, bool deepSearch, bool includeDefaults)
{
    // Cleared before any early return, so that after a failed search findNextValue returns the
    // empty text and not hits from an earlier search.
    mSearchResults.clear();
    SimFieldDictionary* fields = getFieldDictionary();
    if (!fields)
        return "";
    const std::string wanted(pattern ? pattern : "");
    for (SimFieldDictionaryIterator it(fields); *it; ++it)
    {
        const std::string entry((*it)->slotName.c_str());
        const std::size_t slash = entry.rfind('/');
        // A field without a slash is its own path. "Editor/Grid/size" has the path "Editor/Grid":
        // an exact search needs that whole text, while a deep search also finds it by "Grid". An
        // empty pattern matches nothing in a deep search, though every text contains the empty
        // one.
        const std::string path = slash == std::string::npos ? entry : entry.substr(0, slash);
        const bool matches =
            deepSearch ? (!wanted.empty() && path.find(wanted) != std::string::npos) : path == wanted;
        if (!matches)
            continue;
        if (!includeDefaults && entry.find("_default") != std::string::npos)
            continue;
        // The names are copied, so findNextValue can go on after fields have been changed or
        // removed. It returns names, not values, and the texts belong to this list, which the next
        // search clears.
        mSearchResults.emplace_back(entry.c_str());
    }
    if (mSearchResults.empty())
    {
        Con::errorLine("findFirstValue() : Pattern not found");
        return "";
    }
    mSearchPos = 0;
    return mSearchResults.front().c_str();
}

const char* Settings::findNextValue()
{
    // The position stays on the last result once the end is reached, so further calls keep
    // returning the empty text. With three results, two calls succeed and the third finds 2 + 1 >=
    // 3.
    if (static_cast<std::size_t>(mSearchPos) + 1 >= mSearchResults.size())
        return "";
    ++mSearchPos;
    return mSearchResults[static_cast<std::size_t>(mSearchPos)].c_str();
}

// ---------------------------------------------------------------------------
// The file

bool Settings::write()
{
    SimFieldDictionary* fields = getFieldDictionary();
    if (!fields)
        return false;
    // The object's name becomes the root element, and read looks for that same element; a file
    // saved under one name is not read by an object with another.
    const char* rootName = getName().c_str();
    if (!rootName || !*rootName)
    {
        Con::errorLine("Settings::write - an unnamed Settings object has no root element to write");
        return false;
    }

    // The dictionary is flat and its order need not keep a group's fields together, so the whole
    // tree is gathered before the first element is written.
    SaveGroup root;
    for (SimFieldDictionaryIterator it(fields); *it; ++it)
        if (!isCompanion((*it)->slotName.c_str()))
            fileUnder(root, (*it)->slotName.c_str(), (*it)->value() ? (*it)->value() : "");

    TemporaryDocument document;
    if (!document)
        return false;
    document->addHeader();
    document->pushNewElement(rootName);
    root.write(*document.operator->());

    // saveFile replaces the old file only once the new one is complete.
    if (!document->saveFile(mFile.c_str()))
    {
        Con::errorLine("Settings::write - could not write '%s'", mFile.c_str());
        return false;
    }
    return true;
}

void Settings::readLayer(SimXMLDocument& document, const std::string& prefix, std::int32_t depth,
                         bool& reportedDepth)
{
    // Entering child number index makes it the current element, and popElement must bring the
    // document back to the parent before the next index is tried. The loop ends at the first index
    // that has no child.
    for (std::int32_t index = 0; document.pushChildElement(index); ++index)
    {
        const std::string element(document.elementValue());
        const std::string name(document.attribute("name"));
        // The path comes from the file alone. Groups opened with beginGroup play no part, so the
        // same file gives the same field names whatever is open.
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        if (element == "Group")
        {
            // Bounds the recursion, and so the stack used, for deeply nested files. Groups
            // directly under the root are met at depth 0, so 256 levels of groups are read and a
            // group at level 257 is skipped with its contents.
            if (depth < MaxGroupDepth)
                readLayer(document, path, depth + 1, reportedDepth);
            else if (!reportedDepth)
            {
                // Shared by reference through the whole recursion, so one read prints this line
                // once however many groups are too deep.
                reportedDepth = true;
                Con::errorLine("Settings::read - groups nested deeper than %d are skipped", MaxGroupDepth);
            }
        }
        else if (element == "Setting")
            writeField(String(path.c_str()), document.getText());
        document.popElement();
    }
}

bool Settings::read()
{
    const char* rootName = getName().c_str();
    if (!rootName || !*rootName)
    {
        Con::errorLine("Settings::read - an unnamed Settings object has no root element to read");
        return false;
    }
    TemporaryDocument document;
    if (!document)
        return false;
    document->clear();
    if (!document->loadFile(mFile.c_str()))
        return false;
    // A file of another object leaves the values as they are.
    if (!document->pushFirstChildElement(rootName))
        return false;

    // Old values are cleared only after the file has loaded and its root has matched, so a failed
    // read changes nothing. Settings absent from the file end up unset, and value then falls back
    // to the stored defaults, which are kept here.
    if (SimFieldDictionary* fields = getFieldDictionary())
        for (InternedString field : fieldNames(fields))
            if (!endsWithNoCase(field.c_str(), "_default"))
                fields->setFieldValue(field, "");

    bool reportedDepth = false;
    readLayer(*document.operator->(), std::string(), 0, reportedDepth);
    return true;
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
void settingsSetValue(Settings* settings, const char* settingName, const char* value)
{
    // Interned first, as every field name is.
    settings->setValue(StringTable::get().insert(settingName ? settingName : "").c_str(), value);
}
void settingsSetDefaultValue(Settings* settings, const char* settingName, const char* value)
{
    settings->setDefaultValue(settingName, value);
}
const char* settingsValue(Settings* settings, const char* settingName, const char* defaultValue)
{
    // Without a setting name or a default there is nothing to look up, so the object is not asked.
    if ((!settingName || !*settingName) && (!defaultValue || !*defaultValue))
        return "";
    return settings->value(settingName, defaultValue);
}
void settingsRemove(Settings* settings, const char* settingName, bool includeDefaults)
{
    settings->remove(settingName, includeDefaults);
}
bool settingsWrite(Settings* settings)
{
    return settings->write();
}
bool settingsRead(Settings* settings)
{
    return settings->read();
}
void settingsBeginGroup(Settings* settings, const char* groupName, bool fromStart)
{
    settings->beginGroup(groupName, fromStart);
}
void settingsEndGroup(Settings* settings)
{
    settings->endGroup();
}
void settingsClearGroups(Settings* settings)
{
    settings->clearGroups();
}
const char* settingsGetCurrentGroups(Settings* settings)
{
    return settings->getCurrentGroups();
}
const char* settingsFindFirstValue(Settings* settings, const char* pattern, bool deepSearch,
                                   bool includeDefaults)
{
    return settings->findFirstValue(pattern, deepSearch, includeDefaults);
}
const char* settingsFindNextValue(Settings* settings)
{
    return settings->findNextValue();
}
} // namespace

ENGINE_EXPORT_CREATE(Settings);
ENGINE_EXPORT_STATIC_GET_TYPE(Settings);

// The values after the usage text match the defaults written in the signature text, in parameter
// order; a change to one needs the same change in the other.
ENGINE_SCRIPT_METHOD(Settings, setValue, settingsSetValue,
                     "virtual void setValue( const char* settingName, const char* value = \"\" )",
                     "settingObj.setValue(settingName, value);", "");
ENGINE_SCRIPT_METHOD(Settings, setDefaultValue, settingsSetDefaultValue,
                     "virtual void setDefaultValue( const char* settingName, const char* value )",
                     "settingObj.setDefaultValue(settingName, value);");
ENGINE_SCRIPT_METHOD(Settings, value, settingsValue,
                     "virtual const char* value( const char* settingName, const char* defaultValue = \"\" )",
                     "settingObj.value(settingName, defaultValue);", "");
ENGINE_SCRIPT_METHOD(Settings, remove, settingsRemove,
                     "virtual void remove( const char* settingName, bool includeDefaults = false )",
                     "settingObj.remove(settingName, includeDefaults = false);", false);
ENGINE_SCRIPT_METHOD0(Settings, write, settingsWrite, "virtual bool write()", "");
ENGINE_SCRIPT_METHOD0(Settings, read, settingsRead, "virtual bool read()", "%success = settingObj.read();");
ENGINE_SCRIPT_METHOD(Settings, beginGroup, settingsBeginGroup,
                     "virtual void beginGroup( const char* groupName, bool fromStart = false )",
                     "settingObj.beginGroup(groupName, fromStart = false);", false);
ENGINE_SCRIPT_METHOD0(Settings, endGroup, settingsEndGroup, "virtual void endGroup()",
                      "settingObj.endGroup();");
ENGINE_SCRIPT_METHOD0(Settings, clearGroups, settingsClearGroups, "virtual void clearGroups()",
                      "settingObj.clearGroups();");
ENGINE_SCRIPT_METHOD0(Settings, getCurrentGroups, settingsGetCurrentGroups,
                      "virtual const char* getCurrentGroups()", "settingObj.getCurrentGroups();");
ENGINE_SCRIPT_METHOD(
    Settings, findFirstValue, settingsFindFirstValue,
    "virtual const char* findFirstValue( const char* pattern = \"\", bool deepSearch = false, "
    "bool includeDefaults = false )",
    "settingObj.findFirstValue();", "", false, false);
ENGINE_SCRIPT_METHOD0(Settings, findNextValue, settingsFindNextValue, "virtual const char* findNextValue()",
                      "settingObj.findNextValue();");
