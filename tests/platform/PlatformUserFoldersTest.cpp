/*
 * Checks how the user's home, data and documents folders are found from the environment and the
 * desktop settings file, and how writable folders are made. Each test works in a fresh folder, and
 * those that depend on HOME or the XDG variables point them there through EnvOverride. The lookups
 * follow changes made between two calls in one test, so their results must not be cached.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/platformUserFolders.h"
#include "support/tempFolder.h"

namespace
{
namespace fs = std::filesystem;

// Sets an environment variable (or removes it for null) for one test.
class EnvOverride
{
public:
    // The old value is copied before setenv can invalidate it. mHadOld separates a variable that
    // was unset from one that was set but empty, so the destructor can restore either state.
    EnvOverride(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old, mHadOld = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Overrides of one variable can be nested, since locals are destroyed in reverse order: the
    // inner one restores the outer one's value first, then the outer one restores the original.
    ~EnvOverride()
    {
        if (mHadOld)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    bool mHadOld = false;
};

} // namespace

TEST(PlatformUserFolders, HomeDirectoryPrefersDocuments)
{
    const fs::path home = test::freshFolder("home_docs");
    EnvOverride homeVar("HOME", home.c_str());
    // Without a Documents folder the answer is HOME itself. Creating the folder changes the next
    // answer.
    EXPECT_STREQ(Platform::getUserHomeDirectory().c_str(), home.c_str());
    fs::create_directory(home / "Documents");
    EXPECT_STREQ(Platform::getUserHomeDirectory().c_str(), (home / "Documents").c_str());
    fs::remove_all(home);
}

TEST(PlatformUserFolders, DataDirectoryIsCreatedWhenMissing)
{
    const fs::path home = test::freshFolder("home_data");
    EnvOverride homeVar("HOME", home.c_str());
    EnvOverride dataVar("XDG_DATA_HOME", nullptr);
    const fs::path expected = home / ".local" / "share";
    // With XDG_DATA_HOME unset the default is .local/share under HOME. The fresh home has neither
    // level, so the call must create both.
    EXPECT_STREQ(Platform::getUserDataDirectory().c_str(), expected.c_str());
    EXPECT_TRUE(fs::is_directory(expected));

    const fs::path custom = home / "data" / "here";
    EnvOverride customVar("XDG_DATA_HOME", custom.c_str());
    EXPECT_STREQ(Platform::getUserDataDirectory().c_str(), custom.c_str());
    EXPECT_TRUE(fs::is_directory(custom));
    fs::remove_all(home);
}

TEST(PlatformUserFolders, DataDirectoryThatCannotBeMadeIsEmpty)
{
    const fs::path home = test::freshFolder("home_blocked");
    const fs::path blocker = home / "file";
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    // A folder cannot be created beneath a regular file, so this path is certain to fail, and the
    // result is an empty string.
    EnvOverride dataVar("XDG_DATA_HOME", (blocker / "sub").c_str());
    EXPECT_STREQ(Platform::getUserDataDirectory().c_str(), "");
    fs::remove_all(home);
}

TEST(PlatformUserFolders, DocumentsFolderFromTheDesktopSettings)
{
    const fs::path home = test::freshFolder("home_xdg");
    EnvOverride homeVar("HOME", home.c_str());
    EnvOverride configVar("XDG_CONFIG_HOME", nullptr);
    // There is no settings file yet, so the home folder is the answer.
    EXPECT_STREQ(Platform::getUserDocumentsDirectory().c_str(), home.c_str());

    fs::create_directories(home / ".config");
    struct Case
    {
        std::string settings;
        fs::path expected;
    };
    fs::create_directories(home / "Docs");
    fs::create_directories(home / "abs");
    // The first two cases show what is accepted: $HOME at the start, an absolute path, leading
    // spaces, a trailing '/' and a last line without a newline, with the commented line skipped.
    // The others fall back to home: a missing folder, a relative path, $HOMEX, which is a
    // different name from $HOME, and an unclosed quote.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home / "Docs"},
        {"# XDG_DOCUMENTS_DIR=\"$HOME/abs\"\n  XDG_DOCUMENTS_DIR=\"" + (home / "abs").string() + "/\"",
         home / "abs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/missing\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"relative/path\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n", home},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", home},
    };
    for (const Case& c : cases)
    {
        // Opening with "w" empties the file, so each case is read without the previous one's
        // settings.
        std::FILE* f = std::fopen((home / ".config" / "user-dirs.dirs").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.settings.c_str(), f);
        std::fclose(f);
        EXPECT_STREQ(Platform::getUserDocumentsDirectory().c_str(), c.expected.c_str()) << c.settings;
    }

    const fs::path config = home / "cfg";
    fs::create_directories(config);
    std::FILE* f = std::fopen((config / "user-dirs.dirs").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("XDG_DOCUMENTS_DIR=\"$HOME/abs\"\n", f);
    std::fclose(f);
    // The file left in .config by the last case leads to the home folder, so getting abs proves
    // that XDG_CONFIG_HOME took precedence.
    EnvOverride customConfig("XDG_CONFIG_HOME", config.c_str());
    EXPECT_STREQ(Platform::getUserDocumentsDirectory().c_str(), (home / "abs").c_str());
    fs::remove_all(home);
}

TEST(PlatformUserFolders, WritableDirectoryIsCreatedWhenMissing)
{
    const fs::path root = test::freshFolder("writable");
    EXPECT_TRUE(Platform::makeWritableDirectory(root.c_str()));
    // Both a and b are missing, so the parents are created too, and the trailing '/' does no harm.
    EXPECT_TRUE(Platform::makeWritableDirectory((root / "a" / "b/").c_str()));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));

    std::FILE* f = std::fopen((root / "file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // An existing regular file is not a folder, and nothing can be created below it. Empty and
    // null paths also give false.
    EXPECT_FALSE(Platform::makeWritableDirectory((root / "file").c_str()));
    EXPECT_FALSE(Platform::makeWritableDirectory((root / "file" / "sub").c_str()));
    EXPECT_FALSE(Platform::makeWritableDirectory(""));
    EXPECT_FALSE(Platform::makeWritableDirectory(nullptr));
    fs::remove_all(root);
}
