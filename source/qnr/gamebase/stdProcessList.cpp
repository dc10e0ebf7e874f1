// The move steps of the game's process lists: the client collects one move
// per tick, applies it to its control object at once and records the
// resulting checksum; the server applies the received moves within the move
// credit and marks those whose checksum differs from the client's.
#include "core/processList.h"

#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "qnr/cameraFXMgr.h"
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

/// The game object whose connection controls it through this process
/// object, with that connection; null (and the object ticked without a move
/// when it ticks) for anything else.
GameBase* controlledOrTicked(ProcessObject* object, GameConnection** connection)
{
    GameBase* game = gameBaseOf(object);
    *connection = object->getControllingClient();
    if (game && *connection && (*connection)->getControlObject() == game)
        return game;
    if (object->isTicking())
        object->processTick(nullptr);
    return nullptr;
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
    for (ProcessObject* object = first(); object != end(); object = object->getProcessNext())
    {
        if (object->isTicking())
            object->interpolateTick(mLastDelta);
    }
    const float seconds = static_cast<float>(ms) / 1000.0f;
    CameraEffectsManager::get().update(seconds);
    // An object's per-frame advance may remove it from the list, so the next
    // one is taken before the call.
    for (ProcessObject* object = first(); object != end();)
    {
        ProcessObject* next = object->getProcessNext();
        object->advanceTime(seconds);
        object = next;
    }
    return ticked;
}

void StdClientProcessList::advanceObjects()
{
    if (GameConnection* connection = GameConnection::getConnectionToServer())
        connection->getMoveList()->collectMove();
    tickAllObjects();
}

void StdClientProcessList::onTickObject(ProcessObject* object)
{
    GameConnection* connection = nullptr;
    GameBase* game = controlledOrTicked(object, &connection);
    if (!game)
        return;
    MoveList* moves = connection->getMoveList();
    Move* move = nullptr;
    std::uint32_t count = 0;
    if (moves->getMoves(&move, &count) == 0)
        return;
    WeakRefPtr<GameBase> alive(game);
    if (object->isTicking())
        game->processTick(move);
    if (alive.getPointer() && game->getControllingClient())
    {
        // The tick may have changed the queue: the move is looked up again.
        if (moves->getMoves(&move, &count) != 0)
            move->checksum = packetChecksum(game, game->getControllingClient());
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
    WeakRefPtr<GameBase> alive(control);
    if (control->isTicking())
    {
        for (; processed < count && alive.getPointer(); ++processed)
            control->processTick(&move[processed]);
    }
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
    GameConnection* connection = nullptr;
    GameBase* game = controlledOrTicked(object, &connection);
    if (!game)
        return;
    MoveList* moves = connection->getMoveList();
    Move* move = nullptr;
    std::uint32_t count = 0;
    moves->getMoves(&move, &count);
    WeakRefPtr<GameBase> alive(game);
    WeakRefPtr<GameConnection> client(connection);
    std::uint32_t processed = 0;
    for (; processed < count; ++processed)
    {
        if (!alive.getPointer() || !client.getPointer() || connection->getControlObject() != game)
            break;
        if (game->isTicking())
            game->processTick(&move[processed]);
        if (alive.getPointer() && client.getPointer() && connection->getControlObject() == game &&
            packetChecksum(game, connection) != move[processed].checksum)
            move[processed].checksum = Move::NoChecksum;
    }
    if (client.getPointer())
        moves->clearMoves(processed);
}
