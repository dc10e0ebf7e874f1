// The calls the engine makes up into the game. The engine declares each one
// where it needs it and knows nothing of the game; the game fills them all
// here, when the program loads, before anything runs. A program built
// without the game leaves them empty and runs scripts on the engine alone.
#include <memory>
#include <new>

#include "app/gamePhase.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "krn_common/gameMap.h"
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
/// The game's managers for the length of a run.
std::unique_ptr<CGameSystems>& runningGameSystems()
{
    static std::unique_ptr<CGameSystems> holder;
    return holder;
}

// The managers exist for every script, but only a run in a game's folder
// reads the game's data files and takes its save folder: a plain script
// elsewhere prints its own lines alone and leaves the save folder to the
// game. The game's files are read before its script runs.
bool startGameSystems(bool inGameFolder)
{
    const CGameSystems::Run run = inGameFolder ? CGameSystems::Run::Game : CGameSystems::Run::PlainScript;
    runningGameSystems().reset(new (std::nothrow) CGameSystems(run));
    return runningGameSystems() != nullptr;
}

void stopGameSystems()
{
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
