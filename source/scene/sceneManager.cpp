// Registration of scene objects and the "Scene" module.
#include "scene/sceneManager.h"

#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/module.h"
#include "lighting/lightManager.h"
#include "scene/sceneObject.h"
#include "scene/zones/sceneRootZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"

// Both scenes exist only between the module's initialize and shutdown. Outside that span the
// pointers are null, which the console functions below test before use.
SceneManager* gClientSceneGraph = nullptr;
SceneManager* gServerSceneGraph = nullptr;

bool SceneManager::smLockCull = false;
bool SceneManager::smDisableTerrainOcclusion = false;
bool SceneManager::smDisableZoneCulling = false;
bool SceneManager::smRenderBoundingBoxes = false;
// These limits are bound to console variables by address, so a script can change them while the
// program runs.
std::int32_t SceneManager::smMaxOccludersPerZone = 4;
float SceneManager::smOccluderMinWidthPercentage = 0.1f;
float SceneManager::smOccluderMinHeightPercentage = 0.1f;

namespace
{
// The order matters: initPersistFields picks names by index, so entry 4 must stay the occluder
// count. consoleShutdown walks the whole table, so a name added here is also removed there.
constexpr const char* kSceneGlobals[] = {
    "$Scene::lockCull",
    "$Scene::disableTerrainOcclusion",
    "$Scene::disableZoneCulling",
    "$Scene::renderBoundingBoxes",
    "$Scene::maxOccludersPerZone",
    "$Scene::occluderMinWidthPercentage",
    "$Scene::occluderMinHeightPercentage",
};
} // namespace

void SceneManager::initPersistFields()
{
    // Assigning the defaults again before binding makes each module initialization start from the
    // same values, whatever scripts left in these statics during an earlier run.
    smLockCull = false;
    smDisableTerrainOcclusion = false;
    smDisableZoneCulling = false;
    smRenderBoundingBoxes = false;
    smMaxOccludersPerZone = 4;
    smOccluderMinWidthPercentage = 0.1f;
    smOccluderMinHeightPercentage = 0.1f;
    Con::addVariable(kSceneGlobals[0], TypeBool, &smLockCull,
                     "Debug tool which locks the frustum culling to the current camera location.\n@ingroup "
                     "Rendering\n");
    Con::addVariable(
        kSceneGlobals[1], TypeBool, &smDisableTerrainOcclusion,
        "Used to disable the somewhat expensive terrain occlusion testing.\n@ingroup Rendering\n");
    Con::addVariable(
        kSceneGlobals[2], TypeBool, &smDisableZoneCulling,
        "If true, zone culling will be disabled and the scene contents will only be culled against "
        "the root frustum.\n\n@ingroup Rendering\n");
    Con::addVariable(kSceneGlobals[3], TypeBool, &smRenderBoundingBoxes,
                     "If true, the bounding boxes of objects will be displayed.\n\n@ingroup Rendering");
    Con::addVariable(
        kSceneGlobals[4], TypeS32, &smMaxOccludersPerZone,
        "Maximum number of occluders that will be concurrently allowed into the scene culling state "
        "of any given zone.\n\n@ingroup Rendering");
    Con::addVariable(kSceneGlobals[5], TypeF32, &smOccluderMinWidthPercentage, "TODO\n\n@ingroup Rendering");
    Con::addVariable(kSceneGlobals[6], TypeF32, &smOccluderMinHeightPercentage, "TODO\n\n@ingroup Rendering");
}

void SceneManager::consoleShutdown()
{
    for (const char* name : kSceneGlobals)
        Con::removeVariable(name);
}

SceneManager::SceneManager(bool isClient) : mIsClient(isClient)
{
    // A server scene never gets a zone manager here, so mZoneManager stays null and the methods
    // below test it before each use.
    if (!isClient)
        return;
    mZoneManager = std::make_unique<SceneZoneSpaceManager>(getContainer());
    // The root zone goes through the ordinary registration, which gives it its scene pointer and
    // its added-to-scene call but leaves it out of the container.
    registerSceneObject(mZoneManager->getRootZone());
}

SceneManager::~SceneManager()
{
    // Objects still alive (the simulation deletes its objects after the
    // scenes are gone) leave now, so that their removal later finds no
    // scene to leave.
    std::vector<SceneObject*> remaining;
    // Collecting first and unregistering afterwards keeps the walk valid, since
    // unregisterSceneObject takes the object out of the very container being iterated. Objects
    // that belong to another manager are left alone.
    SceneContainer* container = getContainer();
    for (SceneObject* object = container->getFirstObject(); object; object = container->getNextObject(object))
        if (object->getSceneManager() == this)
            remaining.push_back(object);
    for (SceneObject* object : remaining)
        unregisterSceneObject(object);
    // The container walk cannot find the root zone, because registration never put it there, so it
    // is unregistered by hand while its zone manager still exists.
    if (mZoneManager)
        unregisterSceneObject(mZoneManager->getRootZone());
    if (mLightManager)
        mLightManager->deactivate();
}

bool SceneManager::registerSceneObject(SceneObject* object)
{
    if (!object)
        return false;
    // The scene pointer is set before the container, the zone manager and onAddedToScene see the
    // object, so that code reached from them can already ask for its scene.
    object->setSceneManager(this);
    // The root zone is no container member: it holds whatever no other zone
    // space does and registers its zone itself.
    if (!dynamic_cast<SceneRootZone*>(object))
    {
        getContainer()->addObject(object);
        if (mZoneManager)
            mZoneManager->notifyObjectChanged(object);
    }
    // The result is the object's own answer. By this point it is already linked to the scene,
    // whatever that answer is.
    return object->onAddedToScene();
}

void SceneManager::unregisterSceneObject(SceneObject* object)
{
    if (!object)
        return;
    // The object is told first, while its scene pointer, container and zone entries are still in
    // place. The scene pointer is cleared last, after everything that might need it.
    object->onRemovedFromScene();
    // The container is asked of the object rather than of the scene, so an object that is in none,
    // such as the root zone, skips this step.
    if (SceneContainer* container = object->getContainer())
        container->removeObject(object);
    if (mZoneManager)
        mZoneManager->removeObject(object);
    object->setSceneManager(nullptr);
}

void SceneManager::notifyObjectChanged(SceneObject* object)
{
    if (!object)
        return;
    // The container's bins are brought up to date before the zone manager is told, the same order
    // as in registration. An object without a container still reaches the zone manager.
    if (SceneContainer* container = object->getContainer())
        container->checkBins(object);
    if (mZoneManager)
        mZoneManager->notifyObjectChanged(object);
}

namespace
{
const ConsoleExportHeader<void(bool)> kDumpZoneStatesHeader = {"void", "( bool updateFirst )", "( true )"};
// The default is the text of the bool true: zone 1.
const ConsoleExportHeader<SceneObject*(std::uint32_t)> kGetZoneOwnerHeader = {"SceneObject*",
                                                                              "( U32 zoneId )", "( true )"};
} // namespace

ConsoleFunction(
    sceneDumpZoneStates, void, 1, 2,
    "Dump the current zoning states of all zone spaces in the scene to the console.\n\n@param "
    "updateFirst If true, zoning states are brought up to date first; if false, the zoning states "
    "are dumped as is.\n\n@note Only valid on the client.\n@ingroup Game",
    Exported, &kDumpZoneStatesHeader)
{
    if (!gClientSceneGraph)
    {
        Con::errorLine("sceneDumpZoneStates - Only valid on client!");
        return;
    }
    SceneZoneSpaceManager* manager = gClientSceneGraph->getZoneManager();
    if (!manager)
    {
        Con::errorLine("sceneDumpZoneStates - Scene is not using zones!");
        return;
    }
    // argc counts the function name too, so a call without arguments has argc 1 and updates the
    // states first. Only an explicit false dumps them as they are.
    manager->dumpZoneStates(argc < 2 || argv[1].getBool());
}

ConsoleFunction(
    sceneGetZoneOwner, const char*, 1, 2,
    "Return the SceneObject that contains the given zone.\n\n@param zoneId ID of zone.\n@return A "
    "SceneObject or NULL if the given @a zoneId is invalid.\n\n@note Only valid on the "
    "client.\n@ingroup Game",
    Exported, &kGetZoneOwnerHeader)
{
    if (!gClientSceneGraph)
    {
        Con::errorLine("sceneGetZoneOwner - Only valid on client!");
        return "";
    }
    SceneZoneSpaceManager* manager = gClientSceneGraph->getZoneManager();
    if (!manager)
    {
        Con::errorLine("sceneGetZoneOwner - Scene is not using zones!");
        return "";
    }
    // Holding the ID unsigned lets one comparison reject negative input as well: -1 becomes
    // 4294967295, which is not below the zone count. The cast in the error message turns it back
    // into -1.
    const std::uint32_t zoneId = argc < 2 ? 1u : argv[1].getInt();
    // The range check comes first, so getZoneOwner is only asked about IDs below the zone count. A
    // zone without an owner ends in the same error as an ID out of range.
    SceneZoneSpace* owner = zoneId < manager->getNumZones() ? manager->getZoneOwner(zoneId) : nullptr;
    if (!owner)
    {
        Con::errorLine("sceneGetZoneOwner - Invalid zone ID: %i", static_cast<std::int32_t>(zoneId));
        return "";
    }
    return owner->getIdString();
}

namespace _Scene
{
struct _ModuleInst final : Module
{
    // The two dependencies mirror each other: the scenes are created once "Sim" is up and
    // destroyed before it goes down. The SceneManager destructor relies on this, as it still
    // touches live objects.
    Dependency mAfterSim{this, ModeInitialize, Dependency::DependencyAfter, "Sim"};
    Dependency mBeforeSim{this, ModeShutdown, Dependency::DependencyBefore, "Sim"};
    const char* getName() const override { return "Scene"; }
    void initialize() override
    {
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        SceneManager::initPersistFields();
    }
    void shutdown() override
    {
        // The console variables go before the scenes do. Each pointer is nulled right after its
        // delete, so a later console call reports an error instead of using a destroyed scene.
        SceneManager::consoleShutdown();
        delete gClientSceneGraph;
        gClientSceneGraph = nullptr;
        delete gServerSceneGraph;
        gServerSceneGraph = nullptr;
    }
} gModuleInst;
} // namespace _Scene
