// Reading one platform input device and turning its changes into events.
#include "platform/input/dInputDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/log/log.h"
#include "platform/input/event.h"
#include "platform/input/inputEventManager.h"

namespace
{
using SdlInput::ObjectKind;
using SdlInput::Result;

// Reads one input device and turns its state into input events. create() opens the device and lays
// out its objects in a packed data block; acquire() must then succeed before process() delivers
// anything. Polled devices are read as whole snapshots and compared with the previous one, others
// through a queue of buffered changes, and both ways end in buildEvent() and postEvent(). The
// object lists, offsets and infos run parallel, so one index means the same object in each. These
// counters number the devices of each type until resetDeviceCounters() starts them again.
std::uint32_t gDeviceCounters[4] = {};

// This pair together marks an axis that reported no range; buildEvent() then passes the raw value
// on unscaled.
constexpr std::int32_t kNoRangeMinimum = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kNoRangeMaximum = 0x7FFFFFFF;
constexpr std::uint32_t kBufferedEntries = 128;

// Scan-code runs: first scan code, last scan code, first key code.
struct ScanRun
{
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t keyCode;
};
// Within a run both codes rise together, so one entry serves both directions. Scan code 5 lies in
// {2, 10, 24} and gives key code 24 + 3 = 27; key code 27 leads back to 2 + 3 = 5. Runs must
// overlap neither in scan codes nor in key codes, as the first match wins.
constexpr ScanRun kScanRuns[] = {
    {1, 1, 9},      {2, 10, 24},     {11, 11, 23},    {12, 13, 60},   {14, 15, 1},     {16, 16, 49},
    {17, 17, 55},   {18, 18, 37},    {19, 19, 50},    {20, 20, 52},   {21, 21, 57},    {22, 22, 53},
    {23, 23, 41},   {24, 25, 47},    {26, 27, 62},    {28, 28, 3},    {29, 29, 113},   {30, 30, 33},
    {31, 31, 51},   {32, 32, 36},    {33, 35, 38},    {36, 38, 42},   {39, 40, 65},    {41, 41, 59},
    {42, 42, 117},  {43, 43, 64},    {44, 44, 58},    {45, 45, 56},   {46, 46, 35},    {47, 47, 54},
    {48, 48, 34},   {49, 49, 46},    {50, 50, 45},    {51, 53, 67},   {54, 54, 118},   {55, 55, 80},
    {56, 56, 115},  {57, 57, 10},    {58, 58, 8},     {59, 68, 87},   {69, 70, 111},   {71, 73, 77},
    {74, 74, 83},   {75, 77, 74},    {78, 78, 81},    {79, 81, 71},   {82, 82, 70},    {83, 83, 84},
    {86, 86, 128},  {87, 88, 97},    {100, 102, 99},  {156, 156, 86}, {157, 157, 114}, {179, 179, 82},
    {181, 181, 85}, {183, 183, 19},  {184, 184, 116}, {197, 197, 7},  {199, 199, 14},  {200, 200, 16},
    {201, 201, 12}, {203, 203, 15},  {205, 205, 17},  {207, 207, 13}, {208, 208, 18},  {209, 209, 11},
    {210, 211, 20}, {219, 221, 119},
};

// Direction bits of a hat: 1 up, 2 right, 4 down, 8 left.
std::uint32_t povBits(std::uint32_t value)
{
    static constexpr std::uint32_t kBits[] = {1, 3, 2, 6, 4, 12, 8, 9};
    // A low word of 0xFFFF means the hat is centred, so no direction bit is set.
    if ((value & 0xFFFF) == 0xFFFF)
        return 0;
    // The angle is in hundredths of a degree and each step is 45 degrees: 9000 / 4500 = 2 gives
    // right, 13500 gives index 3, right and down. The mask keeps the index inside the table, so
    // 36000 wraps round to up.
    return kBits[(value / 4500) & 7];
}

std::uint32_t axisCode(ObjectKind kind)
{
    switch (kind)
    {
    case ObjectKind::XAxis:
        return SI_XAXIS;
    case ObjectKind::YAxis:
        return SI_YAXIS;
    case ObjectKind::ZAxis:
        return SI_ZAXIS;
    case ObjectKind::RxAxis:
        return SI_RXAXIS;
    case ObjectKind::RyAxis:
        return SI_RYAXIS;
    case ObjectKind::RzAxis:
        return SI_RZAXIS;
    case ObjectKind::Slider:
        return SI_SLIDER;
    // Zero tells enumerateObjects() that the object is not an axis.
    default:
        return 0;
    }
}

const char* acquireFailure(Result result)
{
    switch (result)
    {
    case Result::AccessDenied:
        return "Other app has priority";
    case Result::NotInitialized:
        return "Not initialized";
    case Result::InvalidParam:
        return "Invalid parameter";
    case Result::AlreadyAcquired:
        return "Already acquired";
    default:
        return "Unknown error";
    }
}

const char* rumbleFailure(Result result)
{
    switch (result)
    {
    case Result::NotAcquired:
        return "DIERR_NOTACQUIRED";
    case Result::InputLost:
        return "DIERR_INPUTLOST";
    case Result::InvalidParam:
        return "DIERR_INVALIDPARAM";
    default:
        return "Unknown Error";
    }
}
} // namespace

// ---- Tables

void DInputDevice::resetDeviceCounters()
{
    std::fill(std::begin(gDeviceCounters), std::end(gDeviceCounters), 0u);
}

std::uint32_t DInputDevice::scanCodeToKeyCode(std::uint32_t scanCode)
{
    for (const ScanRun& run : kScanRuns)
        if (scanCode >= run.first && scanCode <= run.last)
            return run.keyCode + (scanCode - run.first);
    // Zero stands for a scan code without a key code.
    return 0;
}

std::uint32_t DInputDevice::keyCodeToScanCode(std::uint32_t keyCode)
{
    for (const ScanRun& run : kScanRuns)
        if (keyCode >= run.keyCode && keyCode <= run.keyCode + std::uint32_t(run.last - run.first))
            return run.first + (keyCode - run.keyCode);
    return 0;
}

// ---- Life

DInputDevice::DInputDevice(const SdlInput::DeviceInstance& instance, std::unique_ptr<SdlInput::Device> device)
    : mInstance(instance), mDevice(std::move(device))
{
    const char* stem = "unknown";
    // Only the low byte selects the type; the higher bits are ignored.
    switch (instance.deviceType & 0xFF)
    {
    case 0x12:
        mDeviceType = MouseDeviceType;
        stem = "mouse";
        break;
    case 0x13:
        mDeviceType = KeyboardDeviceType;
        stem = "keyboard";
        break;
    case 0x14:
    case 0x15:
    case 0x16:
        mDeviceType = JoystickDeviceType;
        stem = "joystick";
        break;
    default:
        mDeviceType = UnknownDeviceType;
        break;
    }
    // The type is the index into gDeviceCounters, so its values must stay below 4. The name is
    // built from the narrowed 8-bit number, so name and mDeviceID agree.
    mDeviceID = static_cast<std::uint8_t>(gDeviceCounters[mDeviceType]++);
    std::snprintf(mName, sizeof(mName), "%s%u", stem, unsigned(mDeviceID));
}

DInputDevice::~DInputDevice()
{
    // Release comes before the device object is destroyed, and the name is cleared last because
    // unacquire() still logs it.
    unacquire();
    mForceFeedbackAxes = 0;
    mHasEffect = false;
    mDevice.reset();
    mName[0] = '\0';
}

bool DInputDevice::create()
{
    // A device handed to the constructor is kept; otherwise it is opened here from the instance.
    if (!mDevice)
        mDevice = SdlInput::openDevice(mInstance);
    if (!mDevice)
    {
        Log::printLine("  CreateDevice failed for the %s input device!", mName);
        return false;
    }
    mCaps = mDevice->getCapabilities();
    if (!enumerateObjects())
    {
        Log::errorLine("  Failed to set the data format for the %s input device.", mName);
        return false;
    }
    Log::printLine("   %s input device created.", mName);
    return true;
}

bool DInputDevice::enumerateObjects()
{
    // Added up in 64 bits so that large reported counts cannot wrap to a small capacity.
    const std::uint64_t capacity = std::uint64_t(mCaps.axes) + mCaps.buttons + mCaps.povs;
    std::vector<SdlInput::ObjectInstance> objects = mDevice->enumObjects();
    // Devices report more objects than they counted at times; only the
    // counted ones get a place.
    mObjCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, objects.size()));

    std::uint32_t offset = 0;
    std::uint32_t buttonNumber = 0, povNumber = 0, otherNumber = 0;
    for (const SdlInput::ObjectInstance& object : objects)
    {
        // Unknown objects take neither a place nor an offset, so the lists can end up shorter than
        // mObjCount, which is corrected after the loop.
        if (object.kind == ObjectKind::Unknown)
            continue;
        if (mObjectInstances.size() == mObjCount)
            break;
        const bool isButton = (object.typeWord & SdlInput::ObjectButtonBits) != 0;
        // Buttons take one byte, everything else four bytes on a four-byte boundary. Two axes, two
        // buttons and a hat land at 0, 4, 8, 9 and 12, since 10 is rounded up to 12.
        if (!isButton)
            offset = (offset + 3) & ~3u;
        mObjectInstances.push_back(object);
        mDataOffsets.push_back(offset);
        offset += isButton ? 1 : 4;

        ObjectInfo info;
        switch (object.kind)
        {
        case ObjectKind::Button:
            info.kind = SI_BUTTON;
            // Buttons and hats are numbered in the order the device lists them, not by their
            // instance numbers.
            info.code = KEY_BUTTON0 + buttonNumber++;
            break;
        case ObjectKind::Pov:
            info.kind = SI_POV;
            info.code = povNumber++;
            break;
        case ObjectKind::Key:
            info.kind = SI_KEY;
            info.code = scanCodeToKeyCode(SdlInput::objectInstance(object.typeWord));
            break;
        default:
            if (const std::uint32_t code = axisCode(object.kind))
            {
                info.kind = SI_AXIS;
                info.code = code;
            }
            else
                info.code = otherNumber++;
            break;
        }
        // Remembers the offsets of the first two X or Y axes that can exert force. Their number
        // later decides whether rumble works and whether it has a direction.
        if ((object.kind == ObjectKind::XAxis || object.kind == ObjectKind::YAxis) && object.maxForce != 0 &&
            mForceFeedbackAxes < 2)
            mForceFeedbackOffsets[mForceFeedbackAxes++] = mDataOffsets.back();

        info.minimum = kNoRangeMinimum;
        info.maximum = kNoRangeMaximum;
        if (info.kind != SI_BUTTON && info.kind != SI_KEY && info.kind != SI_POV)
        {
            std::int32_t minimum = 0, maximum = 0;
            // When the device gives no range, the two markers set above stay in place.
            if (mDevice->getRange(object, minimum, maximum))
            {
                info.minimum = minimum;
                info.maximum = maximum;
            }
        }
        mObjectInfo.push_back(info);
    }
    // From here on the count equals the length of the parallel lists, which the reading loops rely
    // on for their indexes.
    mObjCount = static_cast<std::uint32_t>(mObjectInstances.size());
    mDataSize = (offset + 3) & ~3u;
    // Two zeroed snapshots, so that the newest can be compared with the one before; buffered
    // devices do not need them.
    if (isPolled())
    {
        mStates[0].assign(mDataSize, 0);
        mStates[1].assign(mDataSize, 0);
    }
    // The device must get exactly the offsets kept here, because buffered entries are matched by
    // offset and snapshots are read at them.
    mDevice->setDataFormat(mObjectInstances, mDataOffsets, mDataSize);
    return true;
}

// ---- Acquisition

bool DInputDevice::acquire()
{
    if (!mDevice)
        return false;
    // Repeated calls succeed without touching the device. Code that has lost the device must
    // therefore clear mAcquired before calling acquire() again.
    if (mAcquired)
        return true;
    const Result result = mDevice->acquire();
    if (result != Result::Ok)
    {
        Log::warnLine("%s input device NOT acquired: %s", mName, acquireFailure(result));
        return false;
    }
    Log::printLine("%s input device acquired.", mName);
    mAcquired = true;
    return true;
}

bool DInputDevice::unacquire()
{
    if (!mDevice)
        return false;
    if (!mAcquired)
        return true;
    if (mDevice->unacquire() != Result::Ok)
    {
        Log::warnLine("%s input device NOT unacquired.", mName);
        // mAcquired stays true after a failed release, so a later call tries again.
        return false;
    }
    Log::printLine("%s input device unacquired.", mName);
    mAcquired = false;
    return true;
}

// ---- Reading

bool DInputDevice::process()
{
    if (!mAcquired)
        return false;
    return isPolled() ? processPolled() : processAsync();
}

bool DInputDevice::processAsync()
{
    SdlInput::BufferedEntry entries[kBufferedEntries];
    // Reads batches until the device returns no more entries, so one call can handle more than
    // kBufferedEntries changes.
    for (;;)
    {
        std::uint32_t count = kBufferedEntries;
        const Result result = mDevice->getBufferedData(entries, count);
        switch (result)
        {
        case Result::Ok:
            break;
        case Result::BufferOverflow:
            // The overflow is only logged; the entries that did arrive are still turned into
            // events below.
            Log::errorLine("DInputDevice::processAsync -- %s input device's event buffer overflowed!", mName);
            break;
        case Result::NotAcquired:
            mAcquired = false;
            return false;
        case Result::InputLost:
            // Cleared first, or acquire() would return at once. Even when the device is regained
            // this call returns false, and reading resumes with the next process().
            mAcquired = false;
            acquire();
            return false;
        case Result::InvalidParam:
            Log::errorLine(
                "DInputDevice::processAsync -- Invalid parameter passed to GetDeviceData of the %s "
                "input device!",
                mName);
            return false;
        default:
            return false;
        }
        if (count == 0)
            return true;
        // With no objects there is nothing to match, but the queue is still read until it is
        // empty.
        if (mObjCount == 0)
            continue;
        for (std::uint32_t i = 0; i < count && i < kBufferedEntries; ++i)
        {
            std::uint32_t object = 0;
            for (std::uint32_t j = 0; j < mObjCount; ++j)
                if (mDataOffsets[j] == entries[i].offset)
                {
                    object = j;
                    break;
                }
            buildEvent(object, entries[i].value, entries[i].value);
        }
    }
}

bool DInputDevice::processPolled()
{
    Result result = mDevice->poll();
    // Picks the snapshot that mPrevState does not point to; on the first read, with mPrevState
    // null, that is mStates[0]. A failed read leaves mPrevState alone, so the next good one is
    // compared with the last good state.
    std::vector<std::uint8_t>& next = mPrevState == &mStates[0] ? mStates[1] : mStates[0];
    if (result == Result::Ok)
        result = mDevice->getState(next.data(), mDataSize);
    switch (result)
    {
    case Result::Ok:
        break;
    case Result::Pending:
        Log::warnLine("DInputDevice::processPolled -- Data not yet available for the %s input device!",
                      mName);
        return false;
    case Result::NotAcquired:
        Log::errorLine(
            "DInputDevice::processPolled -- GetDeviceState called when %s input device is not acquired!",
            mName);
        return false;
    case Result::InputLost:
        mAcquired = false;
        acquire();
        return false;
    case Result::InvalidParam:
        Log::errorLine(
            "DInputDevice::processPolled -- invalid parameter passed to GetDeviceState on %s input device!",
            mName);
        return false;
    default:
        return false;
    }

    // Reads one object out of a snapshot, one byte for buttons and four for the rest. Values past
    // the end read as 0. The size test subtracts only after checking the offset, so it cannot
    // wrap, and memcpy avoids an unaligned read.
    auto valueAt = [](const std::vector<std::uint8_t>& state, std::uint32_t offset, bool isByte)
    {
        if (isByte)
            return offset < state.size() ? std::uint32_t(state[offset]) : 0u;
        std::uint32_t value = 0;
        if (offset <= state.size() && state.size() - offset >= 4)
            std::memcpy(&value, state.data() + offset, 4);
        return value;
    };
    for (std::uint32_t i = 0; i < mObjCount; ++i)
    {
        const ObjectInfo& info = mObjectInfo[i];
        const bool isByte = (mObjectInstances[i].typeWord & SdlInput::ObjectButtonBits) != 0;
        const std::uint32_t value = valueAt(next, mDataOffsets[i], isByte);
        if (info.kind == SI_BUTTON || info.kind == SI_POV)
        {
            // Without an earlier snapshot there is no change to report, so the first read only
            // sets the baseline for buttons and hats.
            if (!mPrevState)
                continue;
            const std::uint32_t previous = valueAt(*mPrevState, mDataOffsets[i], isByte);
            // Only the low 16 bits are compared, so 0xFFFF and 0xFFFFFFFF, both a centred hat, do
            // not count as a change.
            if ((value & 0xFFFF) != (previous & 0xFFFF))
                buildEvent(i, value, previous);
        }
        else
            buildEvent(i, value, value);
    }
    // Swaps the roles of the two snapshots without copying; next refers to a member, so the
    // pointer stays valid after this call.
    mPrevState = &next;
    return true;
}

void DInputDevice::postEvent(std::uint32_t objectType, std::uint32_t code, std::uint32_t action, float value)
{
    // Without an event manager the event is dropped, not queued.
    if (!gInputEventManager)
        return;
    gInputEventManager->getInputEventSignal().trigger(
        mDeviceID, value, 0.0f, 0.0f, 0.0f, 0, mDeviceType, static_cast<std::uint16_t>(objectType), 0,
        static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(action), 0);
}

void DInputDevice::buildEvent(std::uint32_t index, std::uint32_t newValue, std::uint32_t oldValue)
{
    if (index >= mObjectInfo.size())
        return;
    const ObjectInfo& info = mObjectInfo[index];
    switch (info.kind)
    {
    case SI_BUTTON:
    {
        // The high bit of the button's byte is the pressed state.
        const bool down = (newValue & 0x80) != 0;
        postEvent(SI_BUTTON, info.code, down ? SI_MAKE : SI_BREAK, down ? 1.0f : 0.0f);
        break;
    }
    case SI_POV:
    {
        if (!isPolled())
        {
            // A buffered entry carries only the new position, so the old one comes from the last
            // entry; polled reads pass both in.
            oldValue = mPrevPOVPos;
            mPrevPOVPos = newValue;
        }
        const std::uint32_t before = povBits(oldValue);
        const std::uint32_t after = povBits(newValue);
        // Only directions that differ send events. From 4500 (up and right, bits 3) to 9000
        // (right, bit 2), released is 1 and pressed is 0, so just up is released.
        const std::uint32_t released = before & ~after;
        const std::uint32_t pressed = after & ~before;
        // up, right, down, left
        static constexpr std::uint32_t kBitOrder[] = {1, 2, 4, 8};
        const std::uint32_t firstHat[] = {SI_UPOV, SI_RPOV, SI_DPOV, SI_LPOV};
        const std::uint32_t otherHat[] = {SI_UPOV2, SI_RPOV2, SI_DPOV2, SI_LPOV2};
        // Hat 0 has its own codes, and every later hat shares the second set.
        const std::uint32_t* codes = info.code == 0 ? firstHat : otherHat;
        // Releases go out before presses, so going from right to down ends the old direction
        // before the new one begins.
        for (std::uint32_t i = 0; i < 4; ++i)
            if (released & kBitOrder[i])
                postEvent(SI_POV, codes[i], SI_BREAK, 0.0f);
        for (std::uint32_t i = 0; i < 4; ++i)
            if (pressed & kBitOrder[i])
                postEvent(SI_POV, codes[i], SI_MAKE, 1.0f);
        break;
    }
    case SI_AXIS:
    {
        const auto raw = static_cast<std::int32_t>(newValue);
        float value = 0.0f;
        const bool ranged = !(info.minimum == kNoRangeMinimum && info.maximum == kNoRangeMaximum);
        // Mouse axes and axes without a range send the raw number.
        if (mDeviceType == MouseDeviceType || !ranged)
            value = static_cast<float>(raw);
        else if (info.maximum != info.minimum)
        {
            // 32-bit integer arithmetic, wrapping as the hardware's ranges may force it.
            const auto numerator = static_cast<std::int32_t>(2u * newValue - std::uint32_t(info.maximum) -
                                                             std::uint32_t(info.minimum));
            const auto denominator =
                static_cast<std::int32_t>(std::uint32_t(info.maximum) - std::uint32_t(info.minimum));
            value = denominator ? static_cast<float>(numerator) / static_cast<float>(denominator) : 0.0f;
        }
        postEvent(SI_AXIS, info.code, SI_MOVE, value);
        break;
    }
    default:
        break;
    }
}

// ---- Rumble

void DInputDevice::rumbleJoystick(float x, float y)
{
    if (!mDevice)
        return;
    if (!mHasEffect)
    {
        // The effect is created on the first rumble and then reused. After a failure mHasEffect
        // stays false, so the next call tries again.
        if (mForceFeedbackAxes == 0 || !mDevice->createRumbleEffect(mName))
        {
            Log::errorLine("DInputDevice::rumbleJoystick - %s does not support force feedback.\n", mName);
            return;
        }
        mHasEffect = true;
        Log::printLine("DInputDevice::rumbleJoystick - %s supports force feedback.\n", mName);
    }
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    std::int32_t magnitude = 0, directionX = 0, directionY = 0;
    // With one force axis only x counts and the direction stays 0.
    if (mForceFeedbackAxes == 1)
        magnitude = static_cast<std::int32_t>(x * 10000.0f);
    else
    {
        // Each part is scaled to 0 to 10000 and the magnitude is the vector's length: 0.6 and 0.8
        // give 6000, 8000 and magnitude 10000, while 1 and 1 give 14142.
        directionX = static_cast<std::int32_t>(x * 10000.0f);
        directionY = static_cast<std::int32_t>(y * 10000.0f);
        magnitude = static_cast<std::int32_t>(
            std::sqrt(float(directionX) * float(directionX) + float(directionY) * float(directionY)));
    }
    const Result result = mDevice->startRumble(mName, magnitude, directionX, directionY);
    if (result != Result::Ok)
        Log::errorLine("DInputDevice::rumbleJoystick - %s - Failed to start rumble effect\n%s", mName,
                       rumbleFailure(result));
}

std::string DInputDevice::getJoystickAxesText() const
{
    if (mDeviceType != JoystickDeviceType)
        return "";
    // The leading number is the axis count the device reports, which can differ from the number of
    // letters after it. Two plain axes give "2", then X and Y, each behind a tab.
    std::string text = std::to_string(mCaps.axes);
    for (const ObjectInfo& info : mObjectInfo)
    {
        // The range test also keeps the index into kLetters valid. The axis codes must run without
        // gaps from SI_XAXIS to SI_SLIDER in the order of the letters.
        if (info.kind != SI_AXIS || info.code < SI_XAXIS || info.code > SI_SLIDER)
            continue;
        static constexpr char kLetters[] = "XYZRUVS";
        text += '\t';
        text += kLetters[info.code - SI_XAXIS];
    }
    return text;
}
