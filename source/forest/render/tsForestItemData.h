// TSForestItemData: the item type levels use. It loads a shape from its
// shapeFile, draws single items through one shared shape instance, says
// when an item has turned into an imposter and makes the batches that draw
// many distant items of one shape as imposter quads from one vertex buffer
// (TSForestCellBatch).
//
// Contract: main thread only. Batches keep a plain pointer to the shape's
// imposter, so every reload of the shape raises ForestItemData's
// changedSignal, which discards all batches first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "forest/forestItem.h"
#include "forest/render/forestCellBatch.h"
#include "gfx/gfxVertexBuffer.h"
#include "ts/tsShape.h"

class TSLastDetail;
class TSShapeInstance;

namespace Quenor
{
class Path;
}

class TSForestItemData : public ForestItemData
{
    using Parent = ForestItemData;

public:
    static ConcreteClassRep<TSForestItemData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    TSForestItemData();
    ~TSForestItemData() override;

    bool onAdd() override;
    void onRemove() override;
    /// Reloads the shape at once and discards every batch.
    void inspectPostApply() override;
    bool preload(bool server, String& errorText) override;

    void loadResources() override { loadShape(); }
    /// The shape's bounds; all zero while no shape is loaded.
    Box3F getObjectBox() const override;
    bool renderItem(ShapeRenderState& state, const ForestItem& item) override;
    bool isImposterAt(const SceneRenderState* state, const ForestItem& item, float distanceToCamera) override;
    ForestCellBatch* createBatch() override;

    /// The shared instance, made on first use; null while no shape is loaded.
    TSShapeInstance* getShapeInstance();
    /// The billboard detail at the shape's smallest visible detail, or null.
    TSLastDetail* getImposter();
    TSShape* getShape() const { return mShape.getPointer(); }
    const std::vector<std::int32_t>& getCollisionDetails() const { return mCollisionDetails; }
    const std::vector<std::int32_t>& getLOSDetails() const { return mLOSDetails; }
    bool isClientObject() const { return mIsClientObject; }

private:
    void loadShape();
    void onShapeFileChanged(const Quenor::Path& path);

    bool mIsClientObject = false;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    Resource<TSShape> mShape;
    std::vector<std::int32_t> mCollisionDetails;
    std::vector<std::int32_t> mLOSDetails;
    bool mWatchingFiles = false;
};

/// Distant items of one shape as imposter quads, six vertices an item.
class TSForestCellBatch : public ForestCellBatch
{
public:
    explicit TSForestCellBatch(TSLastDetail* imposter);
    ~TSForestCellBatch() override;

    TSLastDetail* getImposter() const { return mImposter; }
    const GFXVertexBufferRef& getVertexBuffer() const { return mVertexBuffer; }

protected:
    bool acceptsItem(const ForestItem& item) override;
    void rebuild() override;
    void submit(SceneRenderState* state) override;

private:
    GFXVertexBufferRef mVertexBuffer;
    TSLastDetail* mImposter;
    GFXVertexLayout mLayout;
};

extern std::int32_t TypeTSForestItemDataRef;
