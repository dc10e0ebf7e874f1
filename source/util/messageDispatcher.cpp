// Message queues: the queue table, its lock, delivery and the script functions.
#include "util/messageDispatcher.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "platform/threads/mutex.h"
#include "platform/threads/semaphore.h"
#include "util/message.h"
#include "util/nameTable.h"

namespace
{
// Keeps a table of named queues and offers each dispatched message to the queue's listeners, on
// the calling thread or, when a listener runs script, on the main thread. The calls take a
// DispatcherLock, look the queue up by name and work on its record. Callbacks run with that
// recursive lock held, so they can call back in and change the list or drop the queue;
// DeliveryGuard keeps the record alive meanwhile, and deliver finds its place again after each
// callback. The script functions at the end resolve object names and forward to the same calls.
struct DispatcherQueue
{
    const char* name;
    /// Entry 0 is the most recently registered listener.
    std::vector<Dispatcher::IMessageListener*> listeners;
    /// Deliveries now walking this queue; an unregistered queue is freed
    /// when the last of them ends.
    std::uint32_t busy = 0;
    // Set once the record has left the table; from then on the last DeliveryGuard to end deletes
    // it.
    bool unregistered = false;
};

struct DispatcherState
{
    Mutex lock;
    NameTable<DispatcherQueue> queues{true};
    /// Queue names keep one stable copy each for the life of the process,
    /// so listeners can compare them by pointer; any thread may add one.
    std::unordered_set<std::string> names;

    ~DispatcherState()
    {
        // Listeners are not told: the process is ending.
        lock.lock(true);
        queues.forEach([](DispatcherQueue* queue) { delete queue; });
        queues.clear();
        sDestroyed = true;
        lock.unlock();
    }

    // Kept outside the instance so it can still be read after the destructor has run;
    // DispatcherLock tests it before touching the instance.
    static inline bool sDestroyed = false;
};

DispatcherState& dispatcherState()
{
    static DispatcherState instance;
    return instance;
}

/// How deep the calling thread holds the dispatcher lock.
thread_local std::int32_t tLockDepth = 0;

// Takes the dispatcher lock for a scope and counts the nesting in tLockDepth. Once the state is
// destroyed held() is false, and callers must return without touching the table.
class DispatcherLock
{
public:
    DispatcherLock() : mHeld(!DispatcherState::sDestroyed && dispatcherState().lock.lock(true))
    {
        if (mHeld)
            ++tLockDepth;
    }
    ~DispatcherLock() { release(); }
    DispatcherLock(const DispatcherLock&) = delete;
    DispatcherLock& operator=(const DispatcherLock&) = delete;

    bool held() const { return mHeld; }
    // Gives up this object's level of the lock early; the destructor then does nothing, because
    // mHeld is cleared. At depth 2 the thread still holds the lock afterwards.
    void release()
    {
        if (!mHeld)
            return;
        mHeld = false;
        --tLockDepth;
        dispatcherState().lock.unlock();
    }

private:
    bool mHeld;
};

// Gives one address per distinct text: emplace keeps an existing entry, and the set's elements do
// not move when it grows. Null counts as the empty name, as in NameTable. Call with the lock held.
const char* internQueueName(const char* name)
{
    return dispatcherState().names.emplace(name ? name : "").first->c_str();
}

/// Keeps a queue record alive while its listeners run.
class DeliveryGuard
{
public:
    explicit DeliveryGuard(DispatcherQueue* queue) : mQueue(queue) { ++mQueue->busy; }
    ~DeliveryGuard()
    {
        // If a listener unregisters the queue during a delivery, busy goes 1, 2, 1 and the record
        // survives until deliver ends and brings it to 0. The count is not atomic, so guards must
        // begin and end under the lock.
        if (--mQueue->busy == 0 && mQueue->unregistered)
            delete mQueue;
    }
    DeliveryGuard(const DeliveryGuard&) = delete;
    DeliveryGuard& operator=(const DeliveryGuard&) = delete;

private:
    DispatcherQueue* mQueue;
};

/// Offers the message to each listener, newest first, until one refuses.
/// Listeners may change the list while they run: the walk goes on after
/// the listener just called, or at the one that followed it, so listeners
/// added meanwhile wait for the next message and none is called twice.
template <class Offer>
bool deliver(DispatcherQueue* queue, Offer&& offer)
{
    DeliveryGuard guard(queue);
    std::vector<Dispatcher::IMessageListener*>& list = queue->listeners;
    for (std::size_t i = 0; i < list.size();)
    {
        Dispatcher::IMessageListener* listener = list[i];
        // Remembered before the call because the listener may remove itself. It is called later
        // only if it is still found in the list, so a pointer gone stale is merely compared.
        Dispatcher::IMessageListener* next = i + 1 < list.size() ? list[i + 1] : nullptr;
        if (!offer(listener))
            return false;
        if (i < list.size() && list[i] == listener)
        {
            ++i;
            continue;
        }
        // The list shifted. With A called in [A, B, C], adding N gives [N, A, B, C]; A is found at
        // 1 and the walk goes on at 2, which is B.
        auto at = std::find(list.begin(), list.end(), listener);
        if (at != list.end())
        {
            i = static_cast<std::size_t>(at - list.begin()) + 1;
            continue;
        }
        // The listener left the list. If A removed itself from [A, B, C], B is found at 0 and
        // called next; if B has gone as well, the walk ends and counts as delivered.
        at = next ? std::find(list.begin(), list.end(), next) : list.end();
        if (at == list.end())
            break;
        i = static_cast<std::size_t>(at - list.begin());
    }
    return true;
}

// Call with the lock held, as this reads the listener list. Depth 1 is the caller's own lock; at a
// greater depth an outer call on this thread holds it too, and releasing one level before waiting
// would leave the main thread blocked on it. Without a root group there is no object to post the
// event to.
bool needsMainThread(const DispatcherQueue* queue)
{
    if (Con::isMainThread() || tLockDepth != 1 || !Sim::getRootGroup())
        return false;
    return std::any_of(queue->listeners.begin(), queue->listeners.end(),
                       [](const Dispatcher::IMessageListener* listener) { return listener->runsScript(); });
}

/// A dispatch handed from another thread to the main thread; it wakes the
/// waiting thread when it has run, or when it is deleted without running.
class DispatchHandOffEvent : public SimEvent
{
public:
    // The texts are copied, but msg, done and result are borrowed from the waiting thread, which
    // must stay blocked until the destructor releases done.
    DispatchHandOffEvent(const char* queue, const char* event, const char* data, Message* msg,
                         Semaphore* done, bool* result)
        : mQueue(queue), mEvent(event ? event : ""), mData(data ? data : ""), mMessage(msg), mDone(done),
          mResult(result)
    {
    }
    ~DispatchHandOffEvent() override { mDone->release(); }

    // Starts again from the queue lookup. On the main thread needsMainThread answers false, so the
    // message is delivered directly instead of being posted once more.
    void process(SimObject*) override
    {
        *mResult = mMessage ? Dispatcher::dispatchMessageObject(mQueue.c_str(), mMessage)
                            : Dispatcher::dispatchMessage(mQueue.c_str(), mEvent.c_str(), mData.c_str());
    }

private:
    std::string mQueue;
    std::string mEvent;
    std::string mData;
    Message* mMessage;
    Semaphore* mDone;
    bool* mResult;
};

// Sleeps until the posted event is deleted. The caller must have released the lock first, because
// the main thread takes it to deliver.
bool handOffToMainThread(const char* queue, const char* event, const char* data, Message* msg)
{
    Semaphore done(0);
    // Stays true if the event is deleted without running, so an undelivered message does not count
    // as refused.
    bool result = true;
    Sim::queueEvent(Sim::getRootGroup(), new DispatchHandOffEvent(queue, event, data, msg, &done, &result),
                    Sim::getCurrentTime());
    done.acquire();
    return result;
}

// Returns the lowest unused id of the message range, or 0xFFFFFFFF when the range is full. The id
// is not reserved, so the caller registers the message before letting go of the lock.
SimObjectId findFreeMessageId()
{
    for (SimObjectId id = Message::FirstMessageId; id <= Message::LastMessageId; ++id)
        if (!Sim::lookupObjectById(id))
            return id;
    return 0xFFFFFFFFu;
}
} // namespace

namespace Dispatcher
{
// Walks a copy because unregisterMessageListener leads to onRemoveFromQueue, which erases from
// mQueues.
IMessageListener::~IMessageListener()
{
    // Only the base removal runs here: the derived parts are gone.
    const std::vector<const char*> queues = mQueues;
    for (const char* queue : queues)
        unregisterMessageListener(queue, this);
    mQueues.clear();
}

void IMessageListener::onAddToQueue(const char* queue)
{
    mQueues.push_back(queue);
}

// Compares addresses, not text; this works because the dispatcher passes the same interned pointer
// here as to onAddToQueue.
void IMessageListener::onRemoveFromQueue(const char* queue)
{
    const auto at = std::find(mQueues.begin(), mQueues.end(), queue);
    if (at != mQueues.end())
        mQueues.erase(at);
}

bool isQueueRegistered(const char* name)
{
    DispatcherLock lock;
    return lock.held() && dispatcherState().queues.find(name) != nullptr;
}

// Lookup and insert share one lock, so two threads cannot both add the name and have one entry
// shadow the other.
void registerMessageQueue(const char* name)
{
    DispatcherLock lock;
    if (!lock.held() || dispatcherState().queues.find(name))
        return;
    dispatcherState().queues.insert(name, new DispatcherQueue{internQueueName(name), {}});
}

// The record leaves the table before any callback runs, so a callback that registers the same name
// gets a new queue.
void unregisterMessageQueue(const char* name)
{
    DispatcherLock lock;
    if (!lock.held())
        return;
    DispatcherQueue* queue = dispatcherState().queues.remove(name);
    if (!queue)
        return;
    // A delivery may be walking this queue: it finds the list empty and
    // frees the record when it ends.
    const std::vector<IMessageListener*> listeners = std::move(queue->listeners);
    queue->listeners.clear();
    queue->unregistered = true;
    // With no delivery running, busy goes 0, 1, 0 and the record is freed when this function ends;
    // with one running it goes 1, 2, 1 and the delivery frees it.
    DeliveryGuard guard(queue);
    for (IMessageListener* listener : listeners)
        listener->onRemoveFromQueue(queue->name);
}

bool registerMessageListener(const char* queueName, IMessageListener* listener)
{
    if (!listener)
        return false;
    if (!isQueueRegistered(queueName))
        registerMessageQueue(queueName);

    DispatcherLock lock;
    if (!lock.held())
        return false;
    // Looked up again because another thread may have unregistered the queue since the calls above
    // gave up their locks.
    DispatcherQueue* queue = dispatcherState().queues.find(queueName);
    if (!queue)
    {
        Con::errorLine("Dispatcher::registerMessageListener - Queue '%s' not found?! It should have been "
                       "added automatically!",
                       queueName ? queueName : "");
        return false;
    }
    if (std::find(queue->listeners.begin(), queue->listeners.end(), listener) != queue->listeners.end())
        return false;
    queue->listeners.insert(queue->listeners.begin(), listener);
    listener->onAddToQueue(queue->name);
    return true;
}

void unregisterMessageListener(const char* queueName, IMessageListener* listener)
{
    if (!isQueueRegistered(queueName))
        return;
    DispatcherLock lock;
    if (!lock.held())
        return;
    DispatcherQueue* queue = dispatcherState().queues.find(queueName);
    if (!queue)
        return;
    if (std::find(queue->listeners.begin(), queue->listeners.end(), listener) == queue->listeners.end())
        return;
    // onRemoveFromQueue runs while the listener is still in the list and may even unregister the
    // queue. The guard keeps the record alive for the search below, which then finds an empty
    // list.
    DeliveryGuard guard(queue);
    listener->onRemoveFromQueue(queue->name);
    // The callback may have changed the list.
    const auto at = std::find(queue->listeners.begin(), queue->listeners.end(), listener);
    if (at != queue->listeners.end())
        queue->listeners.erase(at);
}

bool dispatchMessage(const char* queueName, const char* event, const char* data)
{
    DispatcherLock lock;
    if (!lock.held())
        return true;
    DispatcherQueue* queue = dispatcherState().queues.find(queueName);
    if (!queue)
    {
        Con::errorLine("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue '%s'",
                       queueName ? queueName : "");
        return true;
    }
    if (needsMainThread(queue))
    {
        // The main thread needs the lock to deliver. From here on another thread may free the
        // queue record, so the name is handed over and looked up again.
        lock.release();
        return handOffToMainThread(queueName, event, data, nullptr);
    }
    event = event ? event : "";
    data = data ? data : "";
    // Listeners get queue->name rather than the caller's pointer, so they can compare it with the
    // one from onAddToQueue.
    return deliver(queue, [&](IMessageListener* listener)
                   { return listener->onMessageReceived(queue->name, event, data); });
}

bool dispatchMessageObject(const char* queueName, Message* msg)
{
    if (!msg)
        return true;
    // Holds the message for the whole call, including a wait for the main thread. The lambda
    // brings its early returns to the single freeReference below.
    msg->addReference();
    const bool result = [&]
    {
        DispatcherLock lock;
        if (!lock.held())
            return true;
        DispatcherQueue* queue = dispatcherState().queues.find(queueName);
        if (!queue)
        {
            Con::errorLine("Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue '%s'",
                           queueName ? queueName : "");
            return true;
        }
        if (needsMainThread(queue))
        {
            lock.release();
            return handOffToMainThread(queueName, nullptr, nullptr, msg);
        }
        // Comes after the hand-off test, so a handed-off message is registered by the main thread.
        // The lock is held from the id search to addToSim, so two dispatches cannot pick the same
        // id.
        if (!msg->isProperlyAdded())
        {
            const SimObjectId id = findFreeMessageId();
            if (id == 0xFFFFFFFFu)
            {
                Con::errorLine("dispatchMessageObject: Message was not registered and no more object IDs are "
                               "available for messages");
                return false;
            }
            (void)msg->addToSim(id);
        }
        return deliver(queue, [&](IMessageListener* listener)
                       { return listener->onMessageObjectReceived(queue->name, msg); });
    }();
    msg->freeReference();
    return result;
}
} // namespace Dispatcher

// ---------------------------------------------------------------------------
// Script functions

namespace
{
// Null both when the lookup finds nothing and when the object is not a listener, so callers report
// the two cases alike.
Dispatcher::IMessageListener* findListener(const char* text)
{
    return dynamic_cast<Dispatcher::IMessageListener*>(Sim::lookupObject(text ? text : ""));
}

bool scriptIsQueueRegistered(const char* queueName)
{
    return Dispatcher::isQueueRegistered(queueName);
}

void scriptRegisterMessageQueue(const char* queueName)
{
    Dispatcher::registerMessageQueue(queueName);
}

void scriptUnregisterMessageQueue(const char* queueName)
{
    Dispatcher::unregisterMessageQueue(queueName);
}

bool scriptRegisterMessageListener(const char* queueName, const char* listenerName)
{
    Dispatcher::IMessageListener* listener = findListener(listenerName);
    if (!listener)
    {
        Con::errorLine(
            "registerMessageListener - Unable to find listener object, not an IMessageListener ?!");
        return false;
    }
    return Dispatcher::registerMessageListener(queueName, listener);
}

void scriptUnregisterMessageListener(const char* queueName, const char* listenerName)
{
    Dispatcher::IMessageListener* listener = findListener(listenerName);
    if (!listener)
    {
        Con::errorLine(
            "unregisterMessageListener - Unable to find listener object, not an IMessageListener ?!");
        return;
    }
    Dispatcher::unregisterMessageListener(queueName, listener);
}

bool scriptDispatchMessage(const char* queueName, const char* event, const char* data)
{
    return Dispatcher::dispatchMessage(queueName, event, data);
}

// A missing message object gives false, whereas an unknown queue gives true.
bool scriptDispatchMessageObject(const char* queueName, const char* message)
{
    Message* msg = dynamic_cast<Message*>(Sim::lookupObject(message ? message : ""));
    if (!msg)
    {
        Con::errorLine("dispatchMessageObject - Unable to find message object");
        return false;
    }
    return Dispatcher::dispatchMessageObject(queueName, msg);
}
} // namespace

ENGINE_SCRIPT_FUNCTION(
    isQueueRegistered, scriptIsQueueRegistered, "bool isQueueRegistered( const char* queueName )",
    "(string queueName)\n@brief Determines if a dispatcher queue exists\n\n@param queueName "
    "String containing the name of queue\n@ingroup Messaging");
ENGINE_SCRIPT_FUNCTION(registerMessageQueue, scriptRegisterMessageQueue,
                       "void registerMessageQueue( const char* queueName )",
                       "(string queueName)\n@brief Registeres a dispatcher queue\n\n@param queueName String "
                       "containing the name of queue\n@ingroup Messaging");
ENGINE_SCRIPT_FUNCTION(unregisterMessageQueue, scriptUnregisterMessageQueue,
                       "void unregisterMessageQueue( const char* queueName )",
                       "(string queueName)\n@brief Unregisters a dispatcher queue\n\n@param queueName String "
                       "containing the name of queue\n@ingroup Messaging");
ENGINE_SCRIPT_FUNCTION(registerMessageListener, scriptRegisterMessageListener,
                       "bool registerMessageListener( const char* queueName, const char* listener )",
                       "(string queueName, string listener)\n@brief Registers an event message\n\n@param "
                       "queueName String containing the name of queue to attach listener to\n@param listener "
                       "Name of event messenger\n@ingroup Messaging");
ENGINE_SCRIPT_FUNCTION(unregisterMessageListener, scriptUnregisterMessageListener,
                       "void unregisterMessageListener( const char* queueName, const char* listener )",
                       "(string queueName, string listener)\n@brief Unregisters an event message\n\n@param "
                       "queueName String containing the name of queue\n@param listener Name of event "
                       "messenger\n@ingroup Messaging");
// The last argument is the default for data, so scripts may pass just a queue and an event name.
ENGINE_SCRIPT_FUNCTION(
    dispatchMessage, scriptDispatchMessage,
    "bool dispatchMessage( const char* queueName, const char* message, const char* data = \"\" )",
    "(string queueName, string message, string data)\n@brief Dispatch a message to a "
    "queue\n\n@param queueName Queue to dispatch the message to\n@param message Message to "
    "dispatch\n@param data Data for message\n@return True for success, false for "
    "failure\n@see dispatchMessageObject\n@ingroup Messaging",
    "");
ENGINE_SCRIPT_FUNCTION(
    dispatchMessageObject, scriptDispatchMessageObject,
    "bool dispatchMessageObject( const char* queueName = \"\", const char* message = \"\" )",
    "(string queueName, string message)\n@brief Dispatch a message object to a queue\n\n"
    "@param queueName Queue to dispatch the message to\n@param message Message to dispatch"
    "\n@return true for success, false for failure\n@see dispatchMessage\n@ingroup "
    "Messaging",
    "", "");
