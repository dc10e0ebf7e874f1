// A named-event service for script over one message queue: events are
// registered by name, simulation objects subscribe to them with the name of
// a script method, and posting an event dispatches it into the queue, where
// the manager's own listener calls every subscriber's method with the data.
//
// Contract: event names ignore case. Subscribers are held weakly; a deleted
// one is dropped at the next posting. A callback may subscribe, remove,
// unregister its own event or change the manager's queue: the list being
// walked stays alive until the walk ends. The manager never stops a message
// from reaching the queue's other listeners. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "util/messageDispatcher.h"
#include "util/nameTable.h"

class EventManagerListener : public Dispatcher::IMessageListener
{
public:
    struct Subscriber
    {
        WeakRefPtr<SimObject> listener;
        InternedString callback;
        InternedString event;
        /// Calls of this subscriber now running.
        std::uint32_t callDepth = 0;
        /// Removed while being called; taken out when its calls end.
        bool removeFlag = false;
        /// Finds the record again after a callback moved things around.
        std::uint64_t serial = 0;
    };

    struct SubscriberList
    {
        std::vector<Subscriber> subscribers;
        /// Deliveries walking this list; an unregistered list is freed by
        /// the last of them.
        std::uint32_t walkers = 0;
        bool unregistered = false;
    };

    /// owner: the manager whose listener this is, or null.
    explicit EventManagerListener(SimObject* owner = nullptr) : mOwner(owner) {}
    ~EventManagerListener() override;

    /// Calls the event's subscribers; always true.
    bool onMessageReceived(const char* queue, const char* event, const char* data) override;
    bool onMessageObjectReceived(const char*, Message*) override { return true; }
    bool runsScript() const override { return true; }

    SubscriberList* findList(const char* event) const { return mSubscribers.find(event); }
    void addList(const char* event) { mSubscribers.insert(event, new SubscriberList); }
    void removeList(const char* event);
    Subscriber& append(SimObject* listener, InternedString callback, InternedString event);

    /// Moves the last record into the place of index.
    static void takeOut(SubscriberList& list, std::size_t index);

private:
    static void releaseList(SubscriberList* list);

    NameTable<SubscriberList> mSubscribers{false};
    std::uint64_t mNextSerial = 1;
    SimObject* mOwner;
};

class EventManager : public SimObject
{
public:
    static ConcreteClassRep<EventManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// queue only.
    static void registerFields();

    EventManager() : mListener(this) {}
    ~EventManager() override;

    /// Leaves the old queue (dropping every event) and joins the new one; an
    /// empty name only leaves, and the field keeps the old name.
    void setMessageQueue(const char* name);
    const char* getMessageQueue() const { return mQueue.c_str(); }

    /// False with a warning when already registered.
    bool registerEvent(const char* event);
    void unregisterEvent(const char* event);
    bool isRegisteredEvent(const char* event) const;
    /// False when no queue is set or a listener of the queue refused it.
    bool postEvent(const char* event, const char* data);

    /// Without a callback, "on" followed by the event name is called.
    bool subscribe(SimObject* listener, const char* event, const char* callback);
    /// Takes out the listener's first subscription to the event.
    void remove(SimObject* listener, const char* event);
    void removeAll(SimObject* listener);

    void dumpEvents() const;
    void dumpSubscribers(const char* event) const;
    void dumpSubscribers() const;

    const std::vector<InternedString>& getEvents() const { return mEvents; }
    const EventManagerListener& getListener() const { return mListener; }

private:
    void unregisterAllEvents();
    void leaveQueue();

    InternedString mQueue;
    std::vector<InternedString> mEvents;
    EventManagerListener mListener;
};
