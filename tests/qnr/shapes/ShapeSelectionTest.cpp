// A client shape's dynamic reflection (registered from its datablock, its
// box drawn into the reflection's occlusion query) and its selection
// silhouette on its own materials.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/gfxOcclusionQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/materialTestSupport.h"
#include "qnr/shapes/shapeBase.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/cubeReflector.h"
#include "scene/reflectorDesc.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shapeWorld.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Tests two effects of a client shape: the box it submits for its reflection's occlusion query and
// the highlight flags it sets on its materials. SelectionWorld prepares materials, a device, and a
// datablock shared by the shapes it makes and later deletes. QueryDevice hands out idle queries so
// that a reflector has one to refer to without a graphics card. OccluderBin sits in the render
// pass and keeps the submitted instances, which the first test inspects after prepareRender. The
// second test compares three shapes, since highlighting one must leave the others alone.
class IdleQuery : public GFXOcclusionQuery
{
public:
    bool begin() override { return true; }
    void end() override {}
    OcclusionQueryStatus getStatus(bool, std::uint32_t*) override { return Unset; }
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return "idle query"; }
};

class QueryDevice : public test::GFXRecordingDevice
{
public:
    GFXOcclusionQuery* createOcclusionQuery() override { return new IdleQuery; }
};

// Stores the pointers without owning or drawing them, so they may be read only while the pass that
// holds the instances lives.
class OccluderBin : public RenderBinManager
{
public:
    explicit OccluderBin(const RenderInstType& type) : RenderBinManager(type, 1.0f, 1.0f) {}
    void addElement(RenderInst* inst) override { kept.push_back(inst); }
    void render(SceneRenderState*) override {}
    std::vector<RenderInst*> kept;
};

/// Reaches the flag a reflector holds while it renders its own faces.
struct ReflectorRendering : CubeReflector
{
    // A derived class may name a protected member only through itself. The resulting pointer still
    // has the type of a CubeReflector member, so it can be applied to a reflector that is not a
    // ReflectorRendering.
    static void set(CubeReflector& reflector, bool rendering)
    {
        reflector.*(&ReflectorRendering::mIsRendering) = rendering;
    }
};

class SelectableShape : public ShapeBase
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
    // Dereferences the reflector without a check, so call it only on a client shape whose
    // datablock has a reflector description.
    void setReflectionRendering(bool rendering) { ReflectorRendering::set(*mCubeReflector, rendering); }
};

struct SelectionWorld
{
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. A failure here is reported but the test goes on.
    SelectionWorld()
    {
        // Materials for the shape's two targets, so that its lists hold
        // instances.
        EXPECT_NE(materials.manager.createMaterial("SbSelectionStone", "stone"), nullptr);
        EXPECT_NE(materials.manager.createMaterial("SbSelectionGlass", "glass"), nullptr);
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        folder.write("sel.dts", std::string(bytes.begin(), bytes.end()));
        data = new ShapeBaseData();
        data->shapeName = StringTable::get().insert(folder.path("sel.dts").c_str());
        EXPECT_TRUE(data->addToSim());
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
    }
    // Deletes the shapes first, as they refer to the datablock. The body runs before the members
    // are destroyed, so the device and the materials still exist.
    ~SelectionWorld()
    {
        for (ShapeBase* shape : shapes)
            shape->deleteObject();
        data->deleteObject();
    }
    // Sets the ghost flag before the datablock is given and the object is added, so both steps see
    // a client object. The world keeps the pointer and deletes the shape, so callers must not.
    ShapeBase* shape(bool client)
    {
        auto* made = new SelectableShape();
        if (client)
            made->makeGhost();
        EXPECT_TRUE(made->onNewDataBlock(data, false));
        EXPECT_TRUE(made->addToSim());
        shapes.push_back(made);
        return made;
    }

    test::MaterialWorld materials;
    QueryDevice device;
    test::MountedFolder folder{"sbselection"};
    ShapeBaseData* data = nullptr;
    std::vector<ShapeBase*> shapes;
};
} // namespace

TEST(ShapeSelection, AReflectingShapeSkipsItsOwnReflectionAndDrawsItsBoxIntoTheQuery)
{
    SelectionWorld world;
    auto* desc = new ReflectorDesc();
    ASSERT_TRUE(desc->addToSim());
    // Set before the shapes are made, because they read the description when they take the
    // datablock.
    world.data->reflectorDesc = desc;
    ShapeBase* server = world.shape(false);
    ShapeBase* client = world.shape(true);
    // Only a client object has a reflection to render.
    EXPECT_EQ(server->getCubeReflector(), nullptr);
    const CubeReflector* reflector = client->getCubeReflector();
    ASSERT_NE(reflector, nullptr);
    ASSERT_TRUE(reflector->isEnabled());
    EXPECT_EQ(reflector->getDesc(), desc);
    EXPECT_EQ(reflector->getObject(), client);
    ASSERT_NE(reflector->getOcclusionQuery(), nullptr);
    EXPECT_FALSE(reflector->isRendering());
    MatrixF at(true);
    at.setPosition(Point3F(3, 0, 0));
    client->setTransform(at);
    // Sets the render transform as well as the object's own, so both place the shape at x = 3.
    client->setRenderTransform(at);

    SceneManager scene(false);
    auto* pass = new RenderPassManager;
    auto* occluders = new OccluderBin(RenderPassManager::RIT_Occluder);
    pass->addManager(occluders);
    // While the reflection renders its faces the object leaves itself out.
    auto* selectable = static_cast<SelectableShape*>(client);
    selectable->setReflectionRendering(true);
    {
        SceneRenderState state(&scene, SPT_Diffuse, test::cameraOnYAxis(-10.0f), pass);
        client->prepareRender(&state);
    }
    EXPECT_TRUE(occluders->kept.empty());
    selectable->setReflectionRendering(false);
    // Runs both a reflection pass and a diffuse pass, yet a single occluder is expected: only one
    // of the two pass types may submit the box.
    for (const std::int32_t passType : {SPT_Reflect, SPT_Diffuse})
    {
        SceneRenderState state(&scene, passType, test::cameraOnYAxis(-10.0f), pass);
        client->prepareRender(&state);
    }
    ASSERT_EQ(occluders->kept.size(), 1u);
    // The bin was created for occluders, which is what tells the real type of the kept instance.
    const auto* occluder = static_cast<const OcclusionQueryRenderInst*>(occluders->kept[0]);
    EXPECT_EQ(occluder->query, reflector->getOcclusionQuery());
    EXPECT_FALSE(occluder->isSphere);
    // The transform moves without turning, so the box centre in the world is its centre in the
    // object plus (3, 0, 0).
    Point3F center = client->getObjBox().getCenter() + Point3F(3, 0, 0);
    EXPECT_LT((occluder->position - center).length(), 1e-4f);
    EXPECT_EQ(occluder->scale, client->getObjBox().getExtents());
    EXPECT_EQ(*occluder->orientation, at);

    // Removing the object gives the reflection up.
    client->removeFromScene();
    // Cleared before the datablock is applied again, so that no new reflector is made, and before
    // the description is deleted, so that the datablock keeps no pointer to it.
    world.data->reflectorDesc = nullptr;
    ASSERT_TRUE(client->onNewDataBlock(world.data, false));
    EXPECT_EQ(client->getCubeReflector(), nullptr);
    delete pass;
    desc->deleteObject();
}

TEST(ShapeSelection, TheSilhouetteMarksOnlyTheClientObjectsOwnMaterials)
{
    SelectionWorld world;
    ShapeBase* server = world.shape(false);
    ShapeBase* client = world.shape(true);
    ShapeBase* other = world.shape(true);
    // Builds one digit for each material instance, '1' when highlighted, so "10" would mean only
    // the first. A shape without an instance or a list gives empty text.
    const auto flags = [](ShapeBase* shape)
    {
        std::string text;
        TSShapeInstance* instance = shape->getShapeInstance();
        TSMaterialList* list = instance ? instance->getMaterialList() : nullptr;
        for (std::uint32_t i = 0; list && i < list->size(); ++i)
            if (BaseMatInstance* material = list->getMaterialInst(i))
                text += material->needsSelectionHighlighting() ? '1' : '0';
        return text;
    };
    // All three shapes come from one datablock. Without a list of its own, the client's highlight
    // could show on the other shape's materials too.
    ASSERT_TRUE(client->getShapeInstance()->ownMaterialList());
    // Also proves that both targets have an instance; missing ones would give a shorter text and
    // the later checks would say little.
    ASSERT_EQ(flags(client), "00");
    client->setSilhouette(true);
    EXPECT_EQ(flags(client), "11");
    EXPECT_EQ(flags(other), "00");
    server->setSilhouette(true);
    // Expects as many zeros as the server has flags, so it holds even if the server has no
    // material instances at all.
    EXPECT_EQ(flags(server), std::string(flags(server).size(), '0'));
    client->setSilhouette(false);
    EXPECT_EQ(flags(client), "00");
}
