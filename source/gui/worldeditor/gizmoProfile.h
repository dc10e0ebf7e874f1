// GizmoProfile: the behaviour and drawing settings of a transform gizmo,
// shared by the editor views that point at it. The gizmo reads its profile
// on every mouse event and every frame, so a script that changes the mode,
// the alignment or the permission flags changes the gizmo at once.
//
// Contract: main thread only. Registration fails (with an error line) when
// the label font cannot be loaded.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/resource.h"
#include "gfx/gFont.h"
#include "math/mColor.h"
#include "math/mPoint3.h"

enum GizmoMode : std::int32_t
{
    NoneMode = 0,
    MoveMode = 1,
    RotateMode = 2,
    ScaleMode = 3,
};

enum GizmoAlignment : std::int32_t
{
    World = 0,
    Object = 1,
};

const EngineTypeInfo& engineEnumType(GizmoMode);
const EngineTypeInfo& engineEnumType(GizmoAlignment);
extern std::int32_t TypeGizmoMode;
extern std::int32_t TypeGizmoAlignment;

class GizmoProfile : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<GizmoProfile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    /// The fields, and the "$GizmoFlag::" constants.
    static void registerFields();

    /// Permission bits of `flags`.
    enum Flags : std::int32_t
    {
        CanRotate = 1 << 0,
        CanRotateX = 1 << 1,
        CanRotateY = 1 << 2,
        CanRotateZ = 1 << 3,
        CanRotateScreen = 1 << 4,
        CanRotateUniform = 1 << 5,
        CanScale = 1 << 6,
        CanScaleX = 1 << 7,
        CanScaleY = 1 << 8,
        CanScaleZ = 1 << 9,
        CanScaleUniform = 1 << 10,
        CanTranslate = 1 << 11,
        CanTranslateX = 1 << 12,
        CanTranslateY = 1 << 13,
        CanTranslateZ = 1 << 14,
        CanTranslateUniform = 1 << 15,
        PlanarHandlesOn = 1 << 16,
    };
    /// Every bit but CanRotateUniform.
    static constexpr std::int32_t DefaultFlags = ~std::int32_t(CanRotateUniform);

    /// Loads the "Arial" 10 label font from "$GUI::fontCacheDirectory".
    bool onAdd() override;

    /// Every permission but the uniform rotation again, and no uniform
    /// scaling of all axes.
    void resetFlags()
    {
        flags = DefaultFlags;
        uniformScaleAllAxes = false;
    }
    bool hasFlag(std::int32_t flag) const { return (flags & flag) != 0; }

    GizmoAlignment alignment = World;
    GizmoMode mode = MoveMode;
    bool snapToGrid = false;
    bool allowSnapRotations = true;
    float rotationSnap = 15.0f;
    bool allowSnapScale = true;
    float scaleSnap = 0.1f;
    bool renderWhenUsed = false;
    bool renderInfoText = true;
    bool renderPlane = true;
    bool renderPlaneHashes = true;
    bool renderSolid = false;
    bool renderMoveGrid = true;
    ColorI gridColor{255, 255, 255, 20};
    float planeDim = 500.0f;
    Point3F gridSize{10.0f, 10.0f, 10.0f};
    std::int32_t screenLength = 100;
    float rotateScalar = 0.8f;
    float scaleScalar = 0.8f;
    std::int32_t flags = DefaultFlags;

    ColorI axisColors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    ColorI activeColor{237, 219, 0, 255};
    ColorI inactiveColor{170, 170, 170, 255};
    ColorI centerColor{255, 255, 255, 255};
    ColorI centerHighlightColor{255, 0, 255, 255};
    Resource<GFont> font;
    bool hideDisabledHandles = false;
    bool uniformScaleAllAxes = false;
};

extern std::int32_t TypeGizmoProfileRef;
