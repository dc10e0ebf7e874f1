// Helpers of the input tests: a process-wide input event manager for the
// test's length, and a log of the events posted on its signal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/inputEventManager.h"

namespace test
{
struct PostedEvent
{
    std::uint32_t deviceInstance;
    float value;
    std::uint16_t deviceType;
    std::uint16_t objectType;
    std::uint16_t objectCode;
    std::uint8_t action;

    bool operator==(const PostedEvent&) const = default;
};

/// Creates gInputEventManager when there is none (and destroys it again),
/// and records what its signal carries.
class InputEventLog
{
public:
    InputEventLog()
    {
        mOwnsManager = gInputEventManager == nullptr;
        InputEventManager::create();
        gInputEventManager->getInputEventSignal().subscribe(
            InputEventSignal::DelegateSig::fromMethod<&InputEventLog::onEvent>(this));
    }
    ~InputEventLog()
    {
        gInputEventManager->getInputEventSignal().removeDelegate(
            InputEventSignal::DelegateSig::fromMethod<&InputEventLog::onEvent>(this));
        if (mOwnsManager)
            InputEventManager::destroy();
    }
    InputEventLog(const InputEventLog&) = delete;
    InputEventLog& operator=(const InputEventLog&) = delete;

    std::vector<PostedEvent> events;
    /// The events of one object code, in order.
    std::vector<PostedEvent> ofCode(std::uint16_t code) const
    {
        std::vector<PostedEvent> found;
        for (const PostedEvent& event : events)
            if (event.objectCode == code)
                found.push_back(event);
        return found;
    }

private:
    void onEvent(std::uint32_t instance, float value, float, float, float, std::int32_t,
                 std::uint16_t deviceType, std::uint16_t objectType, std::uint16_t, std::uint16_t code,
                 std::uint8_t action, std::uint8_t)
    {
        events.push_back({instance, value, deviceType, objectType, code, action});
    }

    bool mOwnsManager = false;
};
} // namespace test
