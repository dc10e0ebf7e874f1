// Objects and fields as the interpreter's instructions find them: objects by
// id (with a small memo of recent ids) and by name, field reads memoised per
// instruction, and the components of a field's words (x, y, z, w, r, g, b, a).
#include "console/runtime/compiledEvalInternal.h"

#include <string>
#include <type_traits>

namespace CompiledEval
{
[[gnu::noinline]] SimObject* lookupAndRememberId(SimObjectId id, std::uint32_t removalCount)
{
    // As Sim::lookupObjectById, with the table's lookup inline.
    SimObject* object = Sim::getIdDictionary()->find(id);
    gRememberedIds[id & (kRememberedIdCount - 1)] = {removalCount, id, object};
    return object;
}

namespace
{
constexpr std::uint32_t kPlainFields = SimObject::PlainFieldAccess | SimObject::DynamicFieldsModifiable;

/// Makes the memo position's, for the name in objects of the class, which
/// has a static field of the name unless dynamic: what the memo held for
/// another position or name is dropped, and the classes met are kept.
void learnFieldSite(FieldSiteMemo& memo, const std::uint32_t* position, InternedString name,
                    const AbstractClassRep* rep, bool dynamic)
{
    if (memo.position != position || memo.name != name.c_str())
    {
        memo = FieldSiteMemo{};
        memo.position = position;
        memo.name = name.c_str();
        memo.bucket = SimFieldDictionary::getHashValue(name);
    }
    if (dynamic && memo.rep != rep)
    {
        // The entry and the joined names were found in objects of another class.
        memo.rep = rep;
        memo.dictionary = nullptr;
        memo.object = nullptr;
        for (InternedString& joined : memo.joined)
            joined = InternedString();
    }
    else if (!dynamic)
        memo.staticRep = rep;
}
} // namespace

[[gnu::noinline]] const char* readFieldAtSiteSlow(const std::uint32_t* position, SimObject* object,
                                                  InternedString name, FieldSiteMemo& memo)
{
    copyFieldIndex(gPreviousFieldIndex, gCurrentFieldIndex);
    gCurrentFieldIndex[0] = 0;
    // Checked before the read: the field functions of other classes, and
    // the getters of static fields, may run code (even delete the object,
    // which changes the id tables).
    if ((object->getFlags() & kPlainFields) != kPlainFields)
        return object->readDataField(name, nullptr);
    const std::uint32_t idChange = SimIdDictionary::getChangeCount();
    const char* text = object->readDataField(name, nullptr);
    if (SimIdDictionary::getChangeCount() != idChange)
        return text;
    // A field the dictionary remembers was read as the object's dynamic
    // one: the class has no static field of the name.
    if (const SimFieldDictionary* dictionary = object->getFieldDictionary())
        if (const SimFieldDictionary::FieldMemo* held = dictionary->heldFieldMemo(name))
        {
            learnFieldSite(memo, position, name, object->getAddedClassRep(), true);
            memo.object = object;
            memo.dictionary = dictionary;
            memo.entry = held->entry;
            memo.version = held->version;
        }
    return text;
}

[[gnu::noinline]] const char* readFieldOfAnotherObject(FieldSiteMemo& memo, SimObject* object,
                                                       InternedString name,
                                                       const SimFieldDictionary::Entry*& entry)
{
    entry = nullptr;
    const SimFieldDictionary* dictionary = object->getFieldDictionary();
    if (memo.object == object && dictionary == memo.dictionary && dictionary->getVersion() == memo.version)
    {
        gPreviousFieldIndex[0] = 0;
        if (!memo.entry || !memo.entry->buffer)
            return "";
        entry = memo.entry;
        return nullptr;
    }
    // Another object of the class: the name is no static field of it
    // either, so its field is its dynamic one (or none, as in an object
    // that has no dynamic fields at all: a leaf of a tree read for its
    // children).
    if (object->getAddedClassRep() != memo.rep)
        return readFieldAtSiteSlow(memo.position, object, name, memo);
    gPreviousFieldIndex[0] = 0;
    if (!dictionary)
        return "";
    SimFieldDictionary::Entry* const found = dictionary->findDynamicFieldInBucket(memo.bucket, name);
    memo.object = object;
    memo.dictionary = dictionary;
    memo.entry = found;
    memo.version = dictionary->getVersion();
    if (!found || !found->buffer)
        return "";
    entry = found;
    return nullptr;
}

std::int64_t numberOfFieldText(const SimFieldDictionary::Entry* entry, const char* text)
{
    std::uint32_t number;
    if (!entry)
        return text && readCanonicalText(text, number) ? std::int64_t(number) : -1;
    const std::uint8_t known = entry->knownNumbers;
    if (known & SimFieldDictionary::KnownDigits)
        return entry->known.integer;
    // An int32 held prints as "%d" of it; a float held is no whole number.
    const std::uint8_t held = known & (SimFieldDictionary::TextOwed | SimFieldDictionary::HeldFloat);
    if (held == SimFieldDictionary::TextOwed)
        return entry->known.integer < 0x80000000u ? std::int64_t(entry->known.integer) : -1;
    if (held || !entry->buffer || !readCanonicalText(entry->buffer, number))
        return -1;
    // The readings the digits give, kept with the field until its value
    // changes: an id read from a field is most often read again.
    SimFieldDictionary::rememberNumbers(entry, number, static_cast<float>(number));
    entry->knownNumbers |= SimFieldDictionary::KnownDigits;
    return number;
}

namespace
{
/// The store at position of a whole field of the object goes straight to
/// its dynamic fields: the position stored the name into an object of the
/// class before, and the object still reads plainly.
bool storesPlainly(const FieldSiteMemo& memo, const std::uint32_t* position, SimObject* object,
                   InternedString name)
{
    return gCurrentFieldIndex[0] == 0 && (object->getFlags() & kPlainFields) == kPlainFields &&
           !name.isNull() && memo.position == position && memo.name == name.c_str() &&
           memo.rep == object->getAddedClassRep();
}

/// The object's dynamic field of the name (null when it has none), for a
/// store at the memo's position that goes straight to its dynamic fields.
SimFieldDictionary::Entry* storedEntry(FieldSiteMemo& memo, const SimFieldDictionary* dictionary,
                                       InternedString name)
{
    if (memo.dictionary != dictionary || memo.version != dictionary->getVersion())
    {
        memo.dictionary = dictionary;
        memo.version = dictionary->getVersion();
        memo.entry = dictionary->findDynamicFieldInBucket(memo.bucket, name);
    }
    return memo.entry;
}

/// Stores the value into the object's dynamic field of the name, whose
/// entry (null when there is none) entryOf gives for its dictionary: the
/// name is looked up once, also for a field made new.
template <class EntryOf>
void storeDynamicField(SimObject* object, InternedString name, const char* value, EntryOf entryOf)
{
    SimFieldDictionary* const dictionary = object->getFieldDictionary();
    if (!dictionary)
    {
        object->setPlainDynamicField(name, value);
        return;
    }
    SimFieldDictionary::Entry* const entry = entryOf(dictionary);
    if (!dictionary->replaceValueInPlace(entry, value))
        dictionary->setFieldValueOf(entry, name, value);
}

/// The number of the current index when it is the canonical digits of 0 to
/// 15, else -1.
std::int32_t smallIndexNumber()
{
    const std::uint32_t first = static_cast<unsigned char>(gCurrentFieldIndex[0]) - std::uint32_t('0');
    if (first > 9)
        return -1;
    if (gCurrentFieldIndex[1] == 0)
        return static_cast<std::int32_t>(first);
    const std::uint32_t second = static_cast<unsigned char>(gCurrentFieldIndex[1]) - std::uint32_t('0');
    if (first != 1 || second > 5 || gCurrentFieldIndex[2] != 0)
        return -1;
    return static_cast<std::int32_t>(10 + second);
}

/// The dynamic field name of the current index's element of the name in the
/// object, for an access at position whose memo says the element is a
/// dynamic field; null when it is not. The memo is learnt here.
InternedString indexedNameAtSite(const std::uint32_t* position, const SimObject* object, InternedString name)
{
    FieldSiteMemo& memo = fieldSiteMemoOf(position);
    const AbstractClassRep* rep = object->getAddedClassRep();
    if ((object->getFlags() & kPlainFields) != kPlainFields || name.isNull() || !rep)
        return InternedString();
    if (memo.position != position || memo.name != name.c_str() || (memo.rep != rep && memo.staticRep != rep))
        learnFieldSite(memo, position, name, rep, rep->lookupField(name) == nullptr);
    if (memo.rep != rep)
        return InternedString();
    const std::int32_t number = smallIndexNumber();
    if (number < 0 || StringTable::get().hasCaseVariants())
        return SimObject::joinedFieldName(name, gCurrentFieldIndex);
    InternedString& joined = memo.joined[number];
    if (joined.isNull())
        joined = SimObject::joinedFieldName(name, gCurrentFieldIndex);
    return joined;
}
/// The entry keeps the number as a store of its text would leave it.
template <typename Number>
bool keepNumber(SimFieldDictionary::Entry* entry, Number number)
{
    if constexpr (std::is_same_v<Number, double>)
        return SimFieldDictionary::storeFloatInPlace(entry, number);
    else
        return SimFieldDictionary::storeIntInPlace(entry, number);
}

/// writeFieldNumberAtSite of an element of a dynamic field.
template <typename Number>
[[gnu::noinline]] bool writeElementNumberAtSite(const std::uint32_t* position, SimObject* object,
                                                InternedString name, Number number)
{
    const InternedString joined = indexedNameAtSite(position, object, name);
    SimFieldDictionary* dictionary = object->getFieldDictionary();
    if (joined.isNull() || !dictionary)
        return false;
    return keepNumber(dictionary->findDynamicField(joined), number);
}
/// writeFieldAtSite of an element of a dynamic field, its name joined once
/// per index; false (nothing stored) for any other element.
[[gnu::noinline]] bool writeElementAtSite(const std::uint32_t* position, SimObject* object, InternedString name,
                                          const char* value)
{
    const InternedString joined = indexedNameAtSite(position, object, name);
    if (joined.isNull())
        return false;
    storeDynamicField(object, joined, value,
                      [&](SimFieldDictionary* dictionary) { return dictionary->findDynamicField(joined); });
    return true;
}
} // namespace

const char* readIndexedFieldAtSite(const std::uint32_t* position, SimObject* object, InternedString name,
                                   const SimFieldDictionary::Entry*& entry)
{
    entry = nullptr;
    // Asked before the read: the static fields' getters may run code.
    const InternedString joined = indexedNameAtSite(position, object, name);
    if (joined.isNull())
        return object->readDataField(name, gCurrentFieldIndex);
    const SimFieldDictionary* dictionary = object->getFieldDictionary();
    const SimFieldDictionary::Entry* found = dictionary ? dictionary->findDynamicField(joined) : nullptr;
    if (!found || !found->buffer)
        return "";
    entry = found;
    return nullptr;
}

template <typename Number>
bool writeFieldNumberAtSite(const std::uint32_t* position, SimObject* object, InternedString name,
                            Number number)
{
    FieldSiteMemo& memo = fieldSiteMemoOf(position);
    if (!storesPlainly(memo, position, object, name))
        return gCurrentFieldIndex[0] && writeElementNumberAtSite(position, object, name, number);
    SimFieldDictionary* dictionary = object->getFieldDictionary();
    if (!dictionary)
        return false;
    return keepNumber(storedEntry(memo, dictionary, name), number);
}
template bool writeFieldNumberAtSite(const std::uint32_t*, SimObject*, InternedString, std::int32_t);
template bool writeFieldNumberAtSite(const std::uint32_t*, SimObject*, InternedString, double);

void writeFieldAtSite(const std::uint32_t* position, SimObject* object, InternedString name, const char* value)
{
    FieldSiteMemo& memo = fieldSiteMemoOf(position);
    const bool whole = gCurrentFieldIndex[0] == 0;
    const bool plainObject = whole && (object->getFlags() & kPlainFields) == kPlainFields && !name.isNull();
    if (storesPlainly(memo, position, object, name))
    {
        storeDynamicField(object, name, value,
                          [&](SimFieldDictionary* dictionary)
                          { return storedEntry(memo, dictionary, name); });
        return;
    }
    if (!whole && writeElementAtSite(position, object, name, value))
        return;
    object->writeDataField(name, whole ? nullptr : gCurrentFieldIndex, value);
    // Learnt after the store, which may have run code (a static field's
    // setter): the object is asked again whether it still reads plainly.
    if (plainObject && (memo.position != position || memo.name != name.c_str() ||
                        (memo.rep != object->getAddedClassRep() && memo.staticRep != object->getAddedClassRep())))
    {
        const AbstractClassRep* rep = object->getAddedClassRep();
        if (rep && (object->getFlags() & kPlainFields) == kPlainFields)
            learnFieldSite(memo, position, name, rep, rep->lookupField(name) == nullptr);
    }
}

SimObject* objectOfName(const char* text, std::uint32_t length, std::uint32_t hash)
{
    // Scripts name the same few objects (GUI controls, singletons) again and
    // again; each lookup found stays the answer until the name or id tables
    // change (a deleted object leaves both), which spares interning the text.
    struct Remembered
    {
        std::uint32_t nameChange;
        std::uint32_t idChange;
        std::uint32_t length;
        const char* name; ///< the object's interned name, spelt as the text
        SimObject* object;
    };
    static Remembered sRemembered[16];
    const std::uint32_t nameChange = SimNameDictionary::getChangeCount();
    const std::uint32_t idChange = SimIdDictionary::getChangeCount();
    Remembered& slot = sRemembered[hash & 15];
    if (slot.object && slot.nameChange == nameChange && slot.idChange == idChange && slot.length == length &&
        std::memcmp(slot.name, text, length) == 0)
        return slot.object;
    SimObject* object = Sim::lookupObject(text);
    // Only a name spelt exactly as the text is remembered: the comparison
    // above is by bytes, the name tables ignore case.
    const InternedString name = object ? object->getName() : InternedString();
    if (!name.isNull() && std::strcmp(name.c_str(), text) == 0)
        slot = {nameChange, idChange, length, name.c_str(), object};
    return object;
}

SimObject* lookupObjectText(const char* text, bool refuseSpaces, bool* spaced)
{
    SimObjectId id;
    if (readObjectId(text, id))
    {
        if (spaced)
            *spaced = false;
        return objectOfId(id);
    }
    const char first = text[0];
    if (first != '%' && first != '/' && first != '\0' && (first < '0' || first > '9'))
    {
        // Names are short: a plain scan costs less than strcspn's set up.
        std::size_t length = 0;
        while (text[length] != '\0' && text[length] != '/' && text[length] != ' ')
            ++length;
        if (text[length] == '\0' && length <= 0xFFFFFFFFu)
        {
            if (spaced)
                *spaced = false;
            const auto last = static_cast<unsigned char>(text[length - 1]);
            const std::uint32_t hash =
                static_cast<unsigned char>(first) * 7u + last + static_cast<std::uint32_t>(length);
            return objectOfName(text, static_cast<std::uint32_t>(length), hash);
        }
    }
    const bool hasSpace = std::strchr(text, ' ') != nullptr;
    if (spaced)
        *spaced = hasSpace;
    return refuseSpaces && hasSpace ? Sim::lookupObject("") : Sim::lookupObject(text);
}

SimObject* lookupObjectTextAtSite(const char* text, CodeBlock::CallSite& site, bool* spaced)
{
    if (SimObject* const remembered = rememberedObjectAtSite(text, 0, site))
    {
        *spaced = false;
        return remembered;
    }
    const std::uint32_t nameChange = SimNameDictionary::getChangeCount();
    const std::uint32_t idChange = SimIdDictionary::getChangeCount();
    SimObject* object = lookupObjectText(text, false, spaced);
    // Only a plain name (no digit first, no path, no blank) spelt exactly as
    // the text: its object depends on the name table alone.
    const InternedString name = object ? object->getName() : InternedString();
    const char first = text[0];
    if (!name.isNull() && first != '%' && (first < '0' || first > '9') &&
        std::strpbrk(text, "/ ") == nullptr && std::strcmp(name.c_str(), text) == 0)
    {
        site.objectName = name.c_str();
        site.objectNameSize = static_cast<std::uint32_t>(std::strlen(text) + 1);
        site.object = object;
        site.nameChange = nameChange;
        site.idChange = idChange;
    }
    return object;
}

SimObject* objectOfValueSlow(ScriptValue& value)
{
    SimObjectId id;
    switch (value.getKind())
    {
    case ScriptValue::KindFloat:
    {
        // "%g" prints whole numbers below a million as their digits.
        const float number = value.getFloat();
        if (number >= 0.0f && number < 1e6f &&
            number == static_cast<float>(static_cast<std::int32_t>(number)) && !std::signbit(number))
            return objectOfId(static_cast<SimObjectId>(number));
        return nullptr;
    }
    case ScriptValue::KindStringStack:
    {
        // Parameters and arguments: read in place, past the kind switch of getText.
        const auto offset = static_cast<std::uint32_t>(value.getStackStringOffset());
        return readObjectId(gScriptStringStack.textAt(offset), id) ? objectOfId(id) : nullptr;
    }
    case ScriptValue::KindText:
    case ScriptValue::KindReferencedText:
        return readObjectId(value.getText(), id) ? objectOfId(id) : nullptr;
    default:
        return nullptr;
    }
}

std::int32_t componentWord(InternedString component)
{
    static const InternedString names[8] = {
        StringTable::get().insert("x"), StringTable::get().insert("y"), StringTable::get().insert("z"),
        StringTable::get().insert("w"), StringTable::get().insert("r"), StringTable::get().insert("g"),
        StringTable::get().insert("b"), StringTable::get().insert("a"),
    };
    for (std::int32_t i = 0; i < 8; ++i)
        if (names[i] == component)
            return i & 3;
    return -1;
}

void copyWord(const char* text, std::int32_t word, char* out, std::uint32_t size)
{
    out[0] = 0;
    if (!text || word < 0)
        return;
    for (std::int32_t i = 0; i < word; ++i)
    {
        while (*text && !isSeparator(*text))
            ++text;
        if (!*text)
            return;
        ++text;
    }
    std::uint32_t length = 0;
    while (text[length] && !isSeparator(text[length]) && length + 1 < size)
        ++length;
    std::memcpy(out, text, length);
    out[length] = 0;
}

void getFieldComponent(SimObject* object, InternedString field, const char* index, InternedString component,
                       char* out, std::uint32_t size)
{
    const char* source =
        object && !field.isNull() ? object->getDataField(field, index) : gScriptStringStack.getText();
    copyWord(source, componentWord(component), out, size < 2048 ? size : 2048);
}

void setFieldComponent(SimObject* object, InternedString field, const char* index, InternedString component)
{
    const char* newWord = gScriptStringStack.getText();
    const bool onObject = object && !field.isNull();
    VariableEntry* variable = gEvalState.mCurrentVariable;
    if (!onObject && !variable)
        return;
    const char* old = onObject ? object->getDataField(field, index) : variable->mValue.getText();
    const std::int32_t word = componentWord(component);
    std::string result;
    if (word == 0)
    {
        const char* rest = old;
        while (*rest && !isSeparator(*rest))
            ++rest;
        result = newWord;
        result += rest;
    }
    else if (word > 0)
    {
        // Not through the shared unit buffer: a long text would come back cut
        // short and overwrite the whole value.
        replaceUnit(result, old, static_cast<std::uint32_t>(word), newWord, " \t\n");
    }
    if (result.empty())
        return;
    if (onObject)
        object->setDataField(field, index, result.c_str());
    else
        assignText(variable, result.c_str());
}
} // namespace CompiledEval
