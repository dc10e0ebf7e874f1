#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/library/consolePrefs.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "core/stream/memStream.h"
#include "core/strings/stringTable.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> gEvaluated;

void collectLine(const char* line)
{
    gEvaluated.emplace_back(line);
}

std::vector<std::string> readLines(const std::string& text,
                                   std::uint32_t maxLength = Con::MaxScriptLineLength)
{
    MemStream stream(static_cast<std::uint32_t>(text.size()), const_cast<char*>(text.data()), true, false);
    std::vector<std::string> lines;
    String line;
    for (;;)
    {
        const Con::LineRead result = Con::readScriptLine(stream, line, maxLength);
        if (result == Con::LineRead::End)
            break;
        lines.push_back(result == Con::LineRead::TooLong ? std::string("<too long>")
                                                         : std::string(line.c_str()));
    }
    return lines;
}

std::string readPrefsFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sends the user data folder to a fresh folder and forgets all $pref:: globals.
class PrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = test::freshFolder(
            "quenor-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        Con::setUserDataPathForTesting(mFolder.c_str());
        scriptEvalState().getGlobals().deleteMatching("$pref::*");
        gEvaluated.clear();
    }
    void TearDown() override
    {
        scriptEvalState().getGlobals().deleteMatching("$pref::*");
        Con::setUserDataPathForTesting(nullptr);
        fs::remove_all(mFolder);
    }

    void setGlobal(const char* name, const char* value)
    {
        scriptEvalState().getGlobals().setVariable(StringTable::get().insert(name), value);
    }

    fs::path mFolder;
    test::LogCapture mLog;
};
} // namespace

TEST(PrefsLineReader, ReadsWholeLines)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string longLine(600, 'a');
    const Case cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"last without end", {"last without end"}},
        {"\r\r\rx\r y\n\nz", {"x y", "", "z"}},
        {longLine + "\nnext", {longLine, "next"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readLines(c.text), c.lines) << c.text.substr(0, 40);
}

TEST(PrefsLineReader, OverlongLineIsPassedOverWhole)
{
    const std::string text = std::string(20, 'x') + "; quit();\nkept\n";
    EXPECT_EQ(readLines(text, 10), (std::vector<std::string>{"<too long>", "kept"}));
}

TEST_F(PrefsTest, SaveWritesSortedEscapedLinesWithTheVersion)
{
    setGlobal("$pref::Video::mode", "800 600");
    setGlobal("$pref::Audio::volume", "0.5");
    setGlobal("$pref::Player::name", "Bob\"; quit(); \"");
    setGlobal("$notAPref", "x");

    ASSERT_TRUE(Con::saveClientPrefs());
    EXPECT_TRUE(mLog.contains("Exporting client prefs..."));
    EXPECT_TRUE(mLog.contains("Exporting client prefs done."));
    EXPECT_EQ(readPrefsFile(mFolder / "prefs.cs"), "$pref::Audio::volume = \"0.5\";\r\n"
                                                   "$pref::KRN::version = 1060057;\r\n"
                                                   "$pref::Player::name = \"Bob\\\"; quit(); \\\"\";\r\n"
                                                   "$pref::Video::mode = \"800 600\";\r\n");
    for (const auto& entry : fs::directory_iterator(mFolder))
        EXPECT_EQ(entry.path().filename(), "prefs.cs");
}

TEST_F(PrefsTest, SaveWithoutPrefsWritesTheVersionAlone)
{
    std::ofstream(mFolder / "prefs.cs") << "old contents\n";
    ASSERT_TRUE(Con::saveClientPrefs());
    EXPECT_EQ(readPrefsFile(mFolder / "prefs.cs"), "$pref::KRN::version = 1060057;\r\n");
}

TEST_F(PrefsTest, SaveIntoAMissingFolderIsReported)
{
    const fs::path missing = mFolder / "missing";
    Con::setUserDataPathForTesting(missing.c_str());
    EXPECT_FALSE(Con::saveClientPrefs());
    EXPECT_TRUE(mLog.contains(ConsoleLogEntry::Error,
                              "Unable to open file '" + (missing / "prefs.cs").string() + " for writing."));
    EXPECT_TRUE(mLog.contains("Exporting client prefs done."));
}

TEST_F(PrefsTest, ImportHandsOnEveryLineOfTheSavedFile)
{
    setGlobal("$pref::Audio::volume", "0.5");
    ASSERT_TRUE(Con::saveClientPrefs());
    mLog.clear();

    ASSERT_TRUE(Con::importUserScriptFile(Con::UserScriptFile::Prefs, collectLine));
    const std::string path = (mFolder / "prefs.cs").string();
    ASSERT_EQ(mLog.lines().size(), 3u);
    EXPECT_EQ(mLog.lines()[0].text, "Client preferences file found: " + path);
    EXPECT_EQ(mLog.lines()[1].text, "Importing client prefs...");
    EXPECT_EQ(mLog.lines()[2].text, "Importing client prefs done.");
    EXPECT_EQ(gEvaluated, (std::vector<std::string>{"$pref::Audio::volume = \"0.5\";",
                                                    "$pref::KRN::version = 1060057;"}));
}

TEST_F(PrefsTest, ImportOfBindsAndMissingFiles)
{
    std::ofstream(mFolder / "binds.cs") << "";
    ASSERT_TRUE(Con::importUserScriptFile(Con::UserScriptFile::Binds, collectLine));
    EXPECT_TRUE(gEvaluated.empty());
    EXPECT_TRUE(mLog.contains("Client binds file found: " + (mFolder / "binds.cs").string()));
    EXPECT_TRUE(mLog.contains("Importing client binds..."));
    EXPECT_TRUE(mLog.contains("Importing client binds done."));

    mLog.clear();
    EXPECT_FALSE(Con::importUserScriptFile(Con::UserScriptFile::Prefs, collectLine));
    EXPECT_EQ(mLog.lines().size(), 1u);
    EXPECT_TRUE(mLog.contains("Client preferences file not found: " + (mFolder / "prefs.cs").string()));
}

TEST_F(PrefsTest, ImportSkipsAnOverlongLineWhole)
{
    const std::string path = (mFolder / "prefs.cs").string();
    std::ofstream(path) << "$pref::a = 1;\n"
                        << std::string(Con::MaxScriptLineLength + 10, 'x') << "\n$pref::b = 2;\n";
    ASSERT_TRUE(Con::importScriptLines(path.c_str(), Con::UserScriptFile::Prefs, collectLine));
    EXPECT_EQ(gEvaluated, (std::vector<std::string>{"$pref::a = 1;", "$pref::b = 2;"}));
    EXPECT_TRUE(
        mLog.contains(ConsoleLogEntry::Error, "Con::importScriptLines - line 2 of " + path +
                                                  " is longer than 65536 characters and was skipped"));
}

namespace
{
// Preferences read back through the interpreter.
class PrefsEvaluationTest : public PrefsTest
{
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        test::startScriptEngine();
        scriptEvalState().getGlobals().deleteMatching("$pwned");
    }
    void TearDown() override
    {
        test::stopScriptEngine();
        scriptEvalState().getGlobals().deleteMatching("$pwned");
        PrefsTest::TearDown();
    }

    std::string global(const char* name)
    {
        return scriptEvalState().getGlobals().getVariableText(StringTable::get().insert(name));
    }
};
} // namespace

TEST_F(PrefsEvaluationTest, SavedValuesComeBackExactlyAndRunNothing)
{
    const char* hostile = "Bob\"; $pwned = 1; \"\\\n\ttab";
    setGlobal("$pref::Player::name", hostile);
    setGlobal("$pref::Audio::volume", "0.5");
    ASSERT_TRUE(Con::saveClientPrefs());
    scriptEvalState().getGlobals().deleteMatching("$pref::*");

    test::callVoid("loadClientPrefs", {});
    EXPECT_EQ(global("$pref::Player::name"), hostile);
    EXPECT_EQ(global("$pref::Audio::volume"), "0.5");
    EXPECT_EQ(global("$pref::KRN::version"), "1060057");
    EXPECT_EQ(global("$pwned"), "");
    EXPECT_TRUE(mLog.contains("Importing client prefs done."));
}

TEST_F(PrefsEvaluationTest, LongLinesRunWholeAndBrokenStatementsAreSkipped)
{
    const std::string value(600, 'v');
    std::ofstream(mFolder / "prefs.cs") << "$pref::long = \"" << value << "\";\r\n"
                                        << "$pref::split = \r\n\"x\";\r\n"
                                        << "$pref::after = 2;";
    test::callVoid("loadClientPrefs", {});
    EXPECT_EQ(global("$pref::long"), value);
    EXPECT_EQ(global("$pref::split"), "");
    EXPECT_EQ(global("$pref::after"), "2");
}

TEST_F(PrefsEvaluationTest, BindingsFileRunsEachLine)
{
    std::ofstream(mFolder / "binds.cs") << "$pref::bound = 1;\n$pref::bound = $pref::bound + 1;\n";
    test::callVoid("loadUserBindings", {});
    EXPECT_EQ(global("$pref::bound"), "2");
    EXPECT_TRUE(mLog.contains("Importing client binds done."));
}
