// ForestSelectionTool: the forest editor tool that picks single items by
// click or rubber band and moves, turns or scales them with the editor's
// gizmo, with one undo entry per gizmo drag. ForestItemSelection is its
// list of item copies, bound to one forest's data.
//
// Contract: main thread only. The gizmo and profile are held weakly.
#pragma once

#include <cstdint>
#include <vector>

#include "forest/editor/forestTool.h"
#include "forest/forestItem.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class ForestData;
class ForestUpdateAction;
class Gizmo;
class GizmoProfile;

class ForestItemSelection
{
public:
    void setData(ForestData* data) { mData = data; }
    ForestData* getData() const { return mData; }

    std::size_t size() const { return mItems.size(); }
    bool empty() const { return mItems.empty(); }
    void clear() { mItems.clear(); }
    ForestItem& operator[](std::size_t i) { return mItems[i]; }
    const ForestItem& operator[](std::size_t i) const { return mItems[i]; }
    void push_back(const ForestItem& item) { mItems.push_back(item); }
    /// The last item takes the freed slot.
    void eraseFast(std::size_t i);
    bool containsKey(std::uint32_t key) const;

    void offsetObject(std::size_t i, const Point3F& delta);
    void rotateObject(std::size_t i, const Point3F& euler, const Point3F& centre);
    void scaleObject(std::size_t i, const Point3F& scale);

private:
    void update(std::size_t i, const MatrixF& transform, float scale);

    ForestData* mData = nullptr;
    std::vector<ForestItem> mItems;
};

/// The extents of the item's type box times its scale; ones without a type.
Point3F forestItemSize(const ForestItem& item);

class ForestSelectionTool : public ForestTool
{
    using Parent = ForestTool;

public:
    static ConcreteClassRep<ForestSelectionTool> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    /// Gizmo steps within this, on every axis, change nothing.
    static constexpr float StepEpsilon = 0.01f;

    ForestSelectionTool();
    ~ForestSelectionTool() override;

    void setActiveForest(Forest* forest) override;
    void setEditor(ForestEditorCtrl* editor) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    void render3D(const RectI& updateRect) override;
    void render2D(const Point2I& offset, const RectI& updateRect) override;
    void syncGizmo() override;
    bool updateGuiInfo() override;
    void afterUndo() override;

    void selectItem(const ForestItem& item);
    void clearSelection() { mSelection.clear(); }
    void deleteSelection();
    std::size_t getSelectionCount() const { return mSelection.size(); }
    const ForestItemSelection& getSelection() const { return mSelection; }
    const ForestItem& getHoverItem() const { return mHoverItem; }
    bool isDragging() const { return mDragging; }
    const RectI& getDragRect() const { return mDragRect; }

    /// The items of the drag rectangle's sub-frustum, rebuilt from the
    /// editor's last camera; nothing for a control without height.
    void collectDragSelection();
    /// The gizmo's step applied to the selection, as one drag step does.
    void applyGizmoStep();

private:
    Gizmo* gizmo() const;
    GizmoProfile* profile() const;

    SimObjectPtr<Gizmo> mGizmo;
    SimObjectPtr<GizmoProfile> mGizmoProfile;
    ForestItem mHoverItem;
    ForestItemSelection mSelection;
    ForestItemSelection mDragSelection;
    bool mDragging = false;
    RectI mDragRect;
    Point2I mDragStart{0, 0};
    bool mMouseDown = false;
    ColorI mDragRectColor{255, 255, 0, 255};
    bool mUsingGizmo = false;
    ForestUpdateAction* mPendingUpdate = nullptr;
};

extern std::int32_t TypeForestSelectionToolRef;
