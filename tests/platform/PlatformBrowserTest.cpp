/*
 * Checks how web addresses are handed to a browser and how the settings file that can name that
 * browser is read. A small shell script stands in for the browser and writes its argument to a
 * file, which the test then waits for. The browser program, settings path and current directory
 * belong to the whole process, so the helper classes and tests restore them. The later tests cover
 * the command splitting and key parsing on their own, without starting a program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/platformBrowser.h"
#include "platform/platformPaths.h"
#include "platform/platformSettingsFile.h"
#include "support/consoleFunctionCall.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// A stand-in browser that records the one argument it was given.
class FakeBrowser
{
public:
    // The configured program is saved before the body replaces it, so the destructor can put it
    // back.
    FakeBrowser() : mFolder(test::freshFolder("browser")), mSaved(Platform::getWebBrowserProgram())
    {
        const fs::path program = mFolder / "browser";
        // The argument goes to a temporary name first and is then renamed. The ".out" file thus
        // appears complete, and lastAddress() cannot read half an address. "$0" is the script's
        // own path, which makes the result browser.out in the same folder.
        test::writeFile(program,
                        "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$0.out\"\n");
        fs::permissions(program, fs::perms::owner_all);
        Platform::setWebBrowserProgram(program.string());
    }
    ~FakeBrowser()
    {
        Platform::setWebBrowserProgram(mSaved);
        fs::remove_all(mFolder);
    }

    /// The argument of the last start, waiting for the program to finish
    /// (a bounded wait: a program that never runs reads as "<none>").
    std::string lastAddress()
    {
        const fs::path out = mFolder / "browser.out";
        // Up to 500 waits of 10 ms, about five seconds. The browser runs as a separate process, so
        // its output may come after openWebBrowser has returned.
        for (int i = 0; i < 500 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        if (!in)
            return "<none>";
        std::stringstream text;
        text << in.rdbuf();
        // Removed so that the next call waits for a new start instead of reading this answer
        // again.
        fs::remove(out);
        return text.str();
    }

    const fs::path& folder() const { return mFolder; }

private:
    fs::path mFolder;
    std::string mSaved;
};
} // namespace

TEST(PlatformBrowser, AddressIsOneArgumentNeverShellText)
{
    FakeBrowser browser;
    // Passed through a shell, the text after the semicolon would run as a command and create a
    // file named "injected" in the current directory.
    ASSERT_TRUE(Platform::openWebBrowser("http://example.org/a b;touch injected"));
    EXPECT_EQ(browser.lastAddress(), "http://example.org/a b;touch injected");
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(Platform::openWebBrowser(""));
}

TEST(PlatformBrowser, MissingProgramFails)
{
    const std::string saved = Platform::getWebBrowserProgram();
    Platform::setWebBrowserProgram("/nonexistent/browser");
    test::LogCapture log;
    EXPECT_FALSE(Platform::openWebBrowser("http://example.org"));
    EXPECT_TRUE(log.contains("Platform::openWebBrowser - could not start /nonexistent/browser"));
    Platform::setWebBrowserProgram(saved);
}

TEST(PlatformBrowser, GotoWebPageCompletesTheAddress)
{
    FakeBrowser browser;
    test::writeFile(browser.folder() / "page.html", "<p>hi</p>");
    const std::string current = Platform::getCurrentDirectory().c_str();
    // "page.html" is looked up relative to the current directory, so the test moves to the folder
    // that holds it.
    ASSERT_TRUE(Platform::setCurrentDirectory(browser.folder().c_str()));

    test::callVoid("gotoWebPage", {"https://example.org/x"});
    EXPECT_EQ(browser.lastAddress(), "https://example.org/x");
    test::callVoid("gotoWebPage", {"example.org"});
    EXPECT_EQ(browser.lastAddress(), "http://example.org");
    test::callVoid("gotoWebPage", {"page.html"});
    EXPECT_EQ(browser.lastAddress(),
              std::string("file://") + Platform::getCurrentDirectory().c_str() + "/page.html");

    // Done before browser is destroyed, as its destructor deletes the folder the process is
    // standing in.
    Platform::setCurrentDirectory(current.c_str());
}

namespace
{
// A settings file of the test's own for as long as the object lives; the
// default place again after it.
class TestSettingsFile
{
public:
    explicit TestSettingsFile(const std::string& text) : mFolder(test::freshFolder("settings"))
    {
        test::writeFile(mFolder / "settings.ini", text);
        Platform::setSettingsFilePath((mFolder / "settings.ini").string());
    }
    ~TestSettingsFile()
    {
        Platform::setSettingsFilePath(std::string());
        fs::remove_all(mFolder);
    }

private:
    fs::path mFolder;
};
} // namespace

TEST(PlatformBrowser, SplitsBrowserCommandsIntoWords)
{
    struct Case
    {
        const char* command;
        std::vector<std::string> words;
    };
    // Quotes group blanks and may sit inside a word, so a"b c"d becomes "ab cd". A quote left open
    // at the end with nothing after it adds no word. A semicolon is an ordinary character.
    const Case cases[] = {
        {"\"/opt/My Browser/run\" \"", {"/opt/My Browser/run"}},
        {"firefox -new-tab ", {"firefox", "-new-tab"}},
        {"  \t ", {}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"x; rm -rf y", {"x;", "rm", "-rf", "y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::splitBrowserCommand(c.command), c.words) << c.command;
}

TEST(PlatformBrowser, SettingsFileCommandIsCutAtThePlaceholder)
{
    FakeBrowser browser;
    const std::string program = Platform::getWebBrowserProgram();
    // This default cannot start, so a successful open proves that the command came from the
    // settings file.
    Platform::setWebBrowserProgram("/nonexistent/default-browser");
    {
        // Everything from %1 on is dropped, --ignored included. What remains ends in an open
        // quote, which the splitting discards, and the address is added as the last argument.
        TestSettingsFile settings("; browser\n[\\http\\shell\\open\\command]\n@=\"" + program +
                                  "\" \"%1\" --ignored\n");
        ASSERT_TRUE(Platform::openWebBrowser("http://example.org/?q=a b"));
        EXPECT_EQ(browser.lastAddress(), "http://example.org/?q=a b");
    }
    {
        // Without the placeholder the address follows the command.
        TestSettingsFile settings("[\\HTTP\\shell\\open\\command]\n@ = " + program + "\n");
        ASSERT_TRUE(Platform::openWebBrowser("http://example.org/2"));
        EXPECT_EQ(browser.lastAddress(), "http://example.org/2");
    }
    {
        // The key exists but has no default value. This is an error, not a reason to fall back on
        // the default program.
        TestSettingsFile settings("[\\http\\shell\\open\\command]\nother=x\n");
        test::LogCapture log;
        EXPECT_FALSE(Platform::openWebBrowser("http://example.org/3"));
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error,
                         "Platform::openWebBrowser - Failed to query the open command registry key!!!"));
    }
    Platform::setWebBrowserProgram(program);
}

TEST(PlatformBrowser, KoreanFlagFromTheSettingsFile)
{
    struct Case
    {
        const char* settings;
        bool korean;
    };
    // The flag is any nonzero number that fits 32 bits, decimal or hexadecimal: 4294967295 counts,
    // while 4294967296 is too large and reads as false. Section and value names match in any case.
    const Case cases[] = {
        {"", false},
        {"[SOFTWARE\\Pellworth\\Quenor]\n", false},
        {"[SOFTWARE\\Pellworth\\Quenor]\nKorean=0\n", false},
        {"[SOFTWARE\\Pellworth\\Quenor]\nKorean=1\n", true},
        {"[software\\pellworth\\quenor]\nkorean = 0x100\n", true},
        {"[SOFTWARE\\Pellworth\\Quenor]\nKorean=4294967295\n", true},
        {"[SOFTWARE\\Pellworth\\Quenor]\nKorean=4294967296\n", false},
        {"[SOFTWARE\\Pellworth\\Quenor]\nKorean=yes\n", false},
        {"[SOFTWARE\\Pellworth\\Other]\nKorean=1\n", false},
    };
    for (const Case& c : cases)
    {
        TestSettingsFile settings(c.settings);
        EXPECT_EQ(Platform::isKoreanSystem(), c.korean) << c.settings;
        EXPECT_EQ(test::callScriptFunction("isKoreanBuild", {}), c.korean ? "1" : "0") << c.settings;
    }
    // A settings file that does not exist reads as not Korean. The empty path afterwards selects
    // the default place again.
    Platform::setSettingsFilePath("/nonexistent/settings.ini");
    EXPECT_FALSE(Platform::isKoreanSystem());
    Platform::setSettingsFilePath(std::string());
}

TEST(PlatformSettingsFile, KeysAndValues)
{
    // Mixes both line endings, comments, a line without "=" and brackets broken over two lines.
    // The section A\B appears twice in different case, and its values are merged: "y" from the
    // second part is found under the first name.
    const std::string text = "# comment\r\n[A\\B]\r\nx = 1\r\n; note\r\n@=first=second\r\n"
                             "junk line\n[other]\nx=2\n[a\\b]\ny=3\n[\n]\n";
    struct Case
    {
        const char* key;
        const char* value;
        bool keyFound;
        bool valueFound;
        const char* expected;
    };
    // "@" and the empty name both ask for the default value. A line splits at its first "=", so
    // "@=first=second" yields "first=second".
    const Case cases[] = {
        {"A\\B", "x", true, true, "1"},
        {"a\\b", "X", true, true, "1"},
        {"A\\B", "@", true, true, "first=second"},
        {"A\\B", "", true, true, "first=second"},
        {"A\\B", "y", true, true, "3"},
        {"A\\B", "junk line", true, false, ""},
        {"other", "x", true, true, "2"},
        {"missing", "x", false, false, ""},
    };
    for (const Case& c : cases)
    {
        Platform::SettingsKey key;
        EXPECT_EQ(Platform::parseSettingsKey(text, c.key, key), c.keyFound) << c.key;
        std::string value;
        // Also asked when the key was not found: the query then returns false and leaves value
        // empty.
        EXPECT_EQ(key.queryValue(c.value, value), c.valueFound) << c.key << " " << c.value;
        EXPECT_EQ(value, c.expected) << c.key << " " << c.value;
    }
    Platform::SettingsKey key;
    // A null key name and an empty text both give false.
    EXPECT_FALSE(Platform::parseSettingsKey(text, nullptr, key));
    EXPECT_FALSE(Platform::parseSettingsKey("", "A\\B", key));
}
