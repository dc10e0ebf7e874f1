// Forest items and item types. A ForestItem is the plain record of one
// placement; a ForestItemData is the datablock of one item type. Items live
// in the leaves of a ForestData's cell tree, which alone creates, copies and
// destroys them and keeps their world box and radius.
//
// Contract: main thread only. An item type that is removed while items use
// it first takes those items out of every ForestData, so no item ever points
// at a freed type.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/util/tSignal.h"
#include "math/mBox.h"
#include "math/mMatrix.h"

class AbstractPolyList;
class BitStream;
class ForestCellBatch;
class ForestItemData;
class SceneRenderState;
class SimSet;
struct RayHitInfo;
struct ShapeRenderState;

class ForestItem
{
public:
    /// The item type; null only in the invalid item.
    ForestItemData* dataBlock = nullptr;
    /// Unique within the process; 0 only in the invalid item.
    std::uint32_t key = 0;
    /// Object to world, without the scale.
    MatrixF transform{true};
    float scale = 0.0f;
    /// Half the diagonal of worldBox.
    float radius = 0.0f;
    Box3F worldBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    /// What every lookup that finds nothing returns.
    static const ForestItem Invalid;

    /// The next key of the process (the first is 1). Keys are never reused
    /// and skip 0 when the counter wraps.
    static std::uint32_t takeNextKey();
    /// The key takeNextKey hands out next.
    static std::uint32_t peekNextKey();

    bool isValid() const { return key != 0; }
    Point3F getPosition() const { return transform.getPosition(); }
    /// False without a type, else the type's answer for this item.
    bool isImposterAt(const SceneRenderState* state, float distanceToCamera) const;

    /// Adds the polygons of the type's collision details, placed and scaled
    /// as the item; true when any were added.
    bool addToPolyList(AbstractPolyList* list) const;
    /// Casts the world-space segment against the type's line-of-sight
    /// details, or its rendered detail 0. A hit fills info in world space
    /// and copies the item to info's userData when that is set.
    bool findRayHit(const Point3F& start, const Point3F& end, RayHitInfo* info, bool rendered) const;
};

class ForestItemData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<ForestItemData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    ForestItemData();
    ~ForestItemData() override;

    /// "ForestItemDataSet", found or made (under the root group) on first use
    /// and made again after it was deleted.
    static SimSet* getItemDataSet();
    /// A member of the set by internal name, else the general object lookup
    /// of name (name, path or id); null unless the result is a ForestItemData.
    static ForestItemData* findByName(const char* name);
    /// Raised without arguments when an item type's visual resources change.
    static Signal<void()>& changedSignal();

    bool onAdd() override;
    void onRemove() override;
    /// The internal name follows the object name.
    void onNameChange(const char* newName) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Loads the type's visual resources; nothing here.
    virtual void loadResources() {}
    /// Object-space bounds of one unscaled item; the invalid box here.
    virtual Box3F getObjectBox() const;
    /// Draws one item; true when something was drawn. False here.
    virtual bool renderItem(ShapeRenderState& state, const ForestItem& item);
    /// Whether the item is drawn as an imposter at that distance. False here.
    virtual bool isImposterAt(const SceneRenderState* state, const ForestItem& item, float distanceToCamera);
    /// A new empty batch for items of this type, owned by the caller; null
    /// (never batched) here.
    virtual ForestCellBatch* createBatch();

    /// Runs loadResources the first time only.
    void ensureResources()
    {
        if (resourcesPending)
        {
            loadResources();
            resourcesPending = false;
        }
    }

    bool resourcesPending = true;
    InternedString shapeFile;
    float radius = 1.0f;
    float windScale = 0.0f;
    float trunkBendScale = 0.0f;
    float branchAmp = 0.0f;
    float detailAmp = 0.0f;
    float detailFreq = 0.0f;
    float mass = 5.0f;
    float rigidity = 10.0f;
    float tightnessCoefficient = 0.4f;
    float dampingCoefficient = 0.7f;
    bool collidable = true;
};

extern std::int32_t TypeForestItemDataRef;
