// The process-wide post office of named message queues. Code and scripts
// register queues, attach listeners and dispatch plain messages (an event
// name and a data text) or message objects into them; each listener of the
// queue is offered the message in turn, newest first, until one refuses it.
//
// Contract: any thread may call; one recursive lock guards every queue and
// listener list and is held while listeners run, so a listener may register,
// unregister or dispatch on its own thread. Queue names are case-sensitive.
// Listeners are not owned; a listener leaves all its queues when destroyed.
// A dispatch from another thread to a queue with a listener that runs script
// is delivered on the main thread while the dispatching thread waits without
// holding the lock, so the two threads never wait on each other.
#pragma once

#include <vector>

class Message;

namespace Dispatcher
{
class IMessageListener
{
public:
    IMessageListener() = default;
    /// Leaves every queue still named in mQueues.
    virtual ~IMessageListener();
    IMessageListener(const IMessageListener&) = delete;
    IMessageListener& operator=(const IMessageListener&) = delete;

    /// queue is the queue's interned name. True passes the message on to
    /// the next listener; false stops its delivery.
    virtual bool onMessageReceived(const char* queue, const char* event, const char* data) = 0;
    virtual bool onMessageObjectReceived(const char* queue, Message* msg) = 0;

    /// Overrides call these base versions, which keep mQueues.
    virtual void onAddToQueue(const char* queue);
    virtual void onRemoveFromQueue(const char* queue);

    /// Whether receiving runs script, which must happen on the main thread.
    virtual bool runsScript() const { return false; }

    /// The interned names of the queues this listener is registered with.
    const std::vector<const char*>& getQueues() const { return mQueues; }

protected:
    std::vector<const char*> mQueues;
};

bool isQueueRegistered(const char* name);
/// Nothing when the queue exists.
void registerMessageQueue(const char* name);
/// Every listener of the queue is told onRemoveFromQueue; listeners stay alive.
void unregisterMessageQueue(const char* name);
/// Creates the queue when needed; false when the listener is already in it.
bool registerMessageListener(const char* queue, IMessageListener* listener);
void unregisterMessageListener(const char* queue, IMessageListener* listener);
/// False only when a listener refused the message; an unknown queue is an
/// error line and true.
bool dispatchMessage(const char* queue, const char* event, const char* data);
/// As dispatchMessage; a message not yet registered is registered under a
/// free id of the message range first (false when none is free). The
/// message's reference count is the same afterwards.
bool dispatchMessageObject(const char* queue, Message* msg);
} // namespace Dispatcher
