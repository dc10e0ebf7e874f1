// Devices as the platform may describe them: odd axis ranges, more objects
// than counted, no objects at all, and a buffer that overflowed.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/input/dInputDevice.h"
#include "platform/input/inputTestSupport.h"
#include "support/logCapture.h"

namespace
{
using SdlInput::ObjectKind;
using SdlInput::Result;

// A platform device whose description and readings the test sets.
struct ScriptedDevice : SdlInput::Device
{
    // One scripted object. The order of these in the vector matters, because the readings are
    // matched to the data format by position.
    struct Object
    {
        SdlInput::ObjectInstance instance;
        // False makes getRange() report no range. The reading is then posted unscaled: the Z axis
        // below holds -5 and posts -5.0.
        bool ranged;
        std::int32_t minimum, maximum;
        // Raw bits of the reading. A negative axis value is cast to unsigned here and copied out
        // as four bytes; a button gives its low byte only.
        std::uint32_t value;
    };
    SdlInput::Capabilities caps;
    std::vector<Object> objects;
    // Filled by setDataFormat(), one offset for each object the device chose to read, so it can be
    // shorter than objects.
    std::vector<std::uint32_t> offsets;
    // One element answers one getBufferedData() call, with the result code and the entries that go
    // with it.
    std::deque<std::pair<Result, std::vector<SdlInput::BufferedEntry>>> batches;

    SdlInput::Capabilities getCapabilities() const override { return caps; }
    std::vector<SdlInput::ObjectInstance> enumObjects() const override
    {
        std::vector<SdlInput::ObjectInstance> list;
        for (const Object& object : objects)
            list.push_back(object.instance);
        return list;
    }
    bool getRange(const SdlInput::ObjectInstance& instance, std::int32_t& minimum,
                  std::int32_t& maximum) const override
    {
        // The type word holds the kind bits and the object number, so objects need distinct
        // numbers to get their own range. An object without a range falls through to false and
        // leaves both outputs untouched.
        for (const Object& object : objects)
            if (object.instance.typeWord == instance.typeWord && object.ranged)
            {
                minimum = object.minimum;
                maximum = object.maximum;
                return true;
            }
        return false;
    }
    void setDataFormat(const std::vector<SdlInput::ObjectInstance>&, const std::vector<std::uint32_t>& at,
                       std::uint32_t) override
    {
        // The object list is ignored. getState() takes offset i to belong to objects[i], which
        // holds as long as the device keeps the order of enumObjects().
        offsets = at;
    }
    Result acquire() override { return Result::Ok; }
    Result unacquire() override { return Result::Ok; }
    Result poll() override { return Result::Ok; }
    Result getState(std::uint8_t* buffer, std::uint32_t size) override
    {
        // Runs over the offsets and not the objects: an object past the counted ones has no offset
        // and must not be written.
        for (std::size_t i = 0; i < offsets.size(); ++i)
        {
            const bool isByte = objects[i].instance.kind == ObjectKind::Button;
            // The last byte written has to lie inside the buffer. An axis at offset 12 needs a
            // size of at least 16, a button there only 13.
            EXPECT_LE(offsets[i] + (isByte ? 1u : 4u), size);
            if (isByte)
                buffer[offsets[i]] = static_cast<std::uint8_t>(objects[i].value);
            else
                std::memcpy(buffer + offsets[i], &objects[i].value, 4);
        }
        return Result::Ok;
    }
    Result getBufferedData(SdlInput::BufferedEntry* entries, std::uint32_t& count) override
    {
        // A drained script answers Ok with zero entries, which lets a caller that reads until
        // nothing is left come to an end.
        if (batches.empty())
        {
            count = 0;
            return Result::Ok;
        }
        // The structured binding copies the pair, so the entries stay valid after pop_front()
        // destroys the queued one.
        auto [result, batch] = batches.front();
        batches.pop_front();
        count = static_cast<std::uint32_t>(batch.size());
        std::copy(batch.begin(), batch.end(), entries);
        return result;
    }
    bool createRumbleEffect(const char*) override { return false; }
    Result startRumble(const char*, std::int32_t, std::int32_t, std::int32_t) override
    {
        return Result::Failed;
    }
    bool isGone() const override { return false; }
};

// Builds an axis description with the number placed from bit 8 up: number 1 adds 0x100 to the axis
// bits. This keeps the type words distinct for getRange().
SdlInput::ObjectInstance axis(ObjectKind kind, std::uint32_t number)
{
    return {kind, SdlInput::ObjectAxisBits | (number << 8), 0};
}

// Takes the script over, so a test must finish setting it up before this call. create() comes
// before acquire(), and both must succeed before process() has anything to read.
std::unique_ptr<DInputDevice> opened(std::unique_ptr<ScriptedDevice> device, std::uint32_t typeWord)
{
    SdlInput::DeviceInstance instance;
    instance.deviceType = typeWord;
    auto result = std::make_unique<DInputDevice>(instance, std::move(device));
    EXPECT_TRUE(result->create());
    EXPECT_TRUE(result->acquire());
    return result;
}
} // namespace

TEST(DInputDeviceRanges, AxisValuesFollowTheirRange)
{
    // Device numbers are counted across instances; starting afresh keeps this test independent of
    // the devices made before it.
    DInputDevice::resetDeviceCounters();
    test::InputEventLog log;
    auto device = std::make_unique<ScriptedDevice>();
    // Two axes more or less would not show here, but the 4 is one less than the five objects
    // listed below. CapsPolled has the readings fetched through getState().
    device->caps = {SdlInput::CapsPolled, SdlInput::DeviceTypeJoystick, 4, 0, 0};
    // For a ranged axis the middle becomes 0 and the ends -1 and 1: 5 in -10 to 10 lies halfway
    // from the middle to the end and gives 0.5. The widest range spans 4294967294, more than a
    // signed 32-bit difference can hold.
    device->objects = {
        {axis(ObjectKind::XAxis, 0), true, 100, 100, 100},                    // empty range
        {axis(ObjectKind::YAxis, 1), true, INT_MIN + 1, INT_MAX, 0x7FFFFFFF}, // the widest one
        {axis(ObjectKind::ZAxis, 2), false, 0, 0, static_cast<std::uint32_t>(-5)},
        {axis(ObjectKind::RxAxis, 3), true, -10, 10, 5},
        {axis(ObjectKind::RyAxis, 4), true, 0, 1, 1}, // beyond the counted four
    };
    auto joystick = opened(std::move(device), SdlInput::DeviceTypeJoystick);
    EXPECT_EQ(joystick->getObjectInfos().size(), 4u);
    EXPECT_TRUE(joystick->process());
    // One event for each counted axis. The Y axis is covered by this count only; its value is not
    // compared.
    ASSERT_EQ(log.events.size(), 4u);
    // Minimum and maximum are equal, so there is no span to divide by, and the axis has to read as
    // zero.
    EXPECT_FLOAT_EQ(log.ofCode(SI_XAXIS)[0].value, 0.0f);
    EXPECT_FLOAT_EQ(log.ofCode(SI_ZAXIS)[0].value, -5.0f);
    EXPECT_FLOAT_EQ(log.ofCode(SI_RXAXIS)[0].value, 0.5f);
    EXPECT_TRUE(log.ofCode(SI_RYAXIS).empty());
}

TEST(DInputDeviceRanges, ADeviceWithoutObjectsPostsNothing)
{
    test::InputEventLog log;
    // The two types take different paths: the joystick is polled for its state, while the mouse,
    // without CapsPolled, reads buffered entries.
    for (const std::uint32_t type : {SdlInput::DeviceTypeJoystick, SdlInput::DeviceTypeMouse})
    {
        auto device = std::make_unique<ScriptedDevice>();
        device->caps = {type == SdlInput::DeviceTypeJoystick ? SdlInput::CapsPolled : 0u, type, 0, 0, 0};
        // Entries at offsets 0 and 4 although no object exists, so there is not even a first
        // object to fall back on.
        device->batches.push_back({Result::Ok, {{0, 5}, {4, 7}}});
        auto empty = opened(std::move(device), type);
        EXPECT_TRUE(empty->process());
        // The second round matters because a first read may only remember the state, and a change
        // would be posted on the next one.
        EXPECT_TRUE(empty->process());
    }
    EXPECT_TRUE(log.events.empty());
}

TEST(DInputDeviceRanges, AnOverflowedBufferStillDeliversItsEntries)
{
    DInputDevice::resetDeviceCounters();
    test::InputEventLog log;
    auto device = std::make_unique<ScriptedDevice>();
    // Two axes and one button. No polling flag, so the events come from the batches and not from
    // the zero readings of the objects.
    device->caps = {0, SdlInput::DeviceTypeMouse, 2, 1, 0};
    device->objects = {{axis(ObjectKind::XAxis, 0), false, 0, 0, 0},
                       {axis(ObjectKind::YAxis, 1), false, 0, 0, 0},
                       {{ObjectKind::Button, SdlInput::ObjectButtonBits, 0}, false, 0, 0, 0}};
    // With four bytes for each axis, X lies at offset 0, Y at 4 and the button at 8. The unsigned
    // -3 must come back as -3.0, and 0x80 counts as pressed and posts 1.0.
    device->batches.push_back({Result::BufferOverflow, {{0, static_cast<std::uint32_t>(-3)}, {8, 0x80}}});
    // Must be fetched by the same process() call as the overflowed batch, since the test calls it
    // just once. Offset 99 belongs to no object.
    device->batches.push_back({Result::Ok, {{4, 2}, {99, 1}}});
    auto mouse = opened(std::move(device), SdlInput::DeviceTypeMouse);
    // Begins after the device is opened, so that it holds only what process() writes.
    test::LogCapture lines;
    EXPECT_TRUE(mouse->process());
    EXPECT_TRUE(
        lines.contains(ConsoleLogEntry::Error,
                       "DInputDevice::processAsync -- mouse0 input device's event buffer overflowed!"));
    // An entry of no known object counts as the first object.
    const std::vector<test::PostedEvent> expected = {
        {0, -3.0f, MouseDeviceType, SI_AXIS, SI_XAXIS, SI_MOVE},
        {0, 1.0f, MouseDeviceType, SI_BUTTON, KEY_BUTTON0, SI_MAKE},
        {0, 2.0f, MouseDeviceType, SI_AXIS, SI_YAXIS, SI_MOVE},
        {0, 1.0f, MouseDeviceType, SI_AXIS, SI_XAXIS, SI_MOVE},
    };
    // Compares the order too: entries are posted as they were buffered, the overflowed batch
    // first.
    EXPECT_EQ(log.events, expected);
}

TEST(DInputDeviceRanges, TheKeyboardDescribesKeysButPostsNothing)
{
    test::InputEventLog log;
    SdlInput::DeviceInstance instance;
    instance.deviceType = SdlInput::DeviceTypeKeyboard;
    // Built without a platform device, yet create() and acquire() must succeed, because a
    // keyboard's key descriptions do not come from one.
    DInputDevice keyboard(instance);
    ASSERT_TRUE(keyboard.create());
    ASSERT_TRUE(keyboard.acquire());
    EXPECT_FALSE(keyboard.getObjectInfos().empty());
    EXPECT_EQ(keyboard.getObjectInfos()[0].kind, SI_KEY);
    EXPECT_EQ(keyboard.getObjectInfos()[0].code, 9u); // scan code 1, escape
    // Having nothing to post is no failure: process() still returns true.
    EXPECT_TRUE(keyboard.process());
    EXPECT_TRUE(log.events.empty());
    // No axes give an empty text, not a count of zero.
    EXPECT_EQ(keyboard.getJoystickAxesText(), "");
}
