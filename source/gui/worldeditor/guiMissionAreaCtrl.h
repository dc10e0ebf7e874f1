// GuiMissionAreaCtrl: a top-down map of the level for editing the mission
// area. It shows the terrain's heights as a grey image, the area's
// rectangle with eight drag handles, an axis marker and the game camera's
// wedge; dragging an edge, a corner or the inside changes the MissionArea at
// once, each drag one "Modify Node" step on the undo manager "EUndoManager".
//
// Contract: main thread only. Without an area or a terrain the control draws
// a black cross; without an area it ignores the mouse. Drags wait for the
// first render that places the map.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mRect.h"
#include "qnr/level/missionArea.h"
#include "util/undo.h"

class GBitmap;
class TerrainBlock;

class GuiMissionAreaCtrl : public GuiBitmapCtrl
{
    using Parent = GuiBitmapCtrl;

public:
    static ConcreteClassRep<GuiMissionAreaCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Parts of the area's rectangle under a point.
    enum HitFlags : std::int32_t
    {
        HitNone = 0,
        HitWest = 1,
        HitEast = 2,
        HitNorth = 4,
        HitSouth = 8,
        HitInside = 16,
    };

    GuiMissionAreaCtrl();
    ~GuiMissionAreaCtrl() override;

    bool onAdd() override;
    bool onWake() override;
    void onSleep() override;
    /// The camera wedge follows the game's camera, so the map is drawn every frame.
    void beforeRender() override { invalidate(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;

    /// Null clears; a set area takes its own rectangle again.
    void setMissionArea(MissionArea* area);
    /// Takes the first terrain of "GhostAlwaysSet" and rebuilds the image.
    void updateTerrain();

    MissionArea* getMissionArea() const { return mMissionArea.getPointer(); }
    TerrainBlock* getTerrainBlock() const;
    std::int32_t getHitFlags() const { return mHitFlags; }
    const Point2F& getMapScale() const { return mMapScale; }
    const Point2F& getMapOffset() const { return mMapOffset; }
    /// The part of the area's rectangle under a screen point, with the map
    /// of the last render.
    std::int32_t hitTest(const Point2I& point) const;
    /// The grey image of a terrain's heights; a flat terrain is mid-grey.
    static GBitmap* makeTerrainBitmap(const TerrainBlock& terrain);
    /// Stores the rectangle in the area and runs the area's post-apply.
    static void applyArea(MissionArea* area, const RectI& rect);

    void raiseOnUndo() { raiseScriptCallback("onUndo"); }

private:
    /// The image of the kept terrain block; none without one.
    void rebuildTerrainImage();
    bool computeMapTransform();
    RectI screenRect() const;
    Point2F worldToScreen(const Point2F& world) const;
    void recordUndo();
    void renderCross(const RectI& updateRect);
    void renderCamera();
    void renderHandles();

    bool mSquareBitmap = true;
    String mHandleBitmap;
    ColorI mMissionBoundsColor{255, 0, 0, 255};
    ColorI mCameraColor{255, 0, 0, 255};

    SimObjectPtr<MissionArea> mMissionArea;
    SimObjectPtr<SimObject> mTerrainBlock;
    GFXTexHandle mHandleTexture;
    Point2I mHandleSize{0, 0};
    Point2F mHandleHalfSize{0.0f, 0.0f};
    Point2F mMapScale{0.0f, 0.0f};
    Point2F mMapOffset{0.0f, 0.0f};
    // The map transform is only known after a render with area and terrain.
    bool mMapPlaced = false;
    std::int32_t mHitFlags = HitNone;
    Point2I mLastMousePoint{0, 0};
    bool mDragRecorded = false;
    GFXStateBlockRef mLineSB;
    GFXStateBlockRef mBlendSB;
};

/// One drag of the mission area; undo and redo swap the kept rectangle with
/// the area's.
class GuiMissionAreaUndoAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<GuiMissionAreaUndoAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    GuiMissionAreaUndoAction() : UndoAction("Modify Node") {}
    GuiMissionAreaUndoAction(GuiMissionAreaCtrl* control, SimObjectId areaId, const RectI& savedArea);

    void undo() override;
    void redo() override { undo(); }

private:
    SimObjectPtr<GuiMissionAreaCtrl> mControl;
    SimObjectId mAreaId = 0;
    RectI mSavedArea;
};
