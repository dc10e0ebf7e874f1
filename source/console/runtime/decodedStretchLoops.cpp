// The turns of a loop on registers that fills or sums an array, or sums
// its counter into a local, run at once (see sumCounted, turnArrayFill and
// turnArraySum), and the lookups of element pages behind the register
// loop's element steps.
#include <algorithm>
#include <cmath>

#include "console/runtime/decodedStretchLoops.h"

namespace CompiledEval
{
/// The table holding the elements of an element step's base, its length
/// set; null for a base that has none, or ends in a digit (its names would
/// split elsewhere).
[[gnu::always_inline]] inline VariableTable* tableOfBase(InternedString name, std::size_t& baseLength)
{
    const char* const base = name.c_str();
    baseLength = base ? std::strlen(base) : 0;
    if (baseLength == 0 || (base[baseLength - 1] >= '0' && base[baseLength - 1] <= '9'))
        return nullptr;
    return elementTableOf(base);
}

/// The cache of a page found for an element step's base and number, its
/// slots or floats still to be set.
ElementPage pageFound(InternedString name, std::size_t baseLength, std::uint32_t number, VariableTable* table,
                      bool makes, bool takesFloats)
{
    ElementPage page;
    page.base = name.c_str();
    page.baseLength = baseLength;
    page.page = number >> NumberedVariableIndex::PageBits;
    page.takesFloats = takesFloats;
    page.table = table;
    page.makes = makes;
    return page;
}

/// The page kept as floats that holds the global element of base and
/// number, made with create where the globals make missing elements as
/// floats, for a fill's or a sum's stretch of turns; false when there is
/// none (a page of slots, an index that does not answer).
[[gnu::noinline]] bool findFloatPage(InternedString name, std::uint32_t number, bool create,
                                     ElementPage& cached)
{
    std::size_t baseLength;
    VariableTable* const table = tableOfBase(name, baseLength);
    if (!table || !makesElementsByNumber(table))
        return false;
    bool takesFloats = false;
    NumberedVariableIndex::FloatPage* const floats =
        table->elementFloatPage(name, baseLength, number, create, takesFloats);
    if (!floats)
        return false;
    cached = pageFound(name, baseLength, number, table, true, takesFloats);
    cached.floats = floats;
    return true;
}

/// Forgets a page kept as floats when a fill's or a sum's turns end: what
/// runs between them (a native, a step reading the element by name) may
/// make it a page of slots, and the float page then goes.
struct FloatPageForgotten
{
    ElementPage& page;
    ~FloatPageForgotten()
    {
        if (page.floats)
            page = ElementPage{};
    }
};

[[gnu::noinline]] bool findRegisterPage(InternedString name, std::uint32_t number, bool create,
                                        ElementPage& cached)
{
    std::size_t baseLength;
    VariableTable* const table = tableOfBase(name, baseLength);
    if (!table)
        return false;
    const bool makes = makesElementsByNumber(table);
    bool takesFloats = false;
    // A page made empty holds no element: a table that makes its elements
    // by name gets one too.
    ElementSlot* const slots = table->elementPage(name, baseLength, number, create, takesFloats);
    if (!slots)
        return false;
    cached = pageFound(name, baseLength, number, table, makes, takesFloats && makes);
    cached.slots = slots;
    return true;
}

[[gnu::noinline]] bool findRegisterElement(const StretchOp* op, float index, ElementPage& cached,
                                           VariableEntry*& element)
{
    ElementSlot* const slot = registerSlot(op->name, op->create, index, cached);
    element = slot ? registerSlotEntry(slot, op->name, op->create, cached) : nullptr;
    return element != nullptr;
}

/// Stores a float into the element of a slot registerSlot gave, as a float
/// is stored into a variable; false when the step-by-step run must store
/// it (an element whose stores reach outside: listeners, constants,
/// console types). A new element, and one made so before, keeps only the
/// float, in its slot.
[[gnu::always_inline]] inline bool storeRegisterElement(ElementSlot* slot, InternedString name, bool create,
                                                        ElementPage& cached, float value)
{
    if (slot->holdsFloat())
    {
        slot->setFloat(value);
        return true;
    }
    if (slot->isEmpty() && create && cached.takesFloats)
    {
        cached.table->addElementFloat(*slot, value);
        return true;
    }
    VariableEntry* const element = registerSlotEntry(slot, name, create, cached);
    if (!element || element->mExtras || element->mValue.isTyped())
        return false;
    element->mValue.setFloat(value);
    return true;
}


/// The count and test after an array's fill or sum step, on registers,
/// read out of their steps once for the loop's turns: stores into element
/// cells would otherwise make the compiler read them again every turn.
struct LoopCount
{
    explicit LoopCount(const StretchOp* counting)
    {
        const StretchOp* const test = counting->secondOp;
        local = counting->step == StretchStep::CountThenCompareLocalJump;
        counter = counting->reg;
        boundRegister = counting->secondReg;
        arith = counting->arith;
        comparison = local ? test->secondArith : test->arith;
        jumpIfTrue = test->jumpIfTrue;
        constant = counting->constant;
        bound = test->constant;
        storedRegisters = counting->storedRegisters;
        taken = test->targetOp;
        notTaken = test->nextOp;
    }
    /// Counts and tests; returns the step the test leads to.
    [[gnu::always_inline]] const StretchOp* run(float* values) const
    {
        float& count = values[counter];
        count = countedFloat(arith, count, constant);
        const double limit = local ? static_cast<double>(values[boundRegister]) : bound;
        return loopCompare(comparison, static_cast<double>(count), limit) == jumpIfTrue ? taken : notTaken;
    }

    bool local;
    bool jumpIfTrue;
    std::uint32_t counter;
    std::uint32_t boundRegister;
    std::uint32_t arith;
    std::uint32_t comparison;
    std::uint32_t storedRegisters;
    double constant;
    double bound;
    const StretchOp* taken;
    const StretchOp* notTaken;
};

/// The turns of an array loop that counts its element's index up by one
/// while it stays below (or at) a bound the loop does not change: from the
/// number the index holds, the turns the test lets run are known
/// beforehand, and those whose elements lie in one page of slots run as
/// one stretch of slots.
struct CountedTurns
{
    /// turn is the step the loop turns back to; written, a register the
    /// turns write besides the counter (or none: kNoRegister).
    CountedTurns(const LoopCount& count, const StretchOp* turn, std::uint32_t index, std::uint32_t written)
    {
        // The test keeps turning while its comparison holds.
        const StretchOp* const onTrue = count.jumpIfTrue ? count.taken : count.notTaken;
        exit = count.jumpIfTrue ? count.notTaken : count.taken;
        inclusive = count.comparison == OpFloatLessEqual;
        usable = count.counter == index && count.arith == OpFloatAdd && count.constant == 1.0 &&
                 (inclusive || count.comparison == OpFloatLess) && onTrue == turn && exit != turn &&
                 (!count.local || (count.boundRegister != count.counter && count.boundRegister != written));
        local = count.local;
        boundRegister = count.boundRegister;
        bound = count.bound;
    }

    /// The number of the first turn of a stretch: the index's float when
    /// whole, below a million and not -0 (as registerSlot takes it), in the
    /// page cached for base; false otherwise.
    [[gnu::always_inline]] bool first(const float* values, std::uint32_t index, const char* base,
                                      const ElementPage& page, std::uint32_t& number) const
    {
        const float at = values[index];
        if (!usable || !(at >= 0.0f && at < 1e6f) || base != page.base)
            return false;
        number = static_cast<std::uint32_t>(at);
        return static_cast<float>(number) == at && !(number == 0 && std::signbit(at)) &&
               (number >> NumberedVariableIndex::PageBits) == page.page;
    }
    /// The last number whose turn the test lets run after the turn of
    /// first (first itself when none): top. The stretch from first ends
    /// there, at the page's end or before a million, whichever is first.
    [[gnu::always_inline]] std::uint32_t last(const float* values, std::uint32_t first, double& top) const
    {
        // The count after the turn of n is n + 1, exact in a float here;
        // the test then holds while n + 1 <= limit (< limit): n < top.
        const double limit = local ? static_cast<double>(values[boundRegister]) : bound;
        top = inclusive ? std::floor(limit) : std::ceil(limit) - 1.0;
        if (!(top >= static_cast<double>(first)))
            top = static_cast<double>(first);
        const double pageLast = static_cast<double>(first | (NumberedVariableIndex::PageSize - 1));
        return static_cast<std::uint32_t>(std::min(top, std::min(pageLast, 999999.0)));
    }

    bool usable;
    bool inclusive;
    bool local;
    std::uint32_t boundRegister;
    double bound;
    /// Where the test leads once it no longer holds.
    const StretchOp* exit;
};

/// The turns of a sum of the counter into a local (`%s += %i`), the counter
/// stepped by a constant, while the test after the count turns back to the
/// sum: with the operations chosen once, each turn is two additions and a
/// comparison. The same float additions as operatedFloats and countedFloat
/// make (a constant exact in a float; the counter's subtraction is the
/// addition of the constant's negation). Turns at least once.
template <class Compare>
[[gnu::always_inline]] inline void sumWhile(float& target, float& counter, float step, double bound,
                                            bool holds, Compare compare)
{
    do
    {
        target += counter;
        counter += step;
    } while (compare(static_cast<double>(counter), bound) == holds);
}

[[gnu::noinline]] void sumCounted(const StretchOp* body, const StretchOp* counting, std::uint32_t comparison,
                                  double bound, float& target, float& counter)
{
    const StretchOp* const test = counting->secondOp;
    const float narrowed = static_cast<float>(counting->constant);
    const bool turnsOnTaken = test->targetOp == body;
    const float step = counting->arith == OpFloatAdd ? narrowed : -narrowed;
    // The comparison's value that turns back.
    const bool holds = test->jumpIfTrue == turnsOnTaken;
    // Copies, kept in registers through the turns: the references might
    // name one float.
    float sum = target;
    float count = counter;
    switch (comparison)
    {
    case OpFloatLess:
        sumWhile(sum, count, step, bound, holds, [](double a, double b) { return a < b; });
        break;
    case OpFloatLessEqual:
        sumWhile(sum, count, step, bound, holds, [](double a, double b) { return a <= b; });
        break;
    case OpFloatGreater:
        sumWhile(sum, count, step, bound, holds, [](double a, double b) { return a > b; });
        break;
    default: // OpFloatGreaterEqual
        sumWhile(sum, count, step, bound, holds, [](double a, double b) { return a >= b; });
        break;
    }
    target = sum;
    counter = count;
}

/// Whether a fill's stretch of turns may start at the slot: an element
/// whose store reaches nothing outside, or a missing one it may make.
[[gnu::always_inline]] inline bool storesInStretch(const ElementSlot& slot, bool takesNew)
{
    if (const VariableEntry* const element = slot.entry())
        return !element->mExtras && !element->mValue.isTyped();
    return slot.holdsFloat() || takesNew;
}

[[gnu::noinline]] const StretchOp* turnArrayFill(float* values, std::uint32_t& stored, ElementPage& page,
                                                 const StretchOp* mark, bool& atStore)
{
    const StretchOp* const store = mark->nextOp;
    const LoopCount count(store->nextOp);
    const std::uint32_t source = mark->reg;
    const std::uint32_t index = store->reg;
    const InternedString base = store->name;
    const bool create = store->create;
    const CountedTurns counted(count, mark, index, DecodedStretch::kNoRegister);
    const FloatPageForgotten forget{page};
    std::uint32_t storedHere = 0;
    const StretchOp* op;
    // The end of a stretch of turns from first up to number: the elements
    // it made counted, the index and the count stored, the next step
    // chosen; false when no turn ran.
    auto stretchRan = [&](std::uint32_t first, std::uint32_t number, std::uint32_t made, double top)
    {
        if (made != 0)
            page.table->countElementFloats(made);
        if (number == first)
            return false;
        values[index] = static_cast<float>(number);
        storedHere = count.storedRegisters;
        op = static_cast<double>(number - 1) == top ? counted.exit : mark;
        return true;
    };
    do
    {
        // A stretch of turns in the page cached: each element's float
        // straight into its slot, or into its entry's cell when the store
        // reaches nothing outside (as storeRegisterElement stores it).
        std::uint32_t number;
        // A page not met before is taken as floats where it is one (only
        // the globals keep elements so).
        if (counted.usable && base.c_str()[0] == '$' &&
            !counted.first(values, index, base.c_str(), page, number) &&
            registerNumber(values[index], number))
            findFloatPage(base, number, create, page);
        const bool takesNew = create && page.takesFloats;
        if (page.floats && counted.first(values, index, base.c_str(), page, number))
        {
            // The same into a page kept as floats, whose elements have no
            // entries: only their floats and their marks.
            double top;
            const std::uint32_t last = counted.last(values, number, top);
            const bool ownValue = source == index;
            const float value = values[source];
            NumberedVariableIndex::FloatPage& floats = *page.floats;
            std::uint32_t made = 0;
            const std::uint32_t first = number;
            const std::uint32_t firstPlace = number & (NumberedVariableIndex::PageSize - 1);
            const std::uint32_t lastPlace = firstPlace + (last - number);
            if (takesNew && !floats.anyIn(firstPlace, lastPlace, false))
            {
                // A first fill: every element of the stretch is new.
                floats.anyIn(firstPlace, lastPlace, true);
                for (std::uint32_t place = firstPlace; place <= lastPlace; ++place, ++number)
                    floats.values[place] = ownValue ? static_cast<float>(number) : value;
                made = lastPlace - firstPlace + 1;
            }
            for (std::uint32_t place = number & (NumberedVariableIndex::PageSize - 1); number <= last;
                 ++number, ++place)
            {
                if (!floats.has(place))
                {
                    if (!takesNew)
                        break;
                    floats.mark(place);
                    ++made;
                }
                floats.values[place] = ownValue ? static_cast<float>(number) : value;
            }
            if (stretchRan(first, number, made, top))
                continue;
        }
        if (page.slots && counted.first(values, index, base.c_str(), page, number) &&
            storesInStretch(page.slots[number & (NumberedVariableIndex::PageSize - 1)], takesNew))
        {
            double top;
            const std::uint32_t last = counted.last(values, number, top);
            const bool ownValue = source == index;
            const float value = values[source];
            ElementSlot* const slots = page.slots;
            std::uint32_t made = 0;
            const std::uint32_t first = number;
            // Empty slots first: a first fill finds nothing else. The
            // stretch lies in one page, its slots one after another.
            ElementSlot* slot = slots + (number & (NumberedVariableIndex::PageSize - 1));
            for (; number <= last; ++number, ++slot)
            {
                const float put = ownValue ? static_cast<float>(number) : value;
                if (slot->isEmpty())
                {
                    if (!takesNew)
                        break;
                    ++made;
                }
                else if (VariableEntry* const element = slot->entry())
                {
                    if (element->mExtras || element->mValue.isTyped())
                        break;
                    element->mValue.setFloat(put);
                    continue;
                }
                slot->setFloat(put);
            }
            if (stretchRan(first, number, made, top))
                continue;
        }
        ElementSlot* const slot = registerSlot(base, create, values[index], page);
        if (!slot || !storeRegisterElement(slot, base, create, page, values[source]))
        {
            stored |= storedHere;
            atStore = true;
            return store;
        }
        op = count.run(values);
        storedHere = count.storedRegisters;
    } while (op == mark);
    stored |= storedHere;
    return op;
}

[[gnu::noinline]] const StretchOp* turnArraySum(float* values, std::uint32_t& stored, ElementPage& page,
                                                const StretchOp* body, bool& turned, bool& handedBack)
{
    const LoopCount count(body->targetOp);
    const std::uint32_t index = body->reg;
    const std::uint32_t sum = body->secondReg;
    const std::uint32_t arith = body->secondArith;
    const std::uint32_t storedRegisters = body->storedRegisters | count.storedRegisters;
    const InternedString base = body->name;
    const bool create = body->create;
    const CountedTurns counted(count, body, index, sum);
    const FloatPageForgotten forget{page};
    bool any = false;
    const StretchOp* op;
    do
    {
        // A stretch of turns in the page cached, each element's float read
        // from its slot, or from its entry's cell (as readRegisterElement
        // reads it).
        std::uint32_t number;
        if (sum != index && counted.usable && base.c_str()[0] == '$' &&
            !counted.first(values, index, base.c_str(), page, number) &&
            registerNumber(values[index], number))
            findFloatPage(base, number, false, page);
        if (sum != index && page.floats && counted.first(values, index, base.c_str(), page, number) &&
            page.floats->has(number & (NumberedVariableIndex::PageSize - 1)))
        {
            // The same from a page kept as floats.
            double top;
            const std::uint32_t last = counted.last(values, number, top);
            const NumberedVariableIndex::FloatPage& floats = *page.floats;
            float total = values[sum];
            // The first element is there: at least one turn runs, up to the
            // first missing one.
            const std::uint32_t firstPlace = number & (NumberedVariableIndex::PageSize - 1);
            const std::uint32_t end = floats.firstMissing(firstPlace, firstPlace + (last - number));
            for (std::uint32_t place = firstPlace; place < end; ++place)
                total = operatedFloats(arith, total, floats.values[place]);
            number += end - firstPlace;
            values[sum] = total;
            values[index] = static_cast<float>(number);
            any = true;
            op = static_cast<double>(number - 1) == top ? counted.exit : body;
            continue;
        }
        if (sum != index && page.slots && counted.first(values, index, base.c_str(), page, number) &&
            !page.slots[number & (NumberedVariableIndex::PageSize - 1)].isEmpty())
        {
            double top;
            const std::uint32_t last = counted.last(values, number, top);
            const ElementSlot* const slots = page.slots;
            float total = values[sum];
            const std::uint32_t first = number;
            const ElementSlot* at = slots + (number & (NumberedVariableIndex::PageSize - 1));
            for (; number <= last; ++number, ++at)
            {
                const ElementSlot slot = *at;
                float element;
                if (slot.holdsFloat())
                    element = slot.getFloat();
                else if (VariableEntry* const entry = slot.entry(); entry && !entry->mValue.isTyped())
                    element = entry->mValue.getFloat();
                else
                    break;
                total = operatedFloats(arith, total, element);
            }
            if (number != first)
            {
                values[sum] = total;
                values[index] = static_cast<float>(number);
                any = true;
                op = static_cast<double>(number - 1) == top ? counted.exit : body;
                continue;
            }
        }
        float element;
        if (!readRegisterElement(base, create, values[index], page, element))
        {
            if (any)
            {
                stored |= storedRegisters;
                turned = true;
            }
            handedBack = true;
            return body;
        }
        float& target = values[sum];
        target = ScriptStores::storedFloat(
            loopOperate(arith, static_cast<double>(target), ScriptStores::loadedFloat(element)));
        op = count.run(values);
        any = true;
    } while (op == body);
    stored |= storedRegisters;
    turned = true;
    return op;
}
} // namespace CompiledEval
