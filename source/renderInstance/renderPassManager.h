// RenderPassManager: one render pass - an ordered list of render bins and the
// frame memory in which scene objects describe what they want drawn. Objects
// take render instances from the pass, fill them and hand them back with
// addInst; the pass routes each instance by its type to every bin that
// subscribed for that type, and renderBins sorts, draws and empties the bins
// and releases the frame memory in one step. The scene's default pass is the
// script-made object "DiffuseRenderPassManager".
//
// This header also holds the records every producer and bin shares: the
// instance types, the render instances, and the two helpers mesh-drawing
// bins use to find runs of instances that share one material pass.
//
// Contract: main thread only. Instances and matrices taken from the pass
// stay valid until the end of the renderBins call that consumes them. An
// instance of a type no bin takes is dropped without a message.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <type_traits>

#include "console/sim/simObject.h"
#include "core/util/chunkAllocator.h"
#include "core/util/delegate.h"
#include "core/util/str.h"
#include "core/util/tDictionary.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxTextureObject.h"
#include "math/lazyMatrixSet.h"
#include "math/mPoint3.h"

class BaseMatInstance;
class GFXCubemap;
class GFXOcclusionQuery;
class GFXPrimitiveBufferRef;
class GFXVertexBufferRef;
class RenderBinManager;
class SceneRenderState;
struct GFXPrimitiveRecord;
struct LightInfo;

/// A named kind of render instance. Records carry only the case-insensitive
/// hash of the name, and two types are the same when the hashes are.
class RenderInstType
{
public:
    RenderInstType() = default;
    explicit RenderInstType(const char* name) : mName(name) {}
    explicit RenderInstType(const String& name) : mName(name) {}

    const String& getName() const { return mName; }
    std::uint32_t getHash() const { return mName.getHashCaseInsensitive(); }
    /// False for the empty name: a bin of that type takes nothing.
    bool isValid() const { return getHash() != Invalid.getHash(); }
    bool operator==(const RenderInstType& other) const { return getHash() == other.getHash(); }

    static const RenderInstType Invalid;

private:
    // The only member: the "binType" field is registered at this address.
    String mName;
};

// ---- Render instances -------------------------------------------------------
// Plain records taken zero-filled from the pass's frame memory and never
// destroyed one by one; what they point to lives at least as long.

struct RenderInst
{
    /// Case-insensitive hash of the instance's type name.
    std::uint32_t typeHash;
    /// Drawn back to front by the translucent bin; mesh bins skip it.
    bool isTranslucent;
    float sortDistSquared;
    /// The sort keys a bin's default add copies: first descending, then
    /// second ascending.
    std::uint32_t primaryKey;
    std::uint32_t secondaryKey;

    void setType(const RenderInstType& type) { typeHash = type.getHash(); }
};

/// A mesh drawn through its material instance.
struct GeometryRenderInst : RenderInst
{
    static constexpr std::uint32_t MaxLights = 8;

    GFXVertexBufferRef* vertBuff;
    GFXPrimitiveBufferRef* primBuff;
    /// The draw call; null to draw the primitive buffer's own record at
    /// primBuffIndex.
    GFXPrimitiveRecord* prim;
    std::uint32_t primBuffIndex;
    BaseMatInstance* matInst;
    const MatrixF* objectToWorld;
    const MatrixF* worldToCamera;
    const MatrixF* projection;
    /// Fade 0..1; 1 when taken from the pass.
    float visibility;
    /// Handed unchanged to the material's scene data.
    std::uint64_t userData;
    LightInfo* lights[MaxLights];
    GFXTextureObject* lightmap;
    GFXTextureObject* backBuffTex;
    GFXTextureObject* reflectTex;
    GFXTextureObject* miscTex;
    GFXTextureObject* accuTex;
    GFXCubemap* cubemap;
};

struct DelegateRenderInst;
/// (instance, state, override material or null); the object part is the
/// submitting object.
using RenderDelegate = Delegate<void(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)>;

/// An object that draws itself through its delegate.
struct DelegateRenderInst : RenderInst
{
    /// Handed back to the delegate (a mounted image slot; -1 for the object itself).
    std::int32_t objectIndex;
    RenderDelegate renderDelegate;
};

/// A particle system as an emitter submits it; the particle bin reads it.
struct ParticleRenderInst : RenderInst
{
    enum BlendStyle : std::uint8_t
    {
        BlendUndefined = 0,
        BlendNormal = 1,
        BlendAdditive = 2,
        BlendSubtractive = 3,
        BlendPremultAlpha = 4,
    };

    GFXVertexBufferRef* vertBuff;
    GFXPrimitiveBufferRef* primBuff;
    std::uint32_t count;
    bool glow;
    const MatrixF* modelViewProj;
    std::uint8_t blendStyle;
    std::uint8_t targetIndex;
    std::int32_t drawState;
    float softnessDistance;
    const MatrixF* bbModelViewProj;
    GFXTextureObject* diffuseTex;
};

/// A proxy box or sphere drawn inside occlusion queries.
struct OcclusionQueryRenderInst : RenderInst
{
    Point3F scale;
    Point3F position;
    const MatrixF* orientation;
    GFXOcclusionQuery* query;
    /// Drawn again without the depth test when set.
    GFXOcclusionQuery* query2;
    bool isSphere;
};

/// The material instance of a "Mesh", "Decal" or "Translucent" instance;
/// null for every other type.
BaseMatInstance* getRenderInstMaterial(const RenderInst* inst);
/// The name of one of the pass's own instance types by its hash; null for others.
const char* renderInstTypeName(std::uint32_t typeHash);
/// True when b cannot be drawn in the material pass set up for a: their
/// material sort texts, buffers, primitive record or index, or lights differ.
bool meshNeedsNewPass(const GeometryRenderInst* a, const GeometryRenderInst* b);

// ---- The pass ----------------------------------------------------------------

class RenderPassManager : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<RenderPassManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// The frame memory's block size.
    static constexpr std::size_t FrameBlockSize = 16376;

    using AddInstSignal = Signal<void(RenderInst*)>;
    /// (bin, state, begin): raised before (true) and after (false) each
    /// bin's render.
    using RenderBinSignal = Signal<void(RenderBinManager*, const SceneRenderState*, bool)>;

    enum MatrixKind : std::int32_t
    {
        View = 0,
        Projection = 1,
    };

    // The types producers submit and script bins name.
    static const RenderInstType RIT_Mesh;
    static const RenderInstType RIT_ParticleSystem;
    static const RenderInstType RIT_Shadow;
    static const RenderInstType RIT_Sky;
    static const RenderInstType RIT_Terrain;
    static const RenderInstType RIT_Object;
    static const RenderInstType RIT_ObjectTranslucent;
    static const RenderInstType RIT_Decal;
    static const RenderInstType RIT_Water;
    static const RenderInstType RIT_Foliage;
    static const RenderInstType RIT_Translucent;
    static const RenderInstType RIT_Begin;
    static const RenderInstType RIT_Custom;
    static const RenderInstType RIT_Particle;
    static const RenderInstType RIT_Occluder;
    static const RenderInstType RIT_Editor;

    RenderPassManager();
    /// Disconnects and deletes the bins still in the list.
    ~RenderPassManager() override;

    // ---- Bins --------------------------------------------------------------
    /// Registers the bin with the simulation if needed, subscribes it to the
    /// types it takes and puts it behind every bin whose renderOrder is not
    /// greater. Null does nothing.
    void addManager(RenderBinManager* bin);
    /// Unsubscribes the bin and takes it out of the list (when in it); the
    /// caller keeps the bin.
    void removeManager(RenderBinManager* bin);
    /// The bin at the index, or null out of range.
    RenderBinManager* getManager(std::int32_t index) const;
    std::int32_t getManagerCount() const { return static_cast<std::int32_t>(mBins.size()); }

    // ---- Instances -----------------------------------------------------------
    /// Routes the instance to the bins of its type, in their processAddOrder.
    virtual void addInst(RenderInst* inst);
    /// The signal bins of the type subscribe to, made when absent.
    AddInstSignal& getAddSignal(std::uint32_t typeHash);

    /// Zeroed records of the frame memory (visibility 1 for meshes).
    GeometryRenderInst* allocMeshInst();
    DelegateRenderInst* allocObjectInst();
    /// A zero-filled T of the frame memory.
    template <class T>
    T* allocInst()
    {
        static_assert(std::is_trivially_destructible_v<T>, "frame records are never destroyed");
        // Value-initialisation zero-fills the record.
        return new (mFrameAllocator->alloc(sizeof(T))) T();
    }
    /// A copy of the matrix in frame memory.
    MatrixF* allocMatrix(const MatrixF& matrix)
    {
        return new (mFrameAllocator->alloc(sizeof(MatrixF))) MatrixF(matrix);
    }
    /// Zero-filled bytes of the frame memory.
    void* allocFrame(std::size_t size);

    /// Sorts every bin, renders each between the bin signal's begin and end
    /// with the device transforms saved around them, unbinds shaders and
    /// textures, then clears the frame.
    void renderBins(SceneRenderState* state);
    /// Releases the frame memory but one block and empties every bin.
    void clearFrame();

    static RenderBinSignal& binSignal();

    // ---- Matrices and depth ------------------------------------------------
    LazyMatrixSet& getMatrixSet() { return mMatrixSet; }
    const MatrixF* getMatrix(MatrixKind kind);
    /// Makes the matrix the scene's view or projection.
    void setMatrix(MatrixKind kind, const MatrixF& matrix);
    const MatrixF& getWorldToCamera() { return mMatrixSet.get(LazyMatrixSet::WorldToCamera); }
    const MatrixF& getProjection() { return mMatrixSet.get(LazyMatrixSet::CameraToScreen); }

    /// The pass's depth buffer: on devices other than OpenGL the held
    /// texture, else the default depth-stencil marker.
    GFXTexHandle getDepthTargetTexture();
    void setDepthTargetTexture(GFXTextureObject* texture);

    std::size_t getFrameBlockCount() const { return mFrameAllocator->getBlockCount(); }

private:
    /// Its block grows to what a frame needed, so that a steady scene takes
    /// its frames from the one block kept.
    std::unique_ptr<ChunkAllocator> mFrameAllocator;
    Vector<RenderBinManager*> mBins;
    HashTable<std::uint32_t, AddInstSignal*> mTypeSignals;
    /// Types already reported as having no bin in this pass.
    std::set<std::uint32_t> mUnbinnedTypesReported;
    GFXTexHandle mDepthTexture;
    LazyMatrixSet mMatrixSet;
};
