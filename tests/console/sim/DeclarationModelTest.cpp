/*
 * Checks the parser that finds object declarations in script text, and the line store beneath it
 * that keeps recorded places right while the text is edited. Model tests load a text, then look at
 * the objects, their fields and the line and column places, which count from 0. Objects are listed
 * in the order their closing braces are met, so nested ones come before their parents. The store
 * is tested on its own against a plain vector, and its prefix sums against a small table worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/sim/declarationLines.h"
#include "console/sim/declarationModel.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
class DeclarationModelTest : public ::testing::Test
{
protected:
    // The file name is only a label here, as the text comes from memory.
    bool load(const std::string& text) { return mModel.load("decl.cs", text.data(), text.size()); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    DeclarationModel mModel;
};
} // namespace

TEST_F(DeclarationModelTest, VariablesAndOtherObjectsFieldsAreNotFields)
{
    ASSERT_TRUE(load("new ScriptObject(A) {\n   %local = 1;\n   $global = 2;\n   other.field = 3;\n"
                     "   real = \"r\";\n   list[2] = 4;\n};\n"));
    ASSERT_EQ(mModel.getObjects().size(), 1u);
    const ParsedObject& object = *mModel.getObjects()[0];
    // Of the five assignments only "real" and "list[2]" are kept. A local variable, a global one
    // and a field of another object are passed over.
    ASSERT_EQ(object.properties.size(), 2u);
    EXPECT_STREQ(object.properties[0].name.c_str(), "real");
    EXPECT_STREQ(object.properties[1].name.c_str(), "list");
    EXPECT_EQ(object.properties[1].arrayPos, 2u);
    EXPECT_EQ(object.endLine, 6);
}

// A shape's datablock is a field named like the keyword: an assignment, not
// a declaration that lacks its "(".
TEST_F(DeclarationModelTest, AFieldNamedLikeAKeywordIsAField)
{
    test::LogCapture log;
    ASSERT_TRUE(load("new WayPoint(Eye) {\n   dataBlock = \"EyeData\";\n   new = 1;\n"
                     "   new ScriptObject(NestedWithin) { singleton = 2; };\n};\ndatablock = 3;\n"));
    // The assignment to "datablock" after the last object makes no third entry.
    ASSERT_EQ(mModel.getObjects().size(), 2u);
    // The nested object closes first, so it is entry 0 although it starts later in the text.
    const ParsedObject& inner = *mModel.getObjects()[0];
    const ParsedObject& eye = *mModel.getObjects()[1];
    EXPECT_STREQ(inner.name.c_str(), "NestedWithin");
    ASSERT_EQ(inner.properties.size(), 1u);
    EXPECT_STREQ(inner.properties[0].name.c_str(), "singleton");
    ASSERT_EQ(eye.properties.size(), 2u);
    EXPECT_STREQ(eye.properties[0].name.c_str(), "dataBlock");
    EXPECT_EQ(eye.properties[0].value, "EyeData");
    EXPECT_STREQ(eye.properties[1].name.c_str(), "new");
    EXPECT_EQ(eye.endLine, 4);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(DeclarationModelTest, QuotedValuesAreReadWithTheScriptsEscapes)
{
    // The escaped quote and the "};" inside the value do not end anything.
    ASSERT_TRUE(load("new ScriptObject(A) { a = \"x\\\"};\\n\"; b = 'tag'; };\n"));
    ASSERT_EQ(mModel.getObjects().size(), 1u);
    const ParsedObject& object = *mModel.getObjects()[0];
    ASSERT_EQ(object.properties.size(), 2u);
    // The stored value is unescaped: the script's \" and \n have become a quote and a line break.
    // The kind of quote is kept apart from it.
    EXPECT_EQ(object.properties[0].value, "x\"};\n");
    EXPECT_EQ(object.properties[0].quote, '"');
    EXPECT_EQ(object.properties[1].value, "tag");
    EXPECT_EQ(object.properties[1].quote, '\'');
}

TEST_F(DeclarationModelTest, MalformedDeclarationsAreReportedAndEarlierOnesKept)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Each text has a good declaration on its first line and a broken one on its second. The
    // messages count lines from 1, unlike the recorded places, and their runs of spaces are part
    // of the expected text.
    const Case cases[] = {
        {"new A(a) {};\nnew B b;\n",
         "PersistenceManager::parseObject() - badly formed object          declaration on line 2 - was "
         "expecting a '(' character"},
        {"new A(a) {};\nnew B(b c);\n",
         "PersistenceManager::parseObject() - badly formed object             declaration on line 2 - was "
         "expecting a ')' character"},
        {"new A(a) {};\nnew B(b) x;\n",
         "PersistenceManager::parseObject() - badly formed object          declaration on line 2 - was "
         "expecting a '{' character"},
        {"new A(a) {};\nnew B(b) { f = 1 }\n", "PersistenceManager::parseObject() - badly formed variable "
                                               "assignment on line 2 - was expecting a ';' "
                                               "character"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        test::LogCapture log;
        // A malformed declaration is logged but does not make the load fail. What was read before
        // it stays usable and editable.
        ASSERT_TRUE(load(c.text));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error));
        ASSERT_FALSE(mModel.getObjects().empty());
        EXPECT_STREQ(mModel.getObjects()[0]->name.c_str(), "a");
        EXPECT_TRUE(mModel.getObjects()[0]->isEditable());
    }
}

TEST_F(DeclarationModelTest, BrokenQuotesLoadNothing)
{
    // One quote is never closed; the other holds an escape for a null character. Unlike a
    // malformed declaration, either one makes the whole load fail, including whatever came before
    // it.
    for (const char* text : {"new A(a) { f = \"open; };\n", "new A(a) { f = \"bad \\x00\"; };\n"})
    {
        SCOPED_TRACE(text);
        test::LogCapture log;
        EXPECT_FALSE(load(text));
        EXPECT_FALSE(mModel.isLoaded());
        EXPECT_TRUE(mModel.getObjects().empty());
    }
}

TEST_F(DeclarationModelTest, DeepNestingParsesWithoutRecursion)
{
    std::string text;
    // Deep enough that a parser using one call frame or more for each level would risk running out
    // of stack.
    constexpr int depth = 20000;
    for (int i = 0; i < depth; ++i)
        text += "new SimSet() {\n";
    for (int i = 0; i < depth; ++i)
        text += "};\n";
    ASSERT_TRUE(load(text));
    ASSERT_EQ(mModel.getObjects().size(), static_cast<std::size_t>(depth));
    // The innermost closes first.
    EXPECT_EQ(mModel.getObjects()[0]->startLine, depth - 1);
    // The object that closes next is the one around it, so each parent directly follows its
    // innermost child in this text.
    EXPECT_EQ(mModel.getObjects()[0]->parent, mModel.getObjects()[1]);
}

TEST_F(DeclarationModelTest, EditsMoveEveryRecordedPlace)
{
    ASSERT_TRUE(load("new A(a) { f = 1; g = \"x\"; };\n// c\nnew B(b) {\n   h = 2;\n};\n"));
    ASSERT_EQ(mModel.getObjects().size(), 2u);
    ParsedObject& a = *mModel.getObjects()[0];
    ParsedObject& b = *mModel.getObjects()[1];
    ParsedProperty& f = a.properties[0];
    // A longer value moves the rest of its line.
    ASSERT_TRUE(
        mModel.replaceText(f.valueLine, f.valuePosition, f.valueEndLine, f.valueEndPosition, "\"100\""));
    EXPECT_EQ(mModel.getLines()[0], "new A(a) { f = \"100\"; g = \"x\"; };");
    // The value grew from 1 character to 5, so the places after it on the line, here the next
    // field and the object's end, must move by 4.
    EXPECT_EQ(mModel.getLines()[0].substr(std::size_t(a.properties[1].startPosition), 1), "g");
    EXPECT_EQ(mModel.getLines()[0][std::size_t(a.endPosition)], ';');
    // Inserted lines move the declarations below them, once they are read.
    EXPECT_EQ(mModel.insertLines(1, {"x", "y"}), 2);
    // Places below an insert are not brought up to date at once. Without this call the line
    // numbers of b could still be the old ones; with it, its start goes from 2 to 4.
    mModel.refresh(&b);
    EXPECT_EQ(b.startLine, 4);
    EXPECT_EQ(b.properties[0].startLine, 5);
    // A cut that leaves a line blank removes it.
    mModel.removeProperty(b.properties[0]);
    // Five lines at first, two inserted and one removed with its field, which leaves six.
    EXPECT_EQ(mModel.getLines().size(), 6u);
    EXPECT_EQ(b.endLine, 5);
    EXPECT_EQ(mModel.getLines()[std::size_t(b.endLine)], "};");
    // Lines are written with \r\n although the text was loaded with \n.
    EXPECT_EQ(mModel.serialize().substr(mModel.serialize().size() - 4), "};\r\n");
}

TEST(DeclarationLines, InsertsAndErasesMatchAPlainListAcrossChunks)
{
    // Enough lines, and enough of them in one place, that chunks split and
    // empty; a fixed seed keeps every run the same.
    std::vector<std::string> expected;
    for (int i = 0; i < 1500; ++i)
        expected.push_back("line " + std::to_string(i));
    DeclarationLines lines;
    // Assigned from a copy, because the plain list must stay intact as the reference.
    lines.assign(std::vector<std::string>(expected));
    std::mt19937 random(71);
    int next = 0;
    for (int step = 0; step < 3000; ++step)
    {
        // The extra 1 allows a place just past the last line, where an insert appends and an erase
        // takes nothing.
        const std::size_t at = expected.empty() ? 0 : random() % (expected.size() + 1);
        // Two steps in three insert, and an empty list forces an insert. Erases take up to 299
        // lines against at most 39 for an insert, so the list tends to shrink and chunks get
        // emptied.
        if (random() % 3 != 0 || expected.empty())
        {
            // Runs of inserts at one place split the chunk there.
            std::vector<std::string> added(random() % 40, "new " + std::to_string(next++));
            const std::size_t where = step % 5 == 0 ? 100 % (expected.size() + 1) : at;
            lines.insert(where, added);
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(where), added.begin(),
                            added.end());
        }
        else
        {
            // The range is half open and cut off at the end of the list; it may be empty.
            const std::size_t last = std::min(expected.size(), at + random() % 300);
            lines.erase(at, last);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at),
                           expected.begin() + static_cast<std::ptrdiff_t>(last));
        }
        // Stops at the first difference in size, since the probe below would otherwise read past
        // the end of one of the lists.
        ASSERT_EQ(lines.size(), expected.size()) << step;
        if (!expected.empty())
        {
            const std::size_t probe = random() % expected.size();
            ASSERT_EQ(lines[probe], expected[probe]) << step;
        }
    }
    std::vector<std::string> all;
    lines.forEach([&all](const std::string& line) { all.push_back(line); });
    EXPECT_EQ(all, expected);
    // Erased down to nothing, the store takes lines again.
    lines.erase(0, lines.size());
    lines.insert(0, std::string("only"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.back(), "only");
}

TEST(DeclarationLines, PrefixSumsFindTheSlotHoldingACount)
{
    PrefixSums sums;
    sums.assign({3, 0, 2, 0, 0, 5});
    sums.push_back(1);
    // With counts 3, 0, 2, 0, 0, 5, 1 the targets 0 to 2 fall in slot 0, 3 and 4 in slot 2, 5 to 9
    // in slot 5 and 10 in slot 6. Empty slots are skipped, and the total of 11 gives 7, one past
    // the last slot.
    const std::size_t slotOf[] = {0, 0, 0, 2, 2, 5, 5, 5, 5, 5, 6, 7};
    for (std::size_t target = 0; target < std::size(slotOf); ++target)
        EXPECT_EQ(sums.upperBound(static_cast<std::int64_t>(target)), slotOf[target]) << target;
    EXPECT_EQ(sums.prefix(7), 11);
    sums.add(1, 4);
    EXPECT_EQ(sums.prefix(2), 7);
    // Slot 1 now holds 4, so target 3, which used to fall in slot 2, falls in slot 1.
    EXPECT_EQ(sums.upperBound(3), 1u);
}
