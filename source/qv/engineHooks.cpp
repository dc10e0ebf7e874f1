// The calls the engine makes up into the game. The engine declares each one
// where it needs it and knows nothing of the game; the game fills them all
// here, when the program loads, before anything runs. A program built
// without the game leaves them empty and runs scripts on the engine alone.
#include <memory>
#include <new>

#include "app/gamePhase.h"
#include "console/runtime/consoleCalls.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/gameSystemsOnFirstUse.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/level/trigger.h"
#include "qnr/shapes/shapeImage.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/mapObjPersistentIds.h"
#include "qv/realTimeEventsQuery.h"
#include "qv/units/projectileData.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// The game's managers for the length of a run. A run that ends by itself
/// takes them down before the program's statics go (stopGameSystems); one
/// cut short by exit() (the X display lost, an assertion that ends the run)
/// leaves them to the process's end: taken down after the statics they use
/// (the console, the AI's tuning) were, they would crash it on its way out.
std::unique_ptr<CGameSystems>& runningGameSystems()
{
    static auto* const holder = new std::unique_ptr<CGameSystems>();
    return *holder;
}

/// Where the run's managers are: none before a run starts; a plain script's
/// wait for its first ask; built (or being built, when a manager's start
/// asks for another); taken down at the run's end.
enum class ManagersState
{
    NoRun,
    AwaitingFirstUse,
    Built,
    TakenDown
};

ManagersState& managersState()
{
    static ManagersState state = ManagersState::NoRun;
    return state;
}

bool buildGameSystems(CGameSystems::Run run)
{
    managersState() = ManagersState::Built;
    runningGameSystems().reset(new (std::nothrow) CGameSystems(run));
    return runningGameSystems() != nullptr;
}

// Only a run in a game's folder reads the game's data files and takes its
// save folder, before its script runs. A plain script elsewhere prints its
// own lines alone, leaves the save folder to the game, and gets the same
// managers (without the game's files) only when it first asks for one: a
// script that never does starts none of the game's systems.
bool startGameSystems(bool inGameFolder)
{
    if (inGameFolder)
        return buildGameSystems(CGameSystems::Run::Game);
    managersState() = ManagersState::AwaitingFirstUse;
    return true;
}

void stopGameSystems()
{
    managersState() = ManagersState::TakenDown;
    runningGameSystems().reset();
}

void checkRealTimeEvents()
{
    if (gRealTimeEventsQuery)
        gRealTimeEventsQuery->checkEvents();
}

bool realTimeEventsPending()
{
    return gRealTimeEventsQuery && gRealTimeEventsQuery->getPendingCount() > 0;
}

bool isGameMetal(const String& name)
{
    const CConverter* converter = CConverter::get();
    return converter && converter->metalNameToMetalID(name.c_str(), false) != -1;
}

bool isGameColor(const String& name)
{
    const CConverter* converter = CConverter::get();
    if (!converter)
        return false;
    for (const CConverterCommon::AppearanceOption& option : converter->mAppearanceOptions[0])
        if (option.name.equal(name, String::NoCase))
            return true;
    return false;
}

void assignToMapFloor(GameBase* object, std::int32_t floor)
{
    if (gGameMap)
        gGameMap->assignObjectToFloor(object, floor);
}

std::int32_t mapFloorAt(const Point3F& point)
{
    // Off the map the tile form answers floor 0 without a report.
    return gGameMap ? gGameMap->getFloorByHeight(gGameMap->worldToTile(point), point.z) : 0;
}

bool recordMapObjectId(std::uint32_t id, const String& uuidText)
{
    return MapObjPersistentIds::add(id, uuidText);
}

bool holdForGameplay(const String& command)
{
    CGC* controller = CGC::get();
    if (!controller)
        return false;
    controller->add(command);
    return true;
}

std::int32_t projectileDataType()
{
    return ConcreteClassRep<ProjectileData>::getTypeId();
}

GameBaseData* findProjectileData(SimObjectId id)
{
    return dynamic_cast<ProjectileData*>(Sim::lookupObjectById(id));
}

void toggleTacticalGrid()
{
    EditTSCtrl::toggleGrid();
}

void panAtScreenEdge(EditTSCtrl& view, const GuiInputEvent& event)
{
    view.screenEdgePan(event);
}

struct GameFillsEngineHooks
{
    GameFillsEngineHooks()
    {
        GamePhase& phase = gamePhase();
        phase.start = &startGameSystems;
        phase.stop = &stopGameSystems;
        phase.checkEvents = &checkRealTimeEvents;
        phase.hasPendingEvents = &realTimeEventsPending;
        SimSet::smVisibilityRecorder = &CGameMap::setObjectVisibility;
        TSShapeInstance::smIsKnownMetal = &isGameMetal;
        TSShapeInstance::smIsKnownColor = &isGameColor;
        GameBase::smGameMap.assignToFloor = &assignToMapFloor;
        GameBase::smGameMap.floorAt = &mapFloorAt;
        GameBase::smGameMap.recordPersistentId = &recordMapObjectId;
        Trigger::smHoldForGameplay = &holdForGameplay;
        ShapeBaseImageData::smProjectiles.dataType = &projectileDataType;
        ShapeBaseImageData::smProjectiles.findData = &findProjectileData;
        EditTSCtrl::smGame.toggleGrid = &toggleTacticalGrid;
        EditTSCtrl::smGame.screenEdgePan = &panAtScreenEdge;
    }
} gGameFillsEngineHooks;
} // namespace

void startGameSystemsOnFirstUse()
{
    if (managersState() != ManagersState::AwaitingFirstUse || !Con::isMainThread())
        return;
    if (!buildGameSystems(CGameSystems::Run::PlainScript))
        CIO::error("%s - failed to initialize game systems.", "startGameSystemsOnFirstUse");
}
