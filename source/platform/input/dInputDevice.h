// One keyboard, mouse or joystick of the platform: it describes its objects
// (buttons, axes, hats, keys) once, reads their state every frame and posts
// each change on the input event signal. Joysticks can rumble.
//
// Contract: owned by the input manager's group. Nothing fails fatally; a
// device whose hardware is gone reads nothing and reports it through
// isGone(). The keyboard describes its keys but posts nothing: typed keys
// come from the window. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/sim/simObject.h"
#include "shim/input/sdlInput.h"

/// An input device object of the platform; not script-visible.
class InputDevice : public SimObject
{
public:
    static constexpr std::uint32_t NameCapacity = 29;

    const char* getDeviceName() const { return mName; }
    /// Reads the device and posts its events; false when nothing could be read.
    virtual bool process() = 0;

protected:
    char mName[NameCapacity] = {};
};

class DInputDevice : public InputDevice
{
public:
    enum ObjectKindCode : std::uint32_t
    {
        KindNone = 1,
    };

    struct ObjectInfo
    {
        std::uint32_t kind = KindNone;
        std::uint32_t code = 0;
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
    };

    /// Restarts the per-type numbering (a new enumeration).
    static void resetDeviceCounters();
    /// Scan codes of the keyboard's keys and engine key codes; 0 when none.
    static std::uint32_t scanCodeToKeyCode(std::uint32_t scanCode);
    static std::uint32_t keyCodeToScanCode(std::uint32_t keyCode);

    /// device: an already opened platform device (tests hand in their own);
    /// null opens the instance's device in create().
    explicit DInputDevice(const SdlInput::DeviceInstance& instance,
                          std::unique_ptr<SdlInput::Device> device = nullptr);
    ~DInputDevice() override;

    /// Opens the device and describes its objects; false (with a line saying
    /// why) when it cannot be used.
    bool create();
    bool acquire();
    bool unacquire();
    bool process() override;
    void rumbleJoystick(float x, float y);
    /// "<axes>" then "\t<letter>" per axis; "" for devices that are no joystick.
    std::string getJoystickAxesText() const;

    std::uint8_t getDeviceType() const { return mDeviceType; }
    std::uint8_t getDeviceID() const { return mDeviceID; }
    bool isAcquired() const { return mAcquired; }
    bool isPolled() const { return (mCaps.flags & SdlInput::CapsPolled) != 0; }
    /// True when the hardware is gone for good (unplugged).
    bool isGone() const { return mDevice && mDevice->isGone(); }
    const std::vector<ObjectInfo>& getObjectInfos() const { return mObjectInfo; }

private:
    bool enumerateObjects();
    bool processAsync();
    bool processPolled();
    void buildEvent(std::uint32_t index, std::uint32_t newValue, std::uint32_t oldValue);
    void postEvent(std::uint32_t objectType, std::uint32_t code, std::uint32_t action, float value);

    SdlInput::DeviceInstance mInstance;
    std::unique_ptr<SdlInput::Device> mDevice;
    SdlInput::Capabilities mCaps;
    std::uint8_t mDeviceType = 0;
    std::uint8_t mDeviceID = 0;
    bool mAcquired = false;
    bool mHasEffect = false;
    std::uint32_t mForceFeedbackAxes = 0;
    std::uint32_t mForceFeedbackOffsets[2] = {};
    std::vector<SdlInput::ObjectInstance> mObjectInstances;
    std::vector<std::uint32_t> mDataOffsets;
    std::vector<ObjectInfo> mObjectInfo;
    std::vector<std::uint8_t> mStates[2];
    std::vector<std::uint8_t>* mPrevState = nullptr;
    std::uint32_t mPrevPOVPos = 0;
    std::uint32_t mDataSize = 0;
    std::uint32_t mObjCount = 0;
};
