// What the register loop of decoded stretches (decodedStretchRegisters.cpp)
// shares with the whole-loop fills and sums of arrays
// (decodedStretchLoops.cpp): the page of elements a loop selects from, kept
// from step to step, and the turns of a fill or a sum run at once.
#pragma once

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
                                        ElementPage& cached);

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
                                           VariableEntry*& element);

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

/// Runs the turns of the loop of body (a PushThenOperateStore that turns
/// with its count, counting) as sumWhile does: the register plan lets a sum
/// turn with its count only where each turn is that (see sumsInTurns).
[[gnu::noinline]] void sumCounted(const StretchOp* body, const StretchOp* counting, std::uint32_t comparison,
                                  double bound, float& target, float& counter);

/// The turns of an array's fill on registers (`$t[%i] = %i` before the
/// count and test that turn back to the mark): a float copy of the marked
/// local stored into each element. Returns the step it leaves at; atStore
/// is set when it leaves at the store, after the mark (an element the
/// step-by-step run must store).
[[gnu::noinline]] const StretchOp* turnArrayFill(float* values, std::uint32_t& stored, ElementPage& page,
                                                 const StretchOp* mark, bool& atStore);

/// The turns of an array's sum on registers (`%s += $t[%i]` before the
/// count and test that turn back to it). Returns the step it leaves at;
/// handedBack is set when it leaves at body, before its turn (turned then
/// tells whether a turn ran before).
[[gnu::noinline]] const StretchOp* turnArraySum(float* values, std::uint32_t& stored, ElementPage& page,
                                                const StretchOp* body, bool& turned, bool& handedBack);
} // namespace CompiledEval
