// A gizmo on a profile with a camera on the recording device: the camera
// 10 units behind the origin on -Y looking along +Y, a 90 degree view in an
// 800 x 600 viewport, and the 3D events under screen points as the editor
// view makes them.
#pragma once

#include <gtest/gtest.h>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gFont.h"
#include "gui/worldeditor/gizmo.h"
#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "support/gfxRecordingDevice.h"

namespace gizmotest
{
constexpr float kPi = 3.1415927f;
constexpr float kFov = kPi / 2.0f;

class GizmoFixture : public ::testing::Test
{
protected:
    GizmoFixture()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        profile = new GizmoProfile();
        if (!profile->addToSim())
        {
            delete profile;
            profile = nullptr;
        }
        gizmo = new Gizmo();
        gizmo->setProfile(profile);
        if (!gizmo->addToSim())
        {
            delete gizmo;
            gizmo = nullptr;
        }
        camera.setPosition(Point3F(0.0f, -10.0f, 0.0f));
    }
    ~GizmoFixture() override
    {
        if (gizmo)
            gizmo->deleteObject();
        if (profile)
            profile->deleteObject();
        Sim::shutdown();
        Con::removeVariable("$pref::GUI::disableFontCache");
        GFont::refreshPreferences();
        Con::shutdownScriptEngine();
    }
    void SetUp() override
    {
        ASSERT_NE(profile, nullptr);
        ASSERT_NE(gizmo, nullptr);
    }

    /// The device's view of the camera, then the gizmo's frame.
    void renderFrame()
    {
        device.setViewport(RectI(0, 0, 800, 600));
        ViewFrustum frustum;
        frustum.setFromFov(false, kFov, 800.0f / 600.0f, 0.1f, 1000.0f, MatrixF(true));
        device.setFrustum(frustum);
        MatrixF view = camera;
        view.inverse();
        device.setWorldMatrix(view);
        gizmo->render(camera, kFov);
    }

    Point3F toScreen(const Point3F& world) const
    {
        Point3F screen;
        (void)MathUtils::projectWorldToScreen(world, screen, device.getViewport(), device.getWorldMatrix(),
                                              device.getProjectionMatrix());
        return screen;
    }

    /// The ray from the camera through the pixel.
    Editor3DMouseEvent eventAt(float x, float y, std::uint8_t modifier = 0) const
    {
        Editor3DMouseEvent event;
        event.mousePoint = Point2I(std::int32_t(std::lround(x)), std::int32_t(std::lround(y)));
        event.modifier = modifier;
        Point3F far;
        MathUtils::unprojectScreenPoint(Point3F(float(event.mousePoint.x), float(event.mousePoint.y), 1.0f),
                                        far, device.getViewport(), device.getWorldMatrix(),
                                        device.getProjectionMatrix(), 0.1f, 1000.0f);
        event.pos = camera.getPosition();
        event.vec = far - event.pos;
        event.vec.normalize();
        return event;
    }
    /// The event whose ray passes through the world point (the ray set
    /// exactly, not through a rounded pixel).
    Editor3DMouseEvent eventThrough(const Point3F& world, std::uint8_t modifier = 0) const
    {
        const Point3F screen = toScreen(world);
        Editor3DMouseEvent event = eventAt(screen.x, screen.y, modifier);
        event.vec = world - event.pos;
        event.vec.normalize();
        return event;
    }

    test::GFXRecordingDevice device;
    GizmoProfile* profile = nullptr;
    Gizmo* gizmo = nullptr;
    MatrixF camera{true};
};
} // namespace gizmotest
