// TerrainBlock: the scene object that places a terrain file in a level. It
// loads (or, for a mission without one, creates) the ".ter" file as a shared
// Resource<TerrainFile>, takes its bounds from the file's grid map, answers
// height, normal and material queries, casts rays through the grid map's
// quadtree, hands out collision pieces, and replicates its settings from the
// server to every client.
//
// Contract: main thread only. Object-space points are relative to the
// terrain's origin, x and y in metres, the grid samples squareSize apart. The
// server and client objects of one process share one TerrainFile: the server
// edits it and tells its client counterpart through updateGrid.
// smUpdateSignal reports every change of heights or layers.
#pragma once

#include <cstdint>
#include <memory>

#include "core/resource.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "math/mPoint2.h"
#include "scene/sceneObject.h"
#include "terrain/terrFile.h"

class BaseMatInstance;
struct DelegateRenderInst;
class GBitmap;
class MaterialManager;
class PhysicsBody;
class SceneRenderState;
class SceneZoneSpaceManager;
class TerrCell;
class TerrainCellMaterial;
class TerrainMaterial;
struct RayHitInfo;

class TerrainBlock : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<TerrainBlock> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Network dirty bits of the ghost update.
    enum : std::uint32_t
    {
        TransformMask = 1u << 4,
        FileMask = 1u << 5,
        SizeMask = 1u << 6,
        MaterialMask = 1u << 7,
        HeightMapChangeMask = 1u << 8,
        MiscMask = 1u << 9,
    };
    /// Kinds of smUpdateSignal.
    enum UpdateType : std::uint32_t
    {
        HeightmapUpdate = 2,
        LayersUpdate = 4,
    };
    enum BaseTexFormat : std::int32_t
    {
        NONE = 0,
        DDS = 1,
        PNG = 2,
        JPG = 3,
    };

    using UpdateSignal = Signal<void(std::uint32_t, TerrainBlock*, const Point2I&, const Point2I&)>;
    static UpdateSignal smUpdateSignal;
    static bool smDebugRender;
    static float smLODScale;
    static float smDetailScale;

    TerrainBlock();
    ~TerrainBlock() override;

    // ---- Object model and network ---------------------------------------
    /// Finds or creates the file and loads it; false (with the network error
    /// text on a client) when it is missing or its checksum differs from the
    /// server's.
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    /// The terrain keeps the scale (1, 1, 1) whatever is asked.
    void setScale(const Point3F& scale) override;

    // ---- Collision --------------------------------------------------------
    void collectConvexes(const Box3F& box, Convex* convex) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    /// start and end in object space; the hit's point is in world space.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool collideBox(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// The ray test alone (object, t and the object-space normal);
    /// emptyCollide makes holes solid.
    bool castRayI(const Point3F& start, const Point3F& end, RayHitInfo* info, bool emptyCollide) const;

    // ---- The file ----------------------------------------------------------
    /// Loads the named file; true at once when it is the current name and
    /// a file is loaded. A failed load changes nothing.
    bool setFile(const String& name);
    void setFile(const Resource<TerrainFile>& file);
    /// Writes the file under name, ".ter" added unless it ends so (any case).
    bool save(const char* name);
    TerrainFile* getFile() const { return mFile.getPointer(); }
    const String& getTerrainFileName() const { return mTerrFileName; }
    std::uint32_t getCRC() const { return mCRC; }
    /// The checksum of the loaded file's bytes; 0 without a file.
    std::uint32_t getFileChecksum() const { return mFile ? mFile.getChecksum() : 0; }
    std::uint32_t getBlockSize() const { return mFile ? mFile->getSize() : 0; }
    float getSquareSize() const { return mSquareSize; }
    /// Ignores a change under 1e-6 and a spacing that is not a positive
    /// number; otherwise stores it, updates the bounds of a registered server
    /// object and marks SizeMask | HeightMapChangeMask.
    void setSquareSize(float size);
    /// The nearest grid sample of a world point.
    Point2I getGridPos(const Point3F& worldPoint) const;

    // ---- Heights and normals (object space) -----------------------------------
    /// The height of the surface; false outside the grid and over holes.
    bool sampleHeight(const Point2F& point, float& height) const;
    /// False outside the grid, and over a hole when skipEmpty is set.
    bool getNormal(const Point2F& point, Point3F& normal, bool skipEmpty = true) const;
    bool getSmoothNormal(const Point2F& point, Point3F& normal) const;
    bool getNormalAndHeight(const Point2F& point, Point3F& normal, float& height) const;
    /// Also the internal name of the nearest sample's material (or the empty name).
    bool getNormalHeightMaterial(const Point2F& point, Point3F& normal, float& height,
                                 InternedString& material) const;
    float getHeight(const Point2I& sample) const;
    void setHeight(const Point2I& sample, float metres);
    void getMinMaxHeight(float& minHeight, float& maxHeight) const;

    /// After an edit of heights: grid, bounds and listeners, and with
    /// updateClient the same on the client counterpart of this process.
    void updateGrid(const Point2I& min, const Point2I& max, bool updateClient = false);
    /// After an edit of layer values.
    void updateGridMaterials(const Point2I& min, const Point2I& max);

    // ---- Materials of the file --------------------------------------------------
    std::uint32_t getMaterialCount() const;
    TerrainMaterial* getMaterial(std::uint32_t index) const;
    const char* getMaterialName(std::uint32_t index) const;
    void addMaterial(const String& name);
    void updateMaterial(std::uint32_t index, const String& name);
    /// Keeps at least one material; layer values above the index move down.
    void removeMaterial(std::uint32_t index);

    // ---- Light map ------------------------------------------------------
    /// A white lightMapSize x lightMapSize image (made when there is none);
    /// the texture is dropped.
    void clearLightMap();
    /// Takes ownership of bitmap; the texture is dropped.
    void setLightMap(GBitmap* bitmap);
    GBitmap* getLightMap() const { return mLightMap.get(); }
    /// The light map's texture, made from the bitmap when it was dropped;
    /// empty without a bitmap or a device.
    const GFXTexHandle& getLightMapTex();
    /// The next getLightMapTex makes the texture again from the bitmap.
    void dropLightMapTexture() { mLightMapTex = nullptr; }
    bool hasLightMapTexture() const { return mLightMapTex.getPointer() != nullptr; }

    // ---- Settings ----------------------------------------------------------
    bool getCastShadows() const { return mCastShadows; }
    std::int32_t getBaseTexSize() const { return mBaseTexSize; }
    std::int32_t getBaseTexFormat() const { return mBaseTexFormat; }
    std::uint32_t getLightMapSize() const { return mLightMapSize; }
    std::int32_t getScreenError() const { return mScreenError; }
    bool isOcclusionDisabled() const { return mDisableOcclusion; }
    void setOcclusionDisabled(bool disabled) { mDisableOcclusion = disabled; }
    bool areDetailsDirty() const { return mDetailsDirty; }
    bool isLayerTexDirty() const { return mLayerTexDirty; }
    void markLayerTextureDirty() { mLayerTexDirty = true; }
    /// mTerrFileName with "_basetex" and the base-texture format's extension.
    String _getBaseTexCacheFileName() const;

    /// Bounds from the top grid square.
    void _updateBounds();

    // ---- Layer and base textures (client) -----------------------------------
    /// One diffuse texture per file material (empty without a diffuse map)
    /// and the largest detail or macro fade distance.
    void _updateMaterials();
    /// The file's corner layer ids as a size x size texture.
    void _updateLayerTexture();
    /// The base-texture generator from "TerrainBlendShader"; false (tried
    /// again next time) while the shader is missing or does not compile.
    bool initBlendShader();
    /// Renders the base texture, which becomes mBaseTex, and with
    /// writeToCache writes it to the cache file of the base-texture format.
    void updateBaseTexture(bool writeToCache);
    const GFXTexHandle& getBaseTex() const { return mBaseTex; }
    const GFXTexHandle& getLayerTex() const { return mLayerTex; }
    const Vector<GFXTexHandle>& getBaseTextures() const { return mBaseTextures; }
    float getMaxDetailDistance() const { return mMaxDetailDistance; }
    /// A device reset drops the rendered base texture, the layer texture
    /// and the light map's texture; the next draw makes them again.
    void onTextureEvent(GFXTextureManager::GFXTexCallbackCode code);

    // ---- Creation and import ----------------------------------------------------
    /// "$Client::MissionFile" with its levels folder replaced by the terrain
    /// folder: where a mission's own terrain file goes.
    static String missionTerrainPath();
    /// The heights and layers of an import into this block (a new file under
    /// "levels" when it has none); always true.
    bool importMaps(const GBitmap& heightMap, float heightScale, float metersPerPixel,
                    const Vector<std::uint8_t>& layerMap, const Vector<String>& materials, bool flipYAxis);

    // ---- Cells (client) ------------------------------------------------------
    /// A new quadtree over the file and its shared index buffer.
    void _rebuildQuadtree();
    /// Every cell's material and the base material; made again on demand.
    void releaseCellMaterials();
    /// Zone masks when zoning changed, then the frame's cells.
    void prepareRender(SceneRenderState* state) override;
    /// The chosen cells as render instances of the state's pass.
    void submitCells(SceneRenderState* state);
    TerrCell* getRootCell() const { return mCell; }
    const GFXPrimitiveBufferRef& getSharedIndexBuffer() const { return mSharedIndexBuffer; }
    TerrainCellMaterial* getBaseMaterial() const { return mBaseMaterial; }
    /// The cells the last submission chose (one process-wide list).
    static Vector<TerrCell*>& frameCells();
    /// The height field body of the active physics back-end; nothing while
    /// none is active.
    void _updatePhysics();
    PhysicsBody* getPhysicsRep() const { return mPhysicsRep; }

private:
    static bool setTerrainFileField(void* object, const char* index, const char* data);
    static bool setSquareSizeField(void* object, const char* index, const char* data);
    static bool setBaseTexSizeField(void* object, const char* index, const char* data);
    static bool setBaseTexFormatField(void* object, const char* index, const char* data);
    static bool setLightMapSizeField(void* object, const char* index, const char* data);

    struct SquareSample;

    float heightAt(std::int64_t x, std::int64_t y) const;
    /// The corner heights, split and hole flag of point's square and the
    /// point's fractions inside it; false outside the grid.
    bool sampleSquare(const Point2F& point, SquareSample& sample) const;
    /// The square of point and the fractions inside it; false outside the grid.
    bool locateSquare(const Point2F& point, std::uint32_t& xi, std::uint32_t& yi, float& fx, float& fy) const;
    bool castRayBlock(const Point3F& start, const Point3F& end, float tStart, float tEnd, RayHitInfo* info,
                      bool emptyCollide) const;
    void _materialsChanged();

    /// The rendered base texture goes to the cache file; false when it could
    /// not be written.
    bool writeBaseTexCache(GFXTextureObject* texture, std::uint32_t size);

    void renderDebugCells(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* override);
    void onZoningChanged(SceneZoneSpaceManager* manager);
    void onMaterialsFlushed();
    /// Cells, materials and the textures of a client's drawing.
    void releaseDrawing();

    TerrCell* mCell = nullptr;
    GFXPrimitiveBufferRef mSharedIndexBuffer;
    TerrainCellMaterial* mBaseMaterial = nullptr;
    BaseMatInstance* mDefaultShadowMat = nullptr;
    bool mShadowMatMissing = false;
    MaterialManager* mFlushSource = nullptr;
    PhysicsBody* mPhysicsRep = nullptr;
    Vector<TerrCell*> mDebugCells;
    Vector<GFXTexHandle> mBaseTextures;
    float mMaxDetailDistance = 0.0f;
    GFXTexHandle mLayerTex;
    GFXTexHandle mBaseTex;
    StrongRef<GFXShader> mBlendShader;
    // Whether this block has said why its blend generator cannot be made: it
    // asks again at every update while it fails, and says so once.
    bool mBlendShaderFailureSaid = false;
    StrongRef<GFXShaderConstBuffer> mBlendConsts;
    GFXStateBlockRef mBlendState;
    GFXShaderConstHandle* mBlendTexScaleConst = nullptr;
    GFXShaderConstHandle* mBlendTexIdConst = nullptr;
    GFXShaderConstHandle* mBlendLayerSizeConst = nullptr;
    StrongRef<GFXTextureTarget> mBlendTarget;

    std::unique_ptr<GBitmap> mLightMap;
    GFXTexHandle mLightMapTex;
    std::uint32_t mLightMapSize = 256;
    Resource<TerrainFile> mFile;
    std::uint32_t mCRC = 0;
    String mTerrFileName;
    bool mDetailsDirty = false;
    bool mLayerTexDirty = false;
    std::int32_t mBaseTexSize = 1024;
    std::int32_t mBaseTexFormat = JPG;
    float mSquareSize = 1.0f;
    std::int32_t mScreenError = 16;
    bool mCastShadows = true;
    bool mZoningDirty = false;
    bool mDisableOcclusion = false;
    bool mUpdatingBounds = false;
};
