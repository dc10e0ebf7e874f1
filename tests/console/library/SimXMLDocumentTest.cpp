/*
 * Checks SimXMLDocument by building, parsing, walking and saving documents, from C++, from script
 * and through the exported C functions. Most calls act on the top of a stack of current elements:
 * pushes go down into the tree, pops come back up, and an attribute cursor belongs to the place
 * reached. Text results are compared with the exact bytes of a saved file, so a change in
 * indentation or quoting shows up here. The fixture gives each test a registered document and a
 * folder of its own; objects that a test creates besides these are deleted by that test.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/library/simXMLDocument.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
// The engine and kernel helpers are members, so they are built before SetUp and destroyed after
// TearDown. The document needs that: it is registered in the one and deleted in the other.
class XmlDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDocument = new SimXMLDocument;
        ASSERT_TRUE(mDocument->addToSim());
        mFolder = test::freshFolder("simxml");
    }
    void TearDown() override
    {
        if (mDocument)
            mDocument->deleteObject();
        std::filesystem::remove_all(mFolder);
    }
    static std::string var(const char* name) { return Con::getVariableText(name); }
    std::string path(const char* name) const { return (mFolder / name).string(); }
    static std::string readFile(const std::string& file)
    {
        // Binary mode keeps line ends as they were written. A file that cannot be opened gives an
        // empty string.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every call overwrites the same file, so compare one result before saving again. The check
    // inside is not a fatal one because those can be used only in functions that return void.
    std::string saved()
    {
        const std::string file = path("saved.xml");
        EXPECT_TRUE(mDocument->saveFile(file.c_str()));
        return readFile(file);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SimXMLDocument* mDocument = nullptr;
    std::filesystem::path mFolder;
};

// Takes one step to an end of the list and five more, joined by bars. Steps past the last
// attribute add only a bar, so three names give "z|a|m|||", which also shows that the cursor stays
// empty. With more than five attributes the walk never gets past the end.
std::string attributeWalk(SimXMLDocument& document, bool forward)
{
    std::string walked = forward ? document.firstAttribute() : document.lastAttribute();
    for (int i = 0; i < 5; ++i)
        walked += std::string("|") + (forward ? document.nextAttribute() : document.prevAttribute());
    return walked;
}
} // namespace

TEST_F(XmlDocuments, NewDocumentIsEmpty)
{
    EXPECT_STREQ(mDocument->elementValue(), "");
    EXPECT_FALSE(mDocument->pushFirstChildElement("anything"));
    EXPECT_FALSE(mDocument->pushChildElement(0));
    EXPECT_STREQ(mDocument->getErrorDesc(), "");
    EXPECT_EQ(mDocument->getStackDepth(), 0u);

    // This one is never added to the simulation and so has no document behind it. Its calls must
    // fail or do nothing, and the stack must stay empty.
    SimXMLDocument unregistered;
    EXPECT_STREQ(unregistered.getErrorDesc(), "No document");
    EXPECT_FALSE(unregistered.loadFile(path("none.xml").c_str()));
    unregistered.pushNewElement("a");
    unregistered.addNewElement("a");
    EXPECT_EQ(unregistered.getStackDepth(), 0u);
}

TEST_F(XmlDocuments, HeaderElementAndCommentSaveAsValidXml)
{
    mDocument->addHeader();
    mDocument->addComment(" made by a test ");
    mDocument->addNewElement("a");
    const std::string file = path("out.xml");
    ASSERT_TRUE(mDocument->saveFile(file.c_str()));
    EXPECT_EQ(readFile(file), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n"
                              "<!-- made by a test -->\n"
                              "<a />\n");
    // A second opinion on the output from an outside parser. The xmllint program has to be
    // installed, or the command returns something other than 0.
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);

    // Added after an element, the declaration follows it.
    mDocument->reset();
    mDocument->addNewElement("b");
    mDocument->addHeader();
    EXPECT_EQ(saved(), "<b />\n<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n");
}

TEST_F(XmlDocuments, AddNewElementGrowsThenReplacesTheTop)
{
    mDocument->addNewElement("first");
    // With a single entry on the stack there is none below it to act as parent, so "second" goes
    // to the document level beside "first", yet it is pushed on top of it.
    mDocument->addNewElement("second");
    EXPECT_EQ(mDocument->getStackDepth(), 2u);
    EXPECT_STREQ(mDocument->elementValue(), "second");
    // Two entries: the new element is a child of the entry below and replaces the top.
    mDocument->addNewElement("third");
    EXPECT_EQ(mDocument->getStackDepth(), 2u);
    EXPECT_STREQ(mDocument->elementValue(), "third");
    // "third" went under "first", the entry below the top. "second" lost its place on the stack
    // but not in the document.
    EXPECT_EQ(saved(), "<first>\n    <third />\n</first>\n<second />\n");
    mDocument->popElement();
    EXPECT_STREQ(mDocument->elementValue(), "first");
    // Unlike addNewElement, this adds below the current top, so "child" lands inside "first" and
    // becomes the top itself.
    mDocument->pushNewElement("child");
    mDocument->addText("words");
    EXPECT_EQ(saved(), "<first>\n    <third />\n    <child>words</child>\n</first>\n<second />\n");
}

TEST_F(XmlDocuments, SiblingWalkEndsWithOneNullEntry)
{
    mDocument->parse("<root><item v='1'/><other/><item v='2'/><item v='3'/></root>");
    ASSERT_TRUE(mDocument->pushFirstChildElement("root"));
    // Taken with only "root" on the stack, to show later that a finished walk needs exactly one
    // pop.
    const std::uint32_t before = mDocument->getStackDepth();
    std::string values;
    ASSERT_TRUE(mDocument->pushFirstChildElement("item"));
    // Each step replaces the top with the next sibling of that name and passes over "other". After
    // the third item the step fails, but it still replaces the top, now with null.
    do
        values += mDocument->attribute("v");
    while (mDocument->nextSiblingElement("item"));
    EXPECT_EQ(values, "123");

    // The null top counts as no current element and is never followed.
    EXPECT_STREQ(mDocument->elementValue(), "");
    EXPECT_FALSE(mDocument->nextSiblingElement("item"));
    EXPECT_FALSE(mDocument->pushChildElement(0));
    EXPECT_FALSE(mDocument->pushFirstChildElement("item"));
    EXPECT_STREQ(mDocument->readComment(0), "");
    EXPECT_STREQ(mDocument->firstAttribute(), "");
    // With a null top the writes have nowhere to go. They must be dropped, not applied to the
    // parent or the document; the saved text at the end proves it.
    mDocument->pushNewElement("lost");
    mDocument->addText("lost");
    mDocument->setAttribute("lost", "1");
    // The document passes its own id, an object that does exist, so only the null top can stop the
    // write.
    mDocument->setObjectAttributes(mDocument->getIdString());
    // One pop removes the null entry and "root" is current again.
    mDocument->popElement();
    EXPECT_EQ(mDocument->getStackDepth(), before);
    EXPECT_STREQ(mDocument->elementValue(), "root");
    EXPECT_EQ(saved(), "<root>\n    <item v=\"1\" />\n    <other />\n    <item v=\"2\" />\n    <item v=\"3\" "
                       "/>\n</root>\n");
}

TEST_F(XmlDocuments, PushChildElementCountsElementsOnly)
{
    mDocument->parse("<root><!-- note --><only/>text</root>");
    ASSERT_TRUE(mDocument->pushChildElement(0));
    ASSERT_STREQ(mDocument->elementValue(), "root");
    // "root" has three child nodes but one element, so index 1 finds nothing. The failed push
    // leaves the stack alone: the next line still starts from "root", where -1 counts as 0.
    EXPECT_FALSE(mDocument->pushChildElement(1));
    ASSERT_TRUE(mDocument->pushChildElement(-1));
    EXPECT_STREQ(mDocument->elementValue(), "only");

    // An empty stack after too many pops still leads to the document.
    mDocument->popElement();
    // Two entries are on the stack, "root" and "only", and there are three pops: the last one
    // meets an empty stack and must do no harm.
    mDocument->popElement();
    mDocument->popElement();
    EXPECT_EQ(mDocument->getStackDepth(), 0u);
    EXPECT_TRUE(mDocument->pushChildElement(0));
}

TEST_F(XmlDocuments, AttributeCursorRunsInDocumentOrderThenStaysEmpty)
{
    mDocument->parse("<e z='1' a='2' m=''/>");
    // Parsing alone selects no element, so there are no attributes to walk yet.
    EXPECT_STREQ(mDocument->firstAttribute(), "");
    ASSERT_TRUE(mDocument->pushFirstChildElement("e"));
    // The names come in the order written, not sorted, and the empty value of "m" does not end the
    // walk.
    EXPECT_EQ(attributeWalk(*mDocument, true), "z|a|m|||");
    EXPECT_EQ(attributeWalk(*mDocument, false), "m|a|z|||");

    EXPECT_TRUE(mDocument->attributeExists("m"));
    EXPECT_STREQ(mDocument->attribute("m"), "");
    // attribute() gives "" both for an empty attribute and for a missing one; attributeExists is
    // what tells them apart.
    EXPECT_FALSE(mDocument->attributeExists("missing"));
    EXPECT_STREQ(mDocument->attribute("missing"), "");

    // Setting keeps an existing attribute in place and appends a new one.
    mDocument->setAttribute("a", "changed");
    mDocument->setAttribute("new", "x");
    EXPECT_EQ(attributeWalk(*mDocument, true), "z|a|m|new||");
    EXPECT_STREQ(mDocument->attribute("a"), "changed");

    // Navigation resets the cursor; popElement does not.
    EXPECT_STREQ(mDocument->firstAttribute(), "z");
    // The element has no children, so this push fails, but it clears the cursor all the same.
    // Otherwise the next line would return "a", the attribute after "z".
    EXPECT_FALSE(mDocument->pushChildElement(0));
    EXPECT_STREQ(mDocument->nextAttribute(), "");
}

TEST_F(XmlDocuments, NumericAttributesReadTheLeadingNumber)
{
    mDocument->parse("<e i='42abc' f='2.5x' neg='-7' empty='' big='1e300'/>");
    ASSERT_TRUE(mDocument->pushFirstChildElement("e"));
    EXPECT_EQ(mDocument->attributeS32("i"), 42);
    EXPECT_EQ(mDocument->attributeS32("neg"), -7);
    EXPECT_FLOAT_EQ(mDocument->attributeF32("f"), 2.5f);
    EXPECT_EQ(mDocument->attributeF32("missing"), 0.0f);
    // An empty or missing number reads as 0, the same as a real zero.
    EXPECT_EQ(mDocument->attributeS32("empty"), 0);
    // 1e300 is far above the largest float, about 3.4e38, so it becomes infinity.
    EXPECT_EQ(mDocument->attributeF32("big"), std::numeric_limits<float>::infinity());
}

TEST_F(XmlDocuments, TextIsOnlyTheLeadingTextNode)
{
    // "t" begins with text followed by an element, while "c" begins with a comment. getText and
    // removeText look at the first child only, and the two elements show both sides of that.
    mDocument->parse("<r><t>hello<x/></t><c><!-- first -->after</c></r>");
    ASSERT_TRUE(mDocument->pushFirstChildElement("r"));
    ASSERT_TRUE(mDocument->pushFirstChildElement("t"));
    EXPECT_STREQ(mDocument->getText(), "hello");
    EXPECT_STREQ(mDocument->getData(), "hello");
    mDocument->removeText();
    EXPECT_STREQ(mDocument->getText(), "");
    mDocument->removeText(); // the first child is now an element: it stays
    EXPECT_TRUE(mDocument->pushFirstChildElement("x"));
    mDocument->popElement();
    mDocument->popElement();

    // The two pops above left "x" and "t", so "r" is current again and "c" can be found below it.
    ASSERT_TRUE(mDocument->pushFirstChildElement("c"));
    // The word "after" is there, but a comment stands in front of it, so it does not count as the
    // text.
    EXPECT_STREQ(mDocument->getText(), "");
    EXPECT_STREQ(mDocument->readComment(0), " first ");
    EXPECT_STREQ(mDocument->readComment(1), "");
}

TEST_F(XmlDocuments, ReadCommentAtDocumentLevelCountsEveryNode)
{
    mDocument->parse("<!-- lead --><a/>");
    EXPECT_STREQ(mDocument->readComment(0), " lead ");
    // Index 1 is the element "a". It uses up an index here although it is not a comment, so the
    // result is empty.
    EXPECT_STREQ(mDocument->readComment(1), "");
    EXPECT_STREQ(mDocument->readComment(7), "");

    mDocument->reset();
    mDocument->addHeader();
    mDocument->addComment("after the declaration");
    // The declaration takes index 0 and so moves the comment to index 1.
    EXPECT_STREQ(mDocument->readComment(0), "");
    EXPECT_STREQ(mDocument->readComment(1), "after the declaration");
    EXPECT_STREQ(mDocument->readComment(-3), "");
}

TEST_F(XmlDocuments, ObjectAttributesWriteNameAndWrittenFields)
{
    SimObject* named = test::newRegisteredObject("XmlNamedThing");
    ASSERT_NE(named, nullptr);
    // The quotes in this name test the escaping. It happens twice: a backslash is put before each
    // quote, then the quote becomes &quot; in the file. The value contains double quotes, so the
    // attribute is written between single ones.
    named->setInternalName("inner \"quoted\"");
    mDocument->pushNewElement("Object");
    mDocument->setObjectAttributes("XmlNamedThing");
    const std::string text = saved();
    EXPECT_NE(text.find("<Object Name=\"XmlNamedThing\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Property name=\"internalName\" type=\"TypeString\" data='inner "
                        "\\&quot;quoted\\&quot;' />"),
              std::string::npos)
        << text;
    // Only written fields appear: none of the refused ones, nothing empty.
    for (const char* refused : {"\"name\"", "\"parentGroup\"", "\"hidden\"", "\"locked\"", "data=\"\""})
        EXPECT_EQ(text.find(refused), std::string::npos) << refused << "\n" << text;

    // Every property carries the three attributes in order.
    ASSERT_TRUE(mDocument->pushFirstChildElement("Property"));
    int properties = 0;
    do
    {
        ++properties;
        // "name|type|data" has 14 characters. The cut removes the bars that the walk adds after
        // the last attribute.
        EXPECT_EQ(attributeWalk(*mDocument, true).substr(0, 14), "name|type|data");
        // rfind with start 0 can match only at the beginning, so this asks whether the type name
        // starts with "Type".
        EXPECT_EQ(std::string(mDocument->attribute("type")).rfind("Type", 0), 0u);
    } while (mDocument->nextSiblingElement("Property"));
    // The loop ended with a null entry on the stack; removing it makes "Object" current again.
    mDocument->popElement();
    EXPECT_GE(properties, 1);
    EXPECT_STREQ(mDocument->elementValue(), "Object");
    named->deleteObject();
}

TEST_F(XmlDocuments, ObjectAttributesOfUnnamedOrMissingObjects)
{
    SimObject* unnamed = test::newRegisteredObject();
    ASSERT_NE(unnamed, nullptr);
    // Nothing on the stack: nothing happens.
    mDocument->setObjectAttributes(unnamed->getIdString());
    EXPECT_STREQ(mDocument->getErrorDesc(), "");

    mDocument->pushNewElement("Object");
    // An unknown name and an empty one must both leave the element untouched, without even an
    // empty Name.
    mDocument->setObjectAttributes("NoSuchXmlObject");
    mDocument->setObjectAttributes("");
    EXPECT_FALSE(mDocument->attributeExists("Name"));
    mDocument->setObjectAttributes(unnamed->getIdString());
    // An object without a name still gets the attribute, with an empty value. Reading the value
    // alone could not show that it was written.
    EXPECT_TRUE(mDocument->attributeExists("Name"));
    EXPECT_STREQ(mDocument->attribute("Name"), "");
    unnamed->deleteObject();
}

TEST_F(XmlDocuments, LoadFileReadsAndClearsThePreviousState)
{
    EXPECT_FALSE(mDocument->loadFile(path("missing.xml").c_str()));
    EXPECT_STRNE(mDocument->getErrorDesc(), "");
    EXPECT_FALSE(mDocument->pushChildElement(0));
    mDocument->clearError();
    EXPECT_STREQ(mDocument->getErrorDesc(), "");

    test::writeFile(path("one.xml"), "<?xml version=\"1.0\"?>\r\n<one a=\"1\">line\r\nnext</one>\r\n");
    test::writeFile(path("two.xml"), "<two/>");
    ASSERT_TRUE(mDocument->loadFile(path("one.xml").c_str()));
    ASSERT_TRUE(mDocument->pushFirstChildElement("one"));
    // The line break between the two words is read as a single space.
    EXPECT_STREQ(mDocument->getText(), "line next");
    // This leaves the cursor on an attribute and "one" on the stack, so the checks after the
    // second load show that loading clears both.
    EXPECT_STREQ(mDocument->firstAttribute(), "a");
    ASSERT_TRUE(mDocument->loadFile(path("two.xml").c_str()));
    EXPECT_STREQ(mDocument->elementValue(), "");
    EXPECT_STREQ(mDocument->nextAttribute(), "");
    EXPECT_TRUE(mDocument->pushFirstChildElement("two"));
}

TEST_F(XmlDocuments, BadTextGivesAnErrorAndNoCrash)
{
    // Recursion this deep could use up the call stack, so the parser has to give an error instead
    // of following every level.
    std::string nested;
    for (int i = 0; i < 20000; ++i)
        nested += "<a>";
    // The attribute values contain ">" and "/>". A depth check that ignored quotes would take them
    // for the end of a tag, or for an element that closes itself, and would count too few levels.
    std::string quotedDeep = "<r q='>'>";
    for (int i = 0; i < 20000; ++i)
        quotedDeep += "<a x='/>'>";
    const struct
    {
        const char* label;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", false},
        {"unclosed", "<a><b></a>", false},
        {"truncated", "<a b='1", false},
        {"bad attribute", "<a b=c\"d\"/>", false},
        {"garbage", "\xff\xfe<\x01>", false},
        {"open comment", "<a><!-- never closed", false},
        {"cut UTF-8 sequence",
         std::string("<?xml\"/><item "
                     "v="
                     "\"\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5\xe5"
                     "\xe5\xe5-\xe5\xe5\xe5>\xe5\xe5\xe5\xe5ra\xe5"),
         false},
        {"deep", nested, false},
        {"deep behind quotes", quotedDeep, false},
        {"huge attribute", "<a v='" + std::string(1 << 20, 'x') + "'/>", true},
        {"shallow enough", "<a><a><a/></a></a>", true},
    };
    for (const auto& c : cases)
    {
        mDocument->parse(c.text.c_str());
        // The error text must be empty for valid input and filled for all other input, so the two
        // sides are compared as booleans.
        EXPECT_EQ(std::string(mDocument->getErrorDesc()).empty(), c.valid) << c.label;
        // Whatever was parsed can still be walked.
        if (mDocument->pushChildElement(0))
        {
            (void)mDocument->firstAttribute();
            (void)mDocument->nextAttribute();
            (void)mDocument->nextSiblingElement("a");
        }
        // The same document is used for every case, so error and stack must be cleared before the
        // next one.
        mDocument->reset();
        EXPECT_STREQ(mDocument->getErrorDesc(), "") << c.label;
        EXPECT_EQ(mDocument->getStackDepth(), 0u);
    }

    // Deep nesting must be refused on the file path as well, not just when parsing a string.
    test::writeFile(path("deep.xml"), nested);
    EXPECT_FALSE(mDocument->loadFile(path("deep.xml").c_str()));
    EXPECT_STRNE(mDocument->getErrorDesc(), "");
    test::writeFile(path("empty.xml"), "");
    EXPECT_FALSE(mDocument->loadFile(path("empty.xml").c_str()));
    EXPECT_STRNE(mDocument->getErrorDesc(), "");
    // A folder given in place of a file must fail with an error too.
    EXPECT_FALSE(mDocument->loadFile(mFolder.string().c_str()));
    EXPECT_STRNE(mDocument->getErrorDesc(), "");
}

TEST_F(XmlDocuments, ScriptMethodsAndTheirArgumentChecks)
{
    // The path is passed through a variable rather than pasted into the script text, where its
    // characters would need escaping.
    Con::setVariable("$xmlFile", path("script.xml").c_str());
    // $x writes a list with two entries and saves it; $y loads that file and reads it back, so
    // every value checked below has gone through the file. In the walk each entry is popped before
    // the next index, which keeps "list" as the parent.
    Con::evaluateText("$x = new SimXMLDocument();"
                      "$x.addHeader();"
                      "$x.pushNewElement(\"list\");"
                      "$x.setAttribute(\"count\", 2);"
                      "$x.pushNewElement(\"entry\"); $x.addText(\"one\"); $x.popElement();"
                      "$x.pushNewElement(\"entry\"); $x.addData(\"two\"); $x.popElement();"
                      "$saved = $x.saveFile($xmlFile);"
                      "$y = new SimXMLDocument();"
                      "$loaded = $y.loadFile($xmlFile);"
                      "$y.pushFirstChildElement(\"list\");"
                      "$count = $y.attributeS32(\"count\") + $y.attributeF32(\"count\");"
                      "$walk = \"\";"
                      "for ($i = -1; $y.pushChildElement($i); $i++) {"
                      "  $walk = $walk @ $y.elementValue() @ \"=\" @ $y.getText() @ \";\"; $y.popElement(); }"
                      "$exists = $y.attributeExists(\"count\") @ $y.attributeExists(\"nope\");"
                      "$first = $y.firstAttribute() @ \"|\" @ $y.nextAttribute();"
                      "$comment = $y.readComment(0);");
    EXPECT_EQ(var("$saved"), "1");
    EXPECT_EQ(var("$loaded"), "1");
    // The attribute is 2, read once as an integer and once as a float, and the sum is 4.
    EXPECT_EQ(var("$count"), "4");
    // -1 counts as 0, so the first entry comes twice.
    EXPECT_EQ(var("$walk"), "entry=one;entry=one;entry=two;");
    // The script operator @ joins the two answers as text: "1" for "count" and "0" for "nope".
    EXPECT_EQ(var("$exists"), "10");
    // "count" is the only attribute, so nothing follows the bar.
    EXPECT_EQ(var("$first"), "count|");
    // The current element is "list", whose children are entries, so there is no comment to read.
    EXPECT_EQ(var("$comment"), "");

    // One-argument methods take exactly one; setAttribute exactly two.
    test::LogCapture log;
    // A wrong number of arguments stops the call before the method runs: something is logged and
    // the result is empty.
    Con::evaluateText("$r1 = $y.pushChildElement(); $r2 = $y.setAttribute(\"a\");"
                      "$r3 = $y.attribute(\"a\", \"b\");");
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(var("$r1"), "");
    EXPECT_EQ(var("$r3"), "");
    // The refused setAttribute must not have created "a".
    Con::evaluateText("$r4 = $y.attributeExists(\"a\");");
    EXPECT_EQ(var("$r4"), "0");
    // The fixture knows only its own document, so the two made by the script are deleted here.
    Con::evaluateText("$x.delete(); $y.delete();");
}

TEST_F(XmlDocuments, EngineExportsCreateAndRefuseBeforeInitialisation)
{
    // A null name opens the running program itself, so the lookups find the functions that the
    // test binary exports.
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using Create = SimXMLDocument* (*)();
    using NoArguments = void (*)(SimXMLDocument*);
    using TextResult = const char16_t* (*)(SimXMLDocument*);
    // The casts are not checked by the compiler: the types above must match the exported
    // functions, or the calls have undefined behaviour.
    auto create = reinterpret_cast<Create>(dlsym(library, "fnSimXMLDocument_create"));
    auto addHeader = reinterpret_cast<NoArguments>(dlsym(library, "fnSimXMLDocument_addHeader"));
    auto getErrorDesc = reinterpret_cast<TextResult>(dlsym(library, "fnSimXMLDocument_getErrorDesc"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(addHeader, nullptr);
    ASSERT_NE(getErrorDesc, nullptr);
    for (const char* name :
         {"fnSimXMLDocument_staticGetType", "fnSimXMLDocument_loadFile", "fnSimXMLDocument_pushChildElement",
          "fnSimXMLDocument_setAttribute", "fnSimXMLDocument_readComment", "fnSimXMLDocument_getData"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The two numeric readers are available to scripts but are not exported, so a null result is
    // the expected one.
    for (const char* name : {"fnSimXMLDocument_attributeF32", "fnSimXMLDocument_attributeS32"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;

    // Creating works before the engine is marked as initialised, and the new object is already
    // registered.
    SimXMLDocument* created = create();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isProperlyAdded());
    {
        test::LogCapture log;
        // Before initialisation the call is logged and dropped. A function that returns text gives
        // a valid empty string, not null, so its first character can be read.
        addHeader(created);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling SimXMLDocument::addHeader"));
        EXPECT_EQ(getErrorDesc(created)[0], u'\0');
    }
    // The flag is global, so it is raised for this one call and lowered again before any check can
    // end the test.
    EngineAPI::setEngineInitialized(true);
    addHeader(created);
    EngineAPI::setEngineInitialized(false);
    const std::string file = path("exported.xml");
    ASSERT_TRUE(created->saveFile(file.c_str()));
    // There is one declaration and not two, which shows that the refused call wrote nothing.
    EXPECT_EQ(readFile(file), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n");
    created->deleteObject();
    dlclose(library);
}

TEST_F(XmlDocuments, SavingIntoAMissingFolderFailsAndMakesNoFolder)
{
    test::LogCapture log;
    mDocument->addNewElement("a");
    // Saving does not create missing parent folders; it reports failure and leaves the disk as it
    // was.
    EXPECT_FALSE(mDocument->saveFile(path("absent/out.xml").c_str()));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "absent"));
}
