// The event queue and clock, and the events that carry script calls.
#include "console/sim/simEvents.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "platform/threads/mutex.h"

namespace
{
// One list for the whole process, kept sorted by time and singly linked through nextEvent. The two
// times are atomic so that getCurrentTime and getTargetTime can read them without taking the
// mutex.
struct EventQueue
{
    // Null before initEventQueue and after shutdownEventQueue; QueueLock then locks nothing.
    Mutex* mutex = nullptr;
    SimEvent* head = nullptr;
    // Ids start at 1 because queueEvent returns 0 when it posts nothing.
    std::uint32_t nextSequence = 1;
    // Written by the main thread under the mutex; read by any thread.
    std::atomic<SimTime> currentTime{0};
    std::atomic<SimTime> targetTime{0};
};

EventQueue gQueue;

// Keeps its own copy of the mutex pointer, so the mutex it locked is the one it unlocks. Locks
// nest within one thread, which lets event code call the queue functions while advanceToTime holds
// the lock.
class QueueLock
{
public:
    QueueLock() : mMutex(gQueue.mutex)
    {
        if (mMutex)
            mMutex->lock(true);
    }
    ~QueueLock()
    {
        if (mMutex)
            mMutex->unlock();
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    Mutex* mMutex;
};

// Linear walk; the caller must hold the queue lock. An event that is running has already been
// unlinked, so it is not found by its own id.
SimEvent* findEvent(std::uint32_t eventId)
{
    for (SimEvent* walk = gQueue.head; walk; walk = walk->nextEvent)
        if (walk->sequenceCount == eventId)
            return walk;
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Queue

namespace Sim
{
// Expects a queue that is new or shut down: the old head and mutex pointers are overwritten, not
// freed.
void initEventQueue()
{
    gQueue.currentTime = 0;
    gQueue.targetTime = 0;
    gQueue.nextSequence = 1;
    gQueue.head = nullptr;
    gQueue.mutex = new Mutex;
}

void shutdownEventQueue()
{
    if (!gQueue.mutex)
        return;
    {
        // The inner block ends the lock before the mutex it refers to is deleted.
        QueueLock lock;
        while (SimEvent* event = gQueue.head)
        {
            // Unlinked first, so that the head does not point at a freed event while destructors
            // run; the destructor of a thread call wakes its waiter.
            gQueue.head = event->nextEvent;
            delete event;
        }
    }
    delete gQueue.mutex;
    gQueue.mutex = nullptr;
}

Mutex* getSimMutex()
{
    return gQueue.mutex;
}

std::uint32_t queueEvent(SimObject* target, SimEvent* event, SimTime time)
{
    if (!event)
        return 0;
    QueueLock lock;
    const SimTime now = gQueue.currentTime.load();
    // Must be replaced before the ordered insert: as a plain number CurrentTime is the largest
    // time there is and would sort behind everything.
    if (time == CurrentTime)
        time = now;
    event->time = time;
    event->startTime = now;
    event->destObject = target;
    // The queue owns the event from the moment of the call, so a refused one is deleted here. For
    // a thread call that also releases the waiting thread.
    if (!target)
    {
        delete event;
        return 0;
    }
    // Pairs with the hadQueuedEvents test in cancelPendingEvents, which skips the queue walk for
    // objects never noted here.
    target->noteQueuedEvent();
    event->sequenceCount = gQueue.nextSequence++;

    // Past every earlier event and every event of the same time, so that
    // events of one time fire in posting order.
    SimEvent** link = &gQueue.head;
    // With times 10, 20, 20, 30 queued, a new event for 20 goes between the second 20 and the 30.
    // Walking the links instead of the events makes an empty queue and a new head ordinary cases.
    while (*link && (*link)->time <= time)
        link = &(*link)->nextEvent;
    event->nextEvent = *link;
    *link = event;
    return event->sequenceCount;
}

bool hasQueuedEvents()
{
    QueueLock lock;
    return gQueue.head != nullptr;
}

// An event that cancels its own id while it runs finds nothing, so advanceToTime remains the one
// that deletes it.
void cancelQueuedEvent(std::uint32_t eventId)
{
    QueueLock lock;
    for (SimEvent** link = &gQueue.head; *link; link = &(*link)->nextEvent)
    {
        if ((*link)->sequenceCount == eventId)
        {
            SimEvent* event = *link;
            *link = event->nextEvent;
            delete event;
            return;
        }
    }
}

void cancelPendingEvents(SimObject* object)
{
    // Objects made and deleted without a schedule of their own, most of
    // them, leave the queue unwalked.
    if (object && !object->hadQueuedEvents())
        return;
    QueueLock lock;
    SimEvent** link = &gQueue.head;
    // After a removal the link stays where it is, as it now leads to the following event;
    // neighbouring events of one object are thus both caught.
    while (*link)
    {
        SimEvent* event = *link;
        if (event->destObject == object)
        {
            *link = event->nextEvent;
            delete event;
        }
        else
            link = &event->nextEvent;
    }
}

bool isEventPending(std::uint32_t eventId)
{
    QueueLock lock;
    return findEvent(eventId) != nullptr;
}

std::int32_t getEventTimeLeft(std::uint32_t eventId)
{
    QueueLock lock;
    const SimEvent* event = findEvent(eventId);
    // The unsigned difference is read as signed, so an overdue event gives a negative value: time
    // 90 at clock 100 is -10.
    return event ? static_cast<std::int32_t>(event->time - gQueue.currentTime.load()) : 0;
}

std::int32_t getScheduleDuration(std::uint32_t eventId)
{
    QueueLock lock;
    const SimEvent* event = findEvent(eventId);
    return event ? static_cast<std::int32_t>(event->time - event->startTime) : 0;
}

std::int32_t getTimeSinceStart(std::uint32_t eventId)
{
    QueueLock lock;
    const SimEvent* event = findEvent(eventId);
    return event ? static_cast<std::int32_t>(gQueue.currentTime.load() - event->startTime) : 0;
}

// The lock is held for the whole pass, so posts from other threads wait until it ends, while the
// events themselves can post and cancel freely.
void advanceToTime(SimTime targetTime)
{
    QueueLock lock;
    gQueue.targetTime = targetTime;
    // The head is read again after each event: events posted while one runs,
    // for a time up to the target, run in this same pass.
    while (gQueue.head && gQueue.head->time <= targetTime)
    {
        SimEvent* event = gQueue.head;
        // Unlinked before it runs, so that cancelling its id or all events of its object from
        // inside process cannot delete the event being run.
        gQueue.head = event->nextEvent;
        // The clock shows the event's own time while it runs. When advancing from 100 to 200, an
        // event at 120 that schedules another with delay 30 posts it for 150, and it still runs in
        // this pass.
        gQueue.currentTime = event->time;
        SimObject* object = event->destObject;
        // An event of a deleted object does not run, but is still freed below.
        if (!object->isDeleted())
            event->process(object);
        delete event;
    }
    gQueue.currentTime = targetTime;
}

void advanceTime(SimTime delta)
{
    advanceToTime(gQueue.currentTime.load() + delta);
}

SimTime getCurrentTime()
{
    return gQueue.currentTime.load();
}

SimTime getTargetTime()
{
    return gQueue.targetTime.load();
}
} // namespace Sim

// ---------------------------------------------------------------------------
// Events

SimConsoleEvent::SimConsoleEvent(std::int32_t argc, ScriptValueRef* argv, bool onObject)
    : mArgc(argc > 0 ? argc : 0), mArgv(nullptr), mOnObject(onObject)
{
    if (mArgc == 0)
        return;
    mArgv = new ScriptValue[mArgc];
    // Only the texts are copied. With a null argv the cells stay as constructed and can be reached
    // through getArgs.
    if (argv)
        for (std::int32_t i = 0; i < mArgc; ++i)
            mArgv[i].setText(argv[i].getText());
}

SimConsoleEvent::~SimConsoleEvent()
{
    delete[] mArgv;
}

ScriptValueRef SimConsoleEvent::runCall(SimObject* object)
{
    if (mArgc == 0)
        return ScriptValueRef();

    // The call takes references to the event's own cells.
    ScriptValueRef refs[32];
    // Up to 32 arguments use the array on the stack; a longer list is allocated and freed after
    // the call.
    ScriptValueRef* argv = mArgc <= 32 ? refs : new ScriptValueRef[mArgc];
    for (std::int32_t i = 0; i < mArgc; ++i)
        argv[i] = ScriptValueRef(&mArgv[i]);

    ScriptValueRef result;
    if (mOnObject)
        result = Con::execute(object, mArgc, argv, false);
    else
    {
        // At most 255 characters of the name decide between a namespace
        // function and a global one.
        char name[256];
        std::strncpy(name, mArgv[0].getText(), sizeof(name) - 1);
        // strncpy writes no terminator when the name fills the buffer.
        name[sizeof(name) - 1] = '\0';
        // Split at the first separator: "Foo::bar" looks up bar in Foo. If the namespace or the
        // function is not found, nothing runs and the result stays empty.
        if (char* separator = std::strstr(name, "::"))
        {
            *separator = '\0';
            Namespace* ns = Namespace::find(StringTable::get().insert(name));
            NamespaceEntry* entry = ns ? ns->findEntry(StringTable::get().insert(separator + 2)) : nullptr;
            if (entry)
                result = entry->execute(mArgc, argv, &gEvalState);
        }
        else
            result = Con::executeFunction(mArgc, argv);
    }
    if (argv != refs)
        delete[] argv;
    return result;
}

void SimConsoleEvent::process(SimObject* object)
{
    runCall(object);
}

// Keeps the object's id instead of its pointer, since the object may be gone by the time the call
// runs; 0 stands for no object.
SimConsoleThreadExecEvent::SimConsoleThreadExecEvent(std::int32_t argc, ScriptValueRef* argv, bool onObject,
                                                     ThreadExecWait* wait, SimObject* callObject)
    : SimConsoleEvent(argc, argv, onObject), mWait(wait), mCallObjectId(callObject ? callObject->getId() : 0)
{
}

SimConsoleThreadExecEvent::~SimConsoleThreadExecEvent()
{
    wake();
}

void SimConsoleThreadExecEvent::wake()
{
    if (!mWait)
        return;
    ThreadExecWait* wait = mWait;
    // Cleared before the release: the waiting thread may destroy the record as soon as it wakes.
    // It also makes the later wake from the destructor do nothing.
    mWait = nullptr;
    wait->semaphore.release();
}

void SimConsoleThreadExecEvent::process(SimObject* object)
{
    SimObject* target = object;
    if (mOnObject)
        target = Sim::lookupObjectById(mCallObjectId);
    // A method call whose object no longer exists is skipped, leaving the result empty, but the
    // waiter is still woken below.
    if (!mOnObject || target)
    {
        ScriptValueRef result = runCall(target);
        if (mWait)
            mWait->result = result.getText();
    }
    wake();
}

void SimObjectDeleteEvent::process(SimObject* object)
{
    object->deleteObject();
}

// ---------------------------------------------------------------------------
// Script functions

namespace
{
// Text without a leading number gives 0, an id that queueEvent does not hand out for a queued
// event.
std::uint32_t eventIdArgument(ScriptValueRef* argv)
{
    return static_cast<std::uint32_t>(std::strtoul(argv[1].getText(), nullptr, 10));
}
} // namespace

namespace
{
// Each record pairs a C++ signature with its text form and is passed to the function of the same
// name below.
const ConsoleExportHeader<void(std::int32_t)> kCancel{"void", "( S32 eventId )", ""};
const ConsoleExportHeader<void(const char*)> kCancelAll{"void", "( const char* objectId )", ""};
const ConsoleExportHeader<bool(std::int32_t)> kIsEventPending{"bool", "( S32 scheduleId )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kGetEventTimeLeft{"S32", "( S32 scheduleId )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kGetScheduleDuration{"S32", "( S32 scheduleId )", ""};
const ConsoleExportHeader<std::int32_t(std::int32_t)> kGetTimeSinceStart{"S32", "( S32 scheduleId )", ""};
} // namespace

// The limits count the function name in argv[0], so 2, 2 means exactly one argument.
ConsoleFunction(cancel, void, 2, 2, "cancel(eventId)", Exported, &kCancel)
{
    Sim::cancelQueuedEvent(eventIdArgument(argv));
}

ConsoleFunction(
    cancelAll, void, 2, 2,
    "cancelAll(objectId): cancel pending events on the specified object.  Events will be automatically "
    "cancelled if object is deleted.",
    Exported, &kCancelAll)
{
    if (SimObject* object = Sim::lookupObject(argv[1].getText()))
        Sim::cancelPendingEvents(object);
}

ConsoleFunction(isEventPending, bool, 2, 2, "isEventPending(%scheduleId);", Exported, &kIsEventPending)
{
    return Sim::isEventPending(eventIdArgument(argv));
}

ConsoleFunction(getEventTimeLeft, std::int32_t, 2, 2,
                "getEventTimeLeft(scheduleId) Get the time left in ms until this event will trigger.",
                Exported, &kGetEventTimeLeft)
{
    return Sim::getEventTimeLeft(eventIdArgument(argv));
}

ConsoleFunction(getScheduleDuration, std::int32_t, 2, 2, "getScheduleDuration(%scheduleId);", Exported,
                &kGetScheduleDuration)
{
    return Sim::getScheduleDuration(eventIdArgument(argv));
}

ConsoleFunction(getTimeSinceStart, std::int32_t, 2, 2, "getTimeSinceStart(%scheduleId);", Exported,
                &kGetTimeSinceStart)
{
    return Sim::getTimeSinceStart(eventIdArgument(argv));
}

SimTime Sim::delayFromText(const char* text)
{
    const double milliseconds = std::strtod(text ? text : "", nullptr);
    // Written so that a NaN fails the first test.
    if (!(milliseconds > 0.0))
        return 0;
    // Compared before the cast, because converting a double outside the integer's range is
    // undefined. "1500.9" gives 1500, "-5" gives 0 and "1e12" gives 2147483647.
    return milliseconds < 2147483647.0 ? static_cast<SimTime>(milliseconds) : 2147483647u;
}

// schedule(time, refObject, command, args...): a global call of command after
// time milliseconds; the reference object only decides the event's lifetime.
ConsoleFunction(schedule, std::int32_t, 4, 0, "")
{
    const SimTime delay = Sim::delayFromText(argv[1].getText());
    const char* reference = argv[2].getText();
    SimObject* target = Sim::lookupObject(reference);
    if (!target)
    {
        // A reference that names no object is accepted only if its text begins with 0; the event
        // then belongs to the root group. Other unknown references post nothing and return 0.
        if (reference[0] != '0')
            return 0;
        target = Sim::getRootGroup();
    }
    // Drops the function name, time and reference, so that the command becomes argument 0.
    // schedule(100, 0, echo, hi) has argc 5 and leaves two arguments, echo and hi.
    auto* event = new SimConsoleEvent(argc - 3, argv + 3, false);
    return static_cast<std::int32_t>(Sim::queueEvent(target, event, Sim::getCurrentTime() + delay));
}
