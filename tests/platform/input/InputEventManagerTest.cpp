// The registry of input names and codes, plug-in devices and the journaled
// input event signal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fileSystemFunctions.h"
#include "core/process.h"
#include "platform/input/inputEventManager.h"
#include "platform/input/inputTestSupport.h"
#include "platform/posixVolume.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Counts its polls, which shows when the manager calls a device and when it leaves it alone.
struct CountingDevice : InputPluginDevice
{
    explicit CountingDevice(const char* name) : InputPluginDevice(name) {}
    void process() override { ++polls; }
    int polls = 0;
};
} // namespace

TEST(InputEventManager, NamesAndCodesComeFromOneTable)
{
    InputEventManager manager;
    struct Case
    {
        const char* name;
        InputEventType type;
        std::uint32_t code;
    };
    // Several names may share a code, and case is ignored. The type belongs to the name and not to
    // the code: dpadu and upov are both 518, one a button and the other a direction. Numbered
    // buttons follow on from 256, so button47 is 256 + 47 = 303.
    const Case cases[] = {
        {"Enter", SI_KEY, 3},         {"RETURN", SI_KEY, 3},     {"return", SI_KEY, 3},
        {"cmd", SI_KEY, 5},           {"dpadu", SI_BUTTON, 518}, {"upov", SI_POV, 518},
        {"btn_y", SI_BUTTON, 800},    {"numpad7", SI_KEY, 77},   {"F24", SI_KEY, 110},
        {"button47", SI_BUTTON, 303}, {"slider", SI_AXIS, 529},  {"anykey", SI_KEY, 0xFFFE},
        {"rpov2", SI_POV, 535},
    };
    for (const Case& c : cases)
    {
        const VirtualMapEntry* entry = manager.lookupName(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->type, c.type) << c.name;
        EXPECT_EQ(entry->code, c.code) << c.name;
    }
    // The whole name has to match: returnx is not taken for return. button48 is one past the last
    // button, and single characters have no entry in the table.
    for (const char* unknown : {"a", "7", "nomatch", "button48", "", "returnx"})
        EXPECT_EQ(manager.lookupName(unknown), nullptr) << unknown;
    // Far longer than any name in the table; it must simply not be found.
    EXPECT_EQ(manager.lookupName(std::string(300, 'x').c_str()), nullptr);

    // The first name of a code is its name.
    EXPECT_STREQ(manager.lookupCode(3), "return");
    // Code 5 also answers to cmd, as tested above, but the way back yields one fixed name.
    EXPECT_STREQ(manager.lookupCode(5), "alt");
    EXPECT_STREQ(manager.lookupCode(518), "upov");
    EXPECT_STREQ(manager.lookupCode(521), "rpov");
    EXPECT_STREQ(manager.lookupCode(800), "btn_y");
    // A code without a name gives null, so callers have to check before they print it.
    EXPECT_EQ(manager.lookupCode(794), nullptr);
    EXPECT_EQ(manager.lookupCode(33), nullptr);
}

TEST(InputEventManager, PlugInDevicesAreListedPolledAndMatchedWhileEnabled)
{
    InputEventManager manager;
    std::uint32_t type = 0, length = 0;
    // Type numbers for plug-in devices begin at 6, so this is the number the first one will get.
    // Until then every lookup has to fail quietly.
    EXPECT_FALSE(manager.deviceTypeRegistered(6));
    EXPECT_FALSE(manager.matchDeviceName("wand0", type, length));
    EXPECT_EQ(manager.deviceNameOf(6), nullptr);
    manager.processDevices();

    CountingDevice wand("wand");
    // Forty characters go in and 31 are kept, as checked below.
    CountingDevice pedal(std::string(40, 'p').c_str()); // longer than a name holds
    ASSERT_TRUE(manager.registerDevice(&wand));
    ASSERT_TRUE(manager.registerDevice(&pedal));
    // A device already registered is refused, and the types checked next show that it keeps its
    // number.
    EXPECT_FALSE(manager.registerDevice(&wand));
    EXPECT_EQ(wand.getDeviceType(), 6u);
    EXPECT_EQ(pedal.getDeviceType(), 7u);
    EXPECT_EQ(std::string(pedal.getDeviceName()), std::string(31, 'p'));

    // Matches the name without regard to case and ignores the number after it. The length of 4
    // covers the letters of WAND, so the caller can go on to read the 3.
    EXPECT_TRUE(manager.matchDeviceName("WAND3", type, length));
    EXPECT_EQ(type, 6u);
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(manager.deviceNameOf(6), "wand");
    manager.processDevices();
    EXPECT_EQ(wand.polls, 1);

    // Disabling hides a device without unregistering it: it is not polled, and its name and type
    // are no longer found.
    wand.setEnabled(false);
    manager.processDevices();
    EXPECT_EQ(wand.polls, 1);
    EXPECT_FALSE(manager.matchDeviceName("wand0", type, length));
    EXPECT_FALSE(manager.deviceTypeRegistered(6));
    EXPECT_EQ(manager.deviceNameOf(6), nullptr);
    // The pedal was polled both times, so a disabled device does not hold up the ones after it.
    EXPECT_EQ(pedal.polls, 2);

    manager.unregisterDevice(&pedal);
    manager.processDevices();
    EXPECT_EQ(pedal.polls, 2);
}

TEST(InputEventManager, PollingFollowsTheProcessSignal)
{
    InputEventManager manager;
    CountingDevice wand("wand");
    manager.registerDevice(&wand);
    manager.startPolling();
    // A second start must not connect a second time, or the single notification below would poll
    // twice.
    manager.startPolling();
    Process::processSignal().notify();
    EXPECT_EQ(wand.polls, 1);
    // One stop is enough even after two starts; they are not counted.
    manager.stopPolling();
    Process::processSignal().notify();
    EXPECT_EQ(wand.polls, 1);
}

TEST(InputEventManager, RecordedEventsTakeAnIdAndThirtyFourBytes)
{
    // An empty folder of its own, so the size measured at the end comes from this run alone.
    const fs::path root = test::freshFolder("input_journal");
    ASSERT_TRUE(Quenor::FS::mount(String("ijr"), Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(
                                                     String(root.string().c_str())))));
    {
        test::InputEventLog log;
        InputEventRecord record;
        record.deviceInst = 2;
        record.fValue = 1.0f;
        record.deviceType = JoystickDeviceType;
        record.objType = SI_BUTTON;
        // KEY_BUTTON0 is 256, so the posted code is expected to be 257.
        record.objInst = KEY_BUTTON0 + 1;
        record.action = SI_MAKE;
        // Canvases of other tests lock the journal of the run.
        Journal::undoDisableForTests();
        Journal::Record("ijr:/input.jrn");
        // Goes through the global manager, whose signal is both journaled and heard by the log.
        gInputEventManager->postInputEvent(record);
        gInputEventManager->postInputEvent(record);
        // Recording has to end before the file is measured.
        Journal::Stop();
        // Recording does not swallow the events: listeners still get each of them once.
        ASSERT_EQ(log.events.size(), 2u);
        EXPECT_EQ(log.events[0], (test::PostedEvent{2, 1.0f, JoystickDeviceType, SI_BUTTON, 257, SI_MAKE}));
    }
    // Four bytes stand at the start of the file, then each event adds a 4-byte id and its 34
    // bytes: 4 + 2 * 38 = 80. A change to the fields written changes this size.
    EXPECT_EQ(fs::file_size(root / "input.jrn"), 4u + 2u * (4u + 34u));
    // The volume is unmounted before its folder is deleted.
    Quenor::FS::unmount(String("ijr"));
    fs::remove_all(root);
}
