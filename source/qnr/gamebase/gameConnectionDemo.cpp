// The game's part of demos: the start state at the head of a recording
// (datablocks, view settings, mission file, move queue, demo fields,
// control and camera objects), the move blocks, and the end of playback.
#include <cstdint>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simFieldDictionary.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/gameConnectionEvents.h"
#include "qnr/gamebase/moveList.h"
#include "qnr/gamebase/moveManager.h"

namespace
{
// The one block type replayDemoBlock handles itself. Other types go to the parent class.
constexpr std::uint32_t MoveBlock = 2;
constexpr std::size_t MaxDemoPathLength = 1024;

/// Runs "demoPlaybackComplete" when it comes due.
class DemoCompleteEvent : public SimEvent
{
public:
    void process(SimObject*) override
    {
        const char* argv[1] = {"demoPlaybackComplete"};
        (void)Con::executeFunctionTexts(1, argv);
    }
};

// Matches the prefix without regard to case, so "DemoScore" passes. The length test also
// guarantees that writeDemoState may skip four characters of an accepted name.
bool isDemoField(const char* name)
{
    return name && std::strlen(name) >= 4 && strncasecmp(name, "demo", 4) == 0;
}

/// A name the mounts resolve inside themselves: relative, without "..".
bool isSafeMissionPath(const char* path)
{
    if (!path || path[0] == '/' || path[0] == '\\')
        return false;
    const std::string text(path);
    if (text.find(':') != std::string::npos && text.find(":/") == std::string::npos)
        return false;
    std::size_t start = 0;
    // Compares whole path segments, so "a..b" passes while "a/.." fails: the first pass compares
    // "a", the second starts at 2 and finds "..". The last segment sets end to the text's size,
    // which moves start past it and ends the loop.
    while (start <= text.size())
    {
        std::size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

void GameConnection::writeDemoState(BitStream* stream)
{
    // Each datablock found is preceded by a true flag, and one false flag closes the list.
    // readDemoState loops on these flags, so no count is stored.
    for (SimObjectId id = SimDataBlock::FirstId; id <= SimDataBlock::LastId; ++id)
    {
        auto* dataBlock = dynamic_cast<SimDataBlock*>(Sim::lookupObjectById(id));
        if (!dataBlock)
            continue;
        stream->writeFlag(true);
        // A temporary event is built just to reuse its pack(). That call writes a flag of its own,
        // so an entry begins with two flags: this list's, then the event's.
        SimDataBlockEvent event(dataBlock, 0, 0, 0);
        event.pack(this, stream);
    }
    stream->writeFlag(false);

    // From here on the values carry no tags. readDemoState must read them in the same order and
    // widths, so a change here needs the same change there.
    stream->write(static_cast<std::uint8_t>(mFirstPerson ? 1 : 0));
    stream->write(mCameraPos);
    stream->write(mCameraSpeed);
    stream->write(static_cast<std::uint8_t>(mAbsoluteRotation ? 1 : 0));
    stream->write(static_cast<std::uint8_t>(mAddYawToAbsRot ? 1 : 0));
    stream->write(static_cast<std::uint8_t>(mAddPitchToAbsRot ? 1 : 0));
    const char* missionFile = Con::getVariableText("$Client::MissionFile");
    stream->writeString(missionFile ? missionFile : "");
    mMoveList->writeDemoStart(stream);

    if (SimFieldDictionary* fields = getFieldDictionary())
    {
        for (SimFieldDictionaryIterator walk(fields); *walk; ++walk)
        {
            SimFieldDictionary::Entry* entry = *walk;
            if (!isDemoField(entry->slotName.c_str()))
                continue;
            stream->writeFlag(true);
            // The prefix is dropped because the reader supplies it again: "demoScore" is stored as
            // "Score".
            stream->writeString(entry->slotName.c_str() + 4);
            stream->writeString(entry->value() ? entry->value() : "");
        }
    }
    // Written even when there is no field dictionary, because the reader expects an end flag in
    // either case.
    stream->writeFlag(false);

    // The parent's part precedes the ghost indexes, so the reader has run Parent::readDemoState
    // before it looks those ghosts up.
    Parent::writeDemoState(stream);

    GameBase* control = getControlObject();
    GameBase* camera = getCameraObject();
    // An index of -1 means no object, and then no packet data follows.
    stream->write(control ? getGhostIndexOf(control) : std::int32_t(-1));
    if (control)
        control->writePacketData(this, stream);
    stream->write(camera ? getGhostIndexOf(camera) : std::int32_t(-1));
    // When the camera is the control object its data is already in the stream. The reader sees two
    // equal indexes and skips the second block likewise.
    if (camera && camera != control)
        camera->writePacketData(this, stream);
    mLastControlRequestTime = Platform::getVirtualMilliseconds();
}

// A negative index, an empty slot or an object of another type all give null and set the error
// text. readDemoState then gives up.
GameBase* GameConnection::demoGhost(std::int32_t index)
{
    auto* ghost = index >= 0 ? dynamic_cast<GameBase*>(localGhostAt(index)) : nullptr;
    if (!ghost)
        setLastErrorText("Invalid demo. (ghost index names no game object)");
    return ghost;
}

// Reads what writeDemoState wrote, in the same order. On failure it returns false at once, and
// whatever was already applied stays applied.
bool GameConnection::readDemoState(BitStream* stream)
{
    while (stream->readFlag())
    {
        if (stream->hasError())
            return false;
        auto* event = new SimDataBlockEvent();
        event->addRef();
        event->unpack(this, stream);
        // unpack() returns nothing, so failure shows in the last error text or the stream state.
        // An error text left from earlier would count as a failure too.
        const bool unpacked = getLastErrorText()[0] == '\0' && !stream->hasError();
        if (unpacked)
            event->process(this);
        event->release();
        // The text is tested again because process() can set it when the preload of a reused
        // datablock fails.
        if (!unpacked || getLastErrorText()[0] != '\0')
            return false;
    }
    while (!mDataBlockPreloadQueue.empty())
    {
        const std::size_t before = mDataBlockPreloadQueue.size();
        loadQueuedDataBlocks(false);
        // Processing the events above filled this queue. Each pass must shrink it: if it held 3
        // before and holds 3 after, the loop would spin forever, so that counts as an error.
        if (getLastErrorText()[0] != '\0' || mDataBlockPreloadQueue.size() == before)
        {
            if (getLastErrorText()[0] == '\0')
                setLastErrorText("Invalid packet. (object preload)");
            return false;
        }
    }

    std::uint8_t byte = 0;
    // A failed read leaves the member as it was. The error is not handled here but by the
    // hasError() test after the parent's part.
    if (stream->read(&byte))
        mFirstPerson = byte != 0;
    (void)stream->read(&mCameraPos);
    (void)stream->read(&mCameraSpeed);
    if (stream->read(&byte))
        mAbsoluteRotation = byte != 0;
    if (stream->read(&byte))
        mAddYawToAbsRot = byte != 0;
    if (stream->read(&byte))
        mAddPitchToAbsRot = byte != 0;
    char text[256] = {};
    (void)stream->readString(text);
    // An empty name is accepted, since writeDemoState stores one when the variable has no text.
    if (!isSafeMissionPath(text) && text[0])
    {
        setLastErrorText("Invalid demo. (mission file outside the game)");
        return false;
    }
    Con::setVariableText("$Client::MissionFile", text);
    if (!mMoveList->readDemoStart(stream))
        return false;

    while (stream->readFlag())
    {
        char name[256] = {};
        char value[256] = {};
        if (!stream->readString(name) || !stream->readString(value))
            return false;
        setDataField(StringTable::get().insert("demo"), name, value);
    }

    const bool result = Parent::readDemoState(stream);
    if (!result || stream->hasError())
        return false;

    std::int32_t controlIndex = -1;
    if (!stream->read(&controlIndex))
        return false;
    if (controlIndex != -1)
    {
        // The object itself has to consume the packet data that follows, so without it the rest of
        // the stream could not be read.
        GameBase* control = demoGhost(controlIndex);
        if (!control)
            return false;
        setControlObject(control);
        control->readPacketData(this, stream);
    }
    std::int32_t cameraIndex = -1;
    if (!stream->read(&cameraIndex))
        return false;
    if (cameraIndex != -1 && cameraIndex != controlIndex)
    {
        GameBase* camera = demoGhost(cameraIndex);
        if (!camera)
            return false;
        setCameraObject(camera);
        camera->readPacketData(this, stream);
    }
    return !stream->hasError();
}

void GameConnection::replayDemoBlock(std::uint32_t type, std::uint32_t size, const void* data)
{
    if (type != MoveBlock)
    {
        Parent::replayDemoBlock(type, size, data);
        return;
    }
    // Set before the size test, so that even a skipped move block ends the wait in
    // playDemoUpToMove.
    mReplayedMoveBlock = true;
    // A move block is exactly one move record; anything else is skipped.
    if (size != Move::RecordSize)
        return;
    Move move;
    move.readRecord(static_cast<const std::uint8_t*>(data));
    mMoveList->pushMove(move);
    // Playback can itself be recorded, so the move is copied into the new recording unchanged.
    if (isRecordingDemo())
        recordDemoBlock(MoveBlock, size, data);
}

bool GameConnection::playDemoUpToMove()
{
    // The loop condition reads a member, so after each block this pointer must show that the
    // connection still exists.
    const SimObjectPtr<GameConnection> alive(this);
    mReplayedMoveBlock = false;
    while (!mReplayedMoveBlock)
    {
        // The last block ends playback and deletes the connection.
        if (!playNextDemoBlock() || !alive.getPointer())
            return false;
    }
    return true;
}

void GameConnection::onDemoPlaybackEnded()
{
    // Queued on the root group, not on this connection, which the end of playback deletes.
    Sim::queueEvent(Sim::getRootGroup(), new DemoCompleteEvent(), Sim::getCurrentTime());
}

bool GameConnection::startRecording(const char* fileName)
{
    char path[MaxDemoPathLength] = {};
    if (!expandScriptFilename(path, fileName ? fileName : "") || !path[0])
        return false;
    return startDemoRecording(path);
}

void GameConnection::stopRecording()
{
    stopDemoRecording();
}

bool GameConnection::playDemo(const char* fileName)
{
    char path[MaxDemoPathLength] = {};
    // A name that cannot be expanded becomes an empty path and shares the failure branch below.
    if (!expandScriptFilename(path, fileName ? fileName : ""))
        path[0] = '\0';
    onEstablished(true);
    markEstablished();
    if (path[0] && openDemoPlayback(path))
        return true;
    Con::printLine("Unable to open demo file %s.", path);
    // After a false result the connection has deleted itself, and the caller must not use it
    // again.
    deleteObject();
    return false;
}
