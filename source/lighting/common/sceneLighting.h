// Scene lighting: bakes the static lighting of the mission on the client and
// keeps it in a cache file per mission. Lighting systems plug in through
// SceneLightingInterface (one per system, held in the light manager's
// SceneLightingInterfaceSet); each makes a SceneLighting::ObjectProxy for
// every scene object it lights, which does the lighting and stores and
// restores its object's results in cache chunks.
//
// A run is a chain of simulation events, one bounded step per advance of
// simulation time; "$sceneLighting::lightingProgress" follows it from 0 to 1.
//
// Contract: main thread only. Only one run exists at a time. The lighting
// object belongs to the connection to the server, so a closed connection ends
// an unfinished run. The mission name comes from the server and names the
// cache file: a name that climbs out of its folder or is absolute is refused.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simEvents.h"
#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "lighting/common/persistInfo.h"
#include "math/mColor.h"

struct LightInfo;
struct RayHitInfo;
struct Plane3F;
class SceneManager;
class SceneObject;
class SceneLightingInterfaceSet;

class SceneLighting : public SimObject
{
    using Parent = SimObject;

public:
    /// Flags of a run, from the mode text of the light manager's entry.
    enum Flags : std::uint32_t
    {
        ForceAlways = 1,   ///< never load the cache; do not test that it can be written
        ForceWritable = 2, ///< never load the cache; it must be writable
        LoadOnly = 4,      ///< fail when the cache cannot be loaded instead of lighting
    };

    /// The lighting state of one scene object, made by a lighting system.
    class ObjectProxy
    {
    public:
        explicit ObjectProxy(SceneObject* object);
        virtual ~ObjectProxy() = default;
        ObjectProxy(const ObjectProxy&) = delete;
        ObjectProxy& operator=(const ObjectProxy&) = delete;

        virtual bool acquireData() { return true; }
        /// Prepares storage for a run.
        virtual void prepare() {}
        /// Whether the object takes part in the vector pass for this light.
        virtual bool castsVectorLight(LightInfo* light) { return beginLight(light); }
        virtual bool beginLight(LightInfo*) { return false; }
        virtual void applyLight(LightInfo*) {}
        virtual void endLighting(bool) {}
        virtual void onEventsStart() {}
        virtual void lightVectorPassObject(std::uint32_t index, std::uint32_t count, LightInfo* light);
        /// Announces the object pass of this object; true when it printed.
        virtual bool startObjectPassObject(std::uint32_t index, std::uint32_t count);
        virtual void lightObjectPassLight(LightInfo* light) { applyLight(light); }
        /// The validation value of the object's lit data; 0 when it cannot
        /// be validated.
        virtual std::uint32_t dataChecksum() = 0;
        virtual bool restoreFromChunk(PersistInfo::PersistChunk* chunk);
        virtual bool storeToChunk(PersistInfo::PersistChunk* chunk);
        virtual bool hasOccluderVolume() { return false; }
        virtual void occluderPlanes(std::vector<Plane3F>&) {}
        virtual void addOccluder(void*, LightInfo*, std::uint32_t) {}

        /// Takes dataChecksum; false when it is 0.
        bool computeChecksum();
        bool matchesChunk(const PersistInfo::PersistChunk* chunk) const;

        SceneObject* getObject() const;
        std::uint32_t mChunkCRC = 0;

    protected:
        WeakRefPtr<SimObject> mObject;
    };

    using ObjectProxyList = std::vector<ObjectProxy*>;

    /// Binds the two script globals and brings the set's masks up to date.
    explicit SceneLighting(SceneLightingInterfaceSet* interfaces);
    ~SceneLighting() override;

    /// Registers, ties itself to the connection to the server and lights;
    /// false (the object then deleted, except without a connection) when no
    /// events were started. completeCallback may be null.
    bool start(const char* completeCallback, std::uint32_t flags);
    /// False when no events were started.
    bool light(std::uint32_t flags);
    /// The end of a run with or without lighting: the cache folder is
    /// cleaned, the systems told and the completion callback called.
    void finishRun(bool success);

    // ---- Cache ------------------------------------------------------------
    /// "<mission>_<crc in hex>.ml", cut to size bytes with its terminator.
    virtual void getCacheFileName(const char* missionName, std::uint32_t crc, std::uint32_t size,
                                  char* out) const;
    /// The CRC over the proxies' chunk CRCs and the mission chunk's, sorted.
    std::uint32_t missionCRC() const;
    [[nodiscard]] bool loadCache(const char* fileName);
    [[nodiscard]] bool saveCache(const char* fileName);
    /// Deletes stale cache files below the cache folder, then the least
    /// wanted ones while the folder exceeds "$sceneLighting::cacheSize" KB.
    void purgeCacheFolder();
    /// The folder purgeCacheFolder cleans: the executable's folder unless a
    /// test set another (an empty text restores it).
    static void setCacheFolder(const char* nativeFolder);

    // ---- The event chain --------------------------------------------------
    enum EventType : std::uint32_t
    {
        StartLighting = 0,
        FinishLighting = 1,
        StartObjectPass = 2,
        StartObject = 3,
        FinishObject = 4,
        LightObject = 5,
        StartVectorPass = 6,
        StartVectorLight = 7,
        FinishVectorLight = 8,
        LightVectorLightObject = 9,
    };
    /// Queues the step for the next advance of simulation time.
    virtual void postEvent(std::uint32_t light, std::int32_t object, std::uint32_t type);
    virtual void startLighting();
    virtual void finishLighting();
    virtual void startVectorPass();
    virtual void startVectorLight(std::uint32_t light);
    virtual void lightVectorLightObject(std::uint32_t light, std::int32_t object);
    virtual void finishVectorLight(std::uint32_t light);
    virtual void updateVectorPassProgress(std::uint32_t light, std::int32_t object);
    virtual void startObjectPass();
    virtual void startObject(std::int32_t object);
    virtual void lightObject(std::uint32_t light, std::int32_t object);
    virtual void finishObject(std::int32_t object);
    virtual void updateObjectPassProgress(std::uint32_t light, std::int32_t object);

    const ObjectProxyList& getSceneObjects() const { return mSceneObjects; }
    const std::vector<LightInfo*>& getLights() const { return mLights; }
    const char* getCacheFile() const { return mFileName.c_str(); }

    /// The run in progress, or null.
    static SceneLighting* running();
    /// The mission CRC the connection to the server had when the run began.
    static std::uint32_t connectionMissionCRC();
    static void setConnectionMissionCRC(std::uint32_t crc);

private:
    /// Runs the event of that type.
    friend class sgSceneLightingProcessEvent;
    void processEvent(std::uint32_t type, std::uint32_t light, std::int32_t object);
    /// Proxies whose objects still exist, an error line for each other.
    void collectLivingProxies(const char* missingText);
    /// Progress as light and object fractions of the total.
    static void setProgress(float progress);

    SceneLightingInterfaceSet* mInterfaces = nullptr;
    ObjectProxyList mSceneObjects;
    ObjectProxyList mPassObjects;
    std::vector<LightInfo*> mLights;
    std::uint32_t mStartTime = 0;
    std::uint32_t mLightingStartTime = 0;
    std::uint32_t mObjectStartTime = 0;
    String mFileName;
    SceneManager* mSceneManager = nullptr;
};

/// One step of a lighting run, queued on its SceneLighting.
class sgSceneLightingProcessEvent : public SimEvent
{
public:
    sgSceneLightingProcessEvent(std::uint32_t light, std::int32_t object, std::uint32_t type)
        : mLightIndex(light), mObjectIndex(object), mType(type)
    {
    }
    void process(SimObject* object) override;

    std::uint32_t mLightIndex;
    std::int32_t mObjectIndex;
    std::uint32_t mType;
};

/// One lighting system.
class SceneLightingInterface
{
public:
    virtual ~SceneLightingInterface() = default;
    virtual void prepareSystem() {}
    /// A new proxy for an object this system lights, else null.
    virtual SceneLighting::ObjectProxy* makeProxy(SceneObject* object,
                                                  SceneLighting::ObjectProxyList& proxies) = 0;
    /// A new empty chunk of a type this system owns, else null.
    virtual PersistInfo::PersistChunk* makeChunk(std::uint32_t type) = 0;
    /// True and a new empty chunk when the proxy belongs to this system.
    virtual bool makeChunkForProxy(SceneLighting::ObjectProxy* proxy, PersistInfo::PersistChunk*& chunk) = 0;
    virtual std::uint32_t litObjectTypes() { return 0; }
    virtual std::uint32_t clippingTypes() { return 0; }
    virtual std::uint32_t zoneSkipTypes() { return 0; }
    /// A last check after a cache file was read.
    virtual bool checkLoadedCache(PersistInfo&, const SceneLighting::ObjectProxyList&) { return true; }
    virtual void onRunStart() {}
    virtual void onRunEnd(bool) {}
    /// The baked colour at a ray hit on an object of this system.
    virtual bool bakedColorAt(const RayHitInfo&, ColorF&) { return false; }
};

/// The lighting systems of a light manager, in registration order.
class SceneLightingInterfaceSet
{
public:
    SceneLightingInterfaceSet() = default;
    SceneLightingInterfaceSet(const SceneLightingInterfaceSet&) = delete;
    SceneLightingInterfaceSet& operator=(const SceneLightingInterfaceSet&) = delete;

    /// Appends the system (not owned) and marks the set dirty.
    void addSystem(SceneLightingInterface* system);
    /// When dirty: every system prepares and the masks are collected again.
    void init();

    bool isDirty() const { return mDirty; }
    std::uint32_t availableObjectTypes() const { return mAvailableObjectTypes; }
    std::uint32_t clippingMask() const { return mClippingMask; }
    std::uint32_t zoneLightSkipMask() const { return mZoneLightSkipMask; }
    const std::vector<SceneLightingInterface*>& systems() const { return mSystems; }

private:
    bool mDirty = true;
    std::vector<SceneLightingInterface*> mSystems;
    std::uint32_t mAvailableObjectTypes = 0;
    std::uint32_t mClippingMask = 0;
    std::uint32_t mZoneLightSkipMask = 0;
};
