// ForestBrushTool: the forest editor tool that plants and erases items by
// stroking a circular brush over terrain and static shapes. It paints with
// the elements selected in "ForestEditBrushTree", chosen by probability and
// placed under their slope, elevation and spacing limits; it erases all
// items under the brush or only those of the selected elements. A held
// stroke repeats at most every 250 ms while the mouse moves, and each
// stroke that changed the forest becomes one undo action.
//
// Contract: main thread only. The random sequence of painting and erasing
// starts from setRandomSeed's seed (by default the clock in milliseconds
// plus one); the scatter positions use the math library's own generator.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "forest/editor/forestTool.h"
#include "math/mPoint3.h"
#include "math/mRandom.h"

class ForestBrushElement;
class ForestItemData;
class UndoAction;

enum ForestBrushMode : std::int32_t
{
    ForestBrushPaint = 0,
    ForestBrushErase = 1,
    ForestBrushEraseSelected = 2,
};

const EngineTypeInfo& engineEnumType(ForestBrushMode);
extern std::int32_t TypeForestBrushMode;

class ForestBrushTool : public ForestTool
{
    using Parent = ForestTool;

public:
    static ConcreteClassRep<ForestBrushTool> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    static constexpr float MaxSize = 150.0f;
    /// Milliseconds between the repeated actions of a moving stroke.
    static constexpr std::uint32_t RepeatInterval = 250;
    /// Length of the cursor ray.
    static constexpr float RayLength = 10000.0f;

    ForestBrushTool();
    ~ForestBrushTool() override;

    void onActivated(const Editor3DMouseEvent& event) override;
    void onDeactivated() override;
    void on3DMouseDown(const Editor3DMouseEvent& event) override;
    void on3DMouseUp(const Editor3DMouseEvent& event) override;
    void on3DMouseMove(const Editor3DMouseEvent& event) override { _updateBrushPoint(event); }
    void on3DMouseDragged(const Editor3DMouseEvent& event) override;
    bool onWheel(const GuiInputEvent& event) override;
    void render2D(const Point2I& offset, const RectI& updateRect) override;
    bool updateGuiInfo() override;

    virtual void _action(const Point3F& point);
    virtual void _paint(const Point3F& point);
    virtual void _erase(const Point3F& point);
    /// Rebuilds the elements and their item types from the brush tree.
    virtual void collectElements();

    /// Casts the cursor ray; on a hit keeps the point and normal.
    bool _updateBrushPoint(const Editor3DMouseEvent& event);

    void setSize(float size);
    void setPressure(float pressure);
    void setHardness(float hardness);
    void setMode(ForestBrushMode mode) { mMode = mode; }
    float getSize() const { return mSize; }
    float getPressure() const { return mPressure; }
    float getHardness() const { return mHardness; }
    ForestBrushMode getMode() const { return mMode; }
    void setRandomSeed(std::int32_t seed) { mRandom.setSeed(seed); }

    bool isPainting() const { return mPainting; }
    bool isBrushValid() const { return mBrushValid; }
    const Point3F& getBrushPoint() const { return mLastBrushPoint; }
    const Vector<ForestBrushElement*>& getElements() const { return mElements; }
    const Vector<ForestItemData*>& getItemDataList() const { return mItemDataList; }

private:
    static bool setSizeField(void* object, const char* index, const char* data);
    static bool setPressureField(void* object, const char* index, const char* data);
    static bool setHardnessField(void* object, const char* index, const char* data);

    void raise(const char* callback);
    /// The ground under (x, y), probed from centreZ + size down to
    /// centreZ - size with the forest's own collision suspended.
    bool probeGround(float x, float y, float centreZ, Point3F* point, Point3F* normal);
    bool castGround(const Point3F& start, const Point3F& end, Point3F* point, Point3F* normal);
    void submitPending();

    MRandomLCG mRandom;
    float mSize = 5.0f;
    float mPressure = 0.1f;
    float mHardness = 1.0f;
    ForestBrushMode mMode = ForestBrushPaint;
    Vector<ForestBrushElement*> mElements;
    Vector<ForestItemData*> mItemDataList;
    bool mPainting = false;
    bool mBrushValid = false;
    std::uint32_t mPendingEvent = 0;
    Point3F mLastBrushPoint{0.0f, 0.0f, 0.0f};
    Point3F mLastBrushNormal{0.0f, 0.0f, 0.0f};
    UndoAction* mPendingUndo = nullptr;
};

extern std::int32_t TypeForestBrushToolRef;
