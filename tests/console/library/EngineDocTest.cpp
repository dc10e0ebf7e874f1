#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/library/engineDoc.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

ConsoleFunction(engineDocTestNoGroupA, void, 1, 1, "()The first function of no group.") {}
ConsoleFunction(engineDocTestNoGroupB, void, 1, 1, "()The second function of no group.") {}
ConsoleFunction(engineDocTestLowerGroup, void, 1, 1, "()A function filed in lower case.\n@ingroup console") {}
ConsoleFunction(engineDocTestHiddenFunction, void, 1, 1, "()Not for the reference.\n@hide") {}

namespace
{
// The script object class is described by a free fragment instead of its own text.
ConsoleDocFragment gEngineDocTestClassFragment("@class ScriptObject\n@brief Objects that scripts extend.\n",
                                               nullptr, nullptr);

const EnumTable::Value gEngineDocSideValues[] = {{1, "Left", "The left side."}, {2, "Right", ""}};
const EnumTable gEngineDocSideTable = {2, gEngineDocSideValues};
EngineSimpleTypeInfo<std::int32_t> gEngineDocSideInfo("EngineDocTestSide", &EngineExportScope::root(),
                                                      "Sides of the test.\nUsed by nothing.",
                                                      EngineTypeKindEnum, &gEngineDocSideTable);
EngineSimpleTypeInfo<std::int32_t> gEngineDocHiddenInfo("EngineDocTestHiddenSide", &EngineExportScope::root(),
                                                        "Internal sides.\n@internal", EngineTypeKindEnum,
                                                        &gEngineDocSideTable);

ConsoleDocFragment gEngineDocTestFragment("@brief A free paragraph of the test.\n", nullptr,
                                          "void engineDocTestDeclaration();");

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class EngineDocDump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Con::addVariable("$pref::Camera::distanceScale", TypeF32, &mDistanceScale,
                         "Scales the camera distance.\n@ingroup Game");
        Con::addVariable("$ScriptObject::engineDocTestCount", TypeS32, &mCount, "Counts the test's objects.");
        mFloatName = ConsoleBaseType::getType(TypeF32)->typeClassName();
        ASSERT_TRUE(EngineDoc::dumpEngineDocs(mFolder.path("docs.txt").c_str()));
        mText = mFolder.read("docs.txt");
    }
    void TearDown() override
    {
        Con::removeVariable("$pref::Camera::distanceScale");
        Con::removeVariable("$ScriptObject::engineDocTestCount");
    }

    /// The text of the class block opened by head, up to its closing line.
    std::string classBody(const std::string& head) const
    {
        const std::size_t begin = mText.find(head);
        return begin == std::string::npos ? std::string()
                                          : mText.substr(begin, mText.find("};\r\n\r\n", begin) - begin);
    }

    test::ScriptEngine mEngine;
    float mDistanceScale = 1.0f;
    std::int32_t mCount = 0;
    test::MountedFolder mFolder{"enginedoc"};
    std::string mFloatName;
    std::string mText;
};
} // namespace

TEST_F(EngineDocDump, UndocumentedFunctionsShareOneGroupDeclaration)
{
    EXPECT_NE(mText.find("@brief The first function of no group.\r\n\r\n\r\n@ingroup UNDOCUMENTED\r\n*/\r\n"),
              std::string::npos);
    EXPECT_NE(
        mText.find("@brief The second function of no group.\r\n\r\n\r\n@ingroup UNDOCUMENTED\r\n*/\r\n"),
        std::string::npos);
    EXPECT_EQ(countOf(mText, "/*! @addtogroup UNDOCUMENTED */\r\n\r\n"), 1u);
}

TEST_F(EngineDocDump, GroupsDifferingInCaseAreDeclaredOnce)
{
    // dumpEngineDocs itself is filed under "Console", the test function under "console".
    EXPECT_EQ(countOf(mText, "/*! @addtogroup Console */") + countOf(mText, "/*! @addtogroup console */"),
              1u);
}

TEST_F(EngineDocDump, PreferenceVariableSitsInNamespaceBlocks)
{
    const std::string line =
        "namespace $pref { namespace Camera { " + mFloatName + " distanceScale; }  } \r\n";
    EXPECT_NE(mText.find(line), std::string::npos);
    EXPECT_NE(mText.find("@var " + mFloatName + " $pref::Camera::distanceScale;\r\n"), std::string::npos);
}

TEST_F(EngineDocDump, InheritedFieldsAreNotRepeated)
{
    const std::string field =
        std::string(ConsoleBaseType::getType(TypeString)->typeClassName()) + " internalName;\r\n";
    const std::string parent = classBody("class SimObject {\r\npublic:\r\n");
    const std::string child = classBody("class ScriptObject : public SimObject {\r\npublic:\r\n");
    ASSERT_FALSE(parent.empty());
    ASSERT_FALSE(child.empty());
    EXPECT_NE(parent.find(field), std::string::npos);
    EXPECT_EQ(child.find(field), std::string::npos);
}

TEST_F(EngineDocDump, FreeFragmentsComeFirstWithTheirDeclaration)
{
    EXPECT_NE(
        mText.find(
            "/*!\r\n@brief A free paragraph of the test.\n*/\r\n\r\nvoid engineDocTestDeclaration();\r\n"),
        std::string::npos);
    EXPECT_EQ(mText.rfind("/*!\r\n", 0), 0u);
}

TEST(EngineDoc, UnopenableFileIsReported)
{
    test::ScriptEngine engine;
    test::MountedFolder folder("enginedocbad");
    folder.write("plain", "a file, not a folder");
    test::LogCapture log;
    EXPECT_FALSE(EngineDoc::dumpEngineDocs(folder.path("plain/docs.txt").c_str()));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "dumpEngineDocs - Failed to open output file."));
}

TEST_F(EngineDocDump, EnumerationValuesCarryTheirOwnBlocks)
{
    EXPECT_NE(
        mText.find(
            "/*!\r\n@brief Sides of the test.\r\n\r\nUsed by nothing.\r\n@ingroup UNDOCUMENTED\r\n*/\r\n"
            "enum EngineDocTestSide {\r\n"
            "/*!\r\n@brief The left side.\r\n\r\n*/\r\nLeft,\r\n"
            "/*!\r\n*/\r\nRight,\r\n"
            "};\r\n"),
        std::string::npos);
}

TEST_F(EngineDocDump, HiddenAndInternalRecordsAreLeftOut)
{
    EXPECT_EQ(mText.find("engineDocTestHiddenFunction"), std::string::npos);
    EXPECT_EQ(mText.find("EngineDocTestHiddenSide"), std::string::npos);
    EXPECT_NE(mText.find("engineDocTestNoGroupA"), std::string::npos);
    // The kernel's spawning function is left out; its neighbours are not.
    EXPECT_EQ(mText.find("spawnObject(class"), std::string::npos);
    EXPECT_NE(mText.find("bool isValidObjectName( string name );"), std::string::npos);
}

TEST_F(EngineDocDump, ClassVariablesAreStaticMembersOfTheirClassOnly)
{
    const std::string body = classBody("class ScriptObject : public SimObject {\r\npublic:\r\n");
    ASSERT_FALSE(body.empty());
    EXPECT_NE(body.find("/*!\r\n@brief Counts the test's objects.\r\n\r\n\r\n@ingroup UNDOCUMENTED\r\n*/\r\n"
                        "static int engineDocTestCount;\r\n"),
              std::string::npos);
    EXPECT_EQ(countOf(mText, "engineDocTestCount;"), 1u);
    EXPECT_EQ(mText.find("namespace $ScriptObject"), std::string::npos);
}

TEST_F(EngineDocDump, ClassDescribedByAFragmentOpensWithItsClassLine)
{
    const std::string undocumented = "/*! UNDOCUMENTED!\r\n@ingroup UNDOCUMENTED\r\n */\r\n";
    EXPECT_NE(mText.find("};\r\n\r\nclass ScriptObject : public SimObject {\r\npublic:\r\n"),
              std::string::npos);
    EXPECT_EQ(mText.find(undocumented + "class ScriptObject "), std::string::npos);
    EXPECT_NE(mText.find(undocumented + "class SimSet : public SimObject {\r\n"), std::string::npos);
}
