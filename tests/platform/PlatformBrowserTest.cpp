#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/platformBrowser.h"
#include "platform/platformPaths.h"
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
    FakeBrowser() : mFolder(test::freshFolder("browser")), mSaved(Platform::getWebBrowserProgram())
    {
        const fs::path program = mFolder / "browser";
        test::writeFile(program, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$0.out\"\n");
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
        for (int i = 0; i < 500 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        if (!in)
            return "<none>";
        std::stringstream text;
        text << in.rdbuf();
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
    ASSERT_TRUE(Platform::setCurrentDirectory(browser.folder().c_str()));

    test::callVoid("gotoWebPage", {"https://example.org/x"});
    EXPECT_EQ(browser.lastAddress(), "https://example.org/x");
    test::callVoid("gotoWebPage", {"example.org"});
    EXPECT_EQ(browser.lastAddress(), "http://example.org");
    test::callVoid("gotoWebPage", {"page.html"});
    EXPECT_EQ(browser.lastAddress(),
              std::string("file://") + Platform::getCurrentDirectory().c_str() + "/page.html");

    Platform::setCurrentDirectory(current.c_str());
}
