/*
 * Sends a script command with its arguments to the peer and runs it there as a script function.
 * The sender swaps each tag's local string id for the connection's slot number, and the event
 * keeps a reference to each tagged text while it is queued. The receiver maps slots back to texts,
 * fills their placeholders from the arguments that follow, checks the name and then makes the
 * call. Arguments sit from slot 1 of the event's arrays, so argument i is at i + 1.
 */
#include "sim/remoteCommandEvent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"

// DirAny suits both uses of the class, as commandToServer and commandToClient queue the same event
// in opposite directions.
ConcreteClassRep<RemoteCommandEvent> RemoteCommandEvent::sClassRep("RemoteCommandEvent",
                                                                   "TypeRemoteCommandEvent", nullptr, "game",
                                                                   nullptr, AbstractClassRep::GameGroupMask,
                                                                   AbstractClassRep::NetEventKind,
                                                                   NetEvent::DirAny);

const EngineTypeInfo* RemoteCommandEvent::staticGetType()
{
    // Built on the first call, which also asks for the NetEvent type, so the parent exists first
    // whatever order the files initialize in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RemoteCommandEvent, _Private::_ConcreteClassBase<RemoteCommandEvent>>>
        sType(
            "RemoteCommandEvent", &EngineExportScope::root(),
            "@brief Carries a command and its arguments to the peer, which runs it as a script function.\n\n",
            NetEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RemoteCommandEvent::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(RemoteCommandEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(RemoteCommandEvent);

void RemoteCommandEvent::postRemoteCommand(NetConnection* connection, std::int32_t argc,
                                           const char* const* argv)
{
    if (argc < 1 || !argv[0] || argv[0][0] != NetStringTable::TagMarker)
    {
        Con::errorLine("Remote Command Error - command must be a tag.");
        return;
    }
    // The limit of 20 includes the command name; arguments beyond it are dropped without a
    // message.
    argc = std::min(argc, MaxArgs);
    // Empty arguments at the end are not sent, while those in the middle stay so that later ones
    // keep their positions. The loop stops at 1 at the latest, since the name starts with the
    // marker and is not empty.
    while (argc > 0 && (!argv[argc - 1] || !*argv[argc - 1]))
        --argc;

    for (std::int32_t i = 0; i < argc; ++i)
        connection->prepareTaggedString(argv[i]);

    RemoteCommandEvent* event = new RemoteCommandEvent();
    event->mArgc = argc;
    ConnectionStringMap* map = connection->getStringMap();
    for (std::int32_t i = 0; i < argc; ++i)
    {
        const char* text = argv[i];
        if (text[0] != NetStringTable::TagMarker)
        {
            event->mArgv[i + 1] = text;
            continue;
        }
        // The number parsed here is the local table id, and parsing stops at a blank, so an
        // already expanded tag works too. For local id 12 in slot 3, mTagv keeps id 12 alive while
        // mArgv carries the marker and "3".
        event->mTagv[i + 1] = NetStringRef(static_cast<std::uint32_t>(std::strtoul(text + 1, nullptr, 10)));
        const std::uint32_t slot = map ? map->lookupSendId(event->mTagv[i + 1]) : 0;
        char tag[16];
        std::snprintf(tag, sizeof(tag), "%c%u", NetStringTable::TagMarker, slot);
        event->mArgv[i + 1] = tag;
    }
    connection->queueNetEvent(event);
}

void RemoteCommandEvent::pack(NetConnection* connection, BitStream* stream)
{
    stream->writeInt(mArgc, CountBits);
    for (std::int32_t i = 0; i < mArgc; ++i)
        connection->packArgString(stream, mArgv[i + 1].c_str());
}

void RemoteCommandEvent::unpack(NetConnection* connection, BitStream* stream)
{
    const std::int32_t count = stream->readInt(CountBits);
    // Five bits can carry counts up to 31, but the arrays have room for 20 arguments. The check
    // must come before mArgc is set and the slots are filled.
    if (count > MaxArgs)
    {
        NetConnection::setLastErrorText("Invalid packet. (too many command arguments)");
        return;
    }
    mArgc = count;
    char buffer[256];
    for (std::int32_t i = 0; i < mArgc; ++i)
    {
        connection->unpackArgString(stream, buffer);
        mArgv[i + 1] = buffer;
    }
}

void RemoteCommandEvent::process(NetConnection* connection)
{
    ConnectionStringMap* map = connection->getStringMap();
    // Backwards, so a tag used as a placeholder value is expanded already.
    for (std::int32_t i = mArgc - 1; i >= 0; --i)
    {
        std::string& arg = mArgv[i + 1];
        if (arg.empty() || arg[0] != NetStringTable::TagMarker)
            continue;
        const std::uint32_t slot = static_cast<std::uint32_t>(std::strtoul(arg.c_str() + 1, nullptr, 10));
        const NetStringRef ref = map ? map->remoteString(slot) : NetStringRef();
        const char* values[MaxArgs];
        // Only later arguments serve as values, so the pointers never refer to the string replaced
        // below. If the second of three arguments is a tag for "%1 wins" and the third is "Bob",
        // the second becomes the marker, its local id, a blank and "Bob wins".
        const std::int32_t valueCount = mArgc - i - 1;
        for (std::int32_t k = 0; k < valueCount; ++k)
            values[k] = mArgv[i + 2 + k].c_str();
        char expanded[NetStringTable::ExpandBufferSize];
        NetStringTable::get().expandTagged(expanded, ref, static_cast<std::uint32_t>(valueCount), values);
        arg = expanded;
    }

    const std::string* first = mArgc > 0 ? &mArgv[1] : nullptr;
    // After expansion a tag reads as marker, id, blank, text. A name that arrived as plain text
    // has no marker and is refused here.
    const std::size_t blank = first ? first->find(' ') : std::string::npos;
    if (!first || first->empty() || (*first)[0] != NetStringTable::TagMarker || blank == std::string::npos)
    {
        NetConnection::setLastErrorText("Invalid packet. (remote command without a name)");
        return;
    }
    // A connection to the server means this end is the client, which decides both the prefix and
    // whether the caller's id is passed.
    const bool toClient = connection->isConnectionToServer();
    const char* prefix = toClient ? "clientCmd" : "serverCmd";
    const std::string command = first->substr(blank + 1);
    const std::string name = prefix + command;
    if (name.size() >= NameBufferSize)
    {
        NetConnection::setLastErrorText("Invalid packet. (remote command name too long)");
        return;
    }
    // The peer chooses the name: only a plain identifier may name the
    // function, so it reaches no namespace and no log line with bytes of
    // its own choosing.
    if (!Con::isScriptName(command.c_str()))
    {
        NetConnection::setLastErrorText("Invalid packet. (remote command name)");
        return;
    }

    // At most 21 entries are used: the function name, the connection id and 19 arguments. If
    // connection 1234 sends "Jump" with "5", the server calls serverCmdJump with "1234" and "5"; a
    // client receiving the same command calls clientCmdJump with "5" alone.
    const char* callArgs[MaxArgs + 2];
    std::int32_t callCount = 0;
    callArgs[callCount++] = name.c_str();
    char idText[16];
    if (!toClient)
    {
        std::snprintf(idText, sizeof(idText), "%u", connection->getId());
        callArgs[callCount++] = idText;
    }
    for (std::int32_t i = 1; i < mArgc; ++i)
        callArgs[callCount++] = mArgv[i + 1].c_str();
    Con::executeFunctionTexts(callCount, callArgs);
}

ConsoleFunction(
    commandToServer, void, 2, RemoteCommandEvent::MaxArgs + 1,
    "(string func, ...)\n@brief Send a command to the server.\n\n@param func Name of the server "
    "command being called, as a tagged string.\n@param ... Up to 19 arguments.\n@ingroup Networking")
{
    NetConnection* server = GameConnection::getConnectionToServer();
    if (!server)
        return;
    const char* texts[RemoteCommandEvent::MaxArgs];
    // argc counts the function name, so its limit of 21 leaves at most 20 texts, which just fills
    // the array. The command tag lands in texts[0], where postRemoteCommand checks it.
    for (std::int32_t i = 1; i < argc; ++i)
        texts[i - 1] = argv[i].getText();
    RemoteCommandEvent::postRemoteCommand(server, argc - 1, texts);
}

ConsoleFunction(
    commandToClient, void, 3, RemoteCommandEvent::MaxArgs + 2,
    "(NetConnection client, string func, ...)\n@brief Send a command to a client.\n\n@param client "
    "The client connection.\n@param func Name of the client command being called, as a tagged "
    "string.\n@param ... Up to 19 arguments.\n@ingroup Networking")
{
    // The cast gives null both for an unknown id and for an object that is not a connection, and
    // either way the command is dropped silently.
    NetConnection* client = dynamic_cast<NetConnection*>(Sim::lookupObject(argv[1].getText()));
    if (!client)
        return;
    // Two leading entries are skipped, the function name and the client, so the limit of 22 again
    // leaves 20 texts.
    const char* texts[RemoteCommandEvent::MaxArgs];
    for (std::int32_t i = 2; i < argc; ++i)
        texts[i - 2] = argv[i].getText();
    RemoteCommandEvent::postRemoteCommand(client, argc - 2, texts);
}
