// DecalManager: the scene object that owns every decal of the client scene:
// the level's saved decals, read from its decal file, and the decals game
// and engine code place while it runs. It makes and removes decals, keeps
// them in the file's spheres, lays them onto the geometry below them,
// loads, saves and clears the decal file, and recycles the buffers decals
// were drawn from at the end of each frame.
//
// Ids: scripts and the decal file reader give a decal the next slot of the
// instance table; decals made from code keep id -1. Removal empties a slot;
// slots are reused only after clearData.
//
// Contract: main thread only. The decal file owns the decal records; a
// pointer to one stays valid until removeDecal or clearData. One manager is
// the global one while it lives (the engine module makes it and registers
// it in the client scene).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "core/util/tSignal.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/decal/decalDataFile.h"
#include "qnr/decal/decalInstance.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
class ClippedPolyList;
class DecalData;
struct DelegateRenderInst;
class SceneRenderState;
class SceneZoneSpaceManager;

class DecalManager : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<DecalManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// The "$pref::Decals::" and "$Decals::" variables.
    static void consoleInit();

    /// Becomes the global manager.
    DecalManager();
    /// Clears the data; stops being the global manager.
    ~DecalManager() override;
    DecalManager(const DecalManager&) = delete;
    DecalManager& operator=(const DecalManager&) = delete;

    bool onAddedToScene() override;
    void onRemovedFromScene() override;
    /// Submits this frame's decals in view, growing, ageing, fading and
    /// clipping them first; expired decals are removed.
    void prepareRender(SceneRenderState* state) override;

    /// A new decal of size data->size * scale in the spheres, loading the
    /// mission's decal file first when none is loaded; null without data or
    /// when no decal file can be had. The integer is not used.
    DecalInstance* addDecal(const Point3F& position, const Point3F& normal, const Point3F& tangent,
                            DecalData* data, float scale = 1.0f, std::int32_t unused = 0,
                            std::uint32_t flags = 0);
    /// addDecal with the tangent turned by rotation (radians) about normal.
    DecalInstance* addDecalAtAngle(const Point3F& position, const Point3F& normal, float rotation,
                                   DecalData* data, float scale = 1.0f, std::uint32_t flags = 0);
    void removeDecal(DecalInstance* decal);
    /// A decal was moved or changed: re-sorted into the spheres.
    void notifyDecalModified(DecalInstance* decal);
    /// The decal of that id, null for none.
    DecalInstance* getDecal(std::int32_t id) const;
    /// The decal at position, or under it, for placing another there.
    DecalInstance* getClosestDecal(const Point3F& position) const;
    /// The nearest saved decal whose square the segment hits on the scene's
    /// terrain or static shapes.
    DecalInstance* raycast(const Point3F& start, const Point3F& end, bool unused = true) const;

    /// Lays the decal onto the geometry under it. edgePoints, when given,
    /// receives the outline; clipDepth (below, above) defaults to half the
    /// size. True when the decal has geometry to draw.
    virtual bool clipDecal(DecalInstance* decal, std::vector<Point3F>* edgePoints = nullptr,
                           const Point2F* clipDepth = nullptr);

    /// The decal's geometry block, sized by its counts.
    void allocGeometry(DecalInstance* decal);
    void freeGeometry(DecalInstance* decal);

    /// Raises the clear-data signal, then drops every decal and buffer; the
    /// dirty flag stays.
    void clearData();
    /// Loads "<mission>.mis.decals", writing an empty one first when there
    /// is none. True when a decal file is now loaded.
    bool createDataFile();
    void saveDecals(const char* fileName);
    bool loadDecals(const char* fileName);

    /// Pools (or frees) the frame's buffers at the end of each frame.
    bool handleGFXEvent(GFXDevice::GFXDeviceEventType event);
    void handleZoningChanged(SceneZoneSpaceManager* zoneManager);

    /// The next slot of the instance table becomes the decal's id.
    std::int32_t appendToTable(DecalInstance* decal);
    /// Puts the decal back into the empty slot id, which becomes its id; the
    /// table grows to reach the slot. False (nothing changed) for a negative
    /// id or a slot another decal holds.
    bool placeInTable(DecalInstance* decal, std::int32_t id);

    bool isDirty() const { return mDirty; }
    DecalDataFile* getDataFile() const { return mData.isNull() ? nullptr : mData.getPointer(); }
    const std::vector<DecalInstance*>& getInstanceTable() const { return mInstanceTable; }
    std::size_t getFrameBufferCount() const { return mFrameVertexBuffers.size(); }
    std::size_t getPooledBufferCount() const { return mVertexBufferPool.size(); }
    InternedString getDataFileName() const { return mDataFileName; }
    Signal<void()>& getClearDataSignal() { return mClearDataSignal; }

    /// A batch's buffers hold this many vertices and indices; one decal's
    /// clipped geometry stays within them.
    static constexpr std::uint32_t kMaxBatchVerts = 6000;
    static constexpr std::uint32_t kMaxBatchIndices = 10000;

    static bool smDecalsOn;
    static bool smDebugRender;
    static bool smPoolBuffers;
    static float smDecalLifeTimeScale;

private:
    /// A block of one of the three pooled sizes.
    struct GeometryPool
    {
        std::uint32_t blockSize;
        std::vector<void*> free;
    };
    GeometryPool* poolFor(std::uint32_t bytes);
    void submitBatches(SceneRenderState* state);
    void renderDecalSpheres(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);
    void freeBuffers();

    std::vector<DecalInstance*> mInstanceTable;
    /// Reused by every clip.
    std::unique_ptr<ClippedPolyList> mClipper;
    std::vector<DecalInstance*> mRenderQueue;
    InternedString mDataFileName;
    Resource<DecalDataFile> mData;
    Signal<void()> mClearDataSignal;
    /// The frame's render instances point into these until the frame ends.
    std::deque<GFXVertexBufferRef> mFrameVertexBuffers;
    std::deque<GFXPrimitiveBufferRef> mFrameIndexBuffers;
    std::vector<GFXVertexBufferRef> mVertexBufferPool;
    std::vector<GFXPrimitiveBufferRef> mIndexBufferPool;
    std::array<GeometryPool, 3> mGeometryPools{{{256, {}}, {512, {}}, {1024, {}}}};
    bool mDirty = false;
};

/// The decal manager of the client scene, null when none.
extern DecalManager* gDecalManager;
