// The forest's and the wind emitter's editor drawing on the Direct3D 9
// device over OpenGL, seen from straight above through an orthographic
// camera and read back: the cells' item boxes in green with their bucket
// squares in red, the emitter's wind arrow in blue and its radius sphere in
// translucent red, cut to whole units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "forest/forest.h"
#include "forest/forestFixture.h"
#include "forest/forestWindEmitter.h"
#include "forest/forestWindMgr.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/gfxDevice.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"

namespace
{
class ForestDebugDrawGL : public test::D3D9OnGLTest
{
protected:
    ForestDebugDrawGL() : D3D9OnGLTest(256, 256) {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mType = test::registeredBoxType("forestDebugDrawBox");
        ASSERT_NE(mType, nullptr);
    }
    void TearDown() override
    {
        if (mType)
            mType->deleteObject();
        test::D3D9OnGLTest::TearDown();
    }

    /// A camera high above (x, y) looking straight down, seeing a square of
    /// the given side; clears colour to black and depth to far.
    void lookDown(float x, float y, float side)
    {
        mCentre = Point2F(x, y);
        mSide = side;
        beginPlainDrawing();
        (void)api()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        GFXDevice* device = GFXDevice::get();
        device->setViewport(RectI(0, 0, mWidth, mHeight));
        // Forward (+y) to world down, up (+z) to world +y.
        MatrixF camera(true);
        camera.setColumn(0, Point3F(1, 0, 0));
        camera.setColumn(1, Point3F(0, 0, -1));
        camera.setColumn(2, Point3F(0, 1, 0));
        camera.setPosition(Point3F(x, y, 100.0f));
        camera.inverse();
        device->setWorldMatrix(MatrixF(true));
        device->setViewMatrix(camera);
        const float half = side * 0.5f;
        device->setOrtho(-half, half, -half, half, 1.0f, 200.0f, true);
    }
    /// The pixel over a ground point, row 0 at the top (+y).
    Point2I pixelOver(float x, float y) const
    {
        const float scale = float(mWidth) / mSide;
        return Point2I(std::int32_t((x - mCentre.x + mSide * 0.5f) * scale),
                       std::int32_t((mCentre.y + mSide * 0.5f - y) * scale));
    }
    /// The brightest of the nine pixels about the ground point, channel by
    /// channel, so a thin line drawn a pixel off still counts.
    static ColorI around(const GBitmap& shot, const Point2I& at)
    {
        ColorI best(0, 0, 0, 0);
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx)
            {
                ColorI pixel;
                if (!shot.getPixel(std::uint32_t(at.x + dx), std::uint32_t(at.y + dy), pixel))
                    continue;
                best.red = std::max(best.red, pixel.red);
                best.green = std::max(best.green, pixel.green);
                best.blue = std::max(best.blue, pixel.blue);
            }
        return best;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::MountedFolder mFolder{"forestdebugdraw"};
    test::BoxForestItemData* mType = nullptr;
    Point2F mCentre;
    float mSide = 1.0f;
};

std::string channels(const ColorI& c)
{
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}
} // namespace

TEST_F(ForestDebugDrawGL, CellBoxesAreGreenAndBucketSquaresRed)
{
    ForestData empty;
    ASSERT_TRUE(ForestDataFile::write(empty, mFolder.path("cells.forest").c_str()));
    auto* forest = new Forest;
    ASSERT_TRUE(forest->setDataFile(mFolder.path("cells.forest").c_str()));
    ASSERT_TRUE(forest->addToSim());
    // Two boxes of 1 x 1 x 2 in the bucket at the origin: one cell whose
    // bounds run from (7.5, 7.5) to (24.5, 20.5).
    for (const Point2F& at : {Point2F(8, 8), Point2F(24, 20)})
        ASSERT_NE(forest->getData()->addItem(ForestItem::takeNextKey(), mType, test::transformAt(at.x, at.y), 1.0f),
                  nullptr);

    lookDown(16.0f, 16.0f, 64.0f);
    forest->renderCellBounds(nullptr, nullptr, nullptr);
    const std::unique_ptr<GBitmap> shot = readBack();
    ASSERT_NE(shot, nullptr);

    struct Case
    {
        const char* what;
        Point2F at;
        bool green, red;
    } cases[] = {
        {"left side of the box", {7.5f, 14.0f}, true, false},
        {"right side of the box", {24.5f, 14.0f}, true, false},
        {"bottom side of the box", {16.0f, 7.5f}, true, false},
        {"top side of the box", {16.0f, 20.5f}, true, false},
        {"inside the box", {16.0f, 14.0f}, false, false},
        {"bucket's west edge", {0.0f, 30.0f}, false, true},
        {"bucket's south edge", {30.0f, 0.0f}, false, true},
        {"inside the bucket, outside the box", {4.0f, 30.0f}, false, false},
        {"outside the bucket", {-8.0f, -8.0f}, false, false},
    };
    for (const Case& c : cases)
    {
        const ColorI pixel = around(*shot, pixelOver(c.at.x, c.at.y));
        SCOPED_TRACE(std::string(c.what) + ": " + channels(pixel));
        EXPECT_EQ(pixel.green > 128, c.green);
        EXPECT_EQ(pixel.red > 128, c.red);
        EXPECT_LT(pixel.blue, 32);
    }
    forest->deleteObject();
}

TEST_F(ForestDebugDrawGL, TheEmitterDrawsItsArrowAndASphereOfWholeUnits)
{
    ForestWindMgr manager;
    auto* emitter = new ForestWindEmitter;
    emitter->setNetFlags(emitter->getNetFlags() | NetObject::ClientGhost);
    emitter->radialEmitter = true;
    emitter->strength = 6.0f;
    emitter->radius = 3.7f;
    ASSERT_TRUE(emitter->addToSim());
    ASSERT_NE(emitter->getWind(), nullptr);

    lookDown(0.0f, 0.0f, 16.0f);
    emitter->renderDebug(nullptr, nullptr, nullptr);
    const std::unique_ptr<GBitmap> shot = readBack();
    ASSERT_NE(shot, nullptr);

    // The wind blows along the emitter's y axis, 6 long.
    for (float y : {4.0f, 5.0f})
    {
        const ColorI pixel = around(*shot, pixelOver(0.0f, y));
        EXPECT_GT(pixel.blue, 128) << "arrow at " << y << ": " << channels(pixel);
    }
    for (const Point2F& at : {Point2F(0.0f, -4.5f), Point2F(4.5f, 0.0f), Point2F(0.0f, 6.8f)})
    {
        const ColorI pixel = around(*shot, pixelOver(at.x, at.y));
        EXPECT_LT(pixel.blue, 32) << "no arrow at " << at.x << "," << at.y << ": " << channels(pixel);
    }
    // A radius of 3.7 draws a sphere of 3: tinted red inside 3, black
    // between 3 and 3.7.
    struct Case
    {
        Point2F at;
        bool tinted;
    } cases[] = {
        {{-2.5f, 0.0f}, true}, {{0.0f, -2.5f}, true},  {{1.7f, -1.7f}, true},
        {{-3.4f, 0.0f}, false}, {{0.0f, -3.4f}, false}, {{2.5f, -2.5f}, false},
    };
    for (const Case& c : cases)
    {
        ColorI pixel;
        const Point2I p = pixelOver(c.at.x, c.at.y);
        ASSERT_TRUE(shot->getPixel(std::uint32_t(p.x), std::uint32_t(p.y), pixel));
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y) + ": " + channels(pixel));
        if (c.tinted)
        {
            EXPECT_GT(pixel.red, 48);
            EXPECT_LT(pixel.red, 200);
        }
        else
            EXPECT_LT(pixel.red, 16);
        EXPECT_LT(pixel.green, 16);
        EXPECT_LT(pixel.blue, 16);
    }
    emitter->deleteObject();
}
