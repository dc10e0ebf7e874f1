/*
 * The stack's limits, its frames and the kinds of its cells are tested through freshly made
 * stacks. Values are pushed, pushFrame marks where a call's arguments begin, getArgcArgv hands
 * them out behind the callee's name, and popFrame takes the top back. Cells must stay where they
 * are while blocks are added, because callers hold pointers to them. The last test covers
 * ScriptValueRef, which writes through to the cell it refers to.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/scriptValueStack.h"
#include "console/stringStack.h"
#include "support/logCapture.h"

namespace
{
// The stack is large; tests use their own instance.
ScriptValueStack& freshStack()
{
    // Each call deletes the stack of the call before, so references and cells taken from that one
    // must no longer be used.
    static ScriptValueStack* stack = nullptr;
    delete stack;
    stack = new ScriptValueStack;
    return *stack;
}
} // namespace

TEST(ScriptValueStack, PushesFillTheStackAndTheNextIsRefused)
{
    ScriptValueStack& stack = freshStack();
    // Pushes may use every cell up to MaxCells. The next push returns null and leaves the top
    // alone.
    for (std::uint32_t i = 0; i < ScriptValueStack::MaxCells; ++i)
        ASSERT_NE(stack.pushInt(i), nullptr) << i;
    EXPECT_EQ(stack.pushInt(1), nullptr);
    EXPECT_EQ(stack.pushEmptyText(), nullptr);
    EXPECT_EQ(stack.getTop(), ScriptValueStack::MaxCells);
}

TEST(ScriptValueStack, CellsKeepTheirPlaceWhileTheStackGrows)
{
    ScriptValueStack& stack = freshStack();
    ScriptValue* first = stack.pushInt(7);
    ASSERT_NE(first, nullptr);
    // Five blocks' worth of pushes makes the stack grow several times; the pointer taken before
    // must still read 7.
    for (std::uint32_t i = 1; i < 5 * ScriptValueStack::BlockCells; ++i)
        ASSERT_NE(stack.pushInt(i), nullptr) << i;
    EXPECT_EQ(first->getInt(), 7u);
    ASSERT_TRUE(stack.pushFrame());
    stack.pushInt(99);
    std::uint32_t argc = 0;
    ScriptValueRef* argv = nullptr;
    stack.getArgcArgv(StringTable::get().insert("f"), &argc, &argv);
    ASSERT_EQ(argc, 2u);
    EXPECT_EQ(argv[1].getInt(), 99u);
    // A copy of a cell above the top would read what the push overwrites.
    stack.popFrame();
    ScriptValue* freed = argv[1].getValue();
    EXPECT_EQ(stack.pushValue(*freed), nullptr);
    EXPECT_NE(stack.pushValue(*first), nullptr);
}

TEST(ScriptValueStack, EachPushKeepsItsKind)
{
    ScriptValueStack& stack = freshStack();
    // Offset 0 below refers to this text, so it has to be set before that cell is read.
    gScriptStringStack.init();
    gScriptStringStack.setText("stacked");

    EXPECT_EQ(stack.pushInt(5)->getKind(), ScriptValue::KindInt);
    EXPECT_EQ(stack.pushFloat(1.5f)->getKind(), ScriptValue::KindFloat);
    ScriptValue* empty = stack.pushEmptyText();
    EXPECT_EQ(empty->getKind(), ScriptValue::KindText);
    EXPECT_STREQ(empty->getText(), "");
    static const char name[] = "interned";
    ScriptValue* referenced = stack.pushInternedText(name);
    // This compares addresses: interned text is referenced and not copied, which is why the name
    // is a static array.
    EXPECT_EQ(referenced->getText(), name);
    ScriptValue* onStack = stack.pushStringStackOffset(0);
    EXPECT_EQ(onStack->getKind(), ScriptValue::KindStringStack);
    EXPECT_STREQ(onStack->getText(), "stacked");
    EXPECT_EQ(stack.getTop(), 5u);
}

TEST(ScriptValueStack, PushValueCopies)
{
    ScriptValueStack& stack = freshStack();
    ScriptValue source;

    source.setInt(7);
    ScriptValue* copy = stack.pushValue(source);
    // Copying changes the kind of an integer: 7 arrives as the float 7.0.
    EXPECT_EQ(copy->getKind(), ScriptValue::KindFloat);
    EXPECT_FLOAT_EQ(copy->getFloat(), 7.0f);

    source.setFloat(2.5f);
    EXPECT_FLOAT_EQ(stack.pushValue(source)->getFloat(), 2.5f);

    source.setStringStackText(12);
    copy = stack.pushValue(source);
    EXPECT_EQ(copy->getStackStringOffset(), 12);

    source.setText("owned");
    copy = stack.pushValue(source);
    EXPECT_EQ(copy->getKind(), ScriptValue::KindText);
    EXPECT_STREQ(copy->getText(), "owned");
    // The text must be the copy's own, so the addresses differ although the contents match.
    EXPECT_NE(copy->getText(), source.getText());
}

TEST(ScriptValueStack, ArgumentsAreTheCellsOfTheCurrentFrame)
{
    ScriptValueStack& stack = freshStack();
    stack.pushInt(99); // belongs to no frame
    ASSERT_TRUE(stack.pushFrame());
    // Only 20 arguments are handed out, the name included. Of the 25 values pushed, argv[1] to
    // argv[19] hold 0 to 18 and the rest are left out.
    for (std::uint32_t i = 0; i < 25; ++i)
        stack.pushInt(i);
    std::uint32_t argc = 0;
    ScriptValueRef* argv = nullptr;
    const InternedString name = StringTable::get().insert("callee");
    stack.getArgcArgv(name, &argc, &argv);
    EXPECT_EQ(argc, 20u);
    EXPECT_STREQ(argv[0]->getText(), "callee");
    for (std::uint32_t i = 1; i < argc; ++i)
        EXPECT_EQ(argv[i]->getInt(), i - 1);
    stack.popFrame();
    EXPECT_EQ(stack.getTop(), 1u);
}

TEST(ScriptValueStack, ArgumentsMayStraddleTwoBlocks)
{
    // Frames starting just before, at and just after a block's end.
    for (const std::uint32_t before : {ScriptValueStack::BlockCells - 3, ScriptValueStack::BlockCells - 1,
                                       ScriptValueStack::BlockCells, ScriptValueStack::BlockCells + 1})
    {
        ScriptValueStack& stack = freshStack();
        // The filler starts at 1000, so reading a cell below the frame can't pass for an argument.
        // With three cells left in the block, the six arguments have to cross into the next one.
        for (std::uint32_t i = 0; i < before; ++i)
            stack.pushInt(1000 + i);
        ASSERT_TRUE(stack.pushFrame());
        for (std::uint32_t i = 0; i < 6; ++i)
            stack.pushInt(i);
        std::uint32_t argc = 0;
        ScriptValueRef* argv = nullptr;
        stack.getArgcArgv(StringTable::get().insert("callee"), &argc, &argv);
        ASSERT_EQ(argc, 7u) << before;
        EXPECT_STREQ(argv[0]->getText(), "callee");
        for (std::uint32_t i = 1; i < argc; ++i)
            EXPECT_EQ(argv[i]->getInt(), i - 1) << before;
        stack.popFrame();
        EXPECT_EQ(stack.getTop(), before);
    }
}

TEST(ScriptValueStack, PopWithoutFrameResetsTheTop)
{
    ScriptValueStack& stack = freshStack();
    stack.pushInt(1);
    stack.pushInt(2);
    // Without a frame there is no saved top to go back to, so the stack is emptied.
    stack.popFrame();
    EXPECT_EQ(stack.getTop(), 0u);
}

TEST(ScriptValueStack, ReserveRefusesToReachTheCapacity)
{
    ScriptValueStack& stack = freshStack();
    ScriptValueRef cells[4] = {};
    for (std::uint32_t i = 0; i < ScriptValueStack::MaxCells - 4; ++i)
        stack.pushInt(i);
    // Four more cells would make the stack exactly full, which reserve refuses although single
    // pushes allow it. Three leave one cell free. A refusal must not move the top.
    EXPECT_FALSE(stack.reserve(4, cells));
    EXPECT_EQ(stack.getTop(), ScriptValueStack::MaxCells - 4);
    EXPECT_TRUE(stack.reserve(3, cells));
    EXPECT_EQ(stack.getTop(), ScriptValueStack::MaxCells - 1);
    EXPECT_EQ(cells[2].getValue() - cells[0].getValue(), 2);
}

TEST(ScriptValueStack, FrameOverflowIsRefused)
{
    ScriptValueStack& stack = freshStack();
    test::LogCapture log;
    for (std::uint32_t i = 0; i < ScriptValueStack::MaxFrames; ++i)
        ASSERT_TRUE(stack.pushFrame());
    EXPECT_FALSE(stack.pushFrame());
    EXPECT_EQ(stack.getFrameCount(), ScriptValueStack::MaxFrames);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptValueStack::pushFrame - more than " +
                                                         std::to_string(ScriptValueStack::MaxFrames) +
                                                         " nested frames"));
}

TEST(ScriptValueRef, AssignmentStoresIntoTheCell)
{
    ScriptValue cell;
    ScriptValueRef ref(&cell);
    ref = "text";
    EXPECT_STREQ(cell.getText(), "text");
    // Signed integers are stored as floats and unsigned ones as integers, yet -3 still reads as
    // "-3" without decimals.
    ref = std::int32_t(-3);
    EXPECT_EQ(cell.getKind(), ScriptValue::KindFloat);
    EXPECT_STREQ(ref.getText(), "-3");
    ref = std::uint32_t(4);
    EXPECT_EQ(cell.getKind(), ScriptValue::KindInt);
    ref = 1.5f;
    EXPECT_FLOAT_EQ(ref.getFloat(), 1.5f);

    ScriptValue other;
    ScriptValueRef copy = ref;
    // Assigning a reference makes it refer to another cell, whereas assigning a value writes into
    // the cell. The cell behind ref is untouched here.
    copy = ScriptValueRef(&other);
    EXPECT_EQ(ref.getValue(), &cell);
    EXPECT_EQ(copy.getValue(), &other);
    EXPECT_STREQ(ScriptValueRef().getText(), "");
}
