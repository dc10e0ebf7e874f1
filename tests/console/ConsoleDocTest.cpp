/*
 * The documentation printers are called one after another, and the captured console lines must
 * equal the expected output in full and in order. Output is seen only through a test::LogCapture,
 * which has to exist before the first print and is cleared between steps. ConsoleDoc also keeps a
 * group flag and a command word from one call to the next. Tests that read this state start with
 * resetState, and the one that leaves a group open resets it again at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleDoc.h"
#include "support/logCapture.h"

namespace
{
// Any line printed at another level than Normal fails here, even where its text matches.
std::vector<std::string> texts(const test::LogCapture& log)
{
    std::vector<std::string> out;
    for (const test::LoggedLine& line : log.lines())
    {
        EXPECT_EQ(line.level, ConsoleLogEntry::Normal);
        out.push_back(line.text);
    }
    return out;
}

using Lines = std::vector<std::string>;
} // namespace

TEST(ConsoleDoc, ClassHeaderForms)
{
    ConsoleDoc::resetState();
    test::LogCapture log;
    // With a null class name the header opens the Global namespace instead and prints no "public:"
    // line.
    ConsoleDoc::printClassHeader(nullptr, "Child", "Parent", false);
    ConsoleDoc::printClassHeader(nullptr, "Alone", nullptr, false);
    ConsoleDoc::printClassHeader(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(texts(log), (Lines{"class  Child : public Parent {", "  public:", "class  Alone {",
                                 "  public:", "namespace Global {"}));

    log.clear();
    ConsoleDoc::printClassHeader(nullptr, "Stubby", "Base", true);
    EXPECT_EQ(texts(log), (Lines{"/// Stub class", "/// ",
                                 "/// @note This is a stub class to ensure a proper class hierarchy. No ",
                                 "///       information was available for this class.",
                                 "class  Stubby : public Base {", "  public:"}));
}

TEST(ConsoleDoc, ClassCommentLeavesOutFieldLinesAndAnUnendedLastLine)
{
    ConsoleDoc::resetState();
    test::LogCapture log;
    // The field line is left out together with its continuation "more of the field", up to the
    // next command, "@see". The word "tail" is lost because no new line ends it.
    ConsoleDoc::printClassHeader(
        "@brief A thing.\n@field int count How many.\nmore of the field\n@see Other\ntail", "Thing", nullptr,
        false);
    EXPECT_EQ(texts(log),
              (Lines{"/*!", "@brief A thing.", "@see Other", " */", "class  Thing {", "  public:"}));
    // Five characters after the '@' are kept, whatever the word's length, so "@see Other" leaves
    // "see O".
    EXPECT_STREQ(ConsoleDoc::getCommandWord(), "see O");

    log.clear();
    // A text without a single new line is printed whole, unlike the unended last line above.
    ConsoleDoc::printClassHeader("no new line at all", "X", nullptr, false);
    EXPECT_EQ(texts(log), (Lines{"/*!", "no new line at all", " */", "class  X {", "  public:"}));
}

TEST(ConsoleDoc, FunctionsGroupsAndCallbacks)
{
    ConsoleDoc::resetState();
    test::LogCapture log;
    // The first argument is the entry kind that gives the return type: 1 is string, 4 void and 0
    // Script. An empty usage, or this one starting with ';', prints no comment.
    ConsoleDoc::printFunctionDoc(1, "getName", "Returns the name.", "");
    ConsoleDoc::printFunctionDoc(4, "doIt", "; hidden", "int a, int b");
    ConsoleDoc::printFunctionDoc(0, "scripted", "", "%a");
    EXPECT_EQ(texts(log),
              (Lines{"   /*! Returns the name. */", "   virtual string getName() {}",
                     "   virtual void doIt(int a, int b) {}", "   virtual Script scripted(%a) {}"}));

    log.clear();
    // The same call opens and closes a group: the first sets the flag and prints six lines, the
    // second clears it and prints two.
    ConsoleDoc::printFunctionGroupMarker("Things", "About things.");
    EXPECT_TRUE(ConsoleDoc::getGroupFlag());
    ConsoleDoc::printFunctionGroupMarker("Things", nullptr);
    EXPECT_FALSE(ConsoleDoc::getGroupFlag());
    ConsoleDoc::printCallbackDoc("Called on add.", "void onAdd( SimObject* obj )");
    EXPECT_EQ(texts(log), (Lines{"", "   /*! @name Things", "   ", "   About things.", "   @{ */",
                                 "   /*! */", "   /// @}", "", "      /*! Called on add. */",
                                 "      void onAdd( SimObject* obj );", ""}));

    // An unbalanced marker leaves the flag set for what follows.
    ConsoleDoc::printFunctionGroupMarker("Open", nullptr);
    EXPECT_TRUE(ConsoleDoc::getGroupFlag());
    ConsoleDoc::resetState();
}

TEST(ConsoleDoc, FieldsAndGroups)
{
    test::LogCapture log;
    ConsoleDoc::printGroupHeader("Transform", nullptr);
    ConsoleDoc::printFieldDoc("MatrixPosition", "position", "Where it is.", false);
    // A null type prints as "<unknown>", while a deprecated field loses its type, here int, to the
    // word "deprecated".
    ConsoleDoc::printFieldDoc(nullptr, "mystery", nullptr, false);
    ConsoleDoc::printFieldDoc("int", "old", nullptr, true);
    ConsoleDoc::printGroupFooter();
    ConsoleDoc::printClassFooter();
    EXPECT_EQ(
        texts(log),
        (Lines{"",
               "   /*! @name Transform",
               "   @{ */",
               "   /*! */",
               "   /*!",
               "   Where it is.",
               "   ",
               "    */",
               "   MatrixPosition position;",
               "   /*!",
               "    */",
               "   <unknown> mystery;",
               "   /*!",
               "   @deprecated This member is deprecated, which means that its value is always undefined.",
               "    */",
               "   deprecated old;",
               "   /// @}",
               "",
               "};",
               ""}));
}

TEST(ConsoleDoc, ScriptFieldsFromTheDocumentation)
{
    test::LogCapture log;
    // Only complete fields are printed. "@field bad" has no name on its own line, so it gives
    // nothing. A backslash works like '@', the description keeps its leading space and new line,
    // and the label's text stops at "@brief".
    ConsoleDoc::printScriptFieldDocs("A class.\n@field int count How many there are.\n@field bad\nname x y\n"
                                     "\\field string label The label@brief");
    EXPECT_EQ(texts(log), (Lines{"   /*!", "    How many there are.\n", "    */", "   int count;", "   /*!",
                                 "    The label", "    */", "   string label;"}));
}

TEST(ConsoleDoc, KindNames)
{
    const char* expected[] = {"Script", "string", "int", "float", "void", "bool"};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_STREQ(ConsoleDoc::getEntryKindName(kind), expected[kind]);
    // Kinds run from 0 to 5, and a number on either side gives null.
    EXPECT_EQ(ConsoleDoc::getEntryKindName(6), nullptr);
    EXPECT_EQ(ConsoleDoc::getEntryKindName(-1), nullptr);
}
