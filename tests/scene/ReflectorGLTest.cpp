// Cube and plane reflectors rendering real pixels: the Direct3D 9 device on
// the OpenGL back end, drawn by Mesa's llvmpipe through SDL's offscreen video
// driver. Skipped where no OpenGL context can be made (the test run's dummy
// video driver makes none; run with SDL_VIDEODRIVER=offscreen).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/D3D9/recordedD3D9Window.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxStateBlock.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/cubeReflector.h"
#include "scene/planeReflector.h"
#include "scene/reflectionManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "shim/sdlHeaders.h"
#include "support/offscreenGL.h"

namespace
{
/// A solid box in one colour, drawn through the render pass like any
/// object instance.
class GLColouredBox : public test::BoxSceneObject
{
public:
    // The box is centred on its position: a size of 2 gives local bounds from -1 to 1. The size is
    // kept as well, so that what is drawn matches the bounds the scene culls by.
    GLColouredBox(const Point3F& at, const Point3F& size, ColorI colour)
        : test::BoxSceneObject(Box3F(size * -0.5f, size * 0.5f), at, StaticShapeObjectType), mSize(size),
          mColour(colour)
    {
    }

    // Queues the drawing instead of doing it here. The instance holds a delegate to this object,
    // so the box must stay alive until the pass has been rendered.
    void prepareRender(SceneRenderState* state) override
    {
        RenderPassManager* pass = state->getRenderPass();
        DelegateRenderInst* inst = pass->allocObjectInst();
        // This type is the one handled by the RenderObjectMgr that SetUp() adds to the pass.
        inst->setType(RenderPassManager::RIT_Object);
        inst->renderDelegate = RenderDelegate::fromMethod<&GLColouredBox::draw>(this);
        pass->addInst(inst);
    }

private:
    void draw(DelegateRenderInst*, SceneRenderState*, BaseMatInstance*)
    {
        GFXStateBlockSpec spec;
        // A mirrored view reverses the winding of triangles, so culling either side could drop the
        // visible faces in the plane reflection.
        spec.setCulling(GFXCullNone);
        spec.setDepth(true);
        GFXDevice::get()->getDrawHelper()->drawSolidCube(spec, mSize, getPosition(), mColour);
    }

    Point3F mSize;
    ColorI mColour;
};

/// The pixels of one locked image, in either of the device's 32-bit
/// colour layouts.
std::vector<ColorI> readPixels(const D3DLOCKED_RECT& locked, D3DFORMAT format, std::uint32_t width,
                               std::uint32_t height)
{
    std::vector<ColorI> pixels;
    // In these formats the bytes lie in memory as blue, green, red, alpha, so opaque red reads 0,
    // 0, 255, 255. Any other format is taken as red first.
    const bool bgra = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        // Rows are stepped by the pitch, which is in bytes and may be larger than width * 4 when
        // the driver pads them.
        const auto* row =
            static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            pixels.push_back(bgra ? ColorI(p[2], p[1], p[0], p[3]) : ColorI(p[0], p[1], p[2], p[3]));
        }
    }
    // The copy is tightly packed, pixel (x, y) at y * width + x, and stays valid after the texture
    // is unlocked.
    return pixels;
}

bool sameColour(const ColorI& a, const ColorI& b)
{
    // Allows a difference of 2 per channel for rounding on the way through the renderer: 253
    // matches 255, 252 does not. The larger value comes first, so the difference is not negative.
    // Alpha is not compared.
    auto near = [](std::uint8_t x, std::uint8_t y) { return (x > y ? x - y : y - x) <= 2; };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

std::uint32_t countColour(const std::vector<ColorI>& pixels, const ColorI& colour)
{
    std::uint32_t count = 0;
    for (const ColorI& pixel : pixels)
        count += sameColour(pixel, colour) ? 1u : 0u;
    return count;
}

/// A camera at a point looking along +y.
ReflectParams glReflectParamsAt(const Point3F& position)
{
    ReflectParams params;
    // The position goes in before the culler is built from the same matrix; in the other order the
    // frustum would stay at the old place.
    params.cameraMatrix.setPosition(position);
    params.culler.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, params.cameraMatrix);
    params.viewportExtent.set(640, 480);
    params.startOfUpdateMs = 1000;
    params.fov = std::numbers::pi_v<float> / 2;
    params.nearDist = 0.1f;
    params.farDist = 100.0f;
    return params;
}

/// The Direct3D 9 device on a hidden SDL window, the scene managers and the
/// default render pass.
class ReflectorGLTest : public testing::Test
{
protected:
    // Runs from the GL context to the window, the device, the pass and the scene settings, each
    // step needing those before it. A skip or a failed assertion returns early, and TearDown()
    // still runs, so it must cope with whatever has not been made.
    void SetUp() override
    {
        mD3D = mGL.d3d();
        ASSERT_NE(mD3D, nullptr);
        if (!mGL.available())
            GTEST_SKIP() << test::OffscreenGL::Unavailable;
        mSdlWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(mSdlWindow, nullptr) << SDL_GetError();
        // The device reaches the SDL window through this handle, so it is set before initDevice()
        // is given the window.
        mWindow.mHandle = mSdlWindow;
        mDevice = new GFXPCD3D9Device(mD3D, 0);
        GFXVideoMode mode;
        mode.resolution.set(640, 480);
        mDevice->initDevice(mode, &mWindow);
        ASSERT_TRUE(mDevice->isInitialized());

        mPass = new RenderPassManager;
        // The pass is not handed to the scene or the reflectors by pointer, so it has to be
        // registered under its name for them to find it.
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
        mPass->addManager(new RenderObjectMgr);
        mDesc.mUseOcclusionQuery = false;
        // Reflections draw only objects of this type, which is the type GLColouredBox gives
        // itself.
        mDesc.mObjectTypeMask = StaticShapeObjectType;
        mDesc.mNearDist = 0.1f;
        mDesc.mFarDist = 100.0f;
        mDesc.mTexSize = 64;
        gClientSceneGraph->setVisibleDistance(500.0f);
        // With no fade time the ambient colour set next applies at once. It is also the clear
        // colour, so the background of a reflection is black.
        gClientSceneGraph->getAmbientFade().setDuration(0);
        gClientSceneGraph->getAmbientFade().setTarget(ColorF(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // Takes things down in the reverse of their making: boxes leave the scene before they are
    // deleted, the pass goes while the device still exists, and the device goes before the window
    // it draws to. The null checks serve a skipped or failed SetUp().
    void TearDown() override
    {
        for (GLColouredBox* box : mBoxes)
        {
            gClientSceneGraph->unregisterSceneObject(box);
            delete box;
        }
        if (mPass)
            mPass->deleteObject();
        if (mDevice)
            GFXDevice::destroyDevice();
        mDevice = nullptr;
        if (mSdlWindow)
            SDL_DestroyWindow(mSdlWindow);
    }

    // The fixture owns the box and deletes it in TearDown(); the returned pointer is only
    // borrowed.
    GLColouredBox* addBox(const Point3F& at, const Point3F& size, ColorI colour)
    {
        mBoxes.push_back(new GLColouredBox(at, size, colour));
        gClientSceneGraph->registerSceneObject(mBoxes.back());
        return mBoxes.back();
    }

    // Declared first, so the kernel is built before the scene managers and the reflection manager
    // and destroyed after them.
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    ReflectionManager mManager;
    test::OffscreenGL mGL;
    IDirect3D9* mD3D = nullptr;
    SDL_Window* mSdlWindow = nullptr;
    test::RecordedD3D9Window mWindow;
    GFXPCD3D9Device* mDevice = nullptr;
    RenderPassManager* mPass = nullptr;
    ReflectorDesc mDesc;
    std::vector<GLColouredBox*> mBoxes;
};
} // namespace

TEST_F(ReflectorGLTest, ACubeReflectorAmongSixWallsSeesEachWallInItsFace)
{
    // A room of six walls five units from its middle, each in its own colour,
    // in the cube map's face order.
    const ColorI colours[GFXCubemap::FaceCount] = {
        {255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
        {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
    };
    for (std::uint32_t face = 0; face < GFXCubemap::FaceCount; ++face)
    {
        const Point3F& dir = CubeReflector::getFaceView(face).viewDir;
        // Starts 20 wide on every axis, then the axis the face looks along is thinned to 2. For a
        // view along +x the wall is (2, 20, 20) centred at x = 6, so it spans x from 5 to 7 and
        // its inner side is five units away.
        Point3F size(20.0f, 20.0f, 20.0f);
        (&size.x)[dir.x != 0.0f ? 0 : (dir.y != 0.0f ? 1 : 2)] = 2.0f;
        addBox(dir * 6.0f, size, colours[face]);
    }
    // The owner gives the reflector its place in the middle of the room. It is not registered with
    // the scene, so it cannot show up in the faces.
    test::BoxSceneObject owner(Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), Point3F(0, 0, 0),
                               StaticShapeObjectType);
    CubeReflector cube;
    cube.registerReflector(&owner, &mDesc);
    // Called directly, past the manager's scores and budget, so the faces are certain to be
    // rendered here.
    cube.updateReflection(glReflectParamsAt(Point3F(0, 0, 0)));
    ASSERT_EQ(cube.getLastTexSize(), 64);

    auto* cubemap = dynamic_cast<GFXD3D9Cubemap*>(cube.getCubemap());
    ASSERT_NE(cubemap, nullptr);
    IDirect3DCubeTexture9* texture = cubemap->getCubeTexture();
    ASSERT_NE(texture, nullptr);
    // The format and size come from the texture itself, because readPixels() needs the layout the
    // device really chose.
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    for (std::uint32_t face = 0; face < GFXCubemap::FaceCount; ++face)
    {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(
            texture->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, D3DLOCK_READONLY),
            S_OK);
        // The pixels are copied out before the unlock, after which the locked pointer may no
        // longer be read.
        const std::vector<ColorI> pixels = readPixels(locked, desc.Format, desc.Width, desc.Height);
        texture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        // The middle of each face looks straight at its wall, and that wall
        // fills most of the face.
        const ColorI middle = pixels[(desc.Height / 2) * desc.Width + desc.Width / 2];
        EXPECT_TRUE(sameColour(middle, colours[face])) << "face " << face << ": " << int(middle.red) << ","
                                                       << int(middle.green) << "," << int(middle.blue);
        // For a 64 by 64 face this asks for more than 2048 matching pixels.
        EXPECT_GT(countColour(pixels, colours[face]), desc.Width * desc.Height / 2) << "face " << face;
    }
}

TEST_F(ReflectorGLTest, APlaneReflectionShowsWhatIsAboveThePlaneOnly)
{
    // Seen from the mirrored camera below the water, the box under the water
    // stands in front of the mirrored box above it; the reflection keeps the
    // one above only.
    const ColorI above(255, 0, 0, 255), below(0, 255, 0, 255);
    // The boxes span z from 1 to 3 and from -3 to -1, so neither touches the plane at z = 0. The
    // camera at z = 5 is mirrored to z = -5 and has both ahead of it; only a cut at the plane
    // keeps the green one out.
    addBox(Point3F(0, 10, 2), Point3F(2, 2, 2), above);
    addBox(Point3F(0, 10, -2), Point3F(2, 2, 2), below);
    test::BoxSceneObject water(Box3F(-50, -50, -0.1f, 50, 50, 0.1f), Point3F(0, 0, 0), WaterObjectType);

    PlaneReflector plane;
    // The plane z = 0 with its normal up: the side the normal points to is the side that is kept.
    // It must be set before the update, which mirrors the camera by it.
    plane.refPlane = Plane3F(0, 0, 1, 0);
    plane.registerReflector(&water, &mDesc);
    plane.updateReflection(glReflectParamsAt(Point3F(0, 0, 5)));
    ASSERT_EQ(plane.getLastTexSize(), 64);

    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(plane.getReflectTex());
    ASSERT_NE(texture, nullptr);
    IDirect3DTexture9* image = texture->get2DTex();
    ASSERT_NE(image, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(image->GetLevelDesc(0, &desc), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    const std::vector<ColorI> pixels = readPixels(locked, desc.Format, desc.Width, desc.Height);
    image->UnlockRect(0);

    EXPECT_GT(countColour(pixels, above), 0u);
    // Not one green pixel is allowed, while the check before it makes sure that the picture is not
    // simply empty.
    EXPECT_EQ(countColour(pixels, below), 0u);
    // The clear colour is the scene's ambient colour.
    EXPECT_GT(countColour(pixels, ColorI(0, 0, 0, 255)), 0u);
}

TEST_F(ReflectorGLTest, TheRefractionTextureIsAHalfSizeCopyOfTheTarget)
{
    GFXTexHandle drawn;
    ASSERT_TRUE(drawn.allocate(128, 64, GFXFormatR8G8B8A8, &ReflectRenderTargetProfile, "drawn"));
    StrongRef<GFXTextureTarget> target = mDevice->allocTextureTarget();
    ASSERT_NE(target.getPointer(), nullptr);
    target->attachTexture(GFXTextureTarget::Color0, drawn.getPointer());
    // Saves the device's current target so that the pop below can bring it back after the test has
    // drawn into its own.
    mDevice->pushActiveRenderTarget();
    mDevice->setActiveRenderTarget(target.getPointer());
    const ColorI colour(40, 160, 220, 255);
    // Fills the whole target with one colour, which scaling down cannot change, so the copy can be
    // checked pixel by pixel.
    mDevice->clear(1u, colour, 1.0f, 0);

    // The copy is taken from the active render target, so this has to come before the pop;
    // afterwards it would show the restored target instead.
    GFXTexHandle refract = mManager.getRefractTex();
    mDevice->popActiveRenderTarget();
    auto* texture = dynamic_cast<GFXD3D9TextureObject*>(refract.getPointer());
    ASSERT_NE(texture, nullptr);
    // Half of 128 by 64 on each axis.
    EXPECT_EQ(texture->getWidth(), 64);
    EXPECT_EQ(texture->getHeight(), 32);
    IDirect3DTexture9* image = texture->get2DTex();
    ASSERT_NE(image, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(image->GetLevelDesc(0, &desc), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    const std::vector<ColorI> pixels = readPixels(locked, desc.Format, desc.Width, desc.Height);
    image->UnlockRect(0);
    // All 64 * 32 = 2048 pixels must match, so a copy that filled only part of the texture would
    // fail.
    EXPECT_EQ(countColour(pixels, colour), desc.Width * desc.Height);
}
