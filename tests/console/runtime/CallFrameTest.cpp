#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/scriptEvalState.h"

namespace
{
InternedString frameName(const std::string& text)
{
    return StringTable::get().insert(text.c_str());
}

std::vector<std::string> namesInOrder(const VariableTable& table)
{
    std::vector<std::string> names;
    table.forEach([&](VariableEntry* entry) { names.emplace_back(entry->mName.c_str()); });
    return names;
}

// A call binds its parameters, then its body makes locals: the frame must
// list, find and close them exactly as a table that made them all by name.
struct FrameCase
{
    int parameters;
    int locals;
};
} // namespace

class CallFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(CallFrame, ParametersBehaveAsVariablesMadeByName)
{
    const FrameCase shape = GetParam();
    ScriptEvalState state;
    // A table living through the same rounds (it keeps its grown buckets).
    VariableTable byName;
    byName.attach(&state);
    for (int round = 0; round < 2; ++round)
    {
        state.pushFrame(frameName("callFrameTest"), nullptr);
        VariableTable* frame = state.getFrame(0);
        std::vector<VariableEntry*> bound;
        for (int i = 0; i < shape.parameters; ++i)
        {
            const InternedString name = frameName("%param" + std::to_string(i));
            bound.push_back(frame->bindParameter(name));
            bound.back()->mValue.setInt(static_cast<std::uint32_t>(i + round));
            byName.findOrAdd(name);
        }
        for (int i = 0; i < shape.parameters; ++i)
        {
            VariableEntry* found = frame->find(frameName("%PARAM" + std::to_string(i)));
            ASSERT_EQ(found, bound[static_cast<std::size_t>(i)]);
            EXPECT_EQ(found->mValue.getInt(), static_cast<std::uint32_t>(i + round));
        }
        for (int i = 0; i < shape.locals; ++i)
        {
            const InternedString name = frameName("%local" + std::to_string(i));
            frame->findOrAdd(name);
            byName.findOrAdd(name);
        }
        EXPECT_EQ(frame->getEntryCount(), shape.parameters + shape.locals);
        EXPECT_EQ(namesInOrder(*frame), namesInOrder(byName));
        state.popFrame();
        byName.reset();
        EXPECT_EQ(state.getStackDepth(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CallFrame,
                         ::testing::Values(FrameCase{1, 0}, FrameCase{2, 3}, FrameCase{8, 40}, FrameCase{11, 2},
                                           FrameCase{0, 5}));

TEST(CallFrameParameters, NameGivenTwiceIsOneVariable)
{
    ScriptEvalState state;
    state.pushFrame(frameName("twice"), nullptr);
    VariableTable* frame = state.getFrame(0);
    VariableEntry* first = frame->bindParameter(frameName("%a"));
    VariableEntry* second = frame->bindParameter(frameName("%A"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(frame->getEntryCount(), 1);
    EXPECT_EQ(frame->bindParameter(InternedString()), nullptr);
    state.popFrame();
}

TEST(CallFrameParameters, RemovedParameterIsGoneAndTheFrameClosesCleanly)
{
    ScriptEvalState state;
    for (int round = 0; round < 3; ++round)
    {
        state.pushFrame(frameName("removes"), nullptr);
        VariableTable* frame = state.getFrame(0);
        frame->bindParameter(frameName("%a"))->mValue.setText("a text long enough to own its buffer");
        frame->bindParameter(frameName("%b"))->mValue.setText("b");
        EXPECT_TRUE(frame->removeVariable(frameName("%a")));
        EXPECT_EQ(frame->find(frameName("%a")), nullptr);
        ASSERT_NE(frame->find(frameName("%b")), nullptr);
        EXPECT_STREQ(frame->find(frameName("%b"))->mValue.getText(), "b");
        EXPECT_EQ(frame->getEntryCount(), 1);
        EXPECT_EQ(namesInOrder(*frame), std::vector<std::string>{"%b"});
        state.popFrame();
    }
}

TEST(CallFrameParameters, FrameSharedByEvalSeesAndKeepsParameters)
{
    ScriptEvalState state;
    state.pushFrame(frameName("outer"), nullptr);
    VariableTable* outer = state.getFrame(0);
    outer->bindParameter(frameName("%n"))->mValue.setInt(5);
    ASSERT_TRUE(state.pushFrameRef(0));
    VariableTable* shared = state.getFrame(1);
    ASSERT_NE(shared->find(frameName("%n")), nullptr);
    EXPECT_EQ(shared->find(frameName("%n"))->mValue.getInt(), 5u);
    shared->findOrAdd(frameName("%made"))->mValue.setInt(1);
    state.popFrame();
    EXPECT_EQ(outer->getEntryCount(), 2);
    EXPECT_EQ(outer->find(frameName("%n"))->mValue.getInt(), 5u);
    EXPECT_NE(outer->find(frameName("%made")), nullptr);
    state.popFrame();
}

TEST(CallFrameParameters, ParametersOwningMemoryCloseAndReopenClean)
{
    // A frame closing with its parameters only, some of them owning texts:
    // nothing leaks, and the next call's parameters start empty.
    ScriptEvalState state;
    for (int round = 0; round < 3; ++round)
    {
        state.pushFrame(frameName("owns"), nullptr);
        VariableTable* frame = state.getFrame(0);
        VariableEntry* text = frame->bindParameter(frameName("%text"));
        VariableEntry* number = frame->bindParameter(frameName("%number"));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(number, nullptr);
        EXPECT_STREQ(text->mValue.getText(), "");
        EXPECT_STREQ(number->mValue.getText(), "");
        text->mValue.setText("a text long enough to own its buffer, again and again");
        number->mValue.setFloat(2.5f);
        EXPECT_STREQ(number->mValue.getText(), "2.5");
        EXPECT_EQ(frame->getEntryCount(), 2);
        state.popFrame();
        EXPECT_EQ(state.getStackDepth(), 0u);
    }
}
