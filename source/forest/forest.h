// Forest: the scene object that puts a ".forest" planting file into a level.
// It has global bounds and is always in scope; the server and every client
// load the same file through the resource cache, so in one process both
// sides share one ForestData. Items are edited through the data, never
// through the object's script interface.
//
// Contract: main thread only. A client refuses a planting file name from the
// server that could reach outside the mounted roots or is not a plain file;
// its onAdd then fails with the connection's last error set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "forest/forestDataFile.h"
#include "forest/forestWindMgr.h"
#include "scene/sceneObject.h"

class AbstractPolyList;
class BaseMatInstance;
class Convex;
class SceneRenderState;
class SceneZoneSpaceManager;
struct DelegateRenderInst;
struct RayHitInfo;

class Forest : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<Forest> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    enum : std::uint32_t
    {
        DataFileMask = 1u << 5,
        LodMask = 1u << 6,
    };
    /// dataFile travels as a short string.
    static constexpr std::uint32_t MaxDataFileLength = 255;

    Forest();
    ~Forest() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    /// Near cells item by item, far cells through their imposter batches.
    void prepareRender(SceneRenderState* state) override;
    /// Debug drawing of every cell's bounds and rectangle.
    void renderCellBounds(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* material);
    /// Convexes of the items near the box, one per item and hull.
    void collectConvexes(const Box3F& box, Convex* convex) override;
    /// Nothing for decal clipping (context 1).
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    /// Against the items' line-of-sight details.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// Against the items' rendered detail 0.
    bool intersectRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// Rebuilds the physics bodies after items changed; a client also
    /// recomputes the cells' zones on the next render.
    void updateCollision();
    /// Pushes the swaying trees around origin; clients only.
    void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) override;

    /// Appends the trees near centre whose type sways in the wind.
    void collectWindTrees(const Point3F& centre, float radius, std::vector<TreePlacementInfo>* out);
    void handleZoningChanged(SceneZoneSpaceManager* zoneManager);
    /// Names a new empty planting file after the mission, writes and loads it.
    void createNewFile();
    /// With a non-empty path dataFile becomes it; then the loaded items are
    /// written to dataFile. False when nothing was written.
    bool saveDataFile(const char* path = nullptr);

    InternedString getDataFile() const { return mDataFile; }
    /// False, with an error line and the name unchanged, for a name longer
    /// than MaxDataFileLength.
    bool setDataFile(const char* path);
    const Resource<ForestData>& getData() const { return mData; }
    float getLodReflectScalar() const { return mLodReflectScalar; }
    void setLodReflectScalar(float scalar) { mLodReflectScalar = scalar; }
    bool isZoningDirty() const { return mZoningDirty; }
    void setZoningDirty(bool dirty) { mZoningDirty = dirty; }

    /// Whether a client may open a planting file the server named: inside
    /// the mounted roots and a plain file. Nothing is opened.
    static bool isSafeGhostDataFile(const char* path);

    static std::int32_t smTotalCells;
    static std::int32_t smCellsRendered;
    static std::int32_t smCellItemsRendered;
    static std::int32_t smCellsBatched;
    static std::int32_t smCellItemsBatched;
    static float smAverageCellItems;
    static bool smForceImposters;
    static bool smDisableImposters;
    static bool smDrawCells;
    static bool smDrawBounds;

private:
    static bool setDataFileField(void* object, const char* index, const char* data);
    static void handleCanvasFrame(bool beginning);
    bool castForestRay(const Point3F& start, const Point3F& end, RayHitInfo* info, bool rendered);

    std::unique_ptr<Convex> mConvexList;
    InternedString mDataFile;
    Resource<ForestData> mData;
    float mLodReflectScalar = 2.0f;
    bool mZoningDirty = false;
};

extern std::int32_t TypeForestRef;
