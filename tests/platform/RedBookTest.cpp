#include <gtest/gtest.h>

#include <string>

#include "platform/redbook.h"
#include "support/consoleFunctionCall.h"

namespace
{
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
    RedBook::installDevices();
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
