// The gizmo profile's script face: its defaults, the flag constants, the
// reset of the flags and texts that name no mode or alignment.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "gui/worldeditor/gizmoTestSupport.h"
#include "support/logCapture.h"

namespace gizmotest
{
namespace
{
// Gives the value as script sees it, in text form, so a check covers the conversion of enums,
// colours and points as well as the stored value.
std::string evalText(const char* expression)
{
    return Con::evaluateFormatted("return %s;", expression).getText();
}
} // namespace

class GizmoProfileScript : public GizmoFixture
{
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The name is how the script lines of these tests reach the fixture's own profile. The C++
        // pointer refers to the same object, so a write on one side can be read on the other.
        ASSERT_TRUE(profile->assignName("GpProfile"));
    }
};

TEST_F(GizmoProfileScript, ANewProfileReportsItsDefaults)
{
    // The flags default has every bit set but 32, the uniform rotation bit: ~32 is -33 as a signed
    // number. The flag constants are read as script globals, so scripts can combine them by name.
    const struct
    {
        const char* expression;
        const char* value;
    } cases[] = {
        {"GpProfile.mode", "Move"},
        {"GpProfile.alignment", "World"},
        {"GpProfile.flags", "-33"},
        {"GpProfile.gridSize", "10 10 10"},
        {"GpProfile.gridColor", "255 255 255 20"},
        {"GpProfile.planeDim", "500"},
        {"GpProfile.screenLength", "100"},
        {"GpProfile.rotationSnap", "15"},
        {"GpProfile.scaleSnap", "0.1"},
        {"GpProfile.rotateScalar", "0.8"},
        {"GpProfile.scaleScalar", "0.8"},
        {"GpProfile.snapToGrid", "0"},
        {"GpProfile.allowSnapRotations", "1"},
        {"GpProfile.renderWhenUsed", "0"},
        {"GpProfile.renderMoveGrid", "1"},
        {"$GizmoFlag::CanRotateUniform", "32"},
        {"$GizmoFlag::CanTranslateUniform", "32768"},
        {"$GizmoFlag::PlanarHandlesOn", "65536"},
        {"$GizmoFlag::CanScale", "64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.expression), c.value) << c.expression;
    // The font is no script field in this table, so the member is checked directly.
    EXPECT_FALSE(profile->font.isNull());
}

TEST_F(GizmoProfileScript, ResettingTheFlagsRestoresEveryPermissionButUniformRotation)
{
    Con::evaluateText("GpProfile.flags = 0;");
    EXPECT_EQ(profile->flags, 0);
    // This switch is kept outside the flag bits, so it is turned on here to show that resetFlags
    // clears it as well.
    profile->uniformScaleAllAxes = true;
    profile->resetFlags();
    EXPECT_EQ(evalText("GpProfile.flags"), "-33");
    EXPECT_FALSE(profile->uniformScaleAllAxes);
    EXPECT_FALSE(profile->hasFlag(GizmoProfile::CanRotateUniform));
    EXPECT_TRUE(profile->hasFlag(GizmoProfile::PlanarHandlesOn));
}

TEST_F(GizmoProfileScript, ZeroFlagsLeaveNothingToPick)
{
    gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
    // The gizmo stands at the origin, in the middle of the 800 by 600 view, so the cursor at (400,
    // 300) is right on it. With no flag set, even that position must pick nothing.
    Con::evaluateText("GpProfile.flags = 0;");
    for (const char* mode : {"Move", "Rotate", "Scale"})
    {
        Con::evaluateFormatted("GpProfile.mode = \"%s\";", mode);
        // The new mode is rendered before the mouse moves, because picking works from what the
        // gizmo saw when it was last drawn.
        renderFrame();
        gizmo->handleMouseMove(eventAt(400.0f, 300.0f));
        EXPECT_EQ(gizmo->getSelection(), Gizmo::None) << mode;
        // Beyond the empty selection, the centre and the three axes must be marked as disabled in
        // each mode.
        EXPECT_FALSE(gizmo->centerEnabled) << mode;
        EXPECT_FALSE(gizmo->axisEnabled[0] || gizmo->axisEnabled[1] || gizmo->axisEnabled[2]) << mode;
    }
}

TEST_F(GizmoProfileScript, TextsThatNameNoValueGiveTheFirstOne)
{
    // An unknown text is not ignored: the mode leaves its default Move for None. The read back
    // through script gives the name of the value stored, not the text that was assigned.
    Con::evaluateText("GpProfile.mode = \"Spin\"; GpProfile.alignment = \"Sideways\";");
    EXPECT_EQ(profile->mode, NoneMode);
    EXPECT_EQ(profile->alignment, World);
    EXPECT_EQ(evalText("GpProfile.mode"), "None");
    // Names are taken without regard to case.
    Con::evaluateText("GpProfile.mode = \"rotate\"; GpProfile.alignment = \"OBJECT\";");
    EXPECT_EQ(profile->mode, RotateMode);
    EXPECT_EQ(profile->alignment, Object);
}

TEST_F(GizmoProfileScript, ScriptsCanMakeProfilesWithoutAFontCacheFolder)
{
    (void)Con::removeVariable("$GUI::fontCacheDirectory");
    // The capture must exist before the profile is made, since the message it looks for would be
    // logged while the object is being added.
    test::LogCapture log;
    Con::evaluateText("new GizmoProfile(GpSecond);");
    SimObject* second = Sim::lookupObject("GpSecond");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "GizmoProfile::onAdd - failed to load font!"));
    EXPECT_FALSE(dynamic_cast<GizmoProfile*>(second)->font.isNull());
    second->deleteObject();
}
} // namespace gizmotest
