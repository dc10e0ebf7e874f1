// Spaces in the world editor: the translucent box and its outline, only in
// the editor, never for the root zone, and not with an editor material.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "console/simTestSupport.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "renderInstance/renderObjectMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "scene/zones/scenePolyhedralZone.h"
#include "scene/zones/sceneRootZone.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "support/gfxRecordingDevice.h"

namespace
{
/// A zone as the client holds it.
class ClientZone : public SceneSimpleZone
{
public:
    // There is no connection in these tests that could ghost the zone, so the flag is set by hand.
    ClientZone() { mNetFlags |= ClientGhost; }
};

// A 90 degree view from the origin, reaching from 0.1 to 100. The square viewport matches the
// aspect ratio of 1.
SceneCameraView spaceCamera()
{
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, MatrixF(true));
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true));
}

class SceneSpaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPass = new RenderPassManager;
        // The manager gets its name before it is registered with the sim.
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
        mPass->addManager(mObjects = new RenderObjectMgr);
    }
    void TearDown() override
    {
        // The editor switch is a global and would otherwise leave the next test in editor mode.
        gEditingMission = false;
        mPass->deleteObject();
    }

    /// Submits the space for a diffuse render and draws what it submitted.
    std::uint32_t renderSpace(SceneSpace& space)
    {
        SceneRenderState state(&mScene, SPT_Diffuse, spaceCamera());
        space.prepareRender(&state);
        // Counts submitted instances, not draw calls: one instance may issue several draws. It is
        // read before the bins are rendered, and a later call starts again from zero.
        const std::uint32_t submitted = mObjects->getElementCount();
        mPass->renderBins(&state);
        return submitted;
    }

    // Destruction runs from the bottom up, so the scene goes before the device and the kernel goes
    // last.
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
    RenderObjectMgr* mObjects = nullptr;
};
} // namespace

TEST_F(SceneSpaceTest, TheEditorDrawsATranslucentBoxAndItsOutline)
{
    ClientZone zone;
    zone.setScale(Point3F(4, 4, 4));
    EXPECT_EQ(renderSpace(zone), 0u); // not while playing

    // The zone is unchanged; this switch alone takes the count from 0 to 1.
    gEditingMission = true;
    EXPECT_EQ(renderSpace(zone), 1u);
    // The faces first, then the outline as one strip per face.
    ASSERT_EQ(mDevice.draws.size(), 7u);
    const auto& solid = mDevice.draws.front();
    const auto& wire = mDevice.draws.back();
    EXPECT_EQ(solid.type, GFXTriangleList);
    EXPECT_EQ(wire.type, GFXLineStrip);
    EXPECT_EQ(zone.getEditorColor(), ColorI(255, 255, 255, 45));
    EXPECT_EQ(zone.getEditorWireColor(), ColorI(0, 0, 0, 255));
    // Guards the index below: with fewer than two specs, size() - 2 would wrap round to a huge
    // number.
    ASSERT_GE(mDevice.specs.size(), 2u);
    // The outline's state comes last, so the solid box has the entry before it.
    const GFXStateBlockSpec& spec = mDevice.specs[mDevice.specs.size() - 2];
    EXPECT_TRUE(spec.blendEnable);
    EXPECT_EQ(spec.blendSrc, GFXBlendSrcAlpha);
    // With an alpha of 45 the faces add about 18 percent of their colour (45 / 255) and leave
    // about 82 percent of the scene behind them.
    EXPECT_EQ(spec.blendDest, GFXBlendInvSrcAlpha);
    // Without culling the faces also show from inside the space, and without depth writes they do
    // not hide what is drawn later.
    EXPECT_EQ(spec.cullMode, GFXCullNone);
    EXPECT_FALSE(spec.zWriteEnable);
    EXPECT_EQ(mDevice.specs.back().fillMode, GFXFillWireframe);
    // A world matrix pushed for the box and not popped would shift everything drawn after it.
    EXPECT_EQ(mDevice.getWorldStackDepth(), 0);

    // The root zone is the whole world: no box for it.
    EXPECT_EQ(renderSpace(*mScene.getZoneManager()->getRootZone()), 0u);
}

TEST_F(SceneSpaceTest, AnEditorMaterialReplacesTheDefaultBoxes)
{
    ClientZone zone;
    gEditingMission = true;
    auto* material = new Material;
    // The material is found by a name built from the zone's class name, so it must be registered
    // before onEditorEnable looks for it.
    material->assignName(String::format("Editor%sMaterial", zone.getClassName()).c_str());
    ASSERT_TRUE(material->addToSim());

    zone.onEditorEnable();
    ASSERT_NE(zone.getEditorMaterialInstance(), nullptr);
    EXPECT_EQ(zone.getEditorMaterialInstance()->getMaterial(), material);
    // The count is still 1, so it cannot tell the two ways of drawing apart. The empty draw list
    // shows that the default boxes were left out.
    EXPECT_EQ(renderSpace(zone), 1u);
    EXPECT_TRUE(mDevice.draws.empty());

    zone.onEditorDisable();
    EXPECT_EQ(zone.getEditorMaterialInstance(), nullptr);
    renderSpace(zone);
    // Nothing had been drawn before, so all 7 draws belong to this one render with the default
    // box.
    EXPECT_EQ(mDevice.draws.size(), 7u);
    // The material is deleted after onEditorDisable has let go of the instance that refers to it.
    material->deleteObject();
}

TEST_F(SceneSpaceTest, APolyhedralZoneDrawsItsFaces)
{
    ScenePolyhedralZone zone;
    PolyhedronImpl shape;
    for (const Point3F& p : {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1)})
        shape.mPointList.push_back(p);
    for (const Plane3F& plane : {Plane3F(1, 0, 0, 0), Plane3F(0, 1, 0, 0), Plane3F(0, 0, 1, 0)})
        shape.mPlaneList.push_back(plane);
    // Only the second vertex and face index are set here; the first ones keep the defaults of the
    // type.
    PolyhedronEdge edge;
    edge.vertex[1] = 1;
    edge.face[1] = 1;
    shape.mEdgeList.push_back(edge);
    zone.setPolyhedron(shape);
    gEditingMission = true;
    EXPECT_EQ(renderSpace(zone), 1u);
    ASSERT_FALSE(mDevice.draws.empty());
    // The outline follows the polyhedron's edge list instead of the six faces of a box, so a
    // single edge gives a single line.
    EXPECT_EQ(mDevice.draws.back().type, GFXLineList);
    EXPECT_EQ(mDevice.draws.back().primitiveCount, 1u);
}
