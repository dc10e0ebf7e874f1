// Script-visible classes around the message dispatcher: Message, the
// reference-counted base of message objects; ScriptMsgListener, a queue
// listener whose behaviour is written in script; and MessageForwarder, a
// script listener that also passes every message on to another queue.
//
// Contract: a message's reference count is its engine object's strong
// count; bringing it to zero deletes nothing (a simulation object leaves only
// when deleted). Script listeners refuse a message when their script says
// false or has no handler, and receive offers but raise no script while
// unregistered. Forwarding that loops back ends at a fixed nesting depth
// with an error line. Main thread only.
#pragma once

#include "console/sim/simObject.h"
#include "util/messageDispatcher.h"

class Message : public SimObject
{
public:
    /// Messages dispatched unregistered get the lowest free id of this range.
    static constexpr SimObjectId FirstMessageId = 16387;
    static constexpr SimObjectId LastMessageId = 16449;

    static ConcreteClassRep<Message> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    Message() = default;
    ~Message() override = default;

    bool onAdd() override;
    void onRemove() override;

    /// The script class when set, else the registered class name.
    const char* getMessageType() const;
    void addReference() { addRef(); }
    void freeReference() { release(); }
};

class ScriptMsgListener : public SimObject, public Dispatcher::IMessageListener
{
public:
    static ConcreteClassRep<ScriptMsgListener> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    ScriptMsgListener() = default;
    ~ScriptMsgListener() override = default;

    bool onAdd() override;
    void onRemove() override;

    bool onMessageReceived(const char* queue, const char* event, const char* data) override;
    bool onMessageObjectReceived(const char* queue, Message* msg) override;
    void onAddToQueue(const char* queue) override;
    void onRemoveFromQueue(const char* queue) override;
    bool runsScript() const override { return true; }
};

class MessageForwarder : public ScriptMsgListener
{
public:
    /// Nested forwards beyond this on one thread are taken for a loop.
    static constexpr std::int32_t MaxForwardDepth = 32;

    static ConcreteClassRep<MessageForwarder> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// toQueue, then SimObject's fields.
    static void registerFields();

    MessageForwarder();
    ~MessageForwarder() override = default;

    bool onMessageReceived(const char* queue, const char* event, const char* data) override;
    bool onMessageObjectReceived(const char* queue, Message* msg) override;

    const char* getToQueue() const { return mToQueue.c_str(); }
    /// Interned with regard to case, as the field stores it.
    void setToQueue(const char* queue);

private:
    /// False (with the error line) when this forward would nest too deeply.
    bool enterForward(const char* method);

    InternedString mToQueue;
};
