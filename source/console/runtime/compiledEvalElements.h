// How the interpreter reaches array elements ($t[%i], %t[%i, %j]) by their
// base and number through their table's numbered index, without building
// and interning each element's name: the name is made only where one is
// asked for or where the index cannot answer. Part of the state
// compiledEvalInternal.h describes, which includes this at its end.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/numberedVariableIndex.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "console/runtime/stringStack.h"
#include "console/runtime/variableTable.h"

namespace CompiledEval
{
/// The number an array element's index names when its variable holds a
/// whole number printed as plain digits (as setTextOfValue prints it: whole
/// floats below a million, not -0, and ints below 2^31);
/// NumberedVariableIndex::MaxNumber otherwise, and for no variable.
[[gnu::always_inline]] inline std::uint32_t elementNumberOf(VariableEntry* index)
{
    std::uint32_t number = NumberedVariableIndex::MaxNumber;
    if (index && index->mValue.getKind() == ScriptValue::KindFloat)
    {
        // A float cell is never typed. The bits of floats from +0 below a
        // million order as they do, and every other float's (-0 too) are
        // above them: one compare takes the range.
        const float value = index->mValue.getUntypedFloat();
        if (std::bit_cast<std::uint32_t>(value) < std::bit_cast<std::uint32_t>(1e6f) &&
            static_cast<float>(static_cast<std::int32_t>(value)) == value)
            number = static_cast<std::uint32_t>(value);
    }
    else if (index && index->mValue.getKind() == ScriptValue::KindInt)
        number = index->mValue.getInt();
    return number;
}

/// The number an array element's constant index names when its text is
/// the one spelling of a number that element names are split by (plain
/// digits, no leading zero, below MaxNumber); MaxNumber otherwise ("01",
/// "-1", "1.5" and "x" name their elements by the name alone).
inline std::uint32_t elementNumberOfText(const char* text)
{
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 8 && text[length] >= '0' && text[length] <= '9')
        value = value * 10 + static_cast<std::uint32_t>(text[length++] - '0');
    if (length == 0 || length > 7 || text[length] != 0 || (length > 1 && text[0] == '0') ||
        value >= NumberedVariableIndex::MaxNumber)
        return NumberedVariableIndex::MaxNumber;
    return value;
}

/// The table holding the array elements of a base: the globals for "$t",
/// the innermost frame's locals for "%t"; null for a local at the top
/// level (its name then goes the way of any name, which reports it) and
/// for any other text.
[[gnu::always_inline]] inline VariableTable* elementTableOf(const char* base)
{
    if (base[0] == '$')
        return &gEvalState.getGlobals();
    const std::uint32_t depth = gEvalState.getStackDepth();
    return base[0] == '%' && depth ? gEvalState.getFrame(depth - 1) : nullptr;
}

/// Whether a table's missing elements may be made by base and number, their
/// names interned only when asked for. Only the globals': a frame's element
/// gets its interned name when made, as the string table keeps the first
/// spelling of a name for the life of the process and a frame closes
/// often; a frame's elements are found by number once they exist.
[[gnu::always_inline]] inline bool makesElementsByNumber(const VariableTable* table)
{
    return table == &gEvalState.getGlobals();
}

/// Makes the missing element of base and number (below MaxNumber) hold
/// value as its float alone, where its table makes elements so (see
/// NumberedVariableIndex::FloatPage): a store making an element then
/// allocates no entry. Returns the element's slot; null, with nothing
/// made, where the element has an entry or cannot be made so (the caller
/// then stores through its entry).
[[gnu::noinline]] inline ElementSlot* makeElementFloat(InternedString base, std::uint32_t number, float value)
{
    VariableTable* const table = elementTableOf(base.c_str());
    if (!table || !makesElementsByNumber(table) || number >= NumberedVariableIndex::MaxNumber)
        return nullptr;
    const std::size_t baseLength = StringTable::lengthOf(base);
    const char last = base.c_str()[baseLength - 1];
    if (last >= '0' && last <= '9')
        return nullptr;
    bool takesFloats = false;
    ElementSlot* const slots = table->elementPage(base, baseLength, number, true, takesFloats);
    if (!slots || !takesFloats)
        return nullptr;
    ElementSlot& slot = slots[number & (NumberedVariableIndex::PageSize - 1)];
    if (slot.holdsFloat())
        slot.setFloat(value);
    else if (slot.isEmpty())
        table->addElementFloat(slot, value);
    else
        return nullptr;
    return &slot;
}

/// findElementByNumber of an element its base's known slots do not give.
template <class MakesFloat>
[[gnu::noinline]] bool findElementBySplit(InternedString base, std::uint32_t number, bool create,
                                          VariableEntry*& element, std::size_t& baseLength, ElementSlot** floats,
                                          MakesFloat makesFloat, VariableTable* table, const ElementSlot* slot)
{
    const NumberedVariableIndex* known = table ? table->madeNumberedIndex() : nullptr;
    bool splits = baseLength != 0;
    if (!splits && known)
    {
        // A base ending in a digit found before.
        baseLength = known->knownDigitNameLength(base.c_str());
        if (baseLength != 0)
            return false;
    }
    if (!splits)
    {
        baseLength = StringTable::lengthOf(base);
        const char last = base.c_str()[baseLength - 1];
        splits = !(last >= '0' && last <= '9');
    }
    if (splits && table)
    {
        if (floats && create && (!slot || slot->isEmpty()) && makesFloat() &&
            (*floats = makeElementFloat(base, number, 0.0f)) != nullptr)
            return true;
        const bool makes = makesElementsByNumber(table);
        if (!table->findElement(base, baseLength, number, element, create && makes))
            element = nullptr;
        else if (!element && create && !makes)
            element = table->addNamedElement(base.c_str(), baseLength, number);
    }
    return splits;
}

/// Finds the element of base and number (below MaxNumber) through its
/// table's numbered index, made with create where the table makes elements
/// by number; element is null when the index does not give it. Returns
/// whether base and number name the element at all (a base ending in a
/// digit would split elsewhere), with baseLength set then. An element in
/// its base's known slots is found inline, the rest out of line.
///
/// With floats given, an element kept as its float in its slot, with no
/// entry (see NumberedVariableIndex::FloatPage), is given in *floats
/// (element null) for the caller to reach in place where it only reads or
/// stores the element's number (an element costs its slot alone while
/// only its number is read and stored), or else to have its entry made
/// (entryOfElementFloat); with create, a missing element is made so, its
/// float 0 for the caller's store, where makesFloat() (the caller stores a
/// number) and its table makes elements so. Floats are looked at only
/// where the entry is missing.
template <class MakesFloat>
[[gnu::always_inline]] inline bool findElementByNumber(InternedString base, std::uint32_t number, bool create,
                                                       VariableEntry*& element, std::size_t& baseLength,
                                                       ElementSlot** floats, MakesFloat makesFloat)
{
    element = nullptr;
    if (number >= NumberedVariableIndex::MaxNumber)
        return false;
    VariableTable* const table = elementTableOf(base.c_str());
    const NumberedVariableIndex* known = table ? table->madeNumberedIndex() : nullptr;
    ElementSlot* const slot = known ? known->knownSlot(base.c_str(), number, baseLength) : nullptr;
    // A known slot is of a base that splits.
    if (slot && (element = slot->entry()) != nullptr)
        return true;
    if (floats && slot && slot->holdsFloat())
    {
        *floats = slot;
        return true;
    }
    return findElementBySplit(base, number, create, element, baseLength, floats, makesFloat, table, slot);
}
[[gnu::always_inline]] inline bool findElementByNumber(InternedString base, std::uint32_t number, bool create,
                                                       VariableEntry*& element, std::size_t& baseLength)
{
    return findElementByNumber(base, number, create, element, baseLength, nullptr, [] { return false; });
}

/// The entry of an element findElementByNumber gave kept as its float, made
/// now with that float: for a store the float would not keep as it is.
[[gnu::noinline]] inline VariableEntry* entryOfElementFloat(InternedString base, std::uint32_t number)
{
    VariableEntry* element = nullptr;
    std::size_t baseLength = 0;
    findElementByNumber(base, number, true, element, baseLength);
    return element;
}

/// Whether a store of the int value keeps what a store of its float would:
/// the same readings and the same text (whole numbers of plain digits), so
/// that an element kept as its float may take it.
[[gnu::always_inline]] inline bool intStoresAsFloat(std::uint32_t value)
{
    return value < 1000000u;
}

/// Whether the word after an element's selection (after) only reads its
/// number, stores one, marks it as a copy's source or stores a copy into
/// it: an element kept as its float is then reached in place. A load after
/// a selection that makes the element (create) is an operation's
/// (`$t[%i] += 2`), whose store after it goes to the selected variable:
/// that element goes through its entry.
[[gnu::always_inline]] inline bool numberOnlyAfter(std::uint32_t after, bool create)
{
    static_assert(OpLoadVariableFloat == OpLoadVariableInt + 1 && OpMarkVariableCopy == OpLoadVariableInt + 3 &&
                  OpStoreVariableInt == OpLoadVariableInt + 4 && OpStoreVariableFloat == OpLoadVariableInt + 5 &&
                  OpStoreVariableCopy == OpLoadVariableInt + 7);
    const std::uint32_t place = after - OpLoadVariableInt;
    return place < 8 && ((create ? 0xB0u : 0xBBu) >> place & 1u) != 0;
}

/// Whether the words from at store the copy marked before them into a
/// variable selected with nothing run between (`%t = $a[%i]`,
/// `$a[%j] = $a[%i]`, `$a[1] = $a[%i]`): the marked element's value is then
/// the one stored, and may be copied at once.
inline bool copyStoredAtOnce(const std::uint32_t* code, std::uint32_t at, std::uint32_t codeSize)
{
    if (at + 4 < codeSize && code[at] == OpSelectVariableCreate && code[at + 3] == OpStoreVariableCopy)
        return true;
    if (at + 10 < codeSize && code[at] == OpLoadName && code[at + 3] == OpTextAdvance &&
        code[at + 4] == OpSelectVariable && code[at + 7] == OpLoadVariableText && code[at + 8] == OpTextRewind &&
        code[at + 9] == OpSelectVariableByTextCreate && code[at + 10] == OpStoreVariableCopy)
        return true;
    return at + 8 < codeSize && code[at] == OpLoadName && code[at + 3] == OpTextAdvance &&
           code[at + 4] == OpLoadText && code[at + 6] == OpTextRewind &&
           code[at + 7] == OpSelectVariableByTextCreate && code[at + 8] == OpStoreVariableCopy;
}

/// The value a copy of an element kept as its float reads: the copy's
/// store follows at once (copyStoredAtOnce), so the float is all it needs.
inline VariableEntry gElementCopyCell{InternedString()};

/// Marks the element kept as its float in slot as the copy's source, as
/// OpMarkVariableCopy marks a variable.
[[gnu::always_inline]] inline void markElementFloatCopy(const ElementSlot& slot)
{
    gElementCopyCell.mValue.setFloat(slot.getFloat());
    gEvalState.mCopyVariable = &gElementCopyCell;
}

/// Stores the copy marked into the element kept as its float in slot, as
/// storeCopyVariable stores it, where the copy is a number the float keeps
/// as it is; false, with nothing done, otherwise.
[[gnu::always_inline]] inline bool storeCopyIntoElementFloat(ElementSlot& slot)
{
    VariableEntry* const source = gEvalState.mCopyVariable;
    if (!source)
        return false;
    if (source->mValue.getKind() == ScriptValue::KindFloat)
        slot.setFloat(source->mValue.getUntypedFloat());
    else if (source->mValue.getKind() == ScriptValue::KindInt && intStoresAsFloat(source->mValue.getIntOfIntCell()))
        slot.setFloat(static_cast<float>(source->mValue.getIntOfIntCell()));
    else
        return false;
    return true;
}

/// Stores the int on top of the stack into the element kept as its float in
/// slot where the float keeps it as it is; false, with nothing done,
/// otherwise.
[[gnu::always_inline]] inline bool storeIntIntoElementFloat(ElementSlot& slot)
{
    const std::uint32_t value = ScriptStores::storedInt(topInt());
    if (!intStoresAsFloat(value))
        return false;
    slot.setFloat(static_cast<float>(value));
    return true;
}

/// Pushes the int reading of the element kept as its float in slot.
[[gnu::always_inline]] inline void loadElementFloatAsInt(const ElementSlot& slot)
{
    pushInt(ScriptStores::loadedInt(ScriptStores::intReadingOfFloat(slot.getFloat())));
}

/// doNumberOnlyAfter of the words other than a float's load and store.
[[gnu::noinline]] inline bool doOtherNumberOnlyAfter(std::uint32_t after, ElementSlot* slot,
                                                     const std::uint32_t* code, std::uint32_t next,
                                                     std::uint32_t codeSize)
{
    if (after == OpMarkVariableCopy)
    {
        if (!code || !copyStoredAtOnce(code, next, codeSize))
            return false;
        markElementFloatCopy(*slot);
    }
    else if (after == OpStoreVariableCopy)
        return storeCopyIntoElementFloat(*slot);
    else if (after == OpStoreVariableInt)
        return storeIntIntoElementFloat(*slot);
    else
        loadElementFloatAsInt(*slot);
    return true;
}

/// Does after (as numberOnlyAfter takes it) on the element kept as its
/// float in slot: a load pushes its number, a store keeps the number on
/// top of the stack, a mark of a copy whose store follows at once (the
/// words from next, of code's codeSize; null code: not known) makes the
/// float the copy. False, with nothing done, for an int store or a copy
/// that the float would not keep as it is, or a mark whose store may come
/// later (the entry then takes it). A float's load and store, most uses
/// of such an element, run in place; the rest out of line, but for an int's
/// load and store with intsInPlace (a caller that is itself out of line).
template <bool intsInPlace = false>
[[gnu::always_inline]] inline bool doNumberOnlyAfter(std::uint32_t after, ElementSlot* slot,
                                                     const std::uint32_t* code, std::uint32_t next,
                                                     std::uint32_t codeSize)
{
    if (after == OpLoadVariableFloat)
    {
        pushFloat(ScriptStores::loadedFloat(slot->getFloat()));
        return true;
    }
    if (after == OpStoreVariableFloat)
    {
        slot->setFloat(ScriptStores::storedFloat(topFloat()));
        return true;
    }
    if constexpr (intsInPlace)
    {
        if (after == OpLoadVariableInt)
        {
            loadElementFloatAsInt(*slot);
            return true;
        }
        if (after == OpStoreVariableInt)
            return storeIntIntoElementFloat(*slot);
    }
    return doOtherNumberOnlyAfter(after, slot, code, next, codeSize);
}

/// Whether after, the word after an element's selection, neither reads nor
/// extends the current text: the element's name then need not be written.
/// A load of the element's text, of a constant text or of a name (a
/// store's value, `$t[%i] = "x"`) writes its text where the name would
/// stand, so the name is never read either.
[[gnu::always_inline]] inline bool unreadName(std::uint32_t after)
{
    return after == OpLoadVariableFloat || after == OpLoadVariableInt || after == OpLoadVariableText ||
           after == OpLoadText || after == OpLoadName || after == OpStoreVariableFloat ||
           after == OpStoreVariableInt || after == OpStoreVariableCopy || after == OpMarkVariableCopy ||
           after == OpTextRewindDrop;
}

/// The element of a base ending in a digit ("%perm1", "$row2") and number
/// (below MaxNumber), found through its table's numbered index by the base
/// and number its joined name splits into ("%perm1" @ 5 is "%perm15", the
/// element 15 of "%perm"), made with create where the table makes elements
/// by number. The joined number is worked out from the base's digits, the
/// name never written. Null where the index does not give it (a joined
/// number of a leading zero, too many digits or too large is never
/// indexed): the caller then selects the element by its written name,
/// which reports or makes it.
[[gnu::noinline]] inline VariableEntry* elementOfDigitBase(InternedString base, std::size_t baseLength,
                                                          std::uint32_t number, bool create)
{
    const char* const text = base.c_str();
    VariableTable* const table = elementTableOf(text);
    if (!table)
        return nullptr;
    if (const NumberedVariableIndex* const known = table->madeNumberedIndex())
        if (VariableEntry* const element = known->knownElementOfDigits(text, number))
            return element;
    std::size_t prefix = baseLength;
    while (prefix > 0 && text[prefix - 1] >= '0' && text[prefix - 1] <= '9')
        --prefix;
    const std::size_t leading = baseLength - prefix;
    // number is below MaxNumber, of at most seven digits.
    std::size_t digitCount = 1;
    std::uint64_t scale = 10;
    while (scale <= number)
    {
        scale *= 10;
        ++digitCount;
    }
    if (prefix == 0 || leading == 0 || leading + digitCount > 7 || text[prefix] == '0')
        return nullptr;
    std::uint64_t joined = 0;
    for (std::size_t i = prefix; i < baseLength; ++i)
        joined = joined * 10 + static_cast<std::uint64_t>(text[i] - '0');
    joined = joined * scale + number;
    VariableEntry* element = nullptr;
    if (joined >= NumberedVariableIndex::MaxNumber ||
        !table->findElementOfPrefix(base, prefix, static_cast<std::uint32_t>(joined), element,
                                    create && makesElementsByNumber(table)))
        return nullptr;
    return element;
}

/// The element of two indexes of base, first and second that exists and
/// whose row its table's numbered index found before; null otherwise (the
/// caller then goes the way of findElementOfTwo). Nothing is written or
/// made: a loop over a two-index array reads each element so. Out of line,
/// as findElementOfTwo is: the handler that calls it stays short.
[[gnu::noinline]] inline VariableEntry* knownElementOfTwo(InternedString base, std::uint32_t first,
                                                         std::uint32_t second)
{
    const VariableTable* const table = elementTableOf(base.c_str());
    const NumberedVariableIndex* const known = table ? table->madeNumberedIndex() : nullptr;
    return known ? known->knownElementOfTwo(base.c_str(), first, second) : nullptr;
}

/// The element of two indexes of base, a first index that is a text and
/// second that exists and whose row its table's numbered index remembers
/// by that text; null otherwise (the caller then goes the way of
/// findElementOfTwo). Nothing is written or made.
[[gnu::noinline]] inline VariableEntry* knownElementOfTextRow(InternedString base, const char* firstText,
                                                             std::uint32_t second)
{
    const VariableTable* const table = elementTableOf(base.c_str());
    const NumberedVariableIndex* const known = table ? table->madeNumberedIndex() : nullptr;
    return known ? known->knownElementOfTextRow(base.c_str(), firstText, second) : nullptr;
}

/// The element of two indexes named by base, first, "_" and second (both
/// below MaxNumber), or by base, firstText, "_" and second where firstText
/// is given (a first index that is a text: `$t[%kind, %i]`): the name up to
/// the second number is written into joined (its length set), and the
/// element found by it and second through its table's numbered index, made
/// with create (by number where the table makes elements so, else by its
/// name). False, with element null, where the name does not fit, the index
/// does not answer or a missing element is not made.
[[gnu::noinline]] inline bool findElementOfTwo(InternedString base, std::uint32_t first, std::uint32_t second,
                                               bool create, char (&joined)[64], std::size_t& joinedLength,
                                               VariableEntry*& element, const char* firstText = nullptr)
{
    element = nullptr;
    VariableTable* const table = elementTableOf(base.c_str());
    const std::size_t baseLength = StringTable::lengthOf(base);
    if (!table || baseLength + 12 > sizeof(joined))
        return false;
    char digits[10];
    const char* start = firstText;
    std::size_t firstLength = 0;
    if (firstText)
    {
        firstLength = std::strlen(firstText);
        if (baseLength + firstLength + 12 > sizeof(joined))
            return false;
    }
    else
    {
        start = ScriptNumbers::writeDigitsBefore(digits + sizeof(digits), first);
        firstLength = static_cast<std::size_t>(digits + sizeof(digits) - start);
    }
    std::memcpy(joined, base.c_str(), baseLength);
    std::memcpy(joined + baseLength, start, firstLength);
    joined[baseLength + firstLength] = '_';
    joinedLength = baseLength + firstLength + 1;
    const bool makes = makesElementsByNumber(table);
    // A row named by a number is remembered by it; one named by a text is
    // found by the joined name, and remembered by the text's bytes.
    if (firstText ? !table->findNumbered(joined, joinedLength, second, element, create && makes)
                  : !table->findElementOfTwo(base, first, joined, joinedLength, second, element, create && makes))
        return false;
    if (firstText && element)
        table->rememberTextRow(base, firstText, firstLength, joined, joinedLength);
    if (!element && create && !makes)
        element = table->addNamedElement(joined, joinedLength, second);
    return element != nullptr;
}

/// The variable the current text names, as OpSelectVariableByText (create
/// given) selects it: an array element ("$t" @ %i, "%t" @ %i) by its base
/// and number, and a global's made so, without interning the name; any
/// other name, a missing element read (which is reported) and a frame's
/// missing element (made with its interned name) by the interned name.
[[gnu::noinline]] inline VariableEntry* selectVariableOfText(bool create)
{
    ScriptStringStack& S = gScriptStringStack;
    const char* const text = S.getText();
    // A name just joined by a rewind or written whole was measured.
    std::size_t length = S.getLength();
    if (text[length] != 0)
        length = std::strlen(text);
    VariableEntry* element = nullptr;
    if (VariableTable* const table = elementTableOf(text);
        table && table->findNumbered(text, length, element, create && makesElementsByNumber(table)) && element)
        return element;
    const InternedString name = StringTable::get().insert(text);
    return create ? selectVariableCreate(name) : selectVariable(name);
}

/// The name OpLoadName last set as the current text: the base of an array
/// element whose index is computed after it (`$t[%i + 1]`), which
/// selectElementOfNumber finds by its interned name when the text below is
/// still that name's.
inline InternedString gLastLoadedName;

/// What OpFloatToText, OpTextRewind and OpSelectVariableByText (create
/// given) do with value on F when the text below the current one is the
/// base of an array element's name (`$t[%i + 1]`, `$g[%x * 8 + %y]`,
/// `%t[%i - 1]`):
/// print value, join it to the base and select the variable of that name.
/// When value prints as plain digits, the base ends in no digit and the
/// numbered index answers with the element, the element is selected by the
/// base and the number, without the number printed or the name split
/// again, and the stack returns to the base. A base spelt as the name
/// OpLoadName set last is that name's, found by its interned text. Unless
/// after, the word after the selection, neither reads nor extends the
/// current text, the stack is left holding the joined name, as the words
/// would leave it. An element kept as its float (see findElementByNumber)
/// is read or stored in place where after loads its number (a selection
/// that does not make it) or stores one, after then done too. Returns how
/// many words were done: 1 (the selection), 2 (the selection and after),
/// or 0, with nothing done. The words after after begin at next, of
/// code's codeSize.
[[gnu::noinline]] inline std::uint32_t selectElementOfNumber(double value, bool create, std::uint32_t after,
                                                           const std::uint32_t* code, std::uint32_t next,
                                                           std::uint32_t codeSize)
{
    const bool nameUnread = unreadName(after);
    if (!(value >= 0.0) || !wholeNumberText(value))
        return 0;
    ScriptStringStack& S = gScriptStringStack;
    const std::uint32_t baseStart = S.getPreviousStart();
    if (baseStart >= S.getStart())
        return 0;
    const char* const base = S.textAt(baseStart);
    const std::size_t baseLength = S.getStart() - baseStart;
    const auto number = static_cast<std::uint32_t>(value);
    VariableEntry* element = nullptr;
    const InternedString loaded = gLastLoadedName;
    // An interned text holds no terminator and knows its length.
    if (baseLength != 0 && StringTable::lengthOf(loaded) == baseLength &&
        NumberedVariableIndex::sameBytes(loaded.c_str(), base, baseLength))
    {
        // The name's own text, with no terminator inside. A base ending in
        // a digit joins the number into another base's.
        std::size_t splitLength = 0;
        ElementSlot* floats = nullptr;
        if (!findElementByNumber(loaded, number, create, element, splitLength, &floats,
                                 [after] { return after == OpStoreVariableFloat || after == OpStoreVariableInt; }) &&
            number < NumberedVariableIndex::MaxNumber)
            element = elementOfDigitBase(loaded, baseLength, number, create);
        if (floats)
        {
            if (numberOnlyAfter(after, create) &&
                doNumberOnlyAfter<true>(after, floats, code, next, codeSize))
            {
                S.rewindTerminateMeasured(static_cast<std::uint32_t>(baseLength));
                gEvalState.mCurrentVariable = nullptr;
                return 2;
            }
            element = entryOfElementFloat(loaded, number);
        }
        if (!element)
            return 0;
    }
    else
    {
        // A terminator inside would end the joined name there.
        VariableTable* const table = elementTableOf(base);
        if (!table || (base[baseLength - 1] >= '0' && base[baseLength - 1] <= '9') ||
            std::memchr(base, 0, baseLength))
            return 0;
        const bool makes = makesElementsByNumber(table);
        if (!table->findNumbered(base, baseLength, number, element, create && makes))
            return 0;
        if (!element && create && !makes)
            element = table->addNamedElement(base, baseLength, number);
        if (!element)
            return 0;
    }
    // Room for the number's digits after the base is checked before
    // anything changes.
    if (!nameUnread && std::uint64_t(baseStart) + baseLength + 12 > S.getBufferSize())
        return 0;
    S.rewindTerminateMeasured(static_cast<std::uint32_t>(baseLength));
    if (!nameUnread)
        S.appendDigits(number);
    gEvalState.mCurrentVariable = element;
    return 1;
}
} // namespace CompiledEval
