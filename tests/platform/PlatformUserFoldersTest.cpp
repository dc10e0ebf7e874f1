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
    EnvOverride(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
            mOld = old, mHadOld = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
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
    EnvOverride dataVar("XDG_DATA_HOME", (blocker / "sub").c_str());
    EXPECT_STREQ(Platform::getUserDataDirectory().c_str(), "");
    fs::remove_all(home);
}
