/*
 * Carries short texts over a network connection, either once as an event or as the state of a
 * ghosted object. An event copies its text when built and pack writes it; on the receiving side
 * unpack replaces the stored text and process prints it. The object keeps its text in a fixed
 * array: setMessage marks it dirty, packUpdate writes it, and unpackUpdate stores and prints it.
 * Both kinds write at most 255 characters to the stream, and the script functions at the end are
 * thin wrappers around them.
 */
#include "sim/simpleNetObject.h"

#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

namespace
{
std::int32_t gTypeSimpleNetObjectRefId = -1;
SimObjectRefConsoleBaseType<SimpleNetObject> gTypeSimpleNetObjectRef(&gTypeSimpleNetObjectRefId,
                                                                     "TypeSimpleNetObjectRef");
// One less than the 256-byte array, so 255, which leaves room for the terminator after the longest
// text.
constexpr std::size_t kSimpleMessageLength = SimpleNetObject::MessageCapacity - 1;
} // namespace

ConcreteClassRep<SimpleMessageEvent> SimpleMessageEvent::sClassRep("SimpleMessageEvent",
                                                                   "TypeSimpleMessageEvent", nullptr, "",
                                                                   nullptr, AbstractClassRep::GameGroupMask,
                                                                   AbstractClassRep::NetEventKind,
                                                                   NetEvent::DirAny);

ConcreteClassRep<SimpleNetObject> SimpleNetObject::sClassRep("SimpleNetObject", "TypeSimpleNetObject",
                                                             &NetObject::sClassRep, "", nullptr,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::NetObjectKind);

const EngineTypeInfo* SimpleMessageEvent::staticGetType()
{
    // Built on the first call; asking for NetEvent's type in the initializer makes the base type
    // exist before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SimpleMessageEvent, _Private::_ConcreteClassBase<SimpleMessageEvent>>>
        sType("SimpleMessageEvent", &EngineExportScope::root(),
              "@brief A network event carrying one text.\n\n", NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimpleMessageEvent::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* SimpleNetObject::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SimpleNetObject, _Private::_ConcreteClassBase<SimpleNetObject>>>
        sType("SimpleNetObject", &EngineExportScope::root(), "@brief A ghosted object carrying one text.\n\n",
              NetObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimpleNetObject::getType() const
{
    return staticGetType();
}

// ---- SimpleMessageEvent --------------------------------------------------------

SimpleMessageEvent::SimpleMessageEvent(const char* message)
{
    // Null leaves mMessage null, which getMessage turns into an empty string. The length is not
    // limited here: a 300-character text is kept whole, and only pack cuts it to 255.
    if (message)
    {
        const std::size_t length = std::strlen(message);
        mMessage = new char[length + 1];
        std::memcpy(mMessage, message, length + 1);
    }
}

SimpleMessageEvent::~SimpleMessageEvent()
{
    delete[] mMessage;
}

void SimpleMessageEvent::pack(NetConnection*, BitStream* stream)
{
    stream->writeString(getMessage(), kSimpleMessageLength);
}

void SimpleMessageEvent::unpack(NetConnection*, BitStream* stream)
{
    char buffer[256] = {};
    stream->readString(buffer);
    // The event owns one buffer, so the old one is freed before the pointer is replaced. Deleting
    // null does nothing, which covers an event built without text.
    delete[] mMessage;
    const std::size_t length = strnlen(buffer, sizeof(buffer) - 1);
    mMessage = new char[length + 1];
    std::memcpy(mMessage, buffer, length);
    mMessage[length] = '\0';
}

void SimpleMessageEvent::process(NetConnection* connection)
{
    // The text goes through printablePeerText first and is then passed as a %s argument, not as
    // the format, so a percent sign in it is not taken for a conversion.
    const String text = NetConnection::printablePeerText(getMessage());
    if (connection)
        connection->peerLines().printLine(Platform::getVirtualMilliseconds(), "RMSG %u  %s", mSourceId,
                                          text.c_str());
    else
        Con::printLine("RMSG %u  %s", mSourceId, text.c_str());
}

// ---- SimpleNetObject -------------------------------------------------------------

SimpleNetObject::SimpleNetObject()
{
    mNetFlags |= Ghostable | ScopeAlways;
    // Gives the array a terminated text from the start, so packUpdate can run before any
    // setMessage.
    std::strcpy(mMessage, "Hello World!");
}

void SimpleNetObject::setMessage(const char* message)
{
    // Marks the object dirty even when the new text equals the old one. Which bit is set makes no
    // difference to packUpdate, as it ignores its mask.
    markDirtyBits(1);
    // Null and empty texts both give 0, so memcpy is skipped and never gets a null source. A
    // 300-character text gives 255, which puts the terminator in the last byte of the array.
    const std::size_t length = message ? strnlen(message, kSimpleMessageLength) : 0;
    if (length)
        std::memcpy(mMessage, message, length);
    mMessage[length] = '\0';
}

std::uint32_t SimpleNetObject::packUpdate(NetConnection*, std::uint32_t, BitStream* stream)
{
    stream->writeString(mMessage, kSimpleMessageLength);
    return 0;
}

void SimpleNetObject::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    char buffer[256] = {};
    stream->readString(buffer);
    const std::size_t length = strnlen(buffer, kSimpleMessageLength);
    std::memcpy(mMessage, buffer, length);
    mMessage[length] = '\0';
    const String text = NetConnection::printablePeerText(mMessage);
    if (connection)
        connection->peerLines().printLine(Platform::getVirtualMilliseconds(), "Got message: %s",
                                          text.c_str());
    else
        Con::printLine("Got message: %s", text.c_str());
}

// ---- Script interface --------------------------------------------------------------

ENGINE_EXPORT_CREATE(SimpleMessageEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(SimpleMessageEvent);
ENGINE_EXPORT_CREATE(SimpleNetObject);
ENGINE_EXPORT_STATIC_GET_TYPE(SimpleNetObject);

namespace
{
const ConsoleExportHeader<void(const char*)> kSimpleNetObjectSetMessage{"void", "( const char* msg )", ""};

/// The argument record of the msg export: connection, then the UTF-16 text.
struct __attribute__((packed)) SimpleMessageArgs
{
    NetConnection* connection;
    const char16_t* message;
};
} // namespace

// Called as SimpleMessageEvent::msg(connection, text): a function of the
// class's namespace, so argv[1] is the connection, not an object of the class.
ConsoleMethod(SimpleMessageEvent, msg, void, 3, 3,
              "(NetConnection con, string message)@brief Send a SimpleMessageEvent message to the specified "
              "connection.\n")
{
    // An unknown id and an object that is not a connection both end as null here, and the call
    // then does nothing, without a message.
    if (NetConnection* connection = dynamic_cast<NetConnection*>(Sim::lookupObject(argv[1].getText())))
        connection->queueNetEvent(new SimpleMessageEvent(argv[2].getText()));
}

QUENOR_EXPORT void fnSimpleMessageEvent_msg(const SimpleMessageArgs* args)
{
    if (!EngineAPI::checkInitialized("SimpleMessageEvent::msg") || !args || !args->connection)
        return;
    // The converted text is a temporary that lives until the end of this statement, which is long
    // enough because the event's constructor makes its own copy.
    args->connection->queueNetEvent(
        new SimpleMessageEvent(EngineAPI::stringFromUtf16(args->message).c_str()));
}

ConsoleMethod(SimpleNetObject, setMessage, void, 3, 3,
              "(string msg)@brief Sets the internal message variable.\n", Exported,
              &kSimpleNetObjectSetMessage)
{
    static_cast<SimpleNetObject*>(object)->setMessage(argv[2].getText());
}
