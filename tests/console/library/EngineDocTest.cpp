#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/library/engineDoc.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

ConsoleFunction(engineDocTestNoGroupA, void, 1, 1, "()The first function of no group.") {}
ConsoleFunction(engineDocTestNoGroupB, void, 1, 1, "()The second function of no group.") {}
ConsoleFunction(engineDocTestLowerGroup, void, 1, 1, "()A function filed in lower case.\n@ingroup console") {}

namespace
{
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
        mFloatName = ConsoleBaseType::getType(TypeF32)->typeClassName();
        ASSERT_TRUE(EngineDoc::dumpEngineDocs(mFolder.path("docs.txt").c_str()));
        mText = mFolder.read("docs.txt");
    }
    void TearDown() override { Con::removeVariable("$pref::Camera::distanceScale"); }

    test::ScriptEngine mEngine;
    float mDistanceScale = 1.0f;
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
    const auto classBody = [this](const std::string& head)
    {
        const std::size_t begin = mText.find(head);
        return begin == std::string::npos ? std::string()
                                          : mText.substr(begin, mText.find("};\r\n\r\n", begin) - begin);
    };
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
