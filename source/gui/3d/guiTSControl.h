// GuiTSCtrl: the base of every control that shows a 3D camera view. Each
// frame it asks the subclass for a camera, sets up the device's viewport and
// frustum for it (one view, or two side by side in stereo), lets the
// subclass draw the world, keeps the matrices it used so screen and world
// positions convert afterwards, restores the device and draws the children.
//
// Contract: main thread only. The saved view state changes only when a
// render with a camera completes.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexBuffer.h"
#include "gui/controls/guiContainer.h"
#include "math/mMatrix.h"
#include "math/mRect.h"
#include "math/viewFrustum.h"

class GuiCanvas;
class GuiOffscreenCanvas;
class NamedTexTarget;
class SimObject;

/// What a 3D view renders from; the subclass fills it every frame.
struct ViewCameraQuery
{
    SimObject* object = nullptr;
    float nearDist = 0.01f;
    float farDist = 10.0f;
    /// Radians for perspective views; half the view height when ortho.
    float fov = 45.0f;
    GFXDevice::EyeFovPort fovPorts[2];
    Point2F projectionOffset{0.0f, 0.0f};
    Point3F eyeOffsets[2];
    MatrixF eyeTransforms[2]{MatrixF(true), MatrixF(true)};
    bool ortho = false;
    bool hasFovPorts = false;
    bool hasStereoTargets = false;
    MatrixF cameraMatrix{true};
    RectI stereoViewports[2];
    GFXTextureTarget* stereoTargets[2] = {nullptr, nullptr};
    GuiCanvas* canvas = nullptr;
};

class GuiTSCtrl : public GuiContainer
{
public:
    enum RenderStyles : std::int32_t
    {
        RenderStyleStandard = 0,
        RenderStyleStereoSideBySide = 1,
    };

    static ConcreteClassRep<GuiTSCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    static void consoleInit();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiTSCtrl();
    ~GuiTSCtrl() override;

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void beforeRender() override { invalidate(); }

    virtual bool queryCamera(ViewCameraQuery& query) { return false; }
    virtual void drawWorld(const RectI& updateRect) {}
    virtual void drawOverlay(const Point2I& offset, const RectI& updateRect) {}

    /// World to canvas pixels and depth through the last render; false when
    /// the point lies outside the viewport or the depth range.
    bool project(const Point3F& world, Point3F* screen) const;
    /// Canvas pixels and depth back to the world through the last render.
    bool unproject(const Point3F& screen, Point3F* world) const;
    Point2F getWorldToScreenScale() const { return mSavedWorldToScreenScale; }
    float projectRadius(float dist, float radius) const;
    float calculateViewDistance(float radius) const;

    /// Wide screen-space lines between world points, clipped to the last
    /// render's frustum.
    void drawLine(Point3F p0, Point3F p1, const ColorI& color, float width);
    void drawLineList(const Vector<Point3F>& points, const ColorI& color, float width);

    const MatrixF& getSavedWorldMatrix() const { return mSavedWorldMatrix; }
    const MatrixF& getSavedProjection() const { return mSavedProjection; }
    const RectI& getSavedViewport() const { return mSavedViewport; }
    const ViewFrustum& getSavedFrustum() const { return mSavedFrustum; }
    const ViewCameraQuery& getCameraQuery() const { return mLastCameraQuery; }

    void setCameraZRot(float degrees) { mCameraZRot = degrees; }
    void setForceFOV(float degrees) { mForceFOV = degrees; }
    void setReflectPriority(float priority) { mReflectPriority = priority; }
    void setRenderStyle(RenderStyles style) { mRenderStyle = style; }
    void setDrawChildrenAfterWorld(bool draw) { mDrawChildrenAfterWorld = draw; }

    /// The offscreen canvas whose texture the stereo views overlay; null
    /// clears it.
    void setStereoGui(GuiOffscreenCanvas* canvas);
    /// Null once the canvas (and its named target) is gone.
    NamedTexTarget* getStereoGuiTarget() const;

    static const Vector<GuiTSCtrl*>& getActiveViews() { return smActiveViews; }
    static std::int32_t getFrameCount() { return smFrameCount; }

protected:
    float mCameraZRot = 0.0f;
    float mForceFOV = 0.0f;
    bool mDrawChildrenAfterWorld = true;
    float mReflectPriority = 1.0f;
    RenderStyles mRenderStyle = RenderStyleStandard;
    float mOrthoWidth = 0.0f;
    float mOrthoHeight = 0.0f;
    MatrixF mSavedWorldMatrix{true};
    MatrixF mSavedProjection{true};
    RectI mSavedViewport{0, 0, 10, 10};
    ViewFrustum mSavedFrustum;
    Point2F mSavedWorldToScreenScale{0.0f, 0.0f};
    ViewCameraQuery mCameraQuery;
    /// The query of the last completed render, as the view used it.
    ViewCameraQuery mLastCameraQuery;

private:
    /// Draws the stereo GUI texture as a quad in front of each eye.
    void renderStereoGui();

    WeakRefPtr<NamedTexTarget> mStereoTarget;
    GFXVertexBufferRef mStereoOverlayBuffer;
    GFXStateBlockRef mStereoOverlayState;

    /// Stereo step of the render: hands the eyes to the device.
    void setupStereo(const RectI& updateRect);
    static GFXDevice::EyeFovPort fovPortOf(const ViewCameraQuery& query, const RectI& viewport);

    static Vector<GuiTSCtrl*> smActiveViews;
    static std::int32_t smFrameCount;
    static bool smUseLatestDisplayTransform;
};

const EngineTypeInfo& engineEnumType(GuiTSCtrl::RenderStyles);
extern std::int32_t TypeGuiTSRenderStyles;
/// Console type of a 3D view reference (name, found when read).
extern std::int32_t TypeGuiTSCtrlRef;

/// Draws a wide 2D line with the device's current matrices; z passes through.
void drawScreenLine(const Point3F& p0, const Point3F& p1, const ColorI& color, float width);
