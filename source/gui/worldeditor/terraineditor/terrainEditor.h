// TerrainEditor: the 3D editor view that sculpts and paints the server-side
// terrain blocks of a level. It keeps one brush that follows the cursor, a
// table of nineteen terrain actions of which one is current, runs the
// current one on press, drag and release and every 30 ms of simulation time
// while the button is held, gathers what each stroke changed into one undo
// step, and pushes the changed grid rectangle to the blocks once a frame.
// Material-list edits work on the client counterpart of the active block.
//
// Contract: main thread only. Attached blocks are held weakly: a deleted
// block is skipped (and the active one cleared). Heights written to the
// grid are clamped to what a 16-bit sample of 1/32 unit holds.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/sim/simEvents.h"
#include "gfx/gfxStateBlock.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "gui/worldeditor/terraineditor/terrainBrushes.h"
#include "math/mPlane.h"
#include "util/undo.h"

class TerrainAction;
class TerrainMaterial;

class TerrainEditor : public EditTSCtrl
{
    using Parent = EditTSCtrl;

public:
    static ConcreteClassRep<TerrainEditor> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();
    static void consoleInit() { registerGlobals(); }

    /// The highest height a grid sample holds.
    static constexpr float kMaxGridHeight = 2047.96875f;

    TerrainEditor();
    ~TerrainEditor() override;

    bool onAdd() override;
    bool onWake() override;
    void onSleep() override;
    void beforeRender() override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;
    /// The brush over the frame.
    void drawOverlay(const Point2I& offset, const RectI& updateRect) override;
    void renderOverlay(const RectI& updateRect);
    void updateGuiInfo() override;
    void renderScene(const RectI& updateRect) override;
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override;
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    void query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;
    TerrainBlock* getActiveTerrain() override { return mActiveTerrain.getPointer(); }

    // ---- Terrain attachment ---------------------------------------------------
    /// Every block of "MissionGroup" (nested sets too) for an empty name,
    /// else the named block; client blocks are refused. The last becomes active.
    void attach(const char* name);
    /// The live attached blocks, in attachment order.
    std::vector<TerrainBlock*> attachedBlocks() const;
    void setActiveTerrain(TerrainBlock* block) { mActiveTerrain = block; }
    /// The attached block first hit within 1000 units straight below.
    TerrainBlock* terrainBelowPoint(float x, float y, float z) const;
    /// The client counterpart of block (of the active one for null).
    TerrainBlock* clientTerrainOf(TerrainBlock* block) const;

    // ---- Grid access ------------------------------------------------------------------
    bool isGridLocationValid(const GridLocation& location) const;
    float gridHeight(const GridLocation& location) const;
    std::uint8_t gridMaterial(const GridLocation& location) const;
    bool readGridInfo(const GridLocation& location, GridInfo& out) const;
    /// Clamps to [0, kMaxGridHeight] and widens the dirty rectangle.
    void writeGridHeight(const GridInfo& info, float height);
    void writeGridMaterial(const GridInfo& info, std::uint8_t material);
    void writeGridInfo(const GridInfo& info);
    bool gridPointToWorld(const GridLocation& location, Point3F& out) const;
    void worldPointToGrid(const Point3F& point, GridLocation& location) const;
    /// The vertex and its twins at the same world point on the other blocks.
    void collectGridInfos(const GridLocation& location, Vector<GridInfo>& out) const;
    /// The attached block under the cursor ray (a paint stroke keeps to its
    /// plane); null on a miss.
    TerrainBlock* pickTerrainUnderMouse(const Editor3DMouseEvent& event, Point3F& point) const;

    // ---- Changes pushed to the terrain ---------------------------------------------
    void flushGridUpdate(bool materialsToo);
    void markAllDirty();
    bool isDirtyRectEmpty() const { return mDirtyMin.x > mDirtyMax.x; }
    const Point2I& getDirtyMin() const { return mDirtyMin; }
    const Point2I& getDirtyMax() const { return mDirtyMax; }
    void setGridUpdatePending() { mGridUpdatePending = true; }
    void setMaterialUpdatePending() { mMaterialUpdatePending = true; }
    bool isGridUpdatePending() const { return mGridUpdatePending; }
    bool isMaterialUpdatePending() const { return mMaterialUpdatePending; }

    // ---- Brush ------------------------------------------------------------------------------
    Brush* getBrush() const { return mBrush.get(); }
    const Point2I& getBrushSize() const { return mBrushSize; }
    void setBrushSize(std::int32_t w, std::int32_t h);
    float getBrushPressure() const;
    void setBrushPressure(float pressure);
    float getBrushSoftness() const { return mBrushSoftness; }
    void setBrushSoftness(float softness);
    void setBrushType(const char* name);
    const Point3F& getBrushWorldPos() const { return mBrushWorldPos; }
    void setBrushWorldPos(const Point3F& point) { mBrushWorldPos = point; }
    bool isBrushFrozen() const { return mBrushFrozen; }
    void setBrushFrozen(bool frozen) { mBrushFrozen = frozen; }
    /// Rebuilds the brush when its location has a block.
    void rebuildBrush();

    // ---- Actions -----------------------------------------------------------------------------
    std::uint32_t getActionCount() const { return std::uint32_t(mActions.size()); }
    /// "" out of range.
    const char* getActionName(std::int32_t index) const;
    TerrainAction* findAction(const char* name) const;
    TerrainAction* getCurrentAction() const { return mCurrentAction; }
    const char* getCurrentActionName() const;
    /// Unknown names keep the current action.
    void setAction(const char* name);
    bool isPainting() const;
    /// The scripted single application; errors for no block or a bad name.
    void processAction(const char* name);
    void resetSelWeights(bool clear);

    Selection& getDefaultSelection() { return mDefaultSelection; }
    Selection* getCurrentSelection() { return mCurrentSelection; }
    Selection* getUndoSelection() { return mUndoSelection.get(); }
    std::uint32_t getStrokeSequence() const { return mStrokeSequence; }
    bool isStrokeActive() const { return mStrokeActive; }

    // ---- Undo and materials ----------------------------------------------------------
    /// Hands a selection of earlier states to "EUndoManager" as one step.
    void submitUndo(std::unique_ptr<Selection> selection);
    void submitMaterialUndo(const char* description);
    void materialsChanged(TerrainBlock* clientBlock);
    bool addMaterial(const char* name);
    bool updateMaterial(std::int32_t index, const char* name);
    void removeMaterial(std::int32_t index);
    void reorderMaterial(std::int32_t index, std::int32_t order);
    std::int32_t getMaterialCount() const;
    std::int32_t getMaterialIndex(const char* name) const;
    void autoMaterialLayer(float minHeight, float maxHeight, float minSlope, float maxSlope, float coverage);

    float getSlopeMinAngle() const { return mSlopeMinAngle; }
    float getSlopeMaxAngle() const { return mSlopeMaxAngle; }
    void setSlopeMinAngle(float degrees);
    void setSlopeMaxAngle(float degrees);

    /// Runs the repeat of a stroke: posts the next one and applies the action.
    void processRepeat(std::uint32_t sequence);

    // Script fields.
    bool mIsDirty = false;
    bool mIsMissionDirty = false;
    bool mRenderBorder = true;
    float mBorderHeight = 10.0f;
    ColorI mBorderFillColor{0, 255, 0, 20};
    ColorI mBorderFrameColor{0, 255, 0, 128};
    bool mBorderLineMode = false;
    bool mSelectionHidden = false;
    bool mRenderVertexSelection = false;
    bool mRenderSolidBrush = false;
    bool mProcessUsesBrush = false;
    Point2I mMaxBrushSize{256, 256};
    float mAdjustHeightVal = 10.0f;
    float mSetHeightVal = 100.0f;
    float mScaleVal = 1.0f;
    float mSmoothFactor = 0.1f;
    float mNoiseFactor = 1.0f;
    std::int32_t mMaterialGroup = 0;
    float mSoftSelectRadius = 50.0f;
    InternedString mSoftSelectFilter;
    InternedString mSoftSelectDefaultFilter;
    float mAdjustHeightMouseScale = 0.1f;
    std::int32_t mPaintIndex = -1;

private:
    /// Submits the open undo selection when it holds records, drops it otherwise.
    void finishUndoSelection();
    /// Switches the active block, raising "onActiveTerrainChange".
    void makeActive(TerrainBlock* block);
    void growDirty(std::int32_t x, std::int32_t y);
    void resetDirty();

    SimObjectPtr<TerrainBlock> mActiveTerrain;
    std::vector<SimObjectPtr<TerrainBlock>> mTerrainBlocks;
    Point2I mDirtyMin{INT_MAX, INT_MAX};
    Point2I mDirtyMax{0, 0};
    bool mGridUpdatePending = false;
    bool mMaterialUpdatePending = false;
    bool mStrokeActive = false;
    Plane3F mMousePlane;
    Point3F mBrushWorldPos{0.0f, 0.0f, 0.0f};
    std::unique_ptr<Brush> mBrush;
    bool mBrushChanged = true;
    bool mActionUsesBrush = true;
    float mHeightPressure = 1.0f;
    float mPaintPressure = 1.0f;
    Point2I mBrushSize{1, 1};
    float mBrushSoftness = 1.0f;
    std::vector<std::unique_ptr<TerrainAction>> mActions;
    TerrainAction* mCurrentAction = nullptr;
    Selection mDefaultSelection;
    Selection* mCurrentSelection = &mDefaultSelection;
    std::unique_ptr<Selection> mUndoSelection;
    bool mBrushFrozen = false;
    std::uint32_t mStrokeSequence = 0;
    GFXStateBlockRef mSelectionStateBlock;
    float mSlopeMinAngle = 0.0f;
    float mSlopeMaxAngle = 90.0f;
};

/// Repeats the current action while the button is held; stale once the
/// editor's stroke sequence moved on.
class TerrainProcessActionEvent : public SimEvent
{
public:
    explicit TerrainProcessActionEvent(std::uint32_t sequence) : mSequence(sequence) {}
    void process(SimObject* object) override;

    std::uint32_t mSequence;
};

/// One stroke or scripted action: the vertices' states before it. Undo and
/// redo are one swap with the terrain.
class TerrainEditorUndoAction : public UndoAction
{
public:
    TerrainEditorUndoAction(TerrainEditor* editor, std::unique_ptr<Selection> states);
    void undo() override { swap(); }
    void redo() override { swap(); }
    const Selection& savedStates() const { return *mSavedStates; }

private:
    void swap();

    SimObjectPtr<TerrainEditor> mEditor;
    std::unique_ptr<Selection> mSavedStates;
};

/// A material-list change: the list and layer map before it.
class TerrainMaterialUndoAction : public UndoAction
{
public:
    TerrainMaterialUndoAction(const char* description, TerrainEditor* editor, TerrainBlock* block);
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap();

    SimObjectPtr<TerrainEditor> mEditor;
    SimObjectPtr<TerrainBlock> mBlock;
    std::vector<std::uint8_t> mLayerSnapshot;
    Vector<TerrainMaterial*> mMaterialSnapshot;
};

/// Smooths one block's whole height map as one undoable step.
class TerrainSmoothAction : public UndoAction
{
    using Parent = UndoAction;

public:
    static ConcreteClassRep<TerrainSmoothAction> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    TerrainSmoothAction();
    /// Silent when object names no terrain block; steps are kept in [1, 13].
    void smooth(const char* object, float factor, std::int32_t steps);
    void undo() override;
    void redo() override;

    std::uint32_t getSteps() const { return mSteps; }
    float getFactor() const { return mFactor; }

private:
    SimObjectId mTerrainId = 0;
    std::uint32_t mSteps = 0;
    float mFactor = 0.0f;
    std::vector<std::uint16_t> mSavedHeights;
};

extern std::int32_t TypeTerrainEditorRef;
