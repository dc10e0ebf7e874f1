// The field brush: listing, copying and pasting static fields.
#include "console/library/fieldBrushObject.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"

namespace
{
// Carries static field values from one object to others, with the brush itself as the store.
// copyFields keeps each value as a field of the brush under a prefixed name; pasteFields strips
// the prefix and sets the fields of that name on its target. The prefix alone tells copied values
// from the brush's other dictionary entries, so storing, clearing and pasting must agree on it. A
// new copy replaces the former one, while a paste leaves the values in place for further targets.
// The two queries change nothing and return blank-separated names, the form in which filter lists
// are also taken.
constexpr const char* kFieldBrushDoc = "For static-field copying/pasting, editor use only";
constexpr const char* kFieldBrushPrefix = "_fieldBrush_";
// Must equal the length of the prefix above: it bounds the comparisons and is the offset at which
// the field name starts when pasting.
constexpr std::size_t kFieldBrushPrefixLength = 12;
// Lists handed back to script fit the console's return buffer.
constexpr std::size_t kFieldBrushListLimit = 4096;
// A group word joined with "_begingroup" must fit 256 bytes.
constexpr std::size_t kFieldBrushGroupNameLimit = 256;
constexpr const char* kGroupSuffix = "_begingroup";
constexpr std::size_t kFieldBrushWordLimit = 2047;

// The type record below takes this variable's address, so the two belong together.
std::int32_t gTypeFieldBrushObjectRefId = -1;
SimObjectRefConsoleBaseType<FieldBrushObject> gTypeFieldBrushObjectRef(&gTypeFieldBrushObjectRefId,
                                                                       "TypeFieldBrushObjectRef");

std::vector<std::string> splitBrushWords(const char* list)
{
    std::vector<std::string> words;
    // Null gives no words, which copyFields and queryFields take as no filter at all.
    if (!list)
        return words;
    const char* cursor = list;
    while (*cursor)
    {
        cursor += std::strspn(cursor, " \t\n");
        const std::size_t length = std::strcspn(cursor, " \t\n");
        // Trailing separators leave the cursor on the terminator with length 0, so no empty word
        // is added: " a  b " gives just "a" and "b".
        if (length)
            words.emplace_back(cursor, length);
        cursor += length;
    }
    return words;
}

/// Appends word and a blank when it fits; false (and the warning) when not.
bool appendBrushWord(std::string& list, const std::string& word, const char* warning)
{
    // The word needs one place more than its length, for the blank. With 4090 characters in the
    // list 6 are left: a word of 5 fits and fills it to 4096, a word of 6 does not. The list never
    // grows beyond the limit, so the unsigned subtraction cannot wrap.
    if (kFieldBrushListLimit - list.size() <= word.size())
    {
        Con::warnLine("%s", warning);
        return false;
    }
    list += word;
    list += ' ';
    return true;
}

String finishBrushList(std::string& list)
{
    // Takes off the blank left by the last append, so a full list of 4096 becomes 4095 characters
    // plus the terminator. The test is needed because pop_back on an empty string is undefined.
    if (!list.empty())
        list.pop_back();
    return String(list.c_str());
}

} // namespace

ConcreteClassRep<FieldBrushObject> FieldBrushObject::sClassRep("FieldBrushObject", "TypeFieldBrushObject",
                                                               &SimObject::sClassRep, "", kFieldBrushDoc);

const EngineTypeInfo* FieldBrushObject::staticGetType()
{
    // Built on the first call, not at start-up. The SimObject type is asked for as an argument, so
    // the base type exists before this one is made.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<FieldBrushObject, _Private::_ConcreteClassBase<FieldBrushObject>>>
        sType("FieldBrushObject", &EngineExportScope::root(), kFieldBrushDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* FieldBrushObject::getType() const
{
    return staticGetType();
}

// ---------------------------------------------------------------------------
// Fields

bool FieldBrushObject::setDescription(void* object, const char*, const char* data)
{
    // Null data is replaced first, so insert is never handed a null pointer. The member is stored
    // here, and the answer is false in every case; setSortName works the same way.
    static_cast<FieldBrushObject*>(object)->mDescription = StringTable::get().insert(data ? data : "");
    return false;
}

bool FieldBrushObject::setSortName(void* object, const char*, const char* data)
{
    static_cast<FieldBrushObject*>(object)->mSortName = StringTable::get().insert(data ? data : "");
    return false;
}

void FieldBrushObject::registerFields()
{
    addGuardedField("description", TypeCaseString, fieldOffset(&FieldBrushObject::mDescription),
                    setDescription, nullptr, "");
    addGuardedField("sortName", TypeString, fieldOffset(&FieldBrushObject::mSortName), setSortName, nullptr,
                    "");
    SimObject::registerFields();
}

void FieldBrushObject::destroyFields()
{
    SimFieldDictionary* fields = getFieldDictionary();
    if (!fields)
        return;
    // The names are gathered first and cleared afterwards, so the dictionary is not changed while
    // the iterator is walking it. Entries without the prefix are left alone.
    std::vector<InternedString> doomed;
    for (SimFieldDictionaryIterator it(fields); *it; ++it)
        if (std::strncmp((*it)->slotName.c_str(), kFieldBrushPrefix, kFieldBrushPrefixLength) == 0)
            doomed.push_back((*it)->slotName);
    for (InternedString name : doomed)
        fields->setFieldValue(name, "");
}

void FieldBrushObject::onRemove()
{
    // Clears the copied values before the base class goes through its own removal.
    destroyFields();
    SimObject::onRemove();
}

// ---------------------------------------------------------------------------
// Listing, copying and pasting

String FieldBrushObject::queryGroups(SimObject* object)
{
    if (!object)
    {
        Con::warnLine("FieldBrushObject::queryFieldGroups() - Invalid SimObject!");
        return String();
    }
    std::string list;
    for (const AbstractClassRep::Field& field : object->getClassRep()->getFieldList())
    {
        if (field.type != AbstractClassRep::GroupBeginMarker)
            continue;
        std::string word = field.groupName ? field.groupName : "";
        // Blanks separate the words of the list, so one inside a group name would split it in two:
        // "Soft Body" is listed as "Soft_Body".
        for (char& c : word)
            if (c == ' ')
                c = '_';
        // The list ends at the last group that fitted and is still returned, so a full list yields
        // whole words plus a warning.
        if (!appendBrushWord(list, word,
                             "FieldBrushObject::queryGroups() - Couldn't fit all groups into return string!"))
            break;
    }
    return finishBrushList(list);
}

String FieldBrushObject::queryFields(SimObject* object, const char* groupList)
{
    if (!object)
    {
        Con::warnLine("FieldBrushObject::queryFields() - Invalid SimObject!");
        return String();
    }
    constexpr const char* kFull =
        "FieldBrushObject::queryFields() - Couldn't fit all fields into return string!";
    const AbstractClassRep::FieldList& fields = object->getClassRep()->getFieldList();
    std::string list;
    const std::vector<std::string> words = splitBrushWords(groupList);
    // The choice rests on the words given, not on the groups made from them below. A filter whose
    // words are all too long therefore lists nothing rather than every field.
    if (words.empty())
    {
        for (const AbstractClassRep::Field& field : fields)
        {
            if (field.type == AbstractClassRep::GroupBeginMarker ||
                field.type == AbstractClassRep::GroupEndMarker ||
                field.type == AbstractClassRep::DeprecatedMarker)
                continue;
            if (!appendBrushWord(list, field.name.c_str(), kFull))
                break;
        }
        return finishBrushList(list);
    }

    // A word too long to name a group within its 256 bytes matches none.
    const std::size_t suffixLength = std::strlen(kGroupSuffix);
    std::vector<InternedString> groups;
    // The suffix has 11 characters, so words of up to 244 pass: 244 + 11 is 255, which leaves one
    // byte of the 256 for the terminator.
    for (const std::string& word : words)
        if (word.size() + suffixLength < kFieldBrushGroupNameLimit)
            groups.push_back(StringTable::get().insert((word + kGroupSuffix).c_str()));

    bool inGroup = false;
    for (const AbstractClassRep::Field& field : fields)
    {
        if (field.type == AbstractClassRep::GroupBeginMarker)
        {
            // The begin marker's field name is compared with the suffixed word, not with its
            // groupName: the word "Soft_Body" picks the marker named "Soft_Body_begingroup".
            for (InternedString group : groups)
                if (group == field.name)
                    inGroup = true;
            continue;
        }
        if (field.type == AbstractClassRep::GroupEndMarker)
        {
            // Groups are taken as flat: any end marker stops the listing until the next wanted
            // begin marker.
            inGroup = false;
            continue;
        }
        if (field.type == AbstractClassRep::DeprecatedMarker || !inGroup)
            continue;
        if (!appendBrushWord(list, field.name.c_str(), kFull))
            break;
    }
    return finishBrushList(list);
}

void FieldBrushObject::copyFields(SimObject* object, const char* fieldList)
{
    if (!object)
    {
        Con::warnLine("FieldBrushObject::copyFields() - Invalid SimObject!");
        return;
    }
    // Brushes are refused as a source, and pasteFields refuses them as a target, so copied values
    // do not pass from brush to brush.
    if (std::strcmp(object->getClassName(), getClassName()) == 0)
    {
        Con::warnLine("FieldBrushObject::copyFields() - Cannot copy FieldBrushObject objects!");
        return;
    }

    std::vector<InternedString> wanted;
    for (std::string& word : splitBrushWords(fieldList))
    {
        // An overlong word is cut rather than dropped, so the filter stays non-empty and cannot
        // turn into a request for all fields.
        if (word.size() > kFieldBrushWordLimit)
            word.resize(kFieldBrushWordLimit);
        wanted.push_back(StringTable::get().insert(word.c_str()));
    }

    // Without this, fields left from an earlier copy would be pasted along with the new ones. It
    // comes after the checks above, so a refused copy keeps the old values.
    destroyFields();

    for (const AbstractClassRep::Field& field : object->getClassRep()->getFieldList())
    {
        // Array fields are left out: the stored name has no room for an index, and the value is
        // read and written without one.
        if (field.isMarker() || field.elementCount != 1)
            continue;
        // With no names given, all single-valued fields are copied.
        if (!wanted.empty())
        {
            bool listed = false;
            for (InternedString name : wanted)
                listed = listed || name == field.name;
            if (!listed)
                continue;
        }
        const char* value = object->getDataField(field.name, nullptr);
        // Fields without a value are not stored, so a later paste leaves the target's own value of
        // that field as it is.
        if (!value || !*value)
            continue;
        // The field "position" is stored as "_fieldBrush_position", which keeps it apart from a
        // field of the brush itself such as "description".
        const String slot = String::format("%s%s", kFieldBrushPrefix, field.name.c_str());
        setDataField(StringTable::get().insert(slot.c_str()), nullptr, value);
    }
}

void FieldBrushObject::pasteFields(SimObject* object)
{
    if (!object)
    {
        Con::warnLine("FieldBrushObject::pasteFields() - Invalid SimObject!");
        return;
    }
    if (std::strcmp(object->getClassName(), getClassName()) == 0)
    {
        Con::warnLine("FieldBrushObject::pasteFields() - Cannot paste FieldBrushObject objects!");
        return;
    }
    SimFieldDictionary* copied = getFieldDictionary();
    // Leaves before the target is touched when the brush holds no fields.
    if (!copied || copied->getNumFields() == 0)
        return;

    // Switched on ahead of the first setDataField call below, as the values go to static fields.
    object->setModStaticFields(true);

    // Taken first: setting a field may run code that changes dictionaries.
    std::vector<std::pair<std::string, std::string>> values;
    for (SimFieldDictionaryIterator it(copied); *it; ++it)
    {
        const char* slot = (*it)->slotName.c_str();
        // Entries without the prefix are the brush's own and are not pasted. Skipping 12
        // characters turns "_fieldBrush_position" back into "position", and a null value is
        // replaced because std::string cannot be built from one.
        if (std::strncmp(slot, kFieldBrushPrefix, kFieldBrushPrefixLength) == 0)
            values.emplace_back(slot + kFieldBrushPrefixLength, (*it)->value() ? (*it)->value() : "");
    }
    // Works from the target's own field list, so source and target may be of different classes: a
    // copied name the target does not declare is passed over without a message. Names must match
    // in case.
    for (const auto& [name, value] : values)
        for (const AbstractClassRep::Field& field : object->getClassRep()->getFieldList())
        {
            if (field.type == AbstractClassRep::GroupBeginMarker ||
                field.type == AbstractClassRep::GroupEndMarker ||
                field.type == AbstractClassRep::DeprecatedMarker)
                continue;
            if (std::strcmp(field.name.c_str(), name.c_str()) == 0)
                object->setDataField(field.name, nullptr, value.c_str());
        }
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

ENGINE_EXPORT_CREATE(FieldBrushObject);
ENGINE_EXPORT_STATIC_GET_TYPE(FieldBrushObject);

ConsoleMethod(
    FieldBrushObject, queryGroups, const char*, 3, 3,
    "(simObject) Query available static-field groups for selected object./\n@param simObject Object to "
    "query static-field groups on.\n@return Space-seperated static-field group list.")
{
    // argv[2] is the first script argument, after the method name and the brush. The lookup result
    // is passed on untested, since the method itself warns about a null object.
    const String list =
        static_cast<FieldBrushObject*>(object)->queryGroups(Sim::lookupObject(argv[2].getText()));
    // The local String ends with this call, so its text is moved to scratch text instead of being
    // returned by pointer.
    return Con::copyStringToScratchText(list);
}

ConsoleMethod(
    FieldBrushObject, queryFields, const char*, 3, 4,
    "(simObject, [groupList]) Query available static-fields for selected object./\n@param simObject "
    "Object to query static-fields on.\n@param groupList groups to filter static-fields against.\n"
    "@return Space-seperated static-field list.")
{
    // The group list is optional, so argv[3] may be read only when argc is above 3.
    const String list = static_cast<FieldBrushObject*>(object)->queryFields(
        Sim::lookupObject(argv[2].getText()), argc > 3 ? argv[3].getText() : "");
    return Con::copyStringToScratchText(list);
}

ConsoleMethod(
    FieldBrushObject, copyFields, void, 3, 4,
    "(simObject, [fieldList]) Copy selected static-fields for selected object./\n@param simObject Object "
    "to copy static-fields from.\n@param fieldList fields to filter static-fields against.\n@return No "
    "return value.")
{
    // The same rule holds for the optional field list: argv[3] exists only when argc is above 3.
    static_cast<FieldBrushObject*>(object)->copyFields(Sim::lookupObject(argv[2].getText()),
                                                       argc > 3 ? argv[3].getText() : "");
}

ConsoleMethod(FieldBrushObject, pasteFields, void, 3, 3,
              "(simObject) Paste copied static-fields to selected object./\n@param simObject Object to paste "
              "static-fields to.\n@return No return value.")
{
    // Can be called repeatedly after one copyFields, once for each target, as pasting does not
    // clear the brush.
    static_cast<FieldBrushObject*>(object)->pasteFields(Sim::lookupObject(argv[2].getText()));
}
