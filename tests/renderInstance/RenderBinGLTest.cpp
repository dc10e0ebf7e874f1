// The bins drawing real pixels: the Direct3D 9 device on the OpenGL back end,
// drawn by Mesa's llvmpipe through SDL's offscreen video driver. Skipped
// where no OpenGL context can be made (the test run's dummy video driver
// makes none; run with SDL_VIDEODRIVER=offscreen).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "console/simTestSupport.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/gfxOcclusionQuery.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/baseMatInstance.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderOcclusionMgr.h"
#include "renderInstance/renderPassManager.h"
#include "support/vertexColourGeometry.h"

namespace
{
using test::CubeGeometry;
using test::VertexColourMaterial;
using GLOcclusionBin = test::VertexColourOcclusionBin;

/// The pixels of a render-target texture.
std::vector<ColorI> texturePixels(GFXTextureObject* texture)
{
    // An empty vector is the failure result, so callers check the size before they index into the
    // pixels.
    std::vector<ColorI> pixels;
    auto* d3d = dynamic_cast<GFXD3D9TextureObject*>(texture);
    IDirect3DTexture9* image = d3d ? d3d->get2DTex() : nullptr;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // Each test guards the next one; a failed lock returns here, so the UnlockRect below runs only
    // after a lock that succeeded.
    if (!image || image->GetLevelDesc(0, &desc) != S_OK || image->LockRect(0, &locked, nullptr, 0) != S_OK)
        return pixels;
    // Direct3D 9 names channels from the high byte down, so A8R8G8B8 lies in memory as B, G, R, A;
    // other formats are read red first.
    const bool bgra = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    for (std::uint32_t y = 0; y < desc.Height; ++y)
        for (std::uint32_t x = 0; x < desc.Width; ++x)
        {
            // Rows are Pitch bytes apart, which may be more than Width * 4. Pixels are pushed
            // without that padding, so (x, y) ends up at index y * Width + x.
            const auto* p = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
            pixels.push_back(bgra ? ColorI(p[2], p[1], p[0], p[3]) : ColorI(p[0], p[1], p[2], p[3]));
        }
    image->UnlockRect(0);
    return pixels;
}

/// The query's result once the device has it; a blocking read gives up
/// after a few milliseconds of the frame, which llvmpipe may take.
GFXOcclusionQuery::OcclusionQueryStatus finishedQuery(GFXOcclusionQuery* query, std::uint32_t& samples)
{
    GFXOcclusionQuery::OcclusionQueryStatus status = GFXOcclusionQuery::Waiting;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The status is read before the clock, so the query is polled at least once. On a timeout the
    // result is still Waiting, which fails the caller's comparison.
    while ((status = query->getStatus(false, &samples)) == GFXOcclusionQuery::Waiting &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return status;
}

// Allows a difference of 2 per channel for rounding and ignores alpha.
bool nearColour(const ColorI& a, const ColorI& b)
{
    auto near = [](std::uint8_t x, std::uint8_t y) { return (x > y ? x - y : y - x) <= 2; };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

constexpr std::int32_t kSide = 64;

class RenderBinGLTest : public test::D3D9OnGLTest
{
protected:
    RenderBinGLTest() : test::D3D9OnGLTest(kSide, kSide) {}

    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here. mPass then stays null.
        if (IsSkipped() || HasFatalFailure())
            return;
        mPass = new RenderPassManager;
        ASSERT_TRUE(mPass->addToSim());
        mIdentity = MatrixF(true);
    }
    void TearDown() override
    {
        // mPass is null when SetUp returned early.
        if (mPass)
            mPass->deleteObject();
        mPass = nullptr;
        // The cubes and textures were made on the device, so they are let go before the base
        // fixture tears down rather than in the destructor, which runs after it.
        mCubes.clear();
        mTarget = nullptr;
        mColour = nullptr;
        mDepth = nullptr;
        test::D3D9OnGLTest::TearDown();
    }

    /// A colour texture of the window's size as the active target, with the
    /// depth texture given (a texture of its own when null).
    void drawInto(GFXTextureObject* depth, std::uint32_t clearFlags)
    {
        // Each call makes a new colour texture and drops the old handle; a test that draws twice
        // must copy mColour first if it wants the earlier pixels.
        mColour = GFXTexHandle(kSide, kSide, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "colour");
        if (!depth)
        {
            // The member handle keeps the texture alive after this block, where depth is just a
            // raw pointer.
            mDepth = GFXTexHandle(kSide, kSide, GFXFormatD24S8, &GFXDefaultZTargetProfile, "depth");
            depth = mDepth;
        }
        mTarget = mDevice->allocTextureTarget();
        mTarget->attachTexture(GFXTextureTarget::Color0, mColour);
        mTarget->attachTexture(GFXTextureTarget::DepthStencil, depth);
        mDevice->setActiveRenderTarget(mTarget);
        // The clear applies to the active target, so it follows setActiveRenderTarget. Depth 1 is
        // the far end, so a cube at any smaller depth can pass.
        mDevice->clear(clearFlags, ColorI(0, 0, 0, 255), 1.0f, 0);
    }

    /// A cube mesh instance: clip-space box of that centre and size.
    void submitCube(BaseMatInstance* material, ColorI colour, const Point3F& centre, const Point3F& size)
    {
        // The instance points into this geometry until the bins are drawn. Holding it by
        // unique_ptr keeps those addresses fixed when the vector grows.
        mCubes.push_back(std::make_unique<CubeGeometry>(mDevice, colour));
        CubeGeometry& cube = *mCubes.back();
        GeometryRenderInst* inst = mPass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Mesh);
        inst->matInst = material;
        MatrixF world(true);
        world.setPosition(centre);
        world.scale(size);
        // The local matrix ends with this call, so the instance gets one allocated from the pass.
        inst->objectToWorld = mPass->allocMatrix(world);
        // With both transforms identity, centre and size are already clip-space values. The
        // pointer is to a member, so it outlives the draw.
        inst->worldToCamera = &mIdentity;
        inst->projection = &mIdentity;
        inst->vertBuff = &cube.vertices;
        inst->primBuff = &cube.indices;
        inst->prim = &cube.record;
        // The key comes from the material's sort text and says nothing of depth, so the right
        // picture has to come from the depth test.
        inst->primaryKey = material->getSortText().getHashCaseSensitive();
        mPass->addInst(inst);
    }

    RenderPassManager* mPass = nullptr;
    MatrixF mIdentity{true};
    std::vector<std::unique_ptr<CubeGeometry>> mCubes;
    StrongRef<GFXTextureTarget> mTarget;
    GFXTexHandle mColour;
    GFXTexHandle mDepth;
    // Members are destroyed in reverse order: the material manager goes first, then the kernel,
    // then the script engine.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    MaterialManager mManager;
};
} // namespace

// Red spans x -0.6 to 0, green -0.3 to 0.3 and blue 0 to 0.6, at depths 0.2, 0.5 and 0.8. They are
// submitted far, near, middle, so neither that order nor its reverse is sorted by depth. At x
// -0.15 red must cover green; at 0.15 green must cover blue.
TEST_F(RenderBinGLTest, ThreeCubesAtDifferentDepthsShowTheNearestInEachPixel)
{
    mPass->addManager(new RenderMeshMgr());
    VertexColourMaterial redMat("red"), greenMat("green"), blueMat("blue");
    const ColorI red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // Clip space: x and y -1..1, depth 0..1; each pair overlaps by 0.3 in x.
    submitCube(&blueMat, blue, Point3F(0.3f, 0.0f, 0.8f), Point3F(0.6f, 0.6f, 0.2f));
    submitCube(&redMat, red, Point3F(-0.3f, 0.0f, 0.2f), Point3F(0.6f, 0.6f, 0.2f));
    submitCube(&greenMat, green, Point3F(0.0f, 0.0f, 0.5f), Point3F(0.6f, 0.6f, 0.2f));
    drawInto(nullptr, 1 | 2);
    mPass->renderBins(nullptr);
    mTarget->resolve();

    const std::vector<ColorI> pixels = texturePixels(mColour);
    ASSERT_EQ(pixels.size(), std::size_t(kSide * kSide));
    // Reads the middle row. Clip x 0 gives column 32, whose centre lies just right of red's edge,
    // so green is expected there; 0.8 gives column 57, beyond blue, where the clear colour
    // remains.
    auto at = [&](float clipX)
    { return pixels[(kSide / 2) * kSide + std::size_t((clipX + 1.0f) * kSide / 2)]; };
    const struct
    {
        float x;
        ColorI expected;
    } cases[] = {{-0.5f, red},   {-0.15f, red}, {0.0f, green},
                 {0.15f, green}, {0.45f, blue}, {0.8f, ColorI(0, 0, 0, 255)}};
    for (const auto& c : cases)
    {
        const ColorI got = at(c.x);
        EXPECT_TRUE(nearColour(got, c.expected))
            << "x " << c.x << ": " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
}

TEST_F(RenderBinGLTest, AnOccluderBehindAWallCountsNoSamplesOneInFrontSome)
{
    GFXOcclusionQuery* hidden = mDevice->createOcclusionQuery();
    GFXOcclusionQuery* shown = mDevice->createOcclusionQuery();
    if (!hidden || !shown)
    {
        // Either query may be the one that is null; deleting null does nothing.
        delete hidden;
        delete shown;
        GTEST_SKIP() << "no occlusion queries";
    }
    // The mesh bin's order 0.1 comes before the occluders' 0.2, so the wall's depth is in place
    // when the queries count. The other way round, the hidden box would count samples too.
    mPass->addManager(new RenderMeshMgr(RenderPassManager::RIT_Mesh, 0.1f, 1.0f));
    auto* occlusion = new GLOcclusionBin();
    occlusion->setRenderOrder(0.2f);
    mPass->addManager(occlusion);
    VertexColourMaterial wallMat("wall");
    submitCube(&wallMat, ColorI(255, 255, 255, 255), Point3F(0.0f, 0.0f, 0.5f), Point3F(1.6f, 1.6f, 0.1f));
    // The wall is centred at depth 0.5, so 0.8 lies behind it and 0.2 in front. Both boxes are
    // well within the wall's width and height.
    for (auto [query, depth] : {std::pair{hidden, 0.8f}, std::pair{shown, 0.2f}})
    {
        auto* inst = mPass->allocInst<OcclusionQueryRenderInst>();
        inst->setType(RenderPassManager::RIT_Occluder);
        inst->query = query;
        inst->scale.set(0.4f, 0.4f, 0.1f);
        inst->position.set(0.0f, 0.0f, depth);
        inst->orientation = mPass->allocMatrix(MatrixF(true));
        mPass->addInst(inst);
    }
    drawInto(nullptr, 1 | 2);
    mPass->renderBins(nullptr);

    // Each count starts at a value its check below rejects, so a query that writes no result fails
    // the test.
    std::uint32_t hiddenSamples = 1, shownSamples = 0;
    EXPECT_EQ(finishedQuery(hidden, hiddenSamples), GFXOcclusionQuery::Occluded);
    EXPECT_EQ(finishedQuery(shown, shownSamples), GFXOcclusionQuery::NotOccluded);
    EXPECT_EQ(hiddenSamples, 0u);
    EXPECT_GT(shownSamples, 0u);
    // Colour writes were off: the occluders left no pixels.
    const std::vector<ColorI> pixels = texturePixels(mColour);
    ASSERT_FALSE(pixels.empty());
    // The centre pixel lies under the box in front of the wall, so it would not be white if that
    // box had written colour.
    EXPECT_TRUE(nearColour(pixels[(kSide / 2) * kSide + kSide / 2], ColorI(255, 255, 255, 255)));
    delete hidden;
    delete shown;
}

TEST_F(RenderBinGLTest, TargetsSharingTheDefaultDepthStencilDepthTestAgainstIt)
{
    GFXTexHandle marker = mPass->getDepthTargetTexture();
    // The pass hands out the marker that stands for the window's own depth buffer.
    ASSERT_EQ(marker.getPointer(), GFXTextureTarget::defaultDepthStencilMarker());
    mPass->addManager(new RenderMeshMgr());

    // Near red on the left half into a first target, writing the window's depth.
    VertexColourMaterial nearMat("near");
    submitCube(&nearMat, ColorI(255, 0, 0, 255), Point3F(-0.5f, 0.0f, 0.3f), Point3F(1.0f, 2.0f, 0.1f));
    drawInto(marker, 1 | 2);
    mPass->renderBins(nullptr);
    // This copy keeps the first colour texture alive when the next drawInto replaces mColour.
    const GFXTexHandle first = mColour;

    // Far green over everything into a second target, its colour cleared only.
    VertexColourMaterial farMat("far");
    submitCube(&farMat, ColorI(0, 255, 0, 255), Point3F(0.0f, 0.0f, 0.7f), Point3F(2.0f, 2.0f, 0.1f));
    // Clearing depth as well, as the first call does, would lose red's 0.3 and let green at 0.7
    // fill the left half.
    drawInto(marker, 1);
    mPass->renderBins(nullptr);

    const std::vector<ColorI> pixels = texturePixels(mColour);
    ASSERT_EQ(pixels.size(), std::size_t(kSide * kSide));
    const std::size_t row = (kSide / 2) * kSide;
    // Column 16 is in the left half: black shows both that green failed against red's depth and
    // that the red cube was not drawn again in the second frame.
    EXPECT_TRUE(nearColour(pixels[row + kSide / 4], ColorI(0, 0, 0, 255)));
    EXPECT_TRUE(nearColour(pixels[row + 3 * kSide / 4], ColorI(0, 255, 0, 255)));
    const std::vector<ColorI> firstPixels = texturePixels(first);
    ASSERT_FALSE(firstPixels.empty());
    // The second draw shared the depth but left the first target's colour as it was.
    EXPECT_TRUE(nearColour(firstPixels[row + kSide / 4], ColorI(255, 0, 0, 255)));
}
