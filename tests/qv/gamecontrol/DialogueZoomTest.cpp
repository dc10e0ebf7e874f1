// The dialogue's zoom of the game camera: the named limits, numbers and
// text that is no number, each bounded by the camera's datablock.
#include <gtest/gtest.h>

#include "../camera/cameraFixture.h"
#include "console/runtime/consoleEval.h"

namespace dialogue_zoom_test
{
TEST(DialogueZoom, TheTargetStaysWithinTheDatablocksLimits)
{
    camtest::CameraWorld world;
    ASSERT_TRUE(world.connected);
    auto* data = world.data<CameraKRNData>();
    ASSERT_NE(data, nullptr);
    data->maxZoom = 3.0f;
    data->minZoom = 10.0f;
    ASSERT_NE(world.serverCamera<CameraKRN>(data, Point3F(0, 0, 6)), nullptr);
    CameraKRN* camera = getGameCamera();
    ASSERT_NE(camera, nullptr);
    const struct
    {
        const char* call;
        float target;
    } cases[] = {
        {"dlgSetZoom(\"MAX\");", 3.0f}, {"dlgSetZoom(\"min\");", 10.0f}, {"dlgSetZoom(6.5);", 6.5f},
        {"dlgSetZoom(100);", 10.0f},    {"dlgSetZoom(\"abc\");", 3.0f},  {"dlgSetZoom(-4);", 3.0f},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.call);
        EXPECT_FLOAT_EQ(camera->getZoomTarget(), c.target) << c.call;
        EXPECT_TRUE(camera->isZoomInstant()) << c.call;
    }
}
} // namespace dialogue_zoom_test
