// The move steps of the game's process lists: the client collects one move
// per tick, applies it to its control object at once and records the
// resulting checksum; the server applies the received moves within the move
// credit and marks those whose checksum differs from the client's. The
// engine module that makes the two lists is here too, beside their classes.
#include "core/processList.h"

#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/module.h"
#include "qnr/camera/cameraFXMgr.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/moveList.h"

namespace
{
/// The game object of a process object, or null.
GameBase* gameBaseOf(ProcessObject* object)
{
    return object->mIsGameBase ? dynamic_cast<GameBase*>(object) : nullptr;
}

std::uint32_t packetChecksum(GameBase* object, GameConnection* connection)
{
    return object->computePacketDataCrc(connection) & 0xFFFFu;
}

/// A control object's tick: the object, its connection and the pending moves.
struct ControlledTick
{
    GameBase* game = nullptr;
    GameConnection* connection = nullptr;
    Move* moves = nullptr;
    std::uint32_t count = 0;
};

/// Fills the tick of a game object whose connection controls it and
/// answers true; anything else is ticked without a move (when it ticks).
bool beginControlledTick(ProcessObject* object, ControlledTick& tick)
{
    tick.game = gameBaseOf(object);
    tick.connection = object->getControllingClient();
    if (tick.game && tick.connection && tick.connection->getControlObject() == tick.game)
    {
        tick.connection->getMoveList()->getMoves(&tick.moves, &tick.count);
        return true;
    }
    if (object->isTicking())
        object->processTick(nullptr);
    return false;
}
} // namespace

// ---- Client --------------------------------------------------------------------------

bool StdClientProcessList::advanceTime(std::uint32_t ms)
{
    // Everything applied and nothing acknowledged: wait for the server; the
    // frame's time is dropped.
    if (GameConnection* connection = GameConnection::getConnectionToServer())
        if (connection->getMoveList()->isBacklogged())
            return false;

    const bool ticked = baseAdvanceTime(ms);
    walkObjects(
        [this](ProcessObject* object)
        {
            if (object->isTicking())
                object->interpolateTick(mLastDelta);
        });
    const float seconds = static_cast<float>(ms) / 1000.0f;
    CameraEffectsManager::get().update(seconds);
    walkObjects([seconds](ProcessObject* object) { object->advanceTime(seconds); });
    return ticked;
}

void StdClientProcessList::advanceObjects()
{
    if (GameConnection* connection = GameConnection::getConnectionToServer())
    {
        // A demo feeds one recorded move per tick; its end (or a block
        // that cannot be read) ends the step without a tick.
        if (connection->isPlayingDemo() && !connection->playDemoUpToMove())
            return;
        connection->getMoveList()->collectMove();
    }
    tickAllObjects();
}

void StdClientProcessList::onTickObject(ProcessObject* object)
{
    ControlledTick tick;
    if (!beginControlledTick(object, tick) || tick.count == 0)
        return;
    // The tick may run scripts that delete the object or the connection.
    const SimObjectPtr<GameBase> alive(tick.game);
    const SimObjectPtr<GameConnection> client(tick.connection);
    if (object->isTicking())
        tick.game->processTick(tick.moves);
    if (!client.getPointer())
        return;
    MoveList* moves = tick.connection->getMoveList();
    if (alive.getPointer() && tick.game->getControllingClient())
    {
        // The tick may have changed the queue: the move is looked up again.
        Move* move = nullptr;
        std::uint32_t count = 0;
        if (moves->getMoves(&move, &count) != 0)
            move->checksum = packetChecksum(tick.game, tick.game->getControllingClient());
    }
    moves->clearMoves(1);
}

void StdClientProcessList::clientCatchup(GameConnection* connection)
{
    GameBase* control = connection ? connection->getControlObject() : nullptr;
    if (!control)
        return;
    MoveList* moves = connection->getMoveList();
    Move* move = nullptr;
    std::uint32_t count = 0;
    moves->getMoves(&move, &count);
    mPreTickSignal.notify();
    std::uint32_t processed = 0;
    const ProcessObjectHold hold(control);
    const SimObjectPtr<GameBase> alive(control);
    const SimObjectPtr<GameConnection> client(connection);
    if (control->isTicking())
    {
        for (; processed < count && alive.getPointer() && client.getPointer(); ++processed)
            control->processTick(&move[processed]);
    }
    if (client.getPointer())
        moves->clearMoves(processed);
}

// ---- Server --------------------------------------------------------------------------

void StdServerProcessList::tickAllObjects()
{
    ProcessList::tickAllObjects();
    auto* clients = dynamic_cast<SimSet*>(Sim::lookupObject("ClientGroup"));
    if (!clients)
        return;
    for (SimObject* member : *clients)
        if (auto* connection = dynamic_cast<GameConnection*>(member))
            connection->getMoveList()->creditTick();
}

void StdServerProcessList::onTickObject(ProcessObject* object)
{
    ControlledTick tick;
    if (!beginControlledTick(object, tick))
        return;
    // The ticks may run scripts that delete the object or the connection.
    const SimObjectPtr<GameBase> alive(tick.game);
    const SimObjectPtr<GameConnection> client(tick.connection);
    std::uint32_t processed = 0;
    for (; processed < tick.count; ++processed)
    {
        if (!alive.getPointer() || !client.getPointer() || tick.connection->getControlObject() != tick.game)
            break;
        Move& move = tick.moves[processed];
        if (tick.game->isTicking())
            tick.game->processTick(&move);
        if (alive.getPointer() && client.getPointer() && tick.connection->getControlObject() == tick.game &&
            packetChecksum(tick.game, tick.connection) != move.checksum)
            move.checksum = Move::NoChecksum;
    }
    if (client.getPointer())
        tick.connection->getMoveList()->clearMoves(processed);
}

// ---- Module: the lists the game runs ------------------------------------------------

namespace _ProcessList
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "ProcessList"; }
    void initialize() override
    {
        gServerProcessList = new StdServerProcessList;
        gClientProcessList = new StdClientProcessList;
    }
    void shutdown() override
    {
        delete gServerProcessList;
        gServerProcessList = nullptr;
        delete gClientProcessList;
        gClientProcessList = nullptr;
    }
} gInstance;
} // namespace _ProcessList
