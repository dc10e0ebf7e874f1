// GuiMaterialPreview: the material editor's small 3D view of one model
// under an orbit camera the mouse rotates (right button), pans (middle) and
// zooms (wheel), lit by a light of its own the left button turns.
//
// Contract: main thread only. The model and the light are owned. The light
// is made at the first wake; light colours set before then are kept and
// applied at that wake. Every wake resets the light to white from above.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/util/str.h"
#include "gui/3d/guiTSControl.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class LightInfo;
class TSShapeInstance;

class GuiMaterialPreview : public GuiTSCtrl
{
    using Parent = GuiTSCtrl;

public:
    static ConcreteClassRep<GuiMaterialPreview> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    enum MouseState : std::int32_t
    {
        None = 0,
        Rotating = 1,
        Panning = 3,
        MovingLight = 4,
    };

    GuiMaterialPreview();
    ~GuiMaterialPreview() override;

    bool onWake() override;

    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onMouseWheelUp(const GuiInputEvent& event) override;
    bool onMouseWheelDown(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDragged(const GuiInputEvent& event) override;
    void onMiddleMouseDown(const GuiInputEvent& event) override;
    void onMiddleMouseUp(const GuiInputEvent& event) override;
    void onMiddleMouseDragged(const GuiInputEvent& event) override;

    /// The orbit camera; applies a pan gathered while panning. Always true.
    bool queryCamera(ViewCameraQuery& query) override;
    /// Draws the model without the level's fog, lit by the control's light;
    /// nothing without a model.
    void drawWorld(const RectI& updateRect) override;

    /// Loads the model (owned); a warning and no model when the file is
    /// missing or not a shape.
    void setModel(const String& shapeName);
    void deleteModel();
    /// Clamped to the orbit limits, the upper one first.
    void setOrbitDistance(float distance);
    /// Default zoom, rotation and light; the orbit centre of the model.
    void resetViewport();
    /// r, g and b clamped to [0, 1]; alpha 1.
    void setLightColor(const ColorF& color);
    void setAmbientLightColor(const ColorF& color);

    TSShapeInstance* getModel() const { return mModel.get(); }
    LightInfo* getLight() const { return mLight.get(); }
    std::int32_t getMouseState() const { return mMouseState; }
    float getOrbitDistance() const { return mOrbitDistance; }
    float getMinOrbitDistance() const { return mMinOrbitDistance; }
    const Point3F& getOrbitCenter() const { return mOrbitCenter; }
    const Point3F& getCameraPos() const { return mCameraPos; }
    const Point3F& getCameraRotation() const { return mCameraRotation; }
    const Point3F& getPanDelta() const { return mPanDelta; }
    const MatrixF& getCameraMatrix() const { return mCameraMatrix; }

private:
    /// White light from above and behind, 10000 units back.
    void applyLightDefaults();
    static constexpr std::uint8_t kShiftBits = 0x3;
    static constexpr std::uint8_t kCtrlBits = 0xC;

    std::int32_t mMouseState = None;
    std::unique_ptr<TSShapeInstance> mModel;
    float mPanSpeed = 0.01f;
    float mPanFastFactor = 4.0f;
    float mLightDragSpeed = 0.01f;
    float mLightDragFastFactor = 4.0f;
    Point3F mCameraPos{0.0f, 1.75f, 1.25f};
    MatrixF mCameraMatrix;
    Point3F mCameraRotation{0.5235988f, 0.0f, -0.5235988f};
    Point3F mOrbitCenter{0.0f, 0.0f, 0.0f};
    Point3F mPanDelta{0.0f, 0.0f, 0.0f};
    Point2I mLastMousePoint{0, 0};
    std::unique_ptr<LightInfo> mLight;
    float mMaxOrbitDistance = 5.0f;
    float mMinOrbitDistance = 0.0f;
    float mOrbitDistance = 5.0f;
    /// Colours set before the light exists, applied at the first wake.
    std::optional<ColorF> mPendingColor;
    std::optional<ColorF> mPendingAmbient;
};
