// Objects that want fixed-rate 32 ms ticks and per-frame time outside the
// simulation's process lists (animated lights, script tick objects, GUI and
// editor controls).
//
// Contract: every instance is in one process-wide list, in construction
// order, from construction to destruction. Once per frame the main loop calls
// advanceAll with the elapsed milliseconds: each object sees zero or more
// processTick calls, then one interpolateTick, then one advanceTime. Objects
// may join or leave the list during a pass (a self-removal does not make its
// successor miss its call). Main thread only; the list is not locked.
#pragma once

#include <cstdint>

class ITickable
{
public:
    static constexpr std::uint32_t TickMs = 32;
    static constexpr std::uint32_t TickMask = TickMs - 1;

    ITickable();
    virtual ~ITickable();
    ITickable(const ITickable&) = delete;
    ITickable& operator=(const ITickable&) = delete;

    // Slot order is part of the interface.

    /// delta: the fraction of a tick still to go before the next tick
    /// boundary, 0 <= delta < 1. Only while tick processing is on.
    virtual void interpolateTick(float delta) = 0;
    /// One 32 ms tick. Only while tick processing is on.
    virtual void processTick() = 0;
    /// The frame's elapsed time in seconds, whether tick processing is on or not.
    virtual void advanceTime(float timeDelta) = 0;
    virtual void setProcessTicks(bool tick) { mProcessTick = tick; }

    bool isProcessingTicks() const { return mProcessTick; }

    /// Advances every tickable by timeDelta milliseconds; true when at least
    /// one tick was run.
    static bool advanceAll(std::uint32_t timeDelta);

    /// The global time state (last time, last tick, last delta), for tests
    /// and the journal; reset puts all three back to 0 and keeps the list.
    static std::uint32_t getLastTime();
    static std::uint32_t getLastTick();
    static std::uint32_t getLastDelta();
    static void resetTime();

private:
    bool mProcessTick = true;
};
