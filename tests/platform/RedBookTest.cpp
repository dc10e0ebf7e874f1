/*
 * Checks the RedBook device registry through both its C++ calls and its script functions, with
 * fake drives standing in for real ones. Since the registry and its last error text are shared by
 * the whole program, tests that depend on an empty registry call destroy first. Devices are handed
 * over with installDevice, opened by name, and then play, volume and track calls go to the open
 * one. The last test uses LinuxRedBookDevice directly on paths that are not CD drives and reads
 * its failures from the same error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/linuxRedBookDevice.h"
#include "platform/redbook.h"
#include "support/consoleFunctionCall.h"

namespace
{
// Succeeds at everything without hardware; mAcquired follows open and close, so a test can see
// which drive was really opened.
class FakeDrive : public RedBookDevice
{
public:
    explicit FakeDrive(const char* name) { mName = name; }
    bool open() override { return mAcquired = true; }
    bool close() override
    {
        mAcquired = false;
        return true;
    }
    // Accepts tracks 0 to 2, in line with the count of 3 reported below.
    bool play(std::uint32_t track) override { return track < 3; }
    bool stop() override { return true; }
    bool getTrackCount(std::uint32_t* count) override
    {
        *count = 3;
        return true;
    }
    bool getVolume(float* volume) override
    {
        *volume = 0.5f;
        return true;
    }
    bool setVolume(float) override { return true; }
};
} // namespace

TEST(RedBook, WithoutADevice)
{
    // Drops devices an earlier test may have left, since the results below hold only for an empty
    // registry.
    RedBook::destroy();
    EXPECT_EQ(test::callScriptFunction("redbookOpen", {}), "0");
    EXPECT_EQ(test::callScriptFunction("redbookGetLastError", {}), "Failed to find device");
    const char* noDevice = "No device is currently open";
    const struct
    {
        const char* function;
        std::initializer_list<const char*> args;
        const char* result;
    } cases[] = {
        {"redbookClose", {}, "0"},         {"redbookPlay", {"1"}, "0"},        {"redbookStop", {}, "0"},
        {"redbookGetTrackCount", {}, "0"}, {"redbookSetVolume", {"0.5"}, "0"},
    };
    for (const auto& c : cases)
    {
        // Overwrites the text before each call, so a message left by the previous case cannot
        // satisfy the check.
        RedBook::setLastError("");
        EXPECT_EQ(test::callScriptFunction(c.function, c.args), c.result) << c.function;
        EXPECT_STREQ(RedBook::getLastError(), noDevice) << c.function;
    }
    EXPECT_EQ(test::callScriptFunction("redbookGetDeviceName", {"0"}), "");
    EXPECT_STREQ(RedBook::getLastError(), "Invalid device index");
    EXPECT_EQ(test::callScriptFunction("redbookGetDeviceName", {"-1"}), "");
    EXPECT_EQ(test::callScriptFunction("redbookGetDeviceCount", {}), "0");
    EXPECT_FALSE(RedBook::open(nullptr));
    EXPECT_STREQ(RedBook::getLastError(), "Invalid device name");
}

TEST(RedBook, ErrorTextLimits)
{
    // 1023 characters are the longest text stored whole. One more is refused rather than cut, and
    // the refusal itself becomes the last error, as it does for null.
    RedBook::setLastError(std::string(1023, 'x').c_str());
    EXPECT_EQ(std::string(RedBook::getLastError()).size(), 1023u);
    RedBook::setLastError(std::string(1024, 'x').c_str());
    EXPECT_STREQ(RedBook::getLastError(), "Invalid error string passed");
    RedBook::setLastError(nullptr);
    EXPECT_STREQ(RedBook::getLastError(), "Invalid error string passed");
}

TEST(RedBook, AnInstalledDeviceIsOpenedByName)
{
    RedBook::installDevice(std::make_unique<FakeDrive>("D:\\"));
    EXPECT_TRUE(RedBook::open("d:\\"));
    EXPECT_EQ(RedBook::getTrackCount(), 3u);
    EXPECT_FLOAT_EQ(RedBook::getVolume(), 0.5f);
    EXPECT_TRUE(RedBook::play(2));
    EXPECT_TRUE(RedBook::close());
    EXPECT_EQ(test::callScriptFunction("redbookOpen", {""}), "1");
    RedBook::destroy();
    EXPECT_EQ(RedBook::getDeviceCount(), 0u);
}

// Names compare without case, and the first device listed under a name is
// the one opened.
TEST(RedBook, TheFirstDeviceOfANameIsOpened)
{
    RedBook::destroy();
    auto first = std::make_unique<FakeDrive>("E:\\");
    auto second = std::make_unique<FakeDrive>("e:\\");
    // The registry takes ownership below, so plain pointers are kept for looking at the drives.
    // They dangle once destroy has run.
    const FakeDrive* firstDrive = first.get();
    const FakeDrive* secondDrive = second.get();
    RedBook::installDevice(std::move(first));
    RedBook::installDevice(std::move(second));
    EXPECT_TRUE(RedBook::open("e:\\"));
    EXPECT_TRUE(firstDrive->mAcquired);
    EXPECT_FALSE(secondDrive->mAcquired);
    RedBook::destroy();
}

TEST(RedBook, TheMachinesDrivesAreListedOnce)
{
    RedBook::destroy();
    std::vector<std::string> expected;
    // The pattern must match the whole name: sr0 counts, sr0x does not. On a machine without such
    // nodes both lists are empty and the test still holds.
    for (const auto& entry : std::filesystem::directory_iterator("/dev"))
        if (std::regex_match(entry.path().filename().string(), std::regex("sr[0-9]+")))
            expected.push_back(entry.path().string());
    std::sort(expected.begin(), expected.end());
    // The second call must add nothing, or each drive would appear twice in the list.
    RedBook::installDevices();
    RedBook::installDevices();
    std::vector<std::string> listed;
    for (std::uint32_t i = 0; i < RedBook::getDeviceCount(); ++i)
        listed.emplace_back(RedBook::getDeviceName(i));
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    RedBook::destroy();
    EXPECT_EQ(RedBook::getDeviceCount(), 0u);
    EXPECT_STREQ(RedBook::getLastError(), "No device is currently open");
}

TEST(RedBook, ADriveThatIsNoCdDriveDoesNotOpen)
{
    // /dev/null can be opened but refuses the drive request, while the second path fails at
    // opening; each leaves the system's own error text.
    const struct
    {
        const char* node;
        const char* error;
    } cases[] = {{"/dev/null", "Inappropriate ioctl for device"},
                 {"/no/such/drive", "No such file or directory"}};
    for (const auto& c : cases)
    {
        LinuxRedBookDevice drive(c.node);
        EXPECT_FALSE(drive.open()) << c.node;
        EXPECT_STREQ(RedBook::getLastError(), c.error) << c.node;
        EXPECT_FALSE(drive.mAcquired);
        // A value no call would write by chance: it must still be 7 after the failed
        // getTrackCount.
        std::uint32_t count = 7;
        float volume = 0.0f;
        // Braced initialisers run in order, so the error text checked after the loop is the one
        // setVolume left.
        const bool results[] = {drive.close(),
                                drive.play(0),
                                drive.stop(),
                                drive.getTrackCount(&count),
                                drive.getVolume(&volume),
                                drive.setVolume(1.0f)};
        for (bool result : results)
        {
            EXPECT_FALSE(result) << c.node;
        }
        EXPECT_EQ(count, 7u);
        EXPECT_STREQ(RedBook::getLastError(), "Device has not been acquired");
    }
}
