// A spot light's shadow map drawn for real: the Direct3D 9 device over
// OpenGL (Mesa's llvmpipe through SDL's offscreen driver), generated shadow
// materials, a box on a plane under the light. Skipped where no OpenGL
// context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/D3D9/d3d9OnGLTest.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "lighting/lightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialPassSupport.h"
#include "renderInstance/renderMeshMgr.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace
{
// The test draws a box standing on a plane into a spot light's shadow map and reads the depths
// back from the texture. ShadowCasterBox builds its own geometry and hands the render pass a mesh
// instance, with the material that the render state's delegate picks. The fixture sets up the
// device, script materials and shader generation that this needs, and floatTexels turns the
// finished texture into plain floats. The map must be drawn before it is read, and the texels are
// copied out before the scene and the passes are taken apart.
struct ShadowCasterVertex
{
    float x, y, z, nx, ny, nz, u, v;
};

/// A box of that size drawn as 12 triangles through its material; asks the
/// render state for the material to draw with, as shapes do.
class ShadowCasterBox : public SceneObject
{
public:
    // The vertices are laid out around the origin, so the object box is plus and minus half the
    // size and the centre goes into the transform alone. The render transform is set as well
    // because prepareRender draws with that one.
    ShadowCasterBox(GFXDevice* device, const GFXVertexLayout* layout, BaseMatInstance* material,
                    const Point3F& centre, const Point3F& size)
        : mMaterial(material)
    {
        setTypeMask(StaticShapeObjectType);
        setObjBox(Box3F(size * -0.5f, size * 0.5f));
        MatrixF transform(true);
        transform.setPosition(centre);
        setTransform(transform);
        setRenderTransform(transform);
        // Each entry is a corner number whose bits choose the sides: 4 for +x, 2 for +y, 1 for +z,
        // so corner 5 is (+x, -y, +z). The corners of a face run so that the right-hand normal
        // points outwards; a reversed face would be culled differently from the rest.
        static const std::uint8_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        // Splits a face's four corners into the triangles 0, 1, 2 and 0, 2, 3, which keeps the
        // winding of the face.
        static const std::uint8_t kOrder[6] = {0, 1, 2, 0, 2, 3};
        mVertices.set(device, 36, const_cast<GFXVertexLayout*>(layout), sizeof(ShadowCasterVertex),
                      StaticBuffer);
        auto* out = static_cast<ShadowCasterVertex*>(mVertices->lock(0, 36));
        for (std::uint32_t face = 0; face < 6; ++face)
            for (std::uint32_t k = 0; k < 6; ++k)
            {
                const std::uint32_t corner = kFaces[face][kOrder[k]];
                ShadowCasterVertex& v = out[face * 6 + k];
                v = ShadowCasterVertex{(corner & 4) ? size.x * 0.5f : -size.x * 0.5f,
                                       (corner & 2) ? size.y * 0.5f : -size.y * 0.5f,
                                       (corner & 1) ? size.z * 0.5f : -size.z * 0.5f,
                                       0,
                                       0,
                                       1,
                                       0,
                                       0};
            }
        mVertices->unlock();
        // The corners are not shared, 6 faces of 6 vertices making 36, so the indices simply count
        // up.
        mIndices.set(device, 36, 1, StaticBuffer);
        std::uint16_t* index = mIndices->lock(0, 36);
        for (std::uint16_t i = 0; i < 36; ++i)
            index[i] = i;
        mIndices->unlock();
        mRecord = GFXPrimitiveRecord{GFXTriangleList, 0, 0, 0, 12, 36};
    }

    void prepareRender(SceneRenderState* state) override
    {
        BaseMatInstance* material = mMaterial;
        // In a shadow pass the delegate swaps the object's material for the one that writes depth.
        // It may answer null, and then the object is left out.
        if (state->getMaterialDelegate())
            material = state->getMaterialDelegate()(material);
        if (!material)
            return;
        RenderPassManager* pass = state->getRenderPass();
        GeometryRenderInst* inst = pass->allocMeshInst();
        inst->setType(RenderPassManager::RIT_Mesh);
        inst->matInst = material;
        inst->objectToWorld = pass->allocMatrix(getRenderTransform());
        inst->worldToCamera = pass->allocMatrix(state->getWorldToCameraMatrix());
        inst->projection = pass->allocMatrix(state->getProjectionMatrix());
        // The instance points at this object's own buffers and record, so the object has to stay
        // alive until the pass has drawn.
        inst->vertBuff = &mVertices;
        inst->primBuff = &mIndices;
        inst->prim = &mRecord;
        pass->addInst(inst);
    }

private:
    // Not owned: the material must outlive the box.
    BaseMatInstance* mMaterial;
    GFXVertexBufferRef mVertices;
    GFXPrimitiveBufferRef mIndices;
    GFXPrimitiveRecord mRecord;
};

class ShadowMapGLTest : public test::D3D9OnGLTest
{
protected:
    void SetUp() override
    {
        test::D3D9OnGLTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // asked for here before anything uses the device.
        if (IsSkipped() || HasFatalFailure())
            return;
        mFolder = std::make_unique<test::MountedFolder>("smgltest");
        mMaterials = std::make_unique<test::MaterialWorld>();
        mShaders = std::make_unique<test::ShaderGenScope>(*mFolder);
        mLayout = test::meshLayout(1);
    }
    void TearDown() override
    {
        // The boxes hold device buffers and point at the material instance, so they go first, and
        // everything that needs the device goes before the base class tears it down. The folder
        // goes last because the shader scope was built on it. After a skipped SetUp the pointers
        // are null and the resets do nothing.
        mObjects.clear();
        mSource.reset();
        mShaders.reset();
        mMaterials.reset();
        test::D3D9OnGLTest::TearDown();
        mFolder.reset();
    }

    std::unique_ptr<test::MountedFolder> mFolder;
    std::unique_ptr<test::MaterialWorld> mMaterials;
    std::unique_ptr<test::ShaderGenScope> mShaders;
    GFXVertexLayout mLayout;
    std::unique_ptr<MatInstance> mSource;
    std::vector<std::unique_ptr<ShadowCasterBox>> mObjects;
};

/// The 32-bit float texels of a render texture.
std::vector<float> floatTexels(GFXTextureObject* texture, std::uint32_t& width)
{
    // An empty result stands for every failure: another kind of texture, no image, or no lock. The
    // width is then left as the caller set it.
    std::vector<float> texels;
    auto* d3d = dynamic_cast<GFXD3D9TextureObject*>(texture);
    IDirect3DTexture9* image = d3d ? d3d->get2DTex() : nullptr;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (!image || image->GetLevelDesc(0, &desc) != S_OK || image->LockRect(0, &locked, nullptr, 0) != S_OK)
        return texels;
    width = desc.Width;
    for (std::uint32_t y = 0; y < desc.Height; ++y)
    {
        // Pitch is in bytes and can be larger than the row's texels, so the row is found by bytes
        // and only then read as floats.
        const auto* row = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                         static_cast<std::size_t>(y) * locked.Pitch);
        texels.insert(texels.end(), row, row + desc.Width);
    }
    image->UnlockRect(0);
    return texels;
}
} // namespace

TEST_F(ShadowMapGLTest, SpotMapIsNearerUnderTheBoxThanAtItsCorners)
{
    test::MaterialWorld::eval("new Material(smglCaster);");
    mSource = std::make_unique<MatInstance>(test::MaterialWorld::find<Material>("smglCaster"));
    MaterialFeatureSet features;
    features.setFeature(MFT_VertTransform, true);
    features.setFeature(MFT_DiffuseColor, true);
    ASSERT_TRUE(mSource->init(features, &mLayout));

    SceneManager scene(true);
    // Centred at -0.05 and 0.1 thick, the plane has its top at z = 0. The box reaches from 0 to 2,
    // so seen from the light at z = 10 its top is 8 away and the plane 10.
    mObjects.push_back(std::make_unique<ShadowCasterBox>(mDevice, &mLayout, mSource.get(),
                                                         Point3F(0, 0, -0.05f), Point3F(40, 40, 0.1f)));
    mObjects.push_back(std::make_unique<ShadowCasterBox>(mDevice, &mLayout, mSource.get(), Point3F(0, 0, 1),
                                                         Point3F(2, 2, 2)));
    for (auto& object : mObjects)
        ASSERT_TRUE(scene.registerSceneObject(object.get()));

    LightInfo light;
    light.setType(LightInfo::Spot);
    light.setCastShadows(true);
    light.setRange(20.0f);
    // A half angle of 45 degrees makes the lit half width equal to the distance: at 8 units the
    // box's half width of 1 covers an eighth of it, 4 of 32 texels on each side of the middle.
    light.setOuterConeAngle(90.0f);
    light.setStaticRefreshInterval(0);
    light.setDirection(Point3F(0, 0, -1));
    light.setPosition(Point3F(0, 0, 10));
    auto* params = new ShadowMapParams(&light);
    params->texSize = 64;
    light.addExtension(params);
    LightShadowMap* map = params->shadowMapFor(false);
    ASSERT_NE(map, nullptr);

    MatrixF camera(true);
    camera.setPosition(Point3F(0, -5, 5));
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, camera);
    MatrixF view = camera;
    view.inverse();
    auto* diffusePass = new RenderPassManager;
    diffusePass->assignName("DiffuseRenderPassManager");
    ASSERT_TRUE(diffusePass->addToSim());
    SceneRenderState diffuse(&scene, SPT_Diffuse, SceneCameraView(RectI(0, 0, 64, 64), frustum, view, view),
                             diffusePass);
    // The texture size shrinks with the light's share of the screen; a full share keeps the 64
    // asked for.
    map->setLastScreenSizeForTest(1.0f);

    RenderPassManager* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    pass->addManager(new RenderMeshMgr(RenderPassManager::RIT_Mesh, 0.3f, 0.3f));
    map->renderIfDue(pass, &diffuse, false);
    ASSERT_TRUE(map->hasTexture());

    std::uint32_t width = 0;
    const std::vector<float> texels = floatTexels(map->getTexture(), width);
    // The objects belong to the fixture and outlive the local scene, so they are taken out of it
    // here. This comes before the checks on the texels, whose failure would otherwise skip it.
    for (auto& object : mObjects)
        scene.unregisterSceneObject(object.get());
    pass->deleteObject();
    diffusePass->deleteObject();
    ASSERT_FALSE(texels.empty());
    // The box covers the middle eighth of the cone at its distance.
    float under = 1.0f;
    for (std::uint32_t y = width / 2 - 4; y < width / 2 + 4; ++y)
        for (std::uint32_t x = width / 2 - 4; x < width / 2 + 4; ++x)
            under = std::min(under, texels[y * width + x]);
    // In a map of 64 this is texel (8, 8), three quarters of the way from the middle to the edge.
    // On the plane that is about 7.5 units out, clear of the box but well within the plane's 20.
    const float corner = texels[(width / 8) * width + width / 8];
    EXPECT_LT(under, corner) << "under the box " << under << ", at the corner " << corner;
    EXPECT_LT(corner, 1.0f) << "the plane is drawn at the corner";
}
