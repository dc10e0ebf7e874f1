// Message, ScriptMsgListener and MessageForwarder: registration, callbacks
// and forwarding.
#include "util/message.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// These texts are shared by the class reps and the engine type infos below, so an edit here
// changes both descriptions.
constexpr const char* kMessageDoc = "Base class for messages";
constexpr const char* kScriptMsgListenerDoc = "";
constexpr const char* kMessageForwarderDoc =
    "@brief Forward messages from one queue to another\n\nMessageForwarder is a script class that can be "
    "used to forward messages from one queue to another.\n\n@tsexample\n%fwd = new MessageForwarder()\n{\n"
    "   toQueue = \"QueueToSendTo\";\n};\n\nregisterMessageListener(\"FromQueue\", %fwd);\n@endtsexample\n\n"
    "Where \"QueueToSendTo\" is the queue you want to forward to, and \"FromQueue\" is the queue you want to "
    "forward from.\n\n";

// Each id is passed by address to its type object below. The constant initialiser puts -1 in place
// before those objects are constructed, so construction cannot be followed by a reset to -1.
std::int32_t gTypeMessageRefId = -1;
std::int32_t gTypeScriptMsgListenerRefId = -1;
std::int32_t gTypeMessageForwarderRefId = -1;
SimObjectRefConsoleBaseType<Message> gTypeMessageRef(&gTypeMessageRefId, "TypeMessageRef");
SimObjectRefConsoleBaseType<ScriptMsgListener> gTypeScriptMsgListenerRef(&gTypeScriptMsgListenerRefId,
                                                                         "TypeScriptMsgListenerRef");
SimObjectRefConsoleBaseType<MessageForwarder> gTypeMessageForwarderRef(&gTypeMessageForwarderRefId,
                                                                       "TypeMessageForwarderRef");

/// Forwards now nested on this thread.
thread_local std::int32_t tForwardDepth = 0;
} // namespace

// The third argument links to the parent's rep. Only its address is taken, so the order in which
// the reps are constructed across source files does not matter at this point.
ConcreteClassRep<Message> Message::sClassRep("Message", "TypeMessage", &SimObject::sClassRep, "",
                                             kMessageDoc);
ConcreteClassRep<ScriptMsgListener> ScriptMsgListener::sClassRep("ScriptMsgListener", "TypeScriptMsgListener",
                                                                 &SimObject::sClassRep, "",
                                                                 kScriptMsgListenerDoc);
// The parent here is ScriptMsgListener, not SimObject. It must agree with the C++ base class and
// with the parent that staticGetType passes.
ConcreteClassRep<MessageForwarder> MessageForwarder::sClassRep("MessageForwarder", "TypeMessageForwarder",
                                                               &ScriptMsgListener::sClassRep, "",
                                                               kMessageForwarderDoc);

const EngineTypeInfo* Message::staticGetType()
{
    // Built on the first call rather than at program start. Evaluating the last argument obtains
    // SimObject's type first, so the parent exists before this one is constructed.
    static EngineAPI::Lasting<EngineClassTypeInfo<Message, _Private::_ConcreteClassBase<Message>>> sType(
        "Message", &EngineExportScope::root(), kMessageDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* Message::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* ScriptMsgListener::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ScriptMsgListener, _Private::_ConcreteClassBase<ScriptMsgListener>>>
        sType("ScriptMsgListener", &EngineExportScope::root(), kScriptMsgListenerDoc,
              SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ScriptMsgListener::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* MessageForwarder::staticGetType()
{
    // The first call also builds ScriptMsgListener's type, and through it asks for SimObject's, so
    // the whole chain is ready whichever class is queried first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MessageForwarder, _Private::_ConcreteClassBase<MessageForwarder>>>
        sType("MessageForwarder", &EngineExportScope::root(), kMessageForwarderDoc,
              ScriptMsgListener::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MessageForwarder::getType() const
{
    return staticGetType();
}

void MessageForwarder::registerFields()
{
    // The field is bound to mToQueue by its offset. If the member's type changes, the field type
    // given here has to change with it.
    addTypedField("toQueue", TypeCaseString, fieldOffset(&MessageForwarder::mToQueue),
                  "Name of queue to forward to");
    // This skips ScriptMsgListener::registerFields, which does nothing but make this same call. A
    // field added to that class would have to be registered here too.
    SimObject::registerFields();
}

// ---------------------------------------------------------------------------
// Callbacks

ENGINE_CALLBACK(Message, onAdd, void, "void onAdd()",
                "Script callback when a message is first created and registered.\n\n@tsexample\nfunction "
                "Message::onAdd(%this)\n{\n   // Perform on add code here\n}\n@endtsexample\n\n");
ENGINE_CALLBACK(
    Message, onRemove, void, "void onRemove()",
    "Script callback when a message is deleted.\n\n@tsexample\nfunction Message::onRemove(%this)\n"
    "{\n   // Perform on remove code here\n}\n@endtsexample\n\n");
// Each of these macros provides an object named after class and callback, such as
// ScriptMsgListener_onAdd_callback, which the methods below raise. Renaming a callback therefore
// means renaming its uses.
ENGINE_CALLBACK(ScriptMsgListener, onAdd, void, "void onAdd()",
                "Script callback when a listener is first created and registered.\n\n");
ENGINE_CALLBACK(ScriptMsgListener, onRemove, void, "void onRemove()",
                "Script callback when a listener is deleted.\n\n");
// The type after the name is what raise returns, and the trailing types are its arguments after
// the object. They have to match the signature text and the call in onMessageReceived.
ENGINE_CALLBACK(ScriptMsgListener, onMessageReceived, bool,
                "bool onMessageReceived( const char* queue, const char* event, const char* data )",
                "Called when the listener has received a message.\n@param queue The name of the queue the "
                "message was dispatched to\n@param event The name of the event (function) that was "
                "triggered\n@param data The data (parameters) for the message\n\n@return false to prevent "
                "other listeners receiving this message, true otherwise\n",
                const char*, const char*, const char*);
ENGINE_CALLBACK(ScriptMsgListener, onMessageObjectReceived, bool,
                "bool onMessageObjectReceived( const char* queue, Message* msg )",
                "Called when a message object (not just the message data) is passed to a listener.\n@param "
                "queue The name of the queue the message was dispatched to\n@param msg The message "
                "object\n@return false to prevent other listeners receiving this message, true otherwise\n"
                "@see Message\n@see onMessageReceived",
                const char*, Message*);
ENGINE_CALLBACK(ScriptMsgListener, onAddToQueue, void, "void onAddToQueue( const char* queue )",
                "@brief Callback for when the listener is added to a queue\n\nThe default implementation of "
                "onAddToQueue() and onRemoveFromQueue() provide tracking of the queues this listener is "
                "added to through the mQueues member. Overrides of onAddToQueue() or onRemoveFromQueue() "
                "should ensure they call the parent implementation in any overrides.\n@param queue The name "
                "of the queue that the listener added to\n@see onRemoveFromQueue()",
                const char*);
ENGINE_CALLBACK(ScriptMsgListener, onRemoveFromQueue, void, "void onRemoveFromQueue( const char* queue )",
                "@brief Callback for when the listener is removed from a queue\n\nThe default implementation "
                "of onAddToQueue() and onRemoveFromQueue() provide tracking of the queues this listener is "
                "added to through the mQueues member. Overrides of onAddToQueue() or onRemoveFromQueue() "
                "should ensure they call the parent implementation in any overrides.\n@param queue The name "
                "of the queue that the listener was removed from\n@see onAddToQueue()",
                const char*);

// ---------------------------------------------------------------------------
// Message

bool Message::onAdd()
{
    // The base class goes first, so script runs only for an object whose registration it accepted.
    // When it refuses, no callback is raised.
    if (!SimObject::onAdd())
        return false;
    Message_onAdd_callback.raise(this);
    return true;
}

void Message::onRemove()
{
    // The reverse of onAdd: script is told before the base class does its removal work, so the
    // handler still sees the message as it was.
    Message_onRemove_callback.raise(this);
    SimObject::onRemove();
}

const char* Message::getMessageType() const
{
    // A null name and an empty one both fall through to the C++ class name, so a plain Message
    // reports "Message". The returned pointer outlives this local handle, which relies on the text
    // being interned; callers must not free it.
    const InternedString scriptClass = getClassNamespace();
    if (!scriptClass.isNull() && scriptClass.c_str()[0] != '\0')
        return scriptClass.c_str();
    return getClassName();
}

// ---------------------------------------------------------------------------
// ScriptMsgListener

bool ScriptMsgListener::onAdd()
{
    // Same order as Message::onAdd: a listener refused by the base class never reaches its script
    // handler.
    if (!SimObject::onAdd())
        return false;
    ScriptMsgListener_onAdd_callback.raise(this);
    return true;
}

void ScriptMsgListener::onRemove()
{
    // Script runs ahead of the base class's removal, as in Message::onRemove.
    ScriptMsgListener_onRemove_callback.raise(this);
    SimObject::onRemove();
}

bool ScriptMsgListener::onMessageReceived(const char* queue, const char* event, const char* data)
{
    // The script's answer goes back to the dispatcher unchanged. MessageForwarder ends its own
    // handler with this method, so its script answer takes the same path.
    return ScriptMsgListener_onMessageReceived_callback.raise(this, queue, event, data);
}

bool ScriptMsgListener::onMessageObjectReceived(const char* queue, Message* msg)
{
    return ScriptMsgListener_onMessageObjectReceived_callback.raise(this, queue, msg);
}

void ScriptMsgListener::onAddToQueue(const char* queue)
{
    // Script is called before the base listener handles the new queue, so a handler cannot count
    // on the base class's work for it being done yet.
    ScriptMsgListener_onAddToQueue_callback.raise(this, queue);
    IMessageListener::onAddToQueue(queue);
}

void ScriptMsgListener::onRemoveFromQueue(const char* queue)
{
    // Script first here as well: the base listener has not yet processed the removal while the
    // handler runs.
    ScriptMsgListener_onRemoveFromQueue_callback.raise(this, queue);
    IMessageListener::onRemoveFromQueue(queue);
}

// ---------------------------------------------------------------------------
// MessageForwarder

MessageForwarder::MessageForwarder() : mToQueue(StringTable::get().insert("", true)) {}

void MessageForwarder::setToQueue(const char* queue)
{
    // Null is stored as empty text, which both message handlers treat as having no target. The
    // true argument keeps case significant, matching the constructor.
    mToQueue = StringTable::get().insert(queue ? queue : "", true);
}

bool MessageForwarder::enterForward(const char* method)
{
    // This only tests the depth; the caller raises and lowers it around its dispatch. Forwards may
    // start at depths 0 to 31, so 32 can nest and the 33rd is refused. All forwarders on the
    // thread, and both kinds of message, share the one counter.
    if (tForwardDepth < MaxForwardDepth)
        return true;
    Con::errorLine(
        "MessageForwarder::%s - forwarding to queue '%s' nested %d deep; stopped a forwarding loop", method,
        mToQueue.c_str(), MaxForwardDepth);
    return false;
}

bool MessageForwarder::onMessageReceived(const char* queue, const char* event, const char* data)
{
    // The target is tested first, so a forwarder without one neither touches the depth nor logs an
    // error. If two forwarders feed each other's queues, the calls nest 32 deep, the next is
    // refused, and each level then unwinds through its own script call.
    if (mToQueue.c_str()[0] != '\0' && enterForward("onMessageReceived"))
    {
        // The count must stay raised for the whole dispatch, because nested forwards run inside
        // it. Any new exit added between the two steps must lower it again, or later forwards
        // would be refused too early. The target queue's result is deliberately dropped.
        ++tForwardDepth;
        (void)Dispatcher::dispatchMessage(mToQueue.c_str(), event, data);
        --tForwardDepth;
    }
    // Runs whether or not the message was forwarded, and after the target queue has had it. Script
    // gets the source queue's name, and its answer alone decides what this listener returns.
    return ScriptMsgListener::onMessageReceived(queue, event, data);
}

bool MessageForwarder::onMessageObjectReceived(const char* queue, Message* msg)
{
    if (mToQueue.c_str()[0] != '\0' && enterForward("onMessageObjectReceived"))
    {
        // The same message object is passed on, not a new one, so changes made by listeners on the
        // target queue are visible to this forwarder's script afterwards.
        ++tForwardDepth;
        (void)Dispatcher::dispatchMessageObject(mToQueue.c_str(), msg);
        --tForwardDepth;
    }
    // msg is used again after the nested dispatch, so it has to stay alive until this call
    // returns.
    return ScriptMsgListener::onMessageObjectReceived(queue, msg);
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
String messageGetType(Message* message)
{
    return String(message->getMessageType());
}
// The three wrappers give the script methods below a plain function taking the object. They
// dereference it directly, so message must not be null.
void messageAddReference(Message* message)
{
    message->addReference();
}
// Balances one messageAddReference. Script must pair the two calls itself, as nothing here tracks
// who holds a reference.
void messageFreeReference(Message* message)
{
    message->freeReference();
}
} // namespace

ENGINE_EXPORT_CREATE(Message);
ENGINE_EXPORT_STATIC_GET_TYPE(Message);
ENGINE_EXPORT_CREATE(ScriptMsgListener);
ENGINE_EXPORT_STATIC_GET_TYPE(ScriptMsgListener);
ENGINE_EXPORT_CREATE(MessageForwarder);
ENGINE_EXPORT_STATIC_GET_TYPE(MessageForwarder);

// In script, getType yields the name from getMessageType. The C++ method also called getType is a
// different one and returns the EngineTypeInfo.
ENGINE_SCRIPT_METHOD0(Message, getType, messageGetType, "virtual String getType()",
                      "() Get message type (script class name or C++ class name if no script defined "
                      "class)");
ENGINE_SCRIPT_METHOD0(Message, addReference, messageAddReference, "virtual void addReference()",
                      "() Increment the reference count for this message");
// Lowers the same count that addReference raises, through Message::freeReference and release.
ENGINE_SCRIPT_METHOD0(Message, freeReference, messageFreeReference, "virtual void freeReference()",
                      "() Decrement the reference count for this message");
