// The simulation clock and its one time-ordered queue of pending events:
// scheduled script calls, deferred deletions and script calls handed over
// from other threads to the main thread.
//
// Contract: the queue, the sequence counter and the times are guarded by the
// recursive Sim mutex, which stays held while due events run, so event code
// may post and cancel events. Only the main thread advances time. Events
// posted for one time fire in posting order. The queue owns every posted
// event until it has run or was cancelled.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "platform/threads/semaphore.h"

class Mutex;
class ScriptValue;
class ScriptValueRef;
class SimObject;

using SimTime = std::uint32_t;

class SimEvent
{
public:
    SimEvent() = default;
    virtual ~SimEvent() = default;
    SimEvent(const SimEvent&) = delete;
    SimEvent& operator=(const SimEvent&) = delete;

    /// Runs on the main thread when the event comes due; the target is not deleted.
    virtual void process(SimObject* object) = 0;

    SimEvent* nextEvent = nullptr;
    SimTime startTime = 0;
    SimTime time = 0;
    std::uint32_t sequenceCount = 0;
    SimObject* destObject = nullptr;
};

/// A script call: a global function ("name" or "Namespace::name") or, with
/// the on-object flag, a method of the target. Owns copies of its arguments;
/// argument 0 is the function name.
class SimConsoleEvent : public SimEvent
{
public:
    /// Copies argc texts from argv (none when argv is null).
    SimConsoleEvent(std::int32_t argc, ScriptValueRef* argv, bool onObject);
    ~SimConsoleEvent() override;

    void process(SimObject* object) override;

    /// Runs the call and returns its result; the result lives on the
    /// interpreter's stacks until script runs again.
    ScriptValueRef runCall(SimObject* object);

    std::int32_t getArgCount() const { return mArgc; }
    ScriptValue* getArgs() const { return mArgv; }

protected:
    std::int32_t mArgc;
    ScriptValue* mArgv;
    bool mOnObject;
};

/// The record a thread waits on while the main thread runs its call.
struct ThreadExecWait
{
    ThreadExecWait() : semaphore(0) {}

    Semaphore semaphore;
    /// Copied from the call's result before the semaphore is released, so
    /// that it stays valid after the main thread goes on.
    String result;
};

/// A call posted by another thread. It is queued on the root group so that it
/// always runs and wakes its waiter; a method call finds its object by id
/// when it runs (an object deleted meanwhile gives an empty result).
class SimConsoleThreadExecEvent : public SimConsoleEvent
{
public:
    SimConsoleThreadExecEvent(std::int32_t argc, ScriptValueRef* argv, bool onObject, ThreadExecWait* wait,
                              SimObject* callObject = nullptr);
    /// An event deleted without running (cancelled, or at shutdown) still
    /// wakes its waiter, with an empty result.
    ~SimConsoleThreadExecEvent() override;

    /// Runs the call, stores its result in the wait record and wakes the waiter.
    void process(SimObject* object) override;

private:
    void wake();

    ThreadExecWait* mWait;
    std::uint32_t mCallObjectId;
};

/// Deletes its target when it runs.
class SimObjectDeleteEvent : public SimEvent
{
public:
    void process(SimObject* object) override;
};

namespace Sim
{
/// The time value that stands for "now" when posting.
constexpr SimTime CurrentTime = 0xFFFFFFFFu;

/// Starts the queue and clock at 0 with a new Sim mutex (Sim::init).
void initEventQueue();
/// Deletes every queued event without running it, then the mutex (Sim::shutdown).
void shutdownEventQueue();
/// The recursive lock held by the main loop while it advances time.
Mutex* getSimMutex();

/// Takes ownership of the event. Returns its id, or 0 for a null target (the
/// event is then deleted at once). CurrentTime means the current time.
std::uint32_t queueEvent(SimObject* target, SimEvent* event, SimTime time);
/// Unlinks and deletes the event with that id; nothing when it is not queued.
void cancelQueuedEvent(std::uint32_t eventId);
/// Unlinks and deletes every queued event of the object.
void cancelPendingEvents(SimObject* object);
bool isEventPending(std::uint32_t eventId);
/// True while at least one event waits in the queue.
bool hasQueuedEvents();
/// The event's time minus the current time; 0 when not queued.
std::int32_t getEventTimeLeft(std::uint32_t eventId);
/// The event's time minus its posting time; 0 when not queued.
std::int32_t getScheduleDuration(std::uint32_t eventId);
/// The current time minus the event's posting time; 0 when not queued.
std::int32_t getTimeSinceStart(std::uint32_t eventId);

/// A script's delay text as whole milliseconds, truncated toward zero. A
/// negative or unreadable delay is 0, a huge one at most 2^31 - 1, so the
/// event never lands before now or wraps around the clock.
SimTime delayFromText(const char* text);

/// Runs every event due up to targetTime, in queue order, then sets the clock
/// to targetTime. Main thread only.
void advanceToTime(SimTime targetTime);
void advanceTime(SimTime delta);
SimTime getCurrentTime();
SimTime getTargetTime();
} // namespace Sim
