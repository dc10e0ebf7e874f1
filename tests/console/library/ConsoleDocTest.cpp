/*
 * Checks the class and function documentation that the console prints as C++-like declarations, by
 * capturing the log and comparing its lines. The first tests call the single printing functions
 * with made-up input; the fixture-based ones register functions, namespaces and classes and then
 * dump them all. An open-group flag and the last command word outlive a call, so tests that depend
 * on them reset that state first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/library/consoleDoc.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/simObject.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"

namespace
{
// Returns the captured texts in order and also checks that each was logged at normal level, so an
// error or warning fails the calling test. One log entry stays one element even when its text
// contains a line break.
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
    ConsoleDoc::printClassHeader(nullptr, "Child", "Parent", false);
    ConsoleDoc::printClassHeader(nullptr, "Alone", nullptr, false);
    // No class name means the global functions, which are wrapped in a namespace and get no
    // "public:" line.
    ConsoleDoc::printClassHeader(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(texts(log), (Lines{"class  Child : public Parent {", "  public:", "class  Alone {",
                                 "  public:", "namespace Global {"}));

    log.clear();
    // The last argument puts the stub notice ahead of an otherwise normal header.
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
    // The @field command is dropped along with its continuation line, up to the next command,
    // @see. The final "tail" has no line break after it and is lost.
    ConsoleDoc::printClassHeader(
        "@brief A thing.\n@field int count How many.\nmore of the field\n@see Other\ntail", "Thing", nullptr,
        false);
    EXPECT_EQ(texts(log),
              (Lines{"/*!", "@brief A thing.", "@see Other", " */", "class  Thing {", "  public:"}));
    // The stored word is the five characters after the latest @, enough to recognize "field", so
    // "@see Other" leaves "see O".
    EXPECT_STREQ(ConsoleDoc::getCommandWord(), "see O");

    log.clear();
    // Text without a single line break is printed whole, unlike an unended last line after others.
    ConsoleDoc::printClassHeader("no new line at all", "X", nullptr, false);
    EXPECT_EQ(texts(log), (Lines{"/*!", "no new line at all", " */", "class  X {", "  public:"}));
}

TEST(ConsoleDoc, FunctionsGroupsAndCallbacks)
{
    ConsoleDoc::resetState();
    test::LogCapture log;
    // The first argument is the entry kind, which selects the return type: 1 prints string, 4 void
    // and 0 Script. Empty documentation, or text beginning with a semicolon, prints no comment.
    ConsoleDoc::printFunctionDoc(1, "getName", "Returns the name.", "");
    ConsoleDoc::printFunctionDoc(4, "doIt", "; hidden", "int a, int b");
    ConsoleDoc::printFunctionDoc(0, "scripted", "", "%a");
    EXPECT_EQ(texts(log),
              (Lines{"   /*! Returns the name. */", "   virtual string getName() {}",
                     "   virtual void doIt(int a, int b) {}", "   virtual Script scripted(%a) {}"}));

    log.clear();
    // Markers work as a toggle. The first call opens the group and sets the flag; the second
    // prints only the end of the group and clears it, even though it names the group again.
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
    // A missing type name prints as <unknown>, and missing text leaves an empty comment block.
    ConsoleDoc::printFieldDoc(nullptr, "mystery", nullptr, false);
    // Being deprecated overrides the type: "int" is passed but the line reads "deprecated old;".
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
    // A field needs a type and a name on its own line, so "@field bad" prints nothing and the next
    // line is not taken as its name. The backslash form counts like @. A description runs to the
    // next command and keeps its leading space and line break, hence the "\n" in the first
    // expected text and none in the second, cut off by @brief.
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
    // The kinds run from 0 to 5; numbers on either side give null, so callers have to check before
    // printing the name.
    EXPECT_EQ(ConsoleDoc::getEntryKindName(6), nullptr);
    EXPECT_EQ(ConsoleDoc::getEntryKindName(-1), nullptr);
}

namespace
{
// Exists only to be registered and listed; its void return type appears in the listing as "virtual
// void".
void nativeThing(SimObject*, std::int32_t, ScriptValueRef*) {}

// Registers one sample of each origin the listings tell apart: a native function, a group marker,
// a script function, a namespace made only by script and a linked pair of namespaces.
class ConsoleDocListing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConsoleDoc::resetState();
        test::startScriptEngine();
        // The usage text splits at the closing parenthesis: "(string a)" becomes the printed
        // argument list and "Does a thing." the comment above it.
        Namespace::global()->addCommand(StringTable::get().insert("nativeThing"), nativeThing,
                                        "(string a)Does a thing.", 2, 2);
        // The listing shows the newest entry first, so the marker has to be added after
        // nativeThing to be printed above it. scriptThing, added last, comes out ahead of the
        // group.
        Namespace::global()->markGroup("Things", "About things.");
        Con::evaluateText("function scriptThing(%x) {}");
        Con::evaluateText("function ScriptOnly::method(%this) {}");
        // The parent is named first. Neither name has a class or functions of its own, which makes
        // DocChild a stub in the class listing.
        Con::linkNamespaces("DocParent", "DocChild");
    }
    // A dump can leave a group open, so the state is reset here as well, for tests outside this
    // fixture.
    void TearDown() override
    {
        test::stopScriptEngine();
        ConsoleDoc::resetState();
    }
};
} // namespace

// True when block appears in lines as consecutive lines.
bool containsBlock(const Lines& lines, const Lines& block)
{
    // The whole block must match line for line without gaps; an empty block would match as well.
    return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

bool containsLine(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ConsoleDocListing, GlobalFunctionsByOrigin)
{
    test::LogCapture log;
    test::callVoid("dumpConsoleFunctions", {});
    // Entries earlier runs cleared may follow; they are listed as unknown.
    EXPECT_TRUE(
        containsBlock(texts(log), {"namespace Global {", "   virtual Script scriptThing() {}", "",
                                   "   /*! @name Things", "   ", "   About things.", "   @{ */", "   /*! */",
                                   "   /*! Does a thing. */", "   virtual void nativeThing(string a) {}"}));
    // The group is never closed by a second marker, so the flag is still set. Without the reset,
    // the marker in the next dump would be taken as the end of a group.
    EXPECT_TRUE(ConsoleDoc::getGroupFlag());
    ConsoleDoc::resetState();

    log.clear();
    // The first argument turns script functions on or off and the second native ones; leaving both
    // out lists both.
    test::callVoid("dumpConsoleFunctions", {"false"});
    EXPECT_FALSE(containsLine(texts(log), "   virtual Script scriptThing() {}"));
    EXPECT_TRUE(containsLine(texts(log), "   virtual void nativeThing(string a) {}"));

    log.clear();
    test::callVoid("dumpConsoleFunctions", {"true", "false"});
    // The whole output is compared here: without native functions the group marker disappears as
    // well.
    EXPECT_EQ(texts(log), (Lines{"namespace Global {", "   virtual Script scriptThing() {}", "};", ""}));
}

TEST_F(ConsoleDocListing, ClassesStubsAndScriptOnlyClasses)
{
    const Lines stub{"/// Stub class",
                     "/// ",
                     "/// @note This is a stub class to ensure a proper class hierarchy. No ",
                     "///       information was available for this class.",
                     "class  DocChild : public DocParent {",
                     "  public:",
                     "};",
                     ""};
    const Lines scriptOnly{"class  ScriptOnly {", "  public:", "   virtual Script method() {}", "};", ""};

    test::LogCapture log;
    test::callVoid("dumpConsoleClasses", {});
    EXPECT_TRUE(containsBlock(texts(log), stub));
    EXPECT_TRUE(containsBlock(texts(log), scriptOnly));

    log.clear();
    // The stub is listed only when both kinds are asked for, so it is absent from this dump and
    // from the next, while ScriptOnly follows the first argument alone.
    test::callVoid("dumpConsoleClasses", {"false", "true"});
    EXPECT_FALSE(containsLine(texts(log), "class  ScriptOnly {"));
    EXPECT_FALSE(containsLine(texts(log), "class  DocChild : public DocParent {"));

    log.clear();
    test::callVoid("dumpConsoleClasses", {"true", "false"});
    EXPECT_TRUE(containsBlock(texts(log), scriptOnly));
    EXPECT_FALSE(containsLine(texts(log), "class  DocChild : public DocParent {"));
}

namespace
{
// A class with one field inside a documented group and one deprecated field outside it, so the
// listing has to print both forms.
class DocBase : public SimObject
{
public:
    static ConcreteClassRep<DocBase> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        beginFieldGroup("Looks", "How it looks.");
        addTypedField("shade", TypeS32, fieldOffset(&DocBase::mShade), "Its shade.");
        endFieldGroup("Looks");
        markFieldDeprecated("oldShade");
    }
    std::int32_t mShade = 0;
};
ConcreteClassRep<DocBase> DocBase::sClassRep("DocBase", "TypeDocBase", nullptr, "", nullptr);

// Adds one field of its own and then registers the fields of DocBase too, so its field list also
// holds shade and oldShade. The listing has to tell these inherited ones apart.
class DocDerived : public DocBase
{
public:
    using Parent = DocBase;
    static ConcreteClassRep<DocDerived> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        addTypedField("extra", TypeF32, fieldOffset(&DocDerived::mExtra));
        Parent::registerFields();
    }
    float mExtra = 0.0f;
};
// The pointer to the rep of DocBase is what makes the listing print "public DocBase".
ConcreteClassRep<DocDerived> DocDerived::sClassRep("DocDerived", "TypeDocDerived", &DocBase::sClassRep, "",
                                                   nullptr);
} // namespace

TEST_F(ConsoleDocListing, ClassFieldsAreListedOnce)
{
    // Field types are set up before the class reps, because the registered fields refer to types
    // such as TypeS32 and TypeF32.
    ConsoleBaseType::initialize();
    AbstractClassRep::initializeAll();
    // This one text is used twice: the header comment shows the @brief line and leaves out @field,
    // and the field line is printed later as the member "int scripted".
    DocDerived::sClassRep.getNamespace()->setUsage("@brief Derived.\n@field int scripted A script field.\n",
                                                   false);
    test::LogCapture log;
    ConsoleDoc::dumpClasses(true, true);
    const Lines lines = texts(log);
    EXPECT_TRUE(
        containsBlock(lines, {"class  DocBase {",
                              "  public:",
                              "",
                              "   /*! @name Looks",
                              "   ",
                              "   How it looks.",
                              "   @{ */",
                              "   /*! */",
                              "   /*!",
                              "   Its shade.",
                              "   ",
                              "    */",
                              "   int shade;",
                              "   /// @}",
                              "",
                              "   /*!",
                              "   @deprecated This member is deprecated, which means that its value is "
                              "always undefined.",
                              "    */",
                              "   deprecated oldShade;",
                              "};"}));
    // Inherited fields stay with the parent; the documented script field
    // becomes a member.
    EXPECT_TRUE(containsBlock(lines, {"/*!", "@brief Derived.", " */", "class  DocDerived : public DocBase {",
                                      "  public:", "   /*!", "    */", "   float extra;", "   /*!",
                                      "    A script field.\n", "    */", "   int scripted;", "};"}));
}
