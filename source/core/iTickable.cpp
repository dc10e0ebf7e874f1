// The process-wide tickable list and the frame step that drives it.
#include "core/iTickable.h"

#include <algorithm>
#include <vector>

namespace
{
struct TickState
{
    std::vector<ITickable*> list;
    std::uint32_t lastTime = 0;
    std::uint32_t lastTick = 0;
    std::uint32_t lastDelta = 0;
};

TickState& state()
{
    // Never destroyed: tickables that are static objects of their own (an
    // engine module's manager) may outlive every other static when the
    // process leaves without shutting the engine down.
    static TickState* const sState = new TickState;
    return *sState;
}

/// Calls visit on each object by index; an object that removed itself (the
/// slot now holds its successor) keeps the index, so nobody is skipped, and
/// objects appended meanwhile are reached in the same pass.
template <class Visit>
void forEachTickable(Visit visit)
{
    std::vector<ITickable*>& list = state().list;
    for (std::size_t i = 0; i < list.size();)
    {
        ITickable* object = list[i];
        visit(object);
        if (i < list.size() && list[i] == object)
            ++i;
    }
}
} // namespace

ITickable::ITickable()
{
    state().list.push_back(this);
}

ITickable::~ITickable()
{
    std::vector<ITickable*>& list = state().list;
    const auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

bool ITickable::advanceAll(std::uint32_t timeDelta)
{
    TickState& s = state();
    const std::uint32_t targetTime = s.lastTime + timeDelta;
    const std::uint32_t targetTick = (targetTime + TickMask) & ~TickMask;

    const bool ticked = targetTick - s.lastTick >= TickMs && targetTick != s.lastTick;
    if (ticked)
    {
        do
        {
            forEachTickable(
                [](ITickable* object)
                {
                    if (object->isProcessingTicks())
                        object->processTick();
                });
            s.lastTick += TickMs;
        } while (s.lastTick != targetTick);
    }

    s.lastDelta = (TickMs - (targetTime & TickMask)) & TickMask;
    const float delta = static_cast<float>(s.lastDelta) / static_cast<float>(TickMs);
    forEachTickable(
        [delta](ITickable* object)
        {
            if (object->isProcessingTicks())
                object->interpolateTick(delta);
        });

    const float seconds = static_cast<float>(timeDelta) / 1000.0f;
    forEachTickable([seconds](ITickable* object) { object->advanceTime(seconds); });

    s.lastTime = targetTime;
    return ticked;
}

std::uint32_t ITickable::getLastTime()
{
    return state().lastTime;
}

std::uint32_t ITickable::getLastTick()
{
    return state().lastTick;
}

std::uint32_t ITickable::getLastDelta()
{
    return state().lastDelta;
}

void ITickable::resetTime()
{
    TickState& s = state();
    s.lastTime = 0;
    s.lastTick = 0;
    s.lastDelta = 0;
}
