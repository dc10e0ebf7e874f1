// GuiTerrPreviewCtrl: a small top-down overview of the active terrain
// around the game camera. It marks the terrain's centre and origin, repeated
// every 256 pixels as if the terrain tiled, and the camera's heading as a
// red wedge. It keeps a root and an origin point for scripts.
//
// Contract: main thread only. Registration fails without an object named
// "ETerrainEditor"; without an active terrain (or a terrain editor, or a
// game camera) nothing is drawn.
#pragma once

#include "console/sim/simObject.h"
#include "gfx/gfxStateBlock.h"
#include "gui/core/guiControl.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"

#include "gui/worldeditor/terraineditor/terrainEditor.h"

class GuiTerrPreviewCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiTerrPreviewCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { Parent::registerFields(); }

    bool onAdd() override;
    /// The camera moves between frames, so the view is drawn every frame.
    void beforeRender() override { invalidate(); }
    void onRender(const Point2I& offset, const RectI& updateRect) override;

    void reset();
    /// Adds the origin to the root and resets the origin.
    void setRoot();
    const Point2F& getRoot() const { return mRoot; }
    const Point2F& getOrigin() const { return mOrigin; }
    void setOrigin(const Point2F& origin) { mOrigin = origin; }
    /// "root.x -root.y origin.x -origin.y"; setValue reads the same form,
    /// missing numbers as 0.
    const char* getValue() const;
    void setValue(const char* text);

    /// A point brought into [0, worldSize] on both axes; left alone when the
    /// world size is not a positive finite number.
    Point2F wrap(const Point2F& point) const;
    /// A world point in pixels from the control's top-left.
    Point2F worldToScreen(const Point2F& world) const;
    float getWorldSize() const { return mWorldSize; }

private:
    /// The red wedge of the camera's heading, from the point c.
    void renderHeading(const MatrixF& camera, const Point2F& c);

    Point2F mRoot{0.0f, 0.0f};
    Point2F mOrigin{0.0f, 0.0f};
    Point2F mViewCentre{1024.0f, 1024.0f};
    Point2F mCameraPoint{0.0f, 0.0f};
    float mWorldSize = 2048.0f;
    SimObjectPtr<TerrainEditor> mTerrainEditor;
    GFXStateBlockRef mLineSB;
    GFXStateBlockRef mBlendSB;
};
