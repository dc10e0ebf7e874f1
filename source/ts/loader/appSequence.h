// AppSequence: one animation clip of a source scene, sampled by the shape
// loader at fps frames per time unit between getStart and getEnd.
#pragma once

#include <cstdint>

#include "ts/tsShape.h"

class AppSequence
{
public:
    AppSequence() = default;
    AppSequence(const AppSequence&) = delete;
    AppSequence& operator=(const AppSequence&) = delete;

    virtual ~AppSequence() = default;
    /// True before the loader samples the clip, false afterwards.
    virtual void setActive(bool active) { (void)active; }
    virtual std::int32_t getTriggerCount() { return 0; }
    /// Fills the record of trigger index: bit 31 of the state switches on,
    /// bits 0 to 29 select the states.
    virtual void getTrigger(std::int32_t index, TSShape::Trigger& trigger)
    {
        (void)index;
        trigger.state = 0;
    }
    virtual const char* getName() { return "ambient"; }
    virtual float getStart() { return 0.0f; }
    virtual float getEnd() { return 0.0f; }
    /// Sequence flags (TSShape::Flags); 0x8 makes a blend clip.
    virtual std::uint32_t getFlags() { return 0; }
    virtual float getPriority() { return 5.0f; }
    /// The time of a blend clip's reference pose.
    virtual float getBlendReferenceTime() { return 0.0f; }

    /// Set by the back end.
    std::int32_t fps = 30;
};
