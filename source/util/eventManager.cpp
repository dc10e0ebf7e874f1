// EventManager and its queue listener: events, subscriptions, delivery and dumps.
#include "util/eventManager.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"

namespace
{
constexpr const char* kEventManagerDoc =
    "@brief The EventManager class is a wrapper for the standard messaging system.\n\nIt provides "
    "functionality for management of event queues, events, and subscriptions. Creating an EventManager is as "
    "simple as calling new EventManager and specifying a queue name.\n\n@tsexample\n// Create the "
    "EventManager.\n$MyEventManager = new EventManager() { queue = \"MyEventManager\"; };\n\n// Create an "
    "event.\n$MyEventManager.registerEvent( \"SomeCoolEvent\" );\n\n// Create a listener and subscribe.\n"
    "$MyListener = new ScriptMsgListener() { class = MyListener; };\n$MyEventManager.subscribe( $MyListener, "
    "\"SomeCoolEvent\" );\n\nfunction MyListener::onSomeCoolEvent( %this, %data )\n{\n   echo( "
    "\"onSomeCoolEvent "
    "Triggered\" );\n}\n\n// Trigger the event.\n$MyEventManager.postEvent( \"SomeCoolEvent\", "
    "\"Data\" );\n@endtsexample\n\n";

std::int32_t gTypeEventManagerRefId = -1;
SimObjectRefConsoleBaseType<EventManager> gTypeEventManagerRef(&gTypeEventManagerRefId,
                                                               "TypeEventManagerRef");

// Null and the empty string intern to one name, so a null event is the event "". The insert leaves
// out the case flag that setMessageQueue passes, so "Fire" and "fire" are one event.
InternedString internEvent(const char* event)
{
    return StringTable::get().insert(event ? event : "");
}
} // namespace

// ---------------------------------------------------------------------------
// The listener

EventManagerListener::~EventManagerListener()
{
    // Lists are released before the table forgets them. A list that a delivery is still walking is
    // only flagged here, and that delivery deletes it.
    mSubscribers.forEach(&EventManagerListener::releaseList);
    mSubscribers.clear();
}

void EventManagerListener::releaseList(SubscriberList* list)
{
    // A delivery still walking the list frees it when it ends.
    if (list->walkers > 0)
        list->unregistered = true;
    else
        delete list;
}

// The list leaves the table before it is released. A callback can therefore unregister its event
// and register the same name again: the new registration gets a fresh list while the running
// delivery finishes with the old one.
void EventManagerListener::removeList(const char* event)
{
    if (SubscriberList* list = mSubscribers.remove(event))
        releaseList(list);
}

// The event must already have a list; subscribe makes sure of that with isRegisteredEvent, since
// registerEvent adds a name and its list together. Nothing looks for an earlier record of the same
// listener, so subscribing twice gives two records. The returned reference holds only until the
// list next grows or shrinks.
EventManagerListener::Subscriber& EventManagerListener::append(SimObject* listener, InternedString callback,
                                                               InternedString event)
{
    SubscriberList* list = mSubscribers.find(event.c_str());
    Subscriber record;
    record.listener = listener;
    record.callback = callback;
    record.event = event;
    // Serials start at 1 and are not reused, so they identify a record even after takeOut has
    // moved it to another index.
    record.serial = mNextSerial++;
    list->subscribers.push_back(record);
    return list->subscribers.back();
}

// Constant-time removal that gives up the order: taking index 1 out of A, B, C, D leaves A, D, C.
// The index must lie inside the list. Indexes and references into the list held by a caller may
// mean another record afterwards.
void EventManagerListener::takeOut(SubscriberList& list, std::size_t index)
{
    if (index + 1 != list.subscribers.size())
        list.subscribers[index] = list.subscribers.back();
    list.subscribers.pop_back();
}

// Called by the dispatcher for a message in the manager's queue, usually one sent by postEvent.
// The walk goes by index and reads the size again on each pass, because callbacks may grow or
// shrink the list; a subscriber appended during the walk is reached by it too.
bool EventManagerListener::onMessageReceived(const char*, const char* event, const char* data)
{
    // A callback may delete the manager: it stays held, and with it this
    // listener, until the delivery has returned; nothing more is delivered.
    const SimObjectPtr<SimObject> owner(mOwner);
    // With an owner set, a weak pointer that is already null means the manager is going away, and
    // nothing is delivered. A listener built without an owner skips this test.
    if (mOwner && owner.isNull())
        return true;
    SimObjectCallHold hold(mOwner);
    // An event without a list, such as one that was posted but never registered here, is no error:
    // the message simply passes on.
    SubscriberList* list = mSubscribers.find(event);
    if (!list)
        return true;
    // A callback may unregister the event: the list then lives until the
    // last delivery walking it ends.
    ++list->walkers;
    // Copied once before the first callback, so each subscriber gets the same text even if a
    // callback causes the caller's buffer to be reused.
    const String argument(data ? data : "");
    // This reference to the vector stays valid through the callbacks, because the raised walker
    // count keeps the list alive. References to single records do not, since an append may
    // reallocate them.
    std::vector<Subscriber>& records = list->subscribers;
    // An event unregistered by a callback (or with its manager) is not
    // delivered any further.
    for (std::size_t i = 0; i < records.size() && !list->unregistered && !(mOwner && owner.isNull());)
    {
        SimObject* object = records[i].listener;
        if (!object)
        {
            // The index stays put: the last record has moved into this slot and must be looked at
            // next.
            takeOut(*list, i);
            continue;
        }
        // A flagged record still belongs to an outer delivery of the same event, which is calling
        // it right now. It gets no new calls, and that outer delivery takes it out.
        if (records[i].removeFlag)
        {
            ++i;
            continue;
        }
        // Depth can exceed 1: a callback that posts its own event reaches the same record again
        // from a nested delivery.
        ++records[i].callDepth;
        // Kept in a local because index i may hold another record, or none, once the callback
        // returns.
        const std::uint64_t serial = records[i].serial;
        (void)EngineAPI::raiseScriptCallback(records[i].callback, object, 1, &argument);

        // The callback may have added, removed or moved records.
        std::size_t at = i;
        // The common case is that nothing moved and the record is still at i. The size is tested
        // first, as the list may have become shorter than i.
        if (at >= records.size() || records[at].serial != serial)
        {
            const auto found = std::find_if(records.begin(), records.end(),
                                            [serial](const Subscriber& s) { return s.serial == serial; });
            // The record itself can be gone, for instance when its listener was deleted and a
            // nested delivery dropped the dead entry. There is then no call depth left to lower.
            if (found == records.end())
            {
                ++i;
                continue;
            }
            at = static_cast<std::size_t>(found - records.begin());
        }
        // Fetched anew, since the callback may have reallocated the vector.
        Subscriber& record = records[at];
        --record.callDepth;
        // Only the outermost call may take the record out. If a nested call at depth 2 removes the
        // listener, the nested delivery lowers the depth to 1 and leaves the record; the outer one
        // reaches 0 and takes it out.
        if (record.removeFlag && record.callDepth == 0)
        {
            takeOut(*list, at);
            i = at;
        }
        else
            i = at + 1;
    }
    // The last walker out frees an unregistered list. With two nested deliveries the inner one
    // lowers the count from 2 to 1 and leaves the list to the outer one, which still reads it.
    if (--list->walkers == 0 && list->unregistered)
        delete list;
    return true;
}

// ---------------------------------------------------------------------------
// EventManager

ConcreteClassRep<EventManager> EventManager::sClassRep("EventManager", "TypeEventManager",
                                                       &SimObject::sClassRep, "", kEventManagerDoc);

const EngineTypeInfo* EventManager::staticGetType()
{
    // Built on the first call, not at program start, so the parent type it needs is obtained by a
    // call and does not depend on the order in which source files initialise their statics.
    static EngineAPI::Lasting<EngineClassTypeInfo<EventManager, _Private::_ConcreteClassBase<EventManager>>>
        sType("EventManager", &EngineExportScope::root(), kEventManagerDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* EventManager::getType() const
{
    return staticGetType();
}

namespace
{
bool eventManagerSetQueue(void* object, const char*, const char* data)
{
    // The void pointer is taken as a SimObject first and only then cast down. Casting it straight
    // to EventManager would skip any pointer adjustment between the two classes.
    static_cast<EventManager*>(static_cast<SimObject*>(object))->setMessageQueue(data);
    // The setter stored it (or kept the old name).
    return false;
}

const char* eventManagerGetQueue(void*, const char* data)
{
    return data;
}

bool eventManagerWriteQueue(void*, InternedString)
{
    return true;
}
} // namespace

void EventManager::registerFields()
{
    // Assigning the field from script goes through eventManagerSetQueue and so really changes
    // queues, with the loss of events that this brings; it is not a plain store into mQueue.
    addGuardedField("queue", TypeString, fieldOffset(&EventManager::mQueue), &eventManagerSetQueue,
                    &eventManagerGetQueue, &eventManagerWriteQueue, 1, "List of events currently waiting");
}

// leaveQueue drops the events only when the queue is registered, so the second call covers a
// manager that never had one; otherwise it finds nothing to do. Leaving has to happen here, while
// mListener still exists, because the dispatcher was given its address.
EventManager::~EventManager()
{
    leaveQueue();
    unregisterAllEvents();
}

// Events go first, then the listener, then the queue itself. mQueue keeps its text, so the name
// alone does not show that the manager is in a queue; the test with the dispatcher is what makes a
// second call do nothing.
void EventManager::leaveQueue()
{
    if (mQueue.isNull() || !Dispatcher::isQueueRegistered(mQueue.c_str()))
        return;
    unregisterAllEvents();
    Dispatcher::unregisterMessageListener(mQueue.c_str(), &mListener);
    Dispatcher::unregisterMessageQueue(mQueue.c_str());
}

void EventManager::setMessageQueue(const char* name)
{
    // This happens even if the new name equals the current one, so setting the same queue again
    // also loses the events and their subscriptions.
    leaveQueue();
    if (!name || !*name)
        return;
    // The queue is registered before the listener is added to it by name.
    Dispatcher::registerMessageQueue(name);
    (void)Dispatcher::registerMessageListener(name, &mListener);
    // Queues are told apart by case, so the name is kept exactly as given.
    mQueue = StringTable::get().insert(name, true);
}

void EventManager::unregisterAllEvents()
{
    // Each pass removes one name, so the loop ends. The text passed along is interned and stays
    // valid while unregisterEvent overwrites the vector slot it was read from.
    while (!mEvents.empty())
        unregisterEvent(mEvents.front().c_str());
}

bool EventManager::isRegisteredEvent(const char* event) const
{
    const InternedString name = internEvent(event);
    return std::find(mEvents.begin(), mEvents.end(), name) != mEvents.end();
}

// Keeps mEvents and the listener's table in step, with one list per name. Refusing a duplicate
// matters for that: a second addList would bring in a new empty list beside the one holding the
// subscribers. No queue is needed to register.
bool EventManager::registerEvent(const char* event)
{
    if (isRegisteredEvent(event))
    {
        Con::warnLine("EventManager::registerEvent - event %s already registered", event ? event : "");
        return false;
    }
    mEvents.push_back(internEvent(event));
    mListener.addList(event ? event : "");
    return true;
}

void EventManager::unregisterEvent(const char* event)
{
    const InternedString name = internEvent(event);
    const auto at = std::find(mEvents.begin(), mEvents.end(), name);
    // An unknown event is ignored without a warning.
    if (at == mEvents.end())
        return;
    *at = mEvents.back();
    // The last name fills the gap, so later dumps may show the events in another order than they
    // were registered.
    mEvents.pop_back();
    mListener.removeList(name.c_str());
}

// Whether the event is registered is not checked: an unregistered one still goes to the queue,
// where other listeners may want it, and only this manager's listener ignores it. The result is
// the dispatcher's.
bool EventManager::postEvent(const char* event, const char* data)
{
    if (mQueue.isNull() || mQueue.c_str()[0] == '\0')
    {
        Con::errorLine("EventManager::postEvent - No queue name set on EventManager");
        return false;
    }
    return Dispatcher::dispatchMessage(mQueue.c_str(), event ? event : "", data ? data : "");
}

bool EventManager::subscribe(SimObject* listener, const char* event, const char* callback)
{
    if (!isRegisteredEvent(event))
    {
        Con::warnLine("EventManager::subscribe - %s is not a registered event.", event ? event : "");
        return false;
    }
    // The default method name uses the spelling of this call, not that of the registration:
    // subscribing to "Fire" gives "onFire". Whether the listener has such a method is not checked
    // here.
    const String method = (callback && *callback) ? String(callback) : String::format("on%s", event);
    (void)mListener.append(listener, StringTable::get().insert(method.c_str()), internEvent(event));
    return true;
}

void EventManager::remove(SimObject* listener, const char* event)
{
    if (!isRegisteredEvent(event))
        return;
    EventManagerListener::SubscriberList* list = mListener.findList(event);
    if (!list)
        return;
    for (std::size_t i = 0; i < list->subscribers.size(); ++i)
    {
        EventManagerListener::Subscriber& record = list->subscribers[i];
        if (record.listener.getPointer() != listener)
            continue;
        // A record whose callback is running must stay in the list, because onMessageReceived
        // looks it up by serial afterwards to lower its depth. The flag leaves the removal to that
        // delivery.
        if (record.callDepth > 0)
            record.removeFlag = true;
        else
            EventManagerListener::takeOut(*list, i);
        return;
    }
}

void EventManager::removeAll(SimObject* listener)
{
    // A copy: nothing here changes the events, but the walk must not depend on it.
    const std::vector<InternedString> events = mEvents;
    for (InternedString event : events)
        remove(listener, event.c_str());
}

void EventManager::dumpEvents() const
{
    Con::printLine("%s Events", mQueue.isNull() ? "" : mQueue.c_str());
    for (InternedString event : mEvents)
        Con::printLine("   %s", event.c_str());
}

void EventManager::dumpSubscribers(const char* event) const
{
    const EventManagerListener::SubscriberList* list = mListener.findList(event);
    if (!list)
    {
        Con::warnLine("EventManager::dumpSubscriber - %s is not a valid event.", event ? event : "");
        return;
    }
    Con::printLine("%s Subscribers", event ? event : "");
    for (const EventManagerListener::Subscriber& record : list->subscribers)
    {
        const SimObject* object = record.listener.getPointer();
        // Deleted listeners stay in the list until the next posting of the event, so the dump has
        // to pass over them.
        if (!object)
            continue;
        const Namespace* ns = object->getNamespace();
        Con::printLine("   %s -> %s", ns ? ns->getName().c_str() : getClassName(), record.callback.c_str());
    }
}

void EventManager::dumpSubscribers() const
{
    Con::printLine("%s Events", mQueue.isNull() ? "" : mQueue.c_str());
    for (InternedString event : mEvents)
        dumpSubscribers(event.c_str());
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// The functions from here on adapt EventManager to the script bindings below. Script names a
// listener by text, so those that take one look the object up before they forward the call.
bool emRegisterEvent(EventManager* manager, const char* event)
{
    return manager->registerEvent(event);
}
void emUnregisterEvent(EventManager* manager, const char* event)
{
    manager->unregisterEvent(event);
}
bool emIsRegisteredEvent(EventManager* manager, const char* event)
{
    return manager->isRegisteredEvent(event);
}
bool emPostEvent(EventManager* manager, const char* event, const char* data)
{
    return manager->postEvent(event, data);
}
bool emSubscribe(EventManager* manager, const char* listener, const char* event, const char* callback)
{
    SimObject* object = Sim::lookupObject(listener ? listener : "");
    if (!object)
    {
        Con::warnLine("EventManager::subscribe - Invalid listener.");
        return false;
    }
    return manager->subscribe(object, event, callback);
}
void emRemove(EventManager* manager, const char* listener, const char* event)
{
    // Unlike emSubscribe, an unknown listener is passed over silently here and in emRemoveAll.
    if (SimObject* object = Sim::lookupObject(listener ? listener : ""))
        manager->remove(object, event);
}
void emRemoveAll(EventManager* manager, const char* listener)
{
    if (SimObject* object = Sim::lookupObject(listener ? listener : ""))
        manager->removeAll(object);
}
void emDumpEvents(EventManager* manager)
{
    manager->dumpEvents();
}
void emDumpSubscribers(EventManager* manager, const char* event)
{
    // Script may leave the event out, which arrives as an empty string and selects the dump of all
    // events. An event registered under the empty name can thus not be picked on its own.
    if (event && *event)
        manager->dumpSubscribers(event);
    else
        manager->dumpSubscribers();
}
} // namespace

ENGINE_EXPORT_CREATE(EventManager);
ENGINE_EXPORT_STATIC_GET_TYPE(EventManager);

ENGINE_SCRIPT_METHOD(EventManager, registerEvent, emRegisterEvent,
                     "virtual bool registerEvent( const char* event )",
                     "( String event )\nRegister an event with the event manager.\n@param event The event to "
                     "register.\n@return Whether or not the event was registered successfully.");
ENGINE_SCRIPT_METHOD(EventManager, unregisterEvent, emUnregisterEvent,
                     "virtual void unregisterEvent( const char* event )",
                     "( String event )\nRemove an event from the EventManager.\n@param event The event to "
                     "remove.\n");
ENGINE_SCRIPT_METHOD(EventManager, isRegisteredEvent, emIsRegisteredEvent,
                     "virtual bool isRegisteredEvent( const char* event )",
                     "( String event )\nCheck if an event is registered or not.\n@param event The event to "
                     "check.\n@return Whether or not the event exists.");
// The closing empty string is the default for data, so script may post an event by name alone.
ENGINE_SCRIPT_METHOD(EventManager, postEvent, emPostEvent,
                     "virtual bool postEvent( const char* event, const char* data = \"\" )",
                     "( String event, String data )\n~Trigger an event.\n@param event The event to trigger.\n"
                     "@param data The data associated with the event.\n@return Whether or not the event was "
                     "dispatched successfully.",
                     "");
ENGINE_SCRIPT_METHOD(
    EventManager, subscribe, emSubscribe,
    "virtual bool subscribe( const char* listener, const char* event, const char* callback = "
    "\"\" )",
    "( SimObject listener, String event, String callback )\n\nSubscribe a listener to an "
    "event.\n@param listener The listener to subscribe.\n@param event The event to subscribe "
    "to.\n@param callback Optional method name to receive the event notification. If this is "
    "not specified, \"on[event]\" will be used.\n@return Whether or not the subscription was "
    "successful.",
    "");
ENGINE_SCRIPT_METHOD(EventManager, remove, emRemove,
                     "virtual void remove( const char* listener, const char* event )",
                     "( SimObject listener, String event )\n\nRemove a listener from an event.\n@param "
                     "listener The listener to remove.\n@param event The event to be removed from.\n");
ENGINE_SCRIPT_METHOD(EventManager, removeAll, emRemoveAll, "virtual void removeAll( const char* listener )",
                     "( SimObject listener )\n\nRemove a listener from all events.\n@param listener The "
                     "listener to remove.\n");
ENGINE_SCRIPT_METHOD0(EventManager, dumpEvents, emDumpEvents, "virtual void dumpEvents()",
                      "()\n\nPrint all registered events to the console.");
ENGINE_SCRIPT_METHOD(
    EventManager, dumpSubscribers, emDumpSubscribers,
    "virtual void dumpSubscribers( const char* event = \"\" )",
    "( String event )\n\nPrint all subscribers to an event to the console.\n@param event The "
    "event whose subscribers are to be printed. If this parameter isn't specified, all "
    "events will be dumped.",
    "");
