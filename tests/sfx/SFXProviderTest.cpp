// Sound device providers: initialisation of every created provider, the
// usable list (newest first), lookups without case and device selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sfx/sfxProvider.h"

namespace
{
/// A provider whose devices are given; createDevice answers the record it
/// found through selected instead of making a device.
class TestProvider : public SFXProvider
{
public:
    TestProvider(const char* name, std::vector<std::string> devices) : SFXProvider(name), mDevices(devices) {}

    // A provider without devices is initialised but never lists itself, so it cannot be found by
    // name. The counter goes up in either case, which lets the tests tell "not listed" from "not
    // run".
    void init() override
    {
        ++inits;
        for (const std::string& device : mDevices)
        {
            auto* info = new SFXDeviceInfo;
            info->driver = "TestDriver";
            info->name = device.c_str();
            info->maxBuffers = 8;
            mDeviceInfo.push_back(info);
        }
        if (!mDevices.empty())
            addToList(this);
    }
    // Returns null even when the name was found, so tests read the outcome from selected.
    SFXDevice* createDevice(const String& deviceName, bool, std::int32_t) override
    {
        selected = lookupDevice(deviceName);
        return nullptr;
    }

    std::int32_t inits = 0;
    SFXDeviceInfo* selected = nullptr;

private:
    std::vector<std::string> mDevices;
};

TEST(SFXProvider, UsableProvidersAreListedNewestFirstAndFoundWithoutCase)
{
    auto a = std::make_unique<TestProvider>("ProviderA", std::vector<std::string>{"A1"});
    auto b = std::make_unique<TestProvider>("OpenAL", std::vector<std::string>{"B1", "B2"});
    auto none = std::make_unique<TestProvider>("Silent", std::vector<std::string>{});
    SFXProvider::initAll();
    // The inits wait for the first question about the list.
    EXPECT_EQ(a->inits, 0);
    EXPECT_EQ(none->inits, 0);

    std::vector<std::string> listed;
    // Asking for the first entry is what runs the waiting inits, so the counters are checked
    // before this loop and again after it.
    for (SFXProvider* p = SFXProvider::firstInList(); p; p = p->nextInList())
        listed.push_back(p->getName().c_str());
    EXPECT_EQ(listed, (std::vector<std::string>{"OpenAL", "ProviderA"}));
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(none->inits, 1);
    EXPECT_EQ(SFXProvider::findByName("openal"), b.get());
    EXPECT_EQ(SFXProvider::findByName("PROVIDERA"), a.get());
    EXPECT_EQ(SFXProvider::findByName("Silent"), nullptr);
    EXPECT_EQ(SFXProvider::findByName(""), nullptr);

    // A deleted provider leaves both lists.
    b.reset();
    EXPECT_EQ(SFXProvider::firstInList(), a.get());
    EXPECT_EQ(SFXProvider::findByName("OpenAL"), nullptr);
    SFXProvider::initAll();
    EXPECT_EQ(SFXProvider::firstInList(), a.get());
    EXPECT_EQ(a->inits, 2);
    // The second init adds the provider again, yet the list holds it once and it is not linked to
    // itself.
    EXPECT_EQ(a->nextInList(), nullptr);
    a.reset();
    none.reset();
    // The lists are shared by all tests in the process, so the providers are destroyed here and
    // the list is left empty.
    EXPECT_EQ(SFXProvider::firstInList(), nullptr);
}

TEST(SFXProvider, WaitingInitsRunOnceForTheProvidersThatStillExist)
{
    auto kept = std::make_unique<TestProvider>("Kept", std::vector<std::string>{"K1"});
    auto gone = std::make_unique<TestProvider>("Gone", std::vector<std::string>{"G1"});
    SFXProvider::initAll();
    gone.reset();
    // Made after initAll: not among the waiting inits.
    auto later = std::make_unique<TestProvider>("Later", std::vector<std::string>{"L1"});
    // This is the first question since initAll, so it runs the waiting inits. The destroyed
    // provider has already been taken off them.
    EXPECT_EQ(SFXProvider::whyUnavailable("Gone"), "no such provider");
    EXPECT_EQ(kept->inits, 1);
    EXPECT_EQ(later->inits, 0);
    EXPECT_EQ(SFXProvider::findByName("Kept"), kept.get());
    // Exists but was never initialised, so it has not listed itself.
    EXPECT_EQ(SFXProvider::findByName("Later"), nullptr);
    EXPECT_EQ(kept->inits, 1);
    // Dropped inits never run.
    SFXProvider::initAll();
    SFXProvider::dropPendingInit();
    // Kept is still listed from its earlier init. Dropping the waiting inits does not clear what
    // is already in the list.
    EXPECT_EQ(SFXProvider::firstInList(), kept.get());
    EXPECT_EQ(kept->inits, 1);
    EXPECT_EQ(later->inits, 0);
}

TEST(SFXProvider, DeviceSelectionByName)
{
    TestProvider provider("Selecting", {"First Device", "Second Device"});
    provider.init();
    struct Case
    {
        const char* name;
        const char* selected;
    };
    // An empty name selects the first device, a known name matches without regard to case, and an
    // unknown one selects nothing instead of falling back to the first.
    const Case cases[] = {
        {"", "First Device"},
        {"second device", "Second Device"},
        {"Third Device", nullptr},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, otherwise the record found by the case before could pass for this
        // one's answer.
        provider.selected = nullptr;
        EXPECT_EQ(provider.createDevice(c.name, false, 8), nullptr);
        if (c.selected)
        {
            ASSERT_NE(provider.selected, nullptr) << c.name;
            EXPECT_STREQ(provider.selected->name.c_str(), c.selected);
        }
        else
            EXPECT_EQ(provider.selected, nullptr) << c.name;
    }
    ASSERT_EQ(provider.getDeviceInfo().size(), 2u);

    TestProvider empty("Empty", {});
    empty.init();
    // The empty name normally means the first device. Without any devices the answer has to be
    // null.
    empty.createDevice("", false, 8);
    EXPECT_EQ(empty.selected, nullptr);
}
} // namespace
