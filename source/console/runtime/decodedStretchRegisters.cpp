// Loops of decoded steps on locals only, run on copies of the locals'
// values in registers (runRegisterSteps), with the array element pages
// and the whole-loop array fills and sums such loops take.
#include "console/runtime/decodedStretchSteps.h"

namespace CompiledEval
{
/// The page of an array's elements a loop on registers selected from last:
/// pages stay where they are while the loop runs (nothing outside runs).
struct ElementPage
{
    const char* base = nullptr;
    std::size_t baseLength = 0;
    std::uint32_t page = ~0u;
    ElementSlot* slots = nullptr;
    /// Whether a missing element may be made as a float in its slot.
    bool takesFloats = false;
    /// The table holding the elements, and whether it makes missing ones
    /// by number (see makesElementsByNumber).
    VariableTable* table = nullptr;
    bool makes = false;
    /// In place of slots: the page kept as floats, which only a fill's or a
    /// sum's stretch of turns uses (anything else looks its page up again,
    /// which makes it a page of slots).
    NumberedVariableIndex::FloatPage* floats = nullptr;
};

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

/// The number of an element's index held as a float in a register when it
/// prints as plain digits, as elementNumberOf reads a float cell: whole,
/// below a million, not -0.
[[gnu::always_inline]] inline bool registerNumber(float index, std::uint32_t& number)
{
    if (!(index >= 0.0f && index < 1e6f))
        return false;
    number = static_cast<std::uint32_t>(index);
    return static_cast<float>(number) == index && !(number == 0 && std::signbit(index));
}

/// registerSlot's lookup of a page it has not cached: the slots of base and
/// number as findElementByNumber finds them, the page made with create.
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

/// The slot of the element an element step in registers selects,
/// its index read from a register holding the variable's float, in a page
/// made with create. Null when the index does not print as plain digits or
/// the index does not answer: the step-by-step run then selects it.
[[gnu::always_inline]] inline ElementSlot* registerSlot(InternedString name, bool create, float index,
                                                        ElementPage& cached)
{
    std::uint32_t number;
    if (!registerNumber(index, number))
        return nullptr;
    const std::uint32_t place = number & (NumberedVariableIndex::PageSize - 1);
    if (name.c_str() == cached.base && (number >> NumberedVariableIndex::PageBits) == cached.page &&
        cached.slots)
        return &cached.slots[place];
    return findRegisterPage(name, number, create, cached) ? &cached.slots[place] : nullptr;
}

/// The entry of the element in a slot registerSlot gave: made (with
/// create) when missing, as findElementByNumber would have it made, and
/// for an element kept as a float. Null when there is none.
[[gnu::always_inline]] inline VariableEntry* registerSlotEntry(ElementSlot* slot, InternedString name,
                                                               bool create, ElementPage& cached)
{
    if (VariableEntry* const element = slot->entry())
        return element;
    if (!create && slot->isEmpty())
        return nullptr;
    if (cached.makes)
        return cached.table->makeElementAt(slot, name, cached.baseLength);
    // Made by its name: the page goes when the index does (a case variant
    // makes the table drop it, and make none again until it closes), and is
    // then looked up again next time.
    const auto number = static_cast<std::uint32_t>(cached.page << NumberedVariableIndex::PageBits |
                                                   static_cast<std::uint32_t>(slot - cached.slots));
    VariableEntry* const made = cached.table->addNamedElement(name.c_str(), cached.baseLength, number);
    if (!cached.table->madeNumberedIndex())
        cached.base = nullptr;
    return made;
}

/// The element an element step in registers selects (see
/// registerSlot), found or made by number. False when not found so.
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

/// The float an element step in registers reads from its element, as
/// loadFloat reads the element's cell (a text's reading); false when the
/// step-by-step run must read it. An element kept as a float is read from
/// its slot.
[[gnu::always_inline]] inline bool readRegisterElement(InternedString name, bool create, float index,
                                                       ElementPage& cached, float& value)
{
    ElementSlot* const slot = registerSlot(name, create, index, cached);
    if (!slot)
        return false;
    if (slot->holdsFloat())
    {
        value = slot->getFloat();
        return true;
    }
    VariableEntry* const element = registerSlotEntry(slot, name, create, cached);
    if (!element || element->mValue.isTyped())
        return false;
    value = element->mValue.getFloat();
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

/// Runs the turns of the loop of body (a PushThenOperateStore that turns
/// with its count, counting) as sumWhile does and returns true where the
/// loop is of that kind; false, with nothing run, where the turns must
/// choose their operations each time.
[[gnu::noinline]] bool sumCounted(const StretchOp* body, const StretchOp* counting, std::uint32_t comparison,
                                  double bound, float& target, float& counter)
{
    const StretchOp* const test = counting->secondOp;
    const float narrowed = static_cast<float>(counting->constant);
    const bool counted = counting->arith == OpFloatAdd || counting->arith == OpFloatSubtract;
    const bool turnsOnTaken = test->targetOp == body;
    if (body->secondArith != OpFloatAdd || !counted || static_cast<double>(narrowed) != counting->constant ||
        turnsOnTaken == (test->nextOp == body))
        return false;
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
    case OpFloatGreaterEqual:
        sumWhile(sum, count, step, bound, holds, [](double a, double b) { return a >= b; });
        break;
    default:
        return false;
    }
    target = sum;
    counter = count;
    return true;
}

/// Whether a fill's stretch of turns may start at the slot: an element
/// whose store reaches nothing outside, or a missing one it may make.
[[gnu::always_inline]] inline bool storesInStretch(const ElementSlot& slot, bool takesNew)
{
    if (const VariableEntry* const element = slot.entry())
        return !element->mExtras && !element->mValue.isTyped();
    return slot.holdsFloat() || takesNew;
}

/// The turns of an array's fill on registers (`$t[%i] = %i` before the
/// count and test that turn back to the mark): a float copy of the marked
/// local stored into each element. Returns the step it leaves at; atStore
/// is set when it leaves at the store, after the mark (an element the
/// step-by-step run must store).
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

/// The turns of an array's sum on registers (`%s += $t[%i]` before the
/// count and test that turn back to it). Returns the step it leaves at;
/// handedBack is set when it leaves at body, before its turn (turned then
/// tells whether a turn ran before).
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

/// An operand stack of a run on registers whose top value is a variable of
/// its own, which the compiler keeps in a processor register: a step on the
/// top reads and writes no memory. The values below it are below[1] up to
/// below[size - 1], from the bottom; below[0] takes the empty top a first
/// push moves down.
template <typename T>
struct TopHeldStack
{
    T top{};
    T below[DecodedStretch::kMaxOperands + 1];
    std::uint32_t size = 0;

    [[gnu::always_inline]] void push(T value)
    {
        below[size++] = top;
        top = value;
    }
    [[gnu::always_inline]] T pop()
    {
        const T value = top;
        top = below[--size];
        return value;
    }
    /// The value i from the bottom.
    T at(std::uint32_t i) const { return i + 1 == size ? top : below[i + 1]; }
};

/// The element a loop on registers without elements selected last: none,
/// whatever a step notes.
struct NoElement
{
    void operator=(VariableEntry*) {}
    operator VariableEntry*() const { return nullptr; }
};

/// Runs the steps of a stretch with registers from op while they last, on
/// copies of their locals' values; returns the first step it leaves to
/// runDecodedStretch. The copies are taken only when every local is a
/// plain found value whose stores reach nothing outside (no listener, no
/// constant mark, no console type, no owned text), so nothing outside can
/// run, and see a variable, before they are written back; F and I stay as
/// they are, so the room on them checked once holds for every step. A copy
/// holds what the variable's cell would: its float reading (the
/// single-precision value of a float store), its int reading, and whether
/// the last store was an int's.
/// Made for each kind of loop (RegisterSteps): the steps of another kind
/// leave, and a function without them keeps more of its values in
/// processor registers. On a cache line of its own, so that its steps'
/// entries fall in the same places in every build.
template <RegisterSteps kLoop>
[[gnu::noinline, gnu::aligned(64)]] const StretchOp*
runRegisterSteps(NumericStretch& run, const std::vector<std::uint8_t>& slots, std::uint8_t numberRegisters,
                 std::uint8_t floatRegisters, std::uint32_t operandDepth, std::uint32_t intOperandDepth,
                 const StretchOp* op)
{
    constexpr bool kCalls = kLoop == RegisterSteps::Calls;
    constexpr bool kElements = kLoop == RegisterSteps::Elements;
    // A loop that keeps operands starts only where F holds nothing of its
    // own, with room on F and I for all it may keep; the values of its own
    // it finds on I (the step's depth there) it takes off I, and puts back
    // with the rest as it leaves.
    const std::uint32_t inherited = intOperandDepth ? op->intOperandDepth : 0;
    if (!op->registerEntry || gFloatTop + operandDepth > gFloatPushLimit || gIntTop < inherited ||
        gIntTop - inherited + intOperandDepth > gIntPushLimit)
        return op;
    const std::size_t count = slots.size();
    VariableEntry* cells[DecodedStretch::kMaxRegisters] = {};
    float values[DecodedStretch::kMaxRegisters];
    for (std::size_t r = 0; r < count; ++r)
    {
        VariableEntry* const cell = run.localSlots[slots[r] - 1];
        if (!cell || cell->mExtras || cell->mValue.getKind() >= 0 || cell->mValue.getBufferSize() != 0)
            return op;
        // An element's index names the element by its text and a copy
        // keeps its source's kind: a register reads a variable's float.
        const std::int32_t kind = cell->mValue.getKind();
        if (((numberRegisters >> r) & 1) && kind != ScriptValue::KindFloat && kind != ScriptValue::KindInt)
            return op;
        if (((floatRegisters >> r) & 1) && kind != ScriptValue::KindFloat)
            return op;
        cells[r] = cell;
    }
    // ints[r] is register r's int reading where intReadings has its bit
    // (else the reading of its float), intStores marks the registers whose
    // last store was an int's.
    std::uint32_t ints[DecodedStretch::kMaxRegisters];
    std::uint32_t intReadings = 0;
    std::uint32_t intStores = 0;
    // Only a loop that keeps values on I reads a local's int (its depth
    // there is at least 1).
    const bool readsInts = intOperandDepth != 0;
    auto readCells = [&]
    {
        for (std::size_t r = 0; r < count; ++r)
        {
            values[r] = cells[r]->mValue.getFloat();
            if (readsInts)
                ints[r] = cells[r]->mValue.getInt();
        }
        intReadings = readsInts ? (1u << count) - 1 : 0;
    };
    auto writeCell = [&](std::size_t r)
    {
        if (intStores & (1u << r))
            cells[r]->mValue.setInt(ints[r]);
        else
            cells[r]->mValue.setFloat(values[r]);
    };
    readCells();
    TopHeldStack<std::int64_t> intOperands;
    gIntTop -= inherited;
    for (std::uint32_t i = 0; i < inherited; ++i)
        intOperands.push(gIntStack[gIntTop + 1 + i]);
    // Stores made, by register; the variable selected last (none yet, or
    // none since a native call, which leaves the current variable as the
    // native's script left it).
    std::uint32_t stored = 0;
    // Only a loop that keeps values on I stores a local's int or reads one.
    auto storeFloats = [&](std::uint32_t bits)
    {
        stored |= bits;
        if (readsInts)
        {
            intReadings &= ~bits;
            intStores &= ~bits;
        }
    };
    std::uint8_t current = op->lastReg;
    // The top operand of an int operation a fused step runs (see
    // onIntOperateStore).
    std::int64_t intTop = 0;
    // Set once a native was called after a selection (current then
    // forgets it).
    bool selected = false;
    // The values a loop that calls natives keeps on F, above what F held,
    // and the arguments of the native call being prepared.
    TopHeldStack<double> operands;
    float arguments[DecodedStretch::kMaxNativeArguments];
    std::uint32_t argumentCount = 0;
    // The site of that call, checked as its frame opened; the call whose
    // site was last found to hold its native, and the namespace cache
    // sequence then: while no function or package changes, no lookup
    // rewrites the site, so it still holds the same native.
    const CodeBlock::CallSite* callSite = nullptr;
    const StretchOp* checkedCall = nullptr;
    std::int32_t checkedSequence = 0;
    // Whether that site's native computes only numbers (see
    // ConsoleFunctionHeader::mNumbersOnly): the variables need not be
    // written out before its call nor read anew after it.
    bool numbersOnly = false;
    RegisterCallCells numbersOnlyCells;
    // Its typed entry (ConsoleFunctionHeader::mNumberEntry), when it has
    // one: called on the arguments as they are, with no cells.
    NumberEntry numberEntry = nullptr;
    // The same entry giving a float result as that float
    // (ConsoleFunctionHeader::mFloatEntry), when the native has one.
    FloatEntry floatEntry = nullptr;
    // And its entry of one float, given it in a register.
    UnaryFloatEntry unaryEntry = nullptr;
    // By call (StretchOp::callSlot), the entries of each call that ran
    // through its typed entry with no frame on S, after its stacks were
    // found to take its frames and its position was noted in the caller's
    // frame: while only typed entries run (they touch no stack, no frame
    // and no namespace, and leave the current text empty), such a call
    // finds all of that, and its site, unchanged (a loop calling mSin and
    // mCos each turn keeps both ready). Only a native run through its cells
    // may change a namespace: such a run forgets every call, so the cache
    // sequence need not be looked at again. number is null for a call not
    // ready; floats is set for a native with a float entry (its result is
    // stored or operated as the float it is), unary for one with an entry
    // of one float called with one argument.
    // 32 bytes, so that a place is found by one shift.
    struct alignas(32) ReadyNative
    {
        NumberEntry number;
        FloatEntry floats;
        UnaryFloatEntry unary;
    };
    // The last one is the place of every call past the others, never ready.
    // Only a loop of calls reads them.
    ReadyNative ready[DecodedStretch::kReadyCalls + 1];
    auto forgetReady = [&]
    {
        for (ReadyNative& entry : ready)
            entry = {};
    };
    if constexpr (kCalls)
        forgetReady();
    // Whether the frame of the call being prepared is open on S (a native
    // that computes only numbers needs none there).
    bool stringFrameOpened = true;
    const std::uint32_t version = run.block.stretchCache().version();
    // The element selected last, when selected after every local (never
    // but in a loop of elements); the copy's source while marked here
    // (copyMarked), or null once cleared.
    std::conditional_t<kElements, VariableEntry*, NoElement> currentElement{};
    bool copyMarked = false;
    bool copyChanged = false;
    std::int32_t copyRegister = -1;
    ElementPage page;
    // Whether a NegatedArgumentCall's frame op finds its call ready (as
    // ArgFrame would find it); then the steps from the frame op to the
    // call: the local loaded (and selected), negated, passed and the native
    // called through its typed entry, the current text left empty.
    auto negatedCallReady = [&](const StretchOp* frame) __attribute__((always_inline))
    { return kCalls && ready[frame->callSlot].number; };
    auto passNegated = [&](const StretchOp* frame) __attribute__((always_inline))
    {
        const StretchOp* const load = frame->nextOp;
        current = load->lastReg;
        currentElement = nullptr;
        // A float's negation is exact: the float the words pass, the
        // negated double of the local narrowed again.
        arguments[0] = -values[load->reg];
    };
    auto negatedTypedCall = [&](const StretchOp* frame) __attribute__((always_inline))
    {
        passNegated(frame);
        return ready[frame->callSlot].number(arguments, 1);
    };
    // Whether every local a TextArgumentCall passes holds a number whose
    // text is exactly that number's (see passLocalArgument): the words pass
    // it as that number, which the register holds (an int's float reading
    // is the int there).
    auto passesNumbers = [&](const StretchOp* call) __attribute__((always_inline))
    {
        for (std::uint32_t i = 0; i < call->argumentCount; ++i)
            if (!wholeNumberText(static_cast<double>(values[call->argumentRegisters[i]])))
                return false;
        return true;
    };
    // The locals a TextArgumentCall passes, the last selected.
    auto passReady = [&](const StretchOp* call) __attribute__((always_inline))
    {
        argumentCount = call->argumentCount;
        for (std::uint32_t i = 0; i < argumentCount; ++i)
            arguments[i] = values[call->argumentRegisters[i]];
        current = call->lastReg;
        currentElement = nullptr;
    };
    // The store of a call's result into a local a fused call makes (the
    // Select of tail LoadOperateStoreDrop after the call).
    auto storeCallResult = [&](const StretchOp* store, double result) __attribute__((always_inline))
    {
        current = store->lastReg;
        currentElement = nullptr;
        values[store->reg] = countedFloat(store->arith, values[store->reg], result);
        storeFloats(store->storedRegisters);
    };
    // The same for a float result: countedFloat of a constant that is a
    // float is operatedFloats of that float.
    auto storeFloatCallResult = [&](const StretchOp* store, float result) __attribute__((always_inline))
    {
        current = store->lastReg;
        currentElement = nullptr;
        values[store->reg] = operatedFloats(store->arith, values[store->reg], result);
        storeFloats(store->storedRegisters);
    };
    // A count of CountThenLessJump's form, its value given back as its
    // test reads it.
    auto countUp = [&](const StretchOp* counting) __attribute__((always_inline))
    {
        current = counting->lastReg;
        currentElement = nullptr;
        float& target = values[counting->reg];
        target = operatedFloats(OpFloatAdd, target, counting->floatConstant);
        storeFloats(counting->storedRegisters);
        return static_cast<double>(target);
    };
    // Each step that selects notes its selection (current, currentElement)
    // once it ran, so that a step handing back before it runs leaves the
    // one before it. The steps on F's values that select nothing have the
    // selection before them as their lastReg, which current holds then.
    // Each step goes on to the next through a jump of its own, to the
    // entry of its registerDispatch (see StretchOp): the processor learns
    // which step follows which, and a selection goes straight to its tail.
    static_assert(static_cast<int>(StretchStep::EnterRegisters) == 24 &&
                  static_cast<int>(StretchTail::LoadTextArg) == 16 &&
                  static_cast<int>(RegisterFusion::TextArgumentCallThenStore) == 11);
    static const void* const kSteps[] = {&&leave,
                                         &&leave,
                                         &&leave,
                                         &&onFloatOperation,
                                         &&onFloatNegate,
                                         &&onDropFloat,
                                         &&onArgFloat,
                                         &&leave,
                                         &&onPushThenOperateStore,
                                         &&onConstOperateStoreDrop,
                                         &&onConstCompareJump,
                                         &&onCountThenCompareJump,
                                         &&onPushThenCompareJump,
                                         &&onPushInt,
                                         &&onIntOperation,
                                         &&onFloatToInt,
                                         &&onIntToFloat,
                                         &&onCountThenCompareLocalJump,
                                         &&onSelectElement,
                                         &&onArgFrame,
                                         &&onNativeCall,
                                         &&onElementThenOperateStore,
                                         &&onPushFloat,
                                         &&onTextArgumentCall,
                                         &&onArgIntConstant,
                                         &&leave,
                                         &&leave,
                                         &&onLoadInt,
                                         &&onLoadPush,
                                         &&onLoadOperate,
                                         &&onLoadOperate,
                                         &&onLoadOperate,
                                         &&onLoadOperate,
                                         &&leave,
                                         &&leave,
                                         &&onStore,
                                         &&onStore,
                                         &&onStoreInt,
                                         &&onStoreInt,
                                         &&onMarkCopy,
                                         &&leave,
                                         &&leave,
                                         &&onLoadTextArg,
                                         &&onIntOperateStore,
                                         &&onFloatToIntOperateStore,
                                         &&onLoadOperateConstant,
                                         &&onLoadOperateTop,
                                         &&onLoadOperateConstantThenTop,
                                         &&onLoadOperateConstantThenTopThenIntStore,
                                         &&onNegatedArgumentCall,
                                         &&onNegatedArgumentCallThenStore,
                                         &&onCountThenLessJump,
                                         &&onCountThenLessEqualJump,
                                         &&onNativeCallThenStore,
                                         &&onTextArgumentCallThenStore};
#define QUENOR_REGISTER_NEXT() goto* kSteps[op->registerDispatch]
    QUENOR_REGISTER_NEXT();
    {
        {
        onSelectElement:
            if constexpr (!kElements)
                goto leave;
            {
                // A copy of a local stored into the element, as storeCopyVariable
                // stores a float's copy. Elements whose stores reach outside
                // (listeners, constants, console types), and a source marked
                // before the loop, are the step-by-step run's.
                if (copyRegister < 0 || (intStores & (1u << copyRegister)))
                    goto leave;
                VariableEntry* element;
                if (!findRegisterElement(op, values[op->reg], page, element) || element->mExtras ||
                    element->mValue.isTyped())
                    goto leave;
                element->mValue.setFloat(values[copyRegister]);
                if (op->tail == StretchTail::StoreCopyClear)
                {
                    copyRegister = -1;
                    copyMarked = false;
                }
                if constexpr (kElements)
                    currentElement = element;
                op = op->nextOp;
                QUENOR_REGISTER_NEXT();
            }
        onElementThenOperateStore:
            if constexpr (!kElements)
                goto leave;
            {
                // `%s += $t[%i]`: the element's float read as loadFloat reads
                // it (a text's reading), the sum kept in the local's register.
                if (op->turnsWithCount && !ScriptRunBudget::gBounded)
                {
                    // The loop's turns: this step, then the count and its test.
                    const StretchOp* const body = op;
                    bool turned = false;
                    bool handedBack = false;
                    op = turnArraySum(values, stored, page, body, turned, handedBack);
                    const std::uint8_t counted = body->targetOp->lastReg;
                    if (handedBack)
                    {
                        // Nothing of the last turn ran.
                        if (turned)
                        {
                            current = counted;
                            currentElement = nullptr;
                        }
                        goto leave;
                    }
                    current = counted;
                    currentElement = nullptr;
                    QUENOR_REGISTER_NEXT();
                }
                float element;
                if (!readRegisterElement(op->name, op->create, values[op->reg], page, element))
                    goto leave;
                current = op->lastReg;
                currentElement = nullptr;
                float& target = values[op->secondReg];
                target = ScriptStores::storedFloat(loopOperate(
                    op->secondArith, ScriptStores::loadedFloat(target), ScriptStores::loadedFloat(element)));
                storeFloats(op->storedRegisters);
                op = op->targetOp;
                QUENOR_REGISTER_NEXT();
            }
        onPushThenOperateStore:
        {
            current = op->lastReg;
            currentElement = nullptr;
            if (op->turnsWithCount && !ScriptRunBudget::gBounded)
            {
                // The loop's turns: this step, then the count and its test,
                // with the two values (and the bound) held in locals.
                const StretchOp* const body = op;
                const StretchOp* const counting = op->targetOp;
                const StretchOp* const test = counting->secondOp;
                const bool local = counting->step == StretchStep::CountThenCompareLocalJump;
                const double bound =
                    local ? static_cast<double>(values[counting->secondReg]) : test->constant;
                const std::uint32_t comparison = local ? test->secondArith : test->arith;
                float target = values[body->secondReg];
                float counter = values[counting->reg];
                if (!sumCounted(body, counting, comparison, bound, target, counter))
                    do
                    {
                        target = operatedFloats(body->secondArith, target, counter);
                        counter = countedFloat(*counting, counter);
                        const bool taken =
                            loopCompare(comparison, static_cast<double>(counter), bound) == test->jumpIfTrue;
                        op = taken ? test->targetOp : test->nextOp;
                    } while (op == body);
                else
                    op = loopCompare(comparison, static_cast<double>(counter), bound) == test->jumpIfTrue
                             ? test->targetOp
                             : test->nextOp;
                values[body->secondReg] = target;
                values[counting->reg] = counter;
                storeFloats(body->storedRegisters | counting->storedRegisters);
                current = counting->lastReg;
                QUENOR_REGISTER_NEXT();
            }
            float& target = values[op->secondReg];
            target = ScriptStores::storedFloat(loopOperate(op->secondArith, ScriptStores::loadedFloat(target),
                                                           static_cast<double>(values[op->reg])));
            storeFloats(op->storedRegisters);
            op = op->targetOp;
            QUENOR_REGISTER_NEXT();
        }
        onConstOperateStoreDrop:
        {
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->reg];
            target = countedFloat(*op, target);
            storeFloats(op->storedRegisters);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        onCountThenCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->reg];
            target = countedFloat(*op, target);
            storeFloats(op->storedRegisters);
            const StretchOp* const test = op->secondOp;
            const bool taken =
                loopCompare(test->arith, static_cast<double>(target), test->constant) == test->jumpIfTrue;
            if (taken && turnRanOut(op, op->testTargetOp))
            {
                op = op->testTargetOp;
                goto leave;
            }
            op = taken ? op->testTargetOp : op->testNextOp;
            QUENOR_REGISTER_NEXT();
        }
        // CountThenCompareJump's usual form (RegisterFusion): a float
        // constant's single-precision addition, the test `<` or `<=` and
        // the jump back while it holds.
        {
            bool holds;
        onCountThenLessJump:
            holds = countUp(op) < op->secondOp->constant;
            goto countedTest;
        onCountThenLessEqualJump:
            holds = countUp(op) <= op->secondOp->constant;
        countedTest:
            if (!holds)
            {
                op = op->testNextOp;
                QUENOR_REGISTER_NEXT();
            }
            op = op->testTargetOp;
            if (ScriptRunBudget::spend())
                goto leave;
            QUENOR_REGISTER_NEXT();
        }
        onCountThenCompareLocalJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            float& target = values[op->reg];
            target = countedFloat(*op, target);
            storeFloats(op->storedRegisters);
            const StretchOp* const test = op->secondOp;
            const bool taken = loopCompare(test->secondArith, static_cast<double>(target),
                                           static_cast<double>(values[op->secondReg])) == test->jumpIfTrue;
            if (taken && turnRanOut(op, op->testTargetOp))
            {
                op = op->testTargetOp;
                goto leave;
            }
            op = taken ? op->testTargetOp : op->testNextOp;
            QUENOR_REGISTER_NEXT();
        }
        onPushThenCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            const bool taken = loopCompare(op->secondArith, static_cast<double>(values[op->secondReg]),
                                           static_cast<double>(values[op->reg])) == op->jumpIfTrue;
            if (taken && turnRanOut(op, op->targetOp))
            {
                op = op->targetOp;
                goto leave;
            }
            op = taken ? op->targetOp : op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        onConstCompareJump:
        {
            current = op->lastReg;
            currentElement = nullptr;
            const bool taken =
                loopCompare(op->arith, static_cast<double>(values[op->reg]), op->constant) == op->jumpIfTrue;
            if (taken && turnRanOut(op, op->targetOp))
            {
                op = op->targetOp;
                goto leave;
            }
            op = taken ? op->targetOp : op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
            // A local's selection with its tail, as runDecodedStretch runs it,
            // F's values kept in operands; one entry for each kind of tail.
            {
                {
                onMarkCopy:
                    current = op->lastReg;
                    currentElement = nullptr;
                    if constexpr (!kElements)
                        goto leave;
                    // A copy's source marked.
                    if (op->turnsWithCount && !ScriptRunBudget::gBounded)
                    {
                        // The loop's turns: the mark, the copy stored into the
                        // element, then the count and its test.
                        const StretchOp* const mark = op;
                        bool atStore = false;
                        op = turnArrayFill(values, stored, page, mark, atStore);
                        if (atStore)
                        {
                            // The mark ran: the store is the step-by-step run's.
                            copyRegister = mark->reg;
                            copyMarked = copyChanged = true;
                            current = mark->lastReg;
                            goto leave;
                        }
                        current = mark->nextOp->nextOp->lastReg;
                        copyRegister = -1;
                        copyMarked = false;
                        copyChanged = true;
                        QUENOR_REGISTER_NEXT();
                    }
                    copyRegister = op->reg;
                    copyMarked = copyChanged = true;
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                onLoadPush:
                    current = op->lastReg;
                    currentElement = nullptr;
                    if (op->hasConstant)
                        operands.push(op->constant);
                    operands.push(static_cast<double>(values[op->reg]));
                    goto selectionDone;
                onLoadOperate:
                {
                    current = op->lastReg;
                    currentElement = nullptr;
                    const double computed = loopOperate(op->arith, static_cast<double>(values[op->reg]),
                                                        op->hasConstant ? op->constant : operands.top);
                    if (op->tail == StretchTail::LoadOperateArg)
                    {
                        if (!op->hasConstant)
                            operands.pop();
                        arguments[argumentCount++] = ScriptStores::storedFloat(computed);
                        goto selectionDone;
                    }
                    if (op->tail != StretchTail::LoadOperate)
                    {
                        values[op->reg] = ScriptStores::storedFloat(computed);
                        storeFloats(op->storedRegisters);
                    }
                    if (op->tail == StretchTail::LoadOperateStoreDrop)
                    {
                        if (!op->hasConstant)
                            operands.pop();
                    }
                    else if (op->hasConstant)
                        operands.push(computed);
                    else
                        operands.top = computed;
                    goto selectionDone;
                }
                // LoadOperate's two common forms (RegisterFusion), and the
                // two in a row, the first's result kept out of F.
                onLoadOperateConstant:
                    current = op->lastReg;
                    currentElement = nullptr;
                    operands.push(loopOperate(op->arith, static_cast<double>(values[op->reg]), op->constant));
                    goto selectionDone;
                onLoadOperateTop:
                    current = op->lastReg;
                    currentElement = nullptr;
                    operands.top = loopOperate(op->arith, static_cast<double>(values[op->reg]), operands.top);
                    goto selectionDone;
                onLoadOperateConstantThenTop:
                {
                    const double first =
                        loopOperate(op->arith, static_cast<double>(values[op->reg]), op->constant);
                    op = op->nextOp;
                    current = op->lastReg;
                    currentElement = nullptr;
                    operands.push(loopOperate(op->arith, static_cast<double>(values[op->reg]), first));
                    goto selectionDone;
                }
                // ... and the conversion of their result, its int operation
                // and store (FloatToIntOperateStore), the result kept out of F.
                onLoadOperateConstantThenTopThenIntStore:
                {
                    const double first =
                        loopOperate(op->arith, static_cast<double>(values[op->reg]), op->constant);
                    op = op->nextOp;
                    intTop = floatToInt(loopOperate(op->arith, static_cast<double>(values[op->reg]), first));
                    // On to the int operation, past the conversion.
                    op = op->nextOp->nextOp;
                    goto operateStore;
                }
                onLoadTextArg:
                    current = op->lastReg;
                    currentElement = nullptr;
                    arguments[argumentCount++] = values[op->reg];
                    goto selectionDone;
                onLoadInt:
                {
                    current = op->lastReg;
                    currentElement = nullptr;
                    if (op->hasConstant)
                        operands.push(op->constant);
                    const std::uint32_t bit = 1u << op->reg;
                    intOperands.push(ScriptStores::loadedInt(
                        (intReadings & bit) ? ints[op->reg]
                                            : ScriptStores::intReadingOfFloat(values[op->reg])));
                    goto selectionDone;
                }
                onStoreInt:
                {
                    current = op->lastReg;
                    currentElement = nullptr;
                    if (op->hasConstant)
                        operands.push(op->constant);
                    const std::uint32_t stores = ScriptStores::storedInt(intOperands.top);
                    ints[op->reg] = stores;
                    values[op->reg] = ScriptStores::floatReadingOfInt(stores);
                    stored |= op->storedRegisters;
                    intReadings |= op->storedRegisters;
                    intStores |= op->storedRegisters;
                    if (op->tail == StretchTail::StoreIntDrop)
                        intOperands.pop();
                    goto selectionDone;
                }
                onStore:
                    current = op->lastReg;
                    currentElement = nullptr;
                    values[op->reg] =
                        ScriptStores::storedFloat(op->hasConstant ? op->constant : operands.top);
                    storeFloats(op->storedRegisters);
                    if (op->tail == StretchTail::StoreDrop)
                    {
                        if (!op->hasConstant)
                            operands.pop();
                    }
                    else if (op->hasConstant)
                        operands.push(op->constant);
                    goto selectionDone;
                }
            selectionDone:
                op = op->nextOp;
                QUENOR_REGISTER_NEXT();
            }
        onFloatOperation:
        {
            const double a = operands.pop();
            operands.top = applyFloatOperation(op->arith, a, operands.top);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        onFloatNegate:
            operands.top = -operands.top;
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onDropFloat:
            operands.pop();
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onPushFloat:
            operands.push(op->constant);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onArgIntConstant:
            // Below a million: its float cell reads and prints as the int's.
            arguments[argumentCount++] = static_cast<float>(op->operand);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onArgFloat:
            arguments[argumentCount++] = ScriptStores::storedFloat(operands.pop());
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onPushInt:
            intOperands.push(op->operand);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onIntOperation:
        {
            const std::int64_t a = intOperands.pop();
            intOperands.top = loopIntOperate(op->arith, a, intOperands.top);
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        }
        onFloatToInt:
            intOperands.push(floatToInt(operands.pop()));
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
            // An int operation and the store of its result into a local that
            // drops it (RegisterFusion), as IntOperation and then that Select
            // with its tail run them, the value pushed and popped between them
            // kept out of I; with the FloatToInt before them, the operation's
            // top operand comes off F.
            {
            onFloatToIntOperateStore:
                intTop = floatToInt(operands.pop());
                op = op->nextOp;
                goto operateStore;
            onIntOperateStore:
                intTop = intOperands.pop();
            operateStore:
                const std::uint32_t result =
                    ScriptStores::storedInt(loopIntOperate(op->arith, intTop, intOperands.pop()));
                op = op->nextOp;
                current = op->lastReg;
                currentElement = nullptr;
                ints[op->reg] = result;
                values[op->reg] = ScriptStores::floatReadingOfInt(result);
                stored |= op->storedRegisters;
                intReadings |= op->storedRegisters;
                intStores |= op->storedRegisters;
                op = op->nextOp;
                QUENOR_REGISTER_NEXT();
            }
        onIntToFloat:
            operands.push(intToFloat(intOperands.pop()));
            op = op->nextOp;
            QUENOR_REGISTER_NEXT();
        onArgFrame:
            if constexpr (!kCalls)
                goto leave;
            {
                // The call is taken here or not at all: where its site no
                // longer holds a native of numbers for these arguments, or the
                // stacks could not take the call's frames, the words open the
                // frame and make the call.
                const StretchOp* const call = op->secondOp;
                // Locals passed as their texts go as their numbers, or the
                // words pass them.
                if (op->passedRegisters)
                    for (std::uint32_t bits = op->passedRegisters; bits; bits &= bits - 1)
                        if (!wholeNumberText(static_cast<double>(values[__builtin_ctz(bits)])))
                            goto leave;
                if (ready[op->callSlot].number)
                {
                    stringFrameOpened = false;
                    if (op == call)
                        goto passLocals;
                    op = op->nextOp;
                    argumentCount = 0;
                    QUENOR_REGISTER_NEXT();
                }
                const std::int32_t sequence = Namespace::getCacheSequence();
                if (call != checkedCall || sequence != checkedSequence)
                {
                    if (sequence != checkedSequence)
                        forgetReady();
                    callSite = run.block.callSite(call->operand);
                    if (run.noCalls || !callSite ||
                        !siteRunsNumberNative(*callSite, call->argumentCount + 1u, call->create))
                        goto leave;
                    checkedCall = call;
                    checkedSequence = sequence;
                    const ConsoleFunctionHeader* const header = callSite->entry->mHeader;
                    numbersOnly = header && header->mNumbersOnly;
                    numberEntry = numbersOnly ? header->mNumberEntry : nullptr;
                    floatEntry = numberEntry ? header->mFloatEntry : nullptr;
                    unaryEntry = floatEntry ? header->mUnaryFloatEntry : nullptr;
                }
                if (gScriptValueStack.getFrameCount() >= ScriptValueStack::MaxFrames ||
                    gScriptValueStack.getTop() + call->argumentCount + 1u >= ScriptValueStack::MaxCells)
                    goto leave;
                // The frame on S opens where the words open it.
                stringFrameOpened = !numbersOnly || !gScriptStringStack.frameFitsInPlace();
                if (stringFrameOpened && !gScriptStringStack.pushFrame())
                {
                    endRunStacksExhausted();
                    goto leave;
                }
                if (op == call)
                    goto passLocals;
                op = op->nextOp;
                argumentCount = 0;
                QUENOR_REGISTER_NEXT();
            }
            // A TextArgumentCall: its frame open, its locals passed as the
            // numbers they hold (each selected in turn), then its call.
        passLocals:
            passReady(op);
            goto onNativeCall;
            // A TextArgumentCall (see StretchStep) goes on only where each
            // local's text is that number's, as the words would pass it as
            // its number; else the step-by-step run passes the texts, before
            // anything here ran.
            {
            onTextArgumentCallThenStore:
                if (!passesNumbers(op))
                    goto leave;
                if (const ReadyNative& entry = ready[op->callSlot]; entry.unary)
                {
                    passReady(op);
                    storeFloatCallResult(op->fusedLastOp, entry.unary(arguments[0]));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                else if (entry.floats)
                {
                    passReady(op);
                    storeFloatCallResult(op->fusedLastOp, entry.floats(arguments, argumentCount));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                else if (entry.number)
                {
                    passReady(op);
                    storeCallResult(op->fusedLastOp, entry.number(arguments, argumentCount));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                goto onArgFrame;
            onTextArgumentCall:
                if constexpr (!kCalls)
                    goto leave;
                if (!passesNumbers(op))
                    goto leave;
                if (const ReadyNative& entry = ready[op->callSlot]; entry.unary)
                {
                    passReady(op);
                    operands.push(static_cast<double>(entry.unary(arguments[0])));
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                goto onArgFrame;
            }
            // The frame, the argument `-%x` and the call (RegisterFusion)
            // once the call ran through its native's typed entry with no
            // frame on S and nothing changed since (ready, as ArgFrame
            // checks it): what those steps then do, the argument
            // and the result kept out of F. Otherwise the steps one by one.
            {
            onNegatedArgumentCall:
                if (!negatedCallReady(op))
                    goto onArgFrame;
                operands.push(negatedTypedCall(op));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            onNegatedArgumentCallThenStore:
                if (const ReadyNative& entry = ready[op->callSlot]; kCalls && entry.unary)
                {
                    const StretchOp* const load = op->nextOp;
                    current = load->lastReg;
                    currentElement = nullptr;
                    storeFloatCallResult(op->fusedLastOp, entry.unary(-values[load->reg]));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                else if (kCalls && entry.floats)
                {
                    passNegated(op);
                    storeFloatCallResult(op->fusedLastOp, entry.floats(arguments, 1));
                    op = op->fusedNextOp;
                    QUENOR_REGISTER_NEXT();
                }
                if (!negatedCallReady(op))
                    goto onArgFrame;
                storeCallResult(op->fusedLastOp, negatedTypedCall(op));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
            // The call and the store of its result (RegisterFusion) once the
            // call is ready.
        onNativeCallThenStore:
            if (const ReadyNative& entry = ready[op->callSlot]; entry.unary)
            {
                storeFloatCallResult(op->fusedLastOp, entry.unary(arguments[0]));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
            else if (entry.floats)
            {
                storeFloatCallResult(op->fusedLastOp, entry.floats(arguments, argumentCount));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
            else if (!entry.number)
                goto onNativeCall;
            else
            {
                storeCallResult(op->fusedLastOp, entry.number(arguments, argumentCount));
                op = op->fusedNextOp;
                QUENOR_REGISTER_NEXT();
            }
        onNativeCall:
            if constexpr (!kCalls)
                goto leave;
            {
                // The native sees the variables, and the current one, as the
                // words leave them before the call; one that computes only
                // numbers sees none of them, and the copies and the current
                // variable stay as they are.
                if (const NumberEntry readyEntry = ready[op->callSlot].number)
                {
                    // The current text is empty since its last call.
                    const double value = readyEntry(arguments, argumentCount);
                    if (op->arith == OpTextToFloat)
                        operands.push(value);
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                if (!numbersOnly)
                {
                    for (std::uint32_t bits = stored; bits; bits &= bits - 1)
                        writeCell(static_cast<std::uint32_t>(__builtin_ctz(bits)));
                    stored = 0;
                    intStores = 0;
                    if (current != DecodedStretch::kNoRegister)
                        gEvalState.mCurrentVariable = cells[current];
                }
                if (const std::uint32_t frames = gEvalState.getStackDepth())
                {
                    VariableTable* frame = gEvalState.getFrame(frames - 1);
                    frame->mCode = &run.block;
                    frame->mIp = op->step == StretchStep::TextArgumentCall ? op->secondPosition : op->position;
                }
                if (numberEntry)
                {
                    const double value = numberEntry(arguments, argumentCount);
                    closeRegisterCallFrame(stringFrameOpened);
                    if (stringFrameOpened)
                        forgetReady();
                    else if (op->callSlot < DecodedStretch::kReadyCalls)
                        ready[op->callSlot] = {numberEntry, floatEntry,
                                               op->argumentCount == 1 ? unaryEntry : nullptr};
                    if (op->arith == OpTextToFloat)
                        operands.push(value);
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                // A native run through its cells may change what any site
                // holds.
                forgetReady();
                const InternedString name = op->name.isNull() ? StringTable::get().getEmptyName() : op->name;
                if (numbersOnly)
                {
                    const double value = numbersOnlyCells.call(*callSite->entry, name, arguments,
                                                               argumentCount, stringFrameOpened);
                    if (op->arith == OpTextToFloat)
                        operands.push(value);
                    op = op->nextOp;
                    QUENOR_REGISTER_NEXT();
                }
                const double value = runNumberNativeOn(*callSite->entry, name, arguments, argumentCount);
                selected = selected || current != DecodedStretch::kNoRegister;
                current = DecodedStretch::kNoRegister;
                // The result where the word after the call reads it.
                if (op->arith == OpTextToFloat)
                    operands.push(value);
                op = op->nextOp;
                // Whatever the native ran may have ended the run, rewritten code,
                // or given a local listeners, a constant mark, a type or a text:
                // the words go on then. Otherwise the copies are read anew.
                if (gRunEnding || run.block.stretchCache().version() != version)
                    goto leave;
                // A copy read before a later local is found changed is never used.
                for (std::size_t r = 0; r < count; ++r)
                {
                    VariableEntry* const cell = cells[r];
                    if (cell->mExtras || cell->mValue.getKind() >= 0 || cell->mValue.getBufferSize() != 0)
                        goto leave;
                }
                readCells();
                QUENOR_REGISTER_NEXT();
            }
        }
    }
#undef QUENOR_REGISTER_NEXT
leave:
    for (std::size_t r = 0; r < count; ++r)
        if (stored & (1u << r))
            writeCell(r);
    // Values kept for F and I go onto them in order, within the room
    // checked first.
    for (std::uint32_t i = 0; i < operands.size; ++i)
        gFloatStack[++gFloatTop] = operands.at(i);
    for (std::uint32_t i = 0; i < intOperands.size; ++i)
        gIntStack[++gIntTop] = intOperands.at(i);
    if (currentElement)
    {
        run.selected = true;
        gEvalState.mCurrentVariable = currentElement;
    }
    else if (current != DecodedStretch::kNoRegister)
    {
        run.selected = true;
        gEvalState.mCurrentVariable = cells[current];
    }
    else if (selected)
        run.selected = true;
    if (copyChanged)
        gEvalState.mCopyVariable = copyMarked ? cells[copyRegister] : nullptr;
    return op;
}

template const StretchOp* runRegisterSteps<RegisterSteps::Locals>(NumericStretch&,
                                                                 const std::vector<std::uint8_t>&, std::uint8_t,
                                                                 std::uint8_t, std::uint32_t, std::uint32_t,
                                                                 const StretchOp*);
template const StretchOp* runRegisterSteps<RegisterSteps::Calls>(NumericStretch&,
                                                                const std::vector<std::uint8_t>&, std::uint8_t,
                                                                std::uint8_t, std::uint32_t, std::uint32_t,
                                                                const StretchOp*);
template const StretchOp* runRegisterSteps<RegisterSteps::Elements>(NumericStretch&,
                                                                   const std::vector<std::uint8_t>&,
                                                                   std::uint8_t, std::uint8_t, std::uint32_t,
                                                                   std::uint32_t, const StretchOp*);
} // namespace CompiledEval
