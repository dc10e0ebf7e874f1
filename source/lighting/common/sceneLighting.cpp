// A scene lighting run: preparation, the event chain of the vector and object
// passes, progress and the end of the run.
#include "lighting/common/sceneLighting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/safeFileWrite.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "platform/platformFile.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"

namespace
{
// Runs one lighting job as a chain of simulation events. start registers the run, and light
// gathers the lights and object proxies, then either restores a cache file or posts StartLighting.
// From there each handler posts or calls the next: the vector pass walks the lights and, for each
// vector light, the objects; the object pass walks the objects and, for each, the lights;
// finishLighting saves the cache and deletes the run. gRunningLighting admits one run at a time,
// and the callback and progress are file-level state that the run fills in.
SceneLighting* gRunningLighting = nullptr;
String gCompleteCallback;
std::uint32_t gConnectionMissionCRC = 0xFFFFFFFFu;
bool gTerminateLighting = false;
float gLightingProgress = 0.0f;

/// The longest the object pass lights one object in one event.
constexpr std::uint32_t kObjectSliceMs = 500;
/// The cache file name's buffer, terminator included.
constexpr std::uint32_t kCacheNameSize = 1023;

float secondsSince(std::uint32_t start)
{
    return float(Platform::getRealMilliseconds() - start) / 1000.0f;
}

// The key is the vector that light passes to findObjects; the cast is unchecked, so it must point
// to exactly that type.
void collectSceneObject(SceneObject* object, void* key)
{
    static_cast<std::vector<SceneObject*>*>(key)->push_back(object);
}

/// A mission name from the server may only name a file below the game's
/// folders: no absolute path, no drive, no step up.
bool isSafeMissionName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':'))
        return false;
    // Looks at the name one folder at a time, with either slash as separator. "levels/../x" is
    // refused at its second part, while "a..b" passes because that part is four characters long.
    for (const char* part = name; *part;)
    {
        const char* end = part + std::strcspn(part, "/\\");
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return false;
        // Steps over the separator, or stays on the terminator, which ends the loop.
        part = *end ? end + 1 : end;
    }
    return true;
}
} // namespace

// ---- ObjectProxy -----------------------------------------------------------------

SceneLighting::ObjectProxy::ObjectProxy(SceneObject* object) : mObject(object) {}

// May return null; collectLivingProxies and startVectorLight leave such proxies out of a pass.
SceneObject* SceneLighting::ObjectProxy::getObject() const
{
    return static_cast<SceneObject*>(mObject.getPointer());
}

void SceneLighting::ObjectProxy::lightVectorPassObject(std::uint32_t index, std::uint32_t count, LightInfo*)
{
    Con::printLine("      Lighting object %u of %u...", index + 1, count);
}

// True tells startObject that the progress line has been printed; on false startObject prints it
// itself. An override that returns false therefore must not print its own.
bool SceneLighting::ObjectProxy::startObjectPassObject(std::uint32_t index, std::uint32_t count)
{
    SceneObject* object = getObject();
    const char* name = object ? object->getName().c_str() : nullptr;
    Con::printLine("    Lighting object %u of %u... %s: %s", index + 1, count,
                   object ? object->getClassName() : "", name ? name : "");
    return true;
}

bool SceneLighting::ObjectProxy::restoreFromChunk(PersistInfo::PersistChunk* chunk)
{
    mChunkCRC = chunk->mChunkCRC;
    return true;
}

bool SceneLighting::ObjectProxy::storeToChunk(PersistInfo::PersistChunk* chunk)
{
    chunk->mChunkCRC = mChunkCRC;
    return true;
}

// Zero is reserved for failure: light drops a proxy whose checksum comes out as zero.
bool SceneLighting::ObjectProxy::computeChecksum()
{
    mChunkCRC = dataChecksum();
    return mChunkCRC != 0;
}

// Only meaningful after computeChecksum has filled mChunkCRC; a null chunk never matches.
bool SceneLighting::ObjectProxy::matchesChunk(const PersistInfo::PersistChunk* chunk) const
{
    return chunk && chunk->mChunkCRC == mChunkCRC;
}

// ---- SceneLightingInterfaceSet ----------------------------------------------------

void SceneLightingInterfaceSet::addSystem(SceneLightingInterface* system)
{
    mSystems.push_back(system);
    mDirty = true;
}

// Does nothing until addSystem has marked the set dirty. It then rebuilds the masks from zero and
// prepares every system again, not just the new one. Two systems lighting types 0x1 and 0x4 give
// the mask 0x5.
void SceneLightingInterfaceSet::init()
{
    if (!mDirty)
        return;
    mAvailableObjectTypes = mClippingMask = mZoneLightSkipMask = 0;
    for (SceneLightingInterface* system : mSystems)
    {
        system->prepareSystem();
        mAvailableObjectTypes |= system->litObjectTypes();
        mClippingMask |= system->clippingTypes();
        mZoneLightSkipMask |= system->zoneSkipTypes();
    }
    mDirty = false;
}

// ---- SceneLighting: life ----------------------------------------------------------

SceneLighting::SceneLighting(SceneLightingInterfaceSet* interfaces) : mInterfaces(interfaces)
{
    // The console variables are bound to globals rather than members, so they remain valid after
    // this run is deleted.
    Con::addVariable("$sceneLighting::terminateLighting", TypeBool, &gTerminateLighting);
    Con::addVariable("$sceneLighting::lightingProgress", TypeF32, &gLightingProgress);
    if (mInterfaces)
        mInterfaces->init();
}

SceneLighting::~SceneLighting()
{
    // A refused second run leaves the running one's progress alone.
    if (gRunningLighting == this || !gRunningLighting)
    {
        gRunningLighting = nullptr;
        gLightingProgress = 0.0f;
    }
    // The run owns its proxies through mSceneObjects; mPassObjects borrows the same pointers and
    // must not be deleted as well.
    for (ObjectProxy* proxy : mSceneObjects)
        delete proxy;
}

SceneLighting* SceneLighting::running()
{
    return gRunningLighting;
}

std::uint32_t SceneLighting::connectionMissionCRC()
{
    return gConnectionMissionCRC;
}

void SceneLighting::setConnectionMissionCRC(std::uint32_t crc)
{
    gConnectionMissionCRC = crc;
}

void SceneLighting::setProgress(float progress)
{
    gLightingProgress = progress;
}

// The run disposes of itself on every path that returns false, so it must be allocated with new
// and the caller must not touch it afterwards. False does not have to mean an error: it is also
// the result when the cache file supplied the lighting.
bool SceneLighting::start(const char* completeCallback, std::uint32_t flags)
{
    if (gRunningLighting)
    {
        Con::errorLine("Lighting is already in progress!");
        delete this;
        return false;
    }
    // Until addToSim succeeds the object is unregistered and is freed with a plain delete; the
    // later exits have to use deleteObject.
    if (!addToSim())
    {
        Con::errorLine("SceneLighting:: Unable to register SceneLighting object!");
        delete this;
        return false;
    }
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!connection)
    {
        // Nothing would ever delete a registered object that no connection
        // holds, so it goes now.
        Con::errorLine("SceneLighting:: no GameConnection");
        deleteObject();
        return false;
    }
    connection->addObject(this);
    // Set before light is called, so that deleting the run on any later path makes the destructor
    // clear this pointer and reset the progress.
    gRunningLighting = this;
    gTerminateLighting = false;
    gLightingProgress = 0.0f;
    gCompleteCallback = completeCallback ? completeCallback : "";
    gConnectionMissionCRC = connection->getMissionCrc();
    mSceneManager = gClientSceneGraph;
    // On false no event has been posted, so nothing else would end the run. The callback then runs
    // before start returns.
    if (!light(flags))
    {
        finishRun(true);
        deleteObject();
        return false;
    }
    return true;
}

// Returns true only when StartLighting has been posted. No lights, no usable objects, a refused
// name, a restored cache and a file that cannot be written all return false and leave the cleanup
// to start.
bool SceneLighting::light(std::uint32_t flags)
{
    LightManager* manager = LightManager::findActive();
    if (!mSceneManager || !manager || !mInterfaces)
        return false;
    mStartTime = Platform::getRealMilliseconds();

    manager->collectSceneLights(nullptr, true);
    for (SceneLightingInterface* system : mInterfaces->systems())
        system->onRunStart();
    // The lights must be taken before clearFrameLights drops the manager's frame list.
    mLights = manager->getFrameLights();
    manager->clearFrameLights();
    if (mLights.empty())
        return false;

    std::vector<SceneObject*> objects;
    mSceneManager->getContainer()->findObjects(mInterfaces->availableObjectTypes(), &collectSceneObject,
                                               &objects);
    for (SceneObject* object : objects)
    {
        ObjectProxy* proxy = nullptr;
        // The first system to return a proxy takes the object, so the order of the systems
        // decides. Each one is also handed the proxies accepted so far.
        for (SceneLightingInterface* system : mInterfaces->systems())
            if ((proxy = system->makeProxy(object, mSceneObjects)) != nullptr)
                break;
        if (!proxy)
            continue;
        // A proxy joins mSceneObjects only after both its checksum and its data are there; until
        // then nothing else owns it, so a failure deletes it here.
        if (!proxy->computeChecksum())
        {
            Con::errorLine("Failed to calculate validation info for object.  Skipped.");
            delete proxy;
        }
        else if (!proxy->acquireData())
        {
            Con::errorLine("Failed to load resources for object.  Skipped.");
            delete proxy;
        }
        else
            mSceneObjects.push_back(proxy);
    }
    if (mSceneObjects.empty())
        return false;

    char missionName[256] = {};
    std::snprintf(missionName, sizeof(missionName), "%s", Con::getVariableText("$Client::MissionFile"));
    // The cut is made at the first ".mis", so "levels/a.mis" becomes "levels/a". The buffer has
    // already limited the name to 255 characters.
    if (char* extension = std::strstr(missionName, ".mis"))
        *extension = '\0';
    // The name becomes part of the path of a file that is read and later written, so it is checked
    // before that path is built.
    if (!isSafeMissionName(missionName))
    {
        Con::errorLine("SceneLighting::light: refusing the mission file name '%s'.", missionName);
        return false;
    }
    char fileName[kCacheNameSize] = {};
    getCacheFileName(missionName, missionCRC(), kCacheNameSize, fileName);
    mFileName = fileName;

    // Either force flag skips the cache and lights afresh, which also leaves LoadOnly without
    // effect. ForceAlways additionally skips the write test below, while ForceWritable keeps it.
    if (!(flags & (ForceAlways | ForceWritable)))
    {
        if (loadCache(fileName))
        {
            Con::printLine(" Successfully loaded mission lighting file: '%s'", fileName);
            Quenor::Path native;
            // A failed touch only brings a warning, because the lighting has already been restored
            // by then.
            if (!Quenor::FS::getNativePath(Quenor::Path(fileName), native) ||
                !Platform::touchFile(native.getFullPath().c_str()))
                Con::warnLine("  Failed to touch file '%s'.  File may be read only.", fileName);
            return false;
        }
        if (flags & LoadOnly)
        {
            Con::errorLine("Failed to load mission lighting!");
            return false;
        }
    }
    if (!(flags & ForceAlways))
    {
        // Opening the partial file of the later save tests that the folder
        // takes the file while the old cache stays as it is.
        SafeFileWrite probe{String(fileName)};
        if (!probe.open())
        {
            Con::errorLine("SceneLighting::Light: Failed to light mission.  File '%s' cannot be written to.",
                           fileName);
            return false;
        }
    }
    // Left until every early return has passed, so proxies are prepared only when lighting is
    // really computed.
    for (ObjectProxy* proxy : mSceneObjects)
        proxy->prepare();
    postEvent(0, -1, StartLighting);
    return true;
}

void SceneLighting::finishRun(bool success)
{
    purgeCacheFolder();
    if (mInterfaces)
        for (SceneLightingInterface* system : mInterfaces->systems())
            system->onRunEnd(success);
    // The global is emptied before the script runs, so a nested finishRun would find no callback
    // to repeat.
    const String callback = gCompleteCallback;
    gCompleteCallback = "";
    if (!callback.isEmpty())
    {
        // The run is still registered as the running one here, so a script that calls start from
        // this callback is refused.
        const char* argv[1] = {callback.c_str()};
        (void)Con::executeFunctionTexts(1, argv);
    }
}

// ---- SceneLighting: events -----------------------------------------------------------

void sgSceneLightingProcessEvent::process(SimObject* object)
{
    // The cast skips a target that is not a SceneLighting.
    if (auto* lighting = dynamic_cast<SceneLighting*>(object))
        lighting->processEvent(mType, mLightIndex, mObjectIndex);
}

void SceneLighting::postEvent(std::uint32_t light, std::int32_t object, std::uint32_t type)
{
    // The time lies one past the target time, so the next step waits for the simulation to move on
    // instead of following in the same sweep.
    Sim::queueEvent(this, new sgSceneLightingProcessEvent(light, object, type), Sim::getTargetTime() + 1);
}

void SceneLighting::processEvent(std::uint32_t type, std::uint32_t light, std::int32_t object)
{
    switch (type)
    {
    case StartLighting:
        startLighting();
        break;
    case FinishLighting:
        finishLighting();
        break;
    case StartObjectPass:
        startObjectPass();
        break;
    case StartObject:
        startObject(object);
        break;
    case FinishObject:
        finishObject(object);
        break;
    case LightObject:
        lightObject(light, object);
        break;
    case StartVectorPass:
        startVectorPass();
        break;
    case StartVectorLight:
        startVectorLight(light);
        break;
    case FinishVectorLight:
        finishVectorLight(light);
        break;
    case LightVectorLightObject:
        lightVectorLightObject(light, object);
        break;
    default:
        break;
    }
}

// Events carry indexes into mPassObjects, so the list may be rebuilt only between passes, never
// while such an event is pending.
void SceneLighting::collectLivingProxies(const char* missingText)
{
    mPassObjects.clear();
    for (ObjectProxy* proxy : mSceneObjects)
    {
        if (proxy->getObject())
            mPassObjects.push_back(proxy);
        else
            Con::errorLine("%s", missingText);
    }
}

void SceneLighting::startLighting()
{
    Con::printLine("%s", "");
    Con::printLine("Starting scene lighting...");
    mLightingStartTime = Platform::getRealMilliseconds();
    for (ObjectProxy* proxy : mSceneObjects)
    {
        if (proxy->getObject())
            proxy->onEventsStart();
        else
            Con::errorLine("   SceneLighting:: missing sceneobject on light start");
    }
    postEvent(0, 0, StartVectorPass);
}

void SceneLighting::startVectorPass()
{
    Con::printLine("  Starting QNG based scene lighting...");
    postEvent(0, 0, StartVectorLight);
}

// Each light that is not a vector light costs one event and is passed over. With a point light at
// 0 and a vector light at 1, event 0 posts 1, light 1 is lit, and index 2 posts FinishVectorLight
// to end the pass.
void SceneLighting::startVectorLight(std::uint32_t light)
{
    if (light >= mLights.size())
    {
        postEvent(light, 0, FinishVectorLight);
        return;
    }
    LightInfo* info = mLights[light];
    if (info->getType() != LightInfo::Vector)
    {
        postEvent(light + 1, 0, StartVectorLight);
        return;
    }
    Con::printLine("    Lighting with light #%u (QNG vector light)...", light + 1);
    // The list is rebuilt for each light because castsVectorLight may answer differently from one
    // light to the next.
    mPassObjects.clear();
    for (ObjectProxy* proxy : mSceneObjects)
    {
        if (!proxy->getObject())
            Con::errorLine("      SceneLighting:: missing sceneobject on light start");
        else if (proxy->castsVectorLight(info))
            mPassObjects.push_back(proxy);
    }
    postEvent(light, 0, LightVectorLightObject);
}

// Lights one object per event. With two objects, indexes 0 and 1 are lit and index 2 posts
// FinishVectorLight; an empty list goes there at once.
void SceneLighting::lightVectorLightObject(std::uint32_t light, std::int32_t object)
{
    if (light >= mLights.size() || object < 0 || std::size_t(object) >= mPassObjects.size())
    {
        postEvent(light, 0, FinishVectorLight);
        return;
    }
    const std::uint32_t start = Platform::getRealMilliseconds();
    mPassObjects[object]->lightVectorPassObject(std::uint32_t(object), std::uint32_t(mPassObjects.size()),
                                                mLights[light]);
    updateVectorPassProgress(light, object);
    Con::printLine("      Object lighting complete (%3.3f seconds)", secondsSince(start));
    postEvent(light, object + 1, LightVectorLightObject);
}

// Serves two ends: a light index within range moves on to the next light, while an index equal to
// the number of lights closes the whole vector pass.
void SceneLighting::finishVectorLight(std::uint32_t light)
{
    if (light < mLights.size())
    {
        postEvent(light + 1, 0, StartVectorLight);
        return;
    }
    // Both arguments are one past the end; the clamp in the method turns that into exactly 0.5.
    updateVectorPassProgress(std::uint32_t(mLights.size()), std::int32_t(mPassObjects.size()));
    Con::printLine("  QNG based scene lighting complete (%3.3f seconds)", secondsSince(mLightingStartTime));
    postEvent(0, 0, StartObjectPass);
}

void SceneLighting::startObjectPass()
{
    // Needed again because the list still holds just the objects chosen for the last vector light,
    // and objects may have gone since.
    collectLivingProxies("   SceneLighting:: missing sceneobject on light start");
    postEvent(0, 0, StartObject);
}

void SceneLighting::startObject(std::int32_t object)
{
    if (object < 0 || std::size_t(object) >= mPassObjects.size())
    {
        // An index past the last object travels on unchanged, and finishObject takes it as the end
        // of the pass.
        postEvent(0, object, FinishObject);
        return;
    }
    ObjectProxy* proxy = mPassObjects[object];
    const std::uint32_t count = std::uint32_t(mPassObjects.size());
    if (!proxy->startObjectPassObject(std::uint32_t(object), count))
    {
        SceneObject* target = proxy->getObject();
        const char* name = target ? target->getName().c_str() : nullptr;
        Con::printLine("    Lighting object %d of %u... %s: %s", object + 1, count,
                       target ? target->getClassName() : "", name ? name : "");
    }
    // Every light is announced to the proxy, whatever its type, before the object's timer starts;
    // the answer is ignored.
    for (LightInfo* light : mLights)
        (void)proxy->beginLight(light);
    mObjectStartTime = Platform::getRealMilliseconds();
    lightObject(0, object);
}

// Lights one object in slices and posts itself with the next light index. The event that arrives
// with all lights done goes to finishObject, which starts the next object directly. The calls do
// not nest without end, since every slice finishes by posting an event.
void SceneLighting::lightObject(std::uint32_t light, std::int32_t object)
{
    if (light >= mLights.size() || object < 0 || std::size_t(object) >= mPassObjects.size())
    {
        finishObject(object);
        return;
    }
    const std::uint32_t t0 = Platform::getRealMilliseconds();
    // Time is checked only before each light, so a slice can overrun. With lights of 200 ms each,
    // they start at 0, 200 and 400 ms, and the slice ends at about 600 ms.
    while (light < mLights.size() && Platform::getRealMilliseconds() - t0 < kObjectSliceMs)
    {
        mPassObjects[object]->lightObjectPassLight(mLights[light]);
        updateObjectPassProgress(light, object);
        ++light;
    }
    postEvent(light, object, LightObject);
}

void SceneLighting::finishObject(std::int32_t object)
{
    if (object >= 0 && std::size_t(object) < mPassObjects.size())
    {
        Con::printLine("    Object lighting complete (%3.3f seconds)", secondsSince(mObjectStartTime));
        if (GFXDevice* device = GFXDevice::get())
            device->setAllowRender(true);
        // The object is closed before startObject moves on to the next one.
        mPassObjects[object]->endLighting(true);
        startObject(object + 1);
        return;
    }
    updateObjectPassProgress(std::uint32_t(mLights.size()), std::int32_t(mPassObjects.size()));
    postEvent(0, 0, FinishLighting);
}

void SceneLighting::finishLighting()
{
    // An empty value counts as the default, true.
    const char* cache = Con::getVariableText("$sceneLighting::cacheLighting");
    if (!cache || !*cache || Con::getVariableBool("$sceneLighting::cacheLighting", true))
    {
        // A failed save is only reported; the run still ends as complete.
        if (saveCache(mFileName.c_str()))
            Con::printLine("Successfully saved mission lighting file: '%s'", mFileName.c_str());
        else
            Con::errorLine("SceneLighting::light: unable to persist lighting!");
    }
    Con::printLine("Scene lighting complete (%3.3f seconds)", secondsSince(mLightingStartTime));
    Con::printLine("//-----------------------------------------------");
    Con::printLine("%s", "");
    // The systems and the callback need the run alive, so it is deleted last, and no member may be
    // used after that.
    finishRun(true);
    deleteObject();
}

// Maps the vector pass to the first half of the progress. With 2 lights and 4 objects, light 1 and
// object 2 give 1 * 4 + 2 = 6 of 16, which is 0.375.
void SceneLighting::updateVectorPassProgress(std::uint32_t light, std::int32_t object)
{
    const std::uint64_t passCount = mPassObjects.size();
    const std::uint64_t total = std::uint64_t(mLights.size()) * passCount;
    // With no objects in the pass the progress stays where it was, which also avoids dividing by
    // zero.
    if (total == 0)
        return;
    const std::uint64_t done = std::min<std::uint64_t>(total, light * passCount + std::uint64_t(object));
    setProgress(float(double(done) / double(2 * total)));
}

// Maps the object pass to the second half, counting lights within objects. With 2 lights and 4
// objects, light 1 of object 3 gives 1 + 3 * 2 = 7 of 16, plus 0.5, so 0.9375. The closing call
// gives 2 + 4 * 2 = 10, clamped to 8, and so reaches 1.0.
void SceneLighting::updateObjectPassProgress(std::uint32_t light, std::int32_t object)
{
    const std::uint64_t lightCount = mLights.size();
    const std::uint64_t total = lightCount * mPassObjects.size();
    if (total == 0)
        return;
    const std::uint64_t done = std::min<std::uint64_t>(total, light + std::uint64_t(object) * lightCount);
    setProgress(float(double(done) / double(2 * total)) + 0.5f);
}
