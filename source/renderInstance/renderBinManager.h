// RenderBinManager: the base of every render bin. A bin belongs to at most
// one render pass, receives the instances of the types it subscribed for
// while the scene is walked, sorts them and draws them when the pass reaches
// it. The base keeps the sorted element list, the bin's type and its two
// order values, further types, the link to its pass, the copying of a mesh
// instance's values into the material's scene data and the material
// override; it draws nothing itself.
//
// Contract: main thread only. Elements point into the pass's frame memory
// and are valid until the pass clears the bin. Changing binType,
// renderOrder or processAddOrder of a bin already in a pass takes effect
// when it is next added.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/delegate.h"
#include "core/util/tVector.h"
#include "materials/materialSceneData.h"
#include "renderInstance/renderPassManager.h"

class BaseMatInstance;
class GFXDevice;
class LazyMatrixSet;
class SceneRenderState;

class RenderBinManager : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<RenderBinManager> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// One instance and copies of its keys, so that sorting reads only the
    /// element array.
    struct SortElement
    {
        RenderInst* inst;
        std::uint32_t key;
        std::uint32_t key2;
    };
    static_assert(sizeof(SortElement) == 16, "sort elements are 16 bytes");

    /// The material to draw with instead of the given one; null skips.
    using MaterialOverride = Delegate<BaseMatInstance*(BaseMatInstance*)>;

    /// Elements reserved at construction.
    static constexpr std::uint32_t ReservedElements = 2048;

    explicit RenderBinManager(const RenderInstType& type = RenderInstType::Invalid, float renderOrder = 1.0f,
                              float processAddOrder = 1.0f);
    ~RenderBinManager() override;

    // ---- Virtual operations, in slot order -------------------------------
    /// Appends the instance; derived bins filter here.
    virtual void addElement(RenderInst* inst);
    /// Primary key descending, then second key ascending.
    virtual void sort();
    virtual void render(SceneRenderState* state);
    /// Empties the element list; its storage stays.
    virtual void clear();
    /// Copies the mesh's per-draw values into the scene data, leaving what
    /// initSceneData set.
    virtual void setupSceneData(GeometryRenderInst* inst, MaterialSceneData& data);
    virtual void pushElement(RenderInst* inst);

    /// In a pass: leaves it (list and signals) first.
    void onRemove() override;

    /// Leaves the current pass's signals, then subscribes to pass's (null:
    /// none). Only the pass's addManager and removeManager call it.
    void setRenderPass(RenderPassManager* pass);
    RenderPassManager* getRenderPass() const { return mRenderPass; }
    /// A further type the bin takes; the empty type, the bin's own and one
    /// already added change nothing.
    void addExtraType(const RenderInstType& type);

    const RenderInstType& getRenderInstType() const { return mRenderInstType; }
    const char* getBinType() const { return mRenderInstType.getName().c_str(); }
    float getRenderOrder() const { return mRenderOrder; }
    void setRenderOrder(float order) { mRenderOrder = order; }
    float getProcessAddOrder() const { return mProcessAddOrder; }
    void setProcessAddOrder(float order) { mProcessAddOrder = order; }

    std::uint32_t getElementCount() const { return mElementList.size(); }
    std::uint32_t getElementCapacity() const { return mElementList.capacity(); }
    const SortElement& getElement(std::uint32_t index) const { return mElementList[index]; }

    /// The scene data every drawing bin starts its render call from: zeroed,
    /// the scene's fog, the device's wireframe switch, the bin kind, an
    /// identity transform, visibility 1 and the state's ambient colour.
    static void initSceneData(MaterialSceneData& data, SceneRenderState* state,
                              MaterialSceneData::BinKind kind);

    /// The order of the first pass of the sort: a before b by descending
    /// unsigned key, then ascending second key.
    static bool sortsBefore(const SortElement& a, const SortElement& b)
    {
        return a.key != b.key ? a.key > b.key : a.key2 < b.key2;
    }
    /// Turns a list sorted by sortsBefore into the bins' order, where keys
    /// compare by their wrapped difference (0 before 0xFFFFFFFF).
    static void startAtWidestKeyGap(SortElement* data, std::uint32_t count);

    /// Counts as set when either part is; the mesh bin honours it.
    MaterialOverride materialOverride;

protected:
    /// The mesh's object transform copied in; its view and projection when
    /// their sources changed.
    static void setMeshTransforms(LazyMatrixSet& matrices, const GeometryRenderInst* inst);
    /// The mesh's own draw call, or the record at its index in the bound
    /// primitive buffer.
    static void drawMeshPrimitive(GFXDevice* device, const GeometryRenderInst* inst);
    /// What a run hands the material for each of its meshes: PerMesh copies
    /// the mesh into the scene data and applies the scene info before the
    /// transforms; PerPass keeps the first mesh's scene data for the whole
    /// pass and applies each mesh's transforms before the scene info.
    enum class RunSceneData
    {
        PerMesh,
        PerPass,
    };
    /// Draws, in every pass of mat, the run of meshes from element i that
    /// can share its passes (inRun, when given, ends the run at an element
    /// it refuses), instanced when mat is; each pass starts from the first
    /// mesh's scene data. The index where the next run starts.
    std::uint32_t drawMeshRun(std::uint32_t i, BaseMatInstance* mat, SceneRenderState* state,
                              MaterialSceneData& sceneData, bool (*inRun)(const RenderInst*) = nullptr,
                              RunSceneData perMesh = RunSceneData::PerMesh);

    Vector<SortElement> mElementList;
    float mProcessAddOrder;
    float mRenderOrder;
    RenderInstType mRenderInstType;
    Vector<RenderInstType> mExtraTypes;
    RenderPassManager* mRenderPass = nullptr;

private:
    void subscribe(RenderPassManager* pass, const RenderInstType& type);
    void unsubscribe(RenderPassManager* pass, const RenderInstType& type);
};
