// The shape item type: the wind feature only for swaying types with vertex
// colours, the detail chosen at the distance over the scale, one batch per
// imposter in a cell and none for a shape without one, the imposter
// vertices a batch writes, the reloads of an edited or touched shape file
// that discard every batch, and the shadow pass that takes imposter batches
// only while imposters may cast shadows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "core/strings/stringTable.h"
#include "core/util/path.h"
#include "forest/forest.h"
#include "forest/forestFixture.h"
#include "forest/render/tsForestItemData.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "materials/materialPassSupport.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "support/tsCollisionFixture.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// A trunk of radius about 2 shown by detail 0 above 8 pixels, and a
/// billboard detail down to 2 pixels when asked; vertex colours when asked.
std::string shapeItemBytes(bool billboard, bool colours, float height = 4.0f)
{
    // The box stands on z 0 and is `height` tall, so the loaded type's object box reports `height`
    // as its top. The reload test uses that to tell which file was read.
    const Point3F min(-0.5f, -0.5f, 0.0f);
    const Point3F max(0.5f, 0.5f, height);
    test::ShapeBuilder b;
    const std::int32_t root = b.node("root");
    const std::int32_t visible = b.subShape();
    TSMesh* mesh = test::makeBoxMesh(min, max);
    if (colours)
    {
        // The built vertex array drops the source arrays: a fresh mesh over
        // the box's corners, with colours, built when the file is read.
        std::vector<Point3F> p;
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // binary 101, which gives max.x, min.y, max.z.
        for (int i = 0; i < 8; ++i)
            p.push_back(Point3F((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z));
        auto* coloured = new TSMesh;
        coloured->positions = p;
        coloured->normals.assign(p.size(), Point3F(0, 0, 1));
        coloured->texCoords.assign(p.size(), Point2F(0, 0));
        coloured->colors.assign(p.size(), ColorI(255, 128, 0, 255));
        // Two triangles for the bottom face, corners 0 to 3, and two for the top face, corners 4
        // to 7. These 12 indices are the range the primitive below names, so the two must change
        // together.
        coloured->indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7};
        coloured->primitives.push_back({0, 12, MeshPrimitive::Triangles});
        coloured->frameCount = coloured->matFrameCount = 1;
        // One frame of 8 vertices. The count must equal the number of positions, which the
        // normals, texture coordinates and colours match as well.
        coloured->frameVertexCount = 8;
        coloured->updateBounds();
        // The box mesh has not been given to the builder yet, so it is freed here, and the
        // coloured mesh takes its place in the call to object below.
        delete mesh;
        mesh = coloured;
    }
    // From here on both kinds of mesh take the same path, so the colours are the one difference
    // between a coloured and a plain shape of equal height.
    b.object("Trunk", root, mesh);
    b.detail("detail8", visible, 8);
    // A sub shape of -1 marks a detail without meshes. The loops that attach an imposter search
    // for a negative number to find this detail.
    if (billboard)
        b.detail("bb2", -1, 2);
    b.shape->bounds = Box3F(min, max);
    // The radius is stated rather than worked out from the box, whose half diagonal at height 4
    // would be about 2.12. The expected imposter values stay round numbers this way.
    b.shape->radius = 2.0f;
    b.shape->materialList = std::make_unique<TSMaterialList>();
    b.shape->materialList->push_back("bark", TSMaterialList::S_Wrap | TSMaterialList::T_Wrap);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(b.finish());
    // Built from a pair of iterators, so zero bytes inside the shape data are kept. Building from
    // a char pointer would stop at the first of them.
    return std::string(bytes.begin(), bytes.end());
}

// Gives each test a registered forest with no items and a folder for shape files. Types made
// through shapeType are kept in mTypes and deleted in TearDown, and a test that makes a type
// itself has to add it there.
class TSForestItemDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The forest is opened on an empty data file, so the items a test plants are the only ones
        // its cells and batches can hold.
        ForestData empty;
        ASSERT_TRUE(ForestDataFile::write(empty, mFolder.path("items.forest").c_str()));
        mForest = new Forest;
        ASSERT_TRUE(mForest->setDataFile(mFolder.path("items.forest").c_str()));
        ASSERT_TRUE(mForest->addToSim());
    }
    void TearDown() override
    {
        // The forest goes first because its planted items point at the types. Deleting the types
        // first would leave the forest with items whose type is gone.
        mForest->deleteObject();
        for (TSForestItemData* type : mTypes)
            type->deleteObject();
    }
    // Writes a shape file named after the type, registers the type, loads its shape and attaches
    // an imposter where the shape has a billboard detail. Two types of different names therefore
    // never share a shape file, even when the bytes are equal.
    TSForestItemData* shapeType(const char* name, bool billboard, bool colours = false,
                                float windScale = 0.0f)
    {
        const std::string file = std::string(name) + ".dts";
        mFolder.write(file, shapeItemBytes(billboard, colours));
        auto* type = new TSForestItemData;
        type->assignName(name);
        // Set before the resources are loaded, because the choice of the wind feature for the
        // shape instance depends on it.
        type->windScale = windScale;
        type->shapeFile = StringTable::get().insert(mFolder.path(file).c_str());
        EXPECT_TRUE(type->addToSim());
        mTypes.push_back(type);
        // The shape has to be loaded before giveImposter, which works on the type's loaded shape
        // and does nothing when there is none.
        type->ensureResources();
        giveImposter(type);
        return type;
    }
    /// Without a drawing device shapes make no imposters: one of our own
    /// at the billboard detail, without pictures or material.
    static void giveImposter(TSForestItemData* type)
    {
        TSShape* shape = type->getShape();
        if (!shape)
            return;
        for (std::size_t i = 0; i < shape->details.size(); ++i)
            if (shape->details[i].subShapeNum < 0)
            {
                // The list is indexed by detail number. With the billboard as detail 1 it grows to
                // two entries, and entry 0 stays empty because detail 0 is drawn as a mesh.
                shape->billboardDetails.resize(i + 1);
                shape->billboardDetails[i] =
                    std::make_unique<TSLastDetail>(shape, "", 4, 0, 0.0f, false, 0, 32);
            }
    }
    // Plants one item of scale 1 for each entry, at y 10 and x 10, 13, 16 and so on, close enough
    // together to share one root cell. A type listed twice gets two items. The returned cell
    // belongs to the forest data.
    ForestCell* plantedCell(const std::vector<TSForestItemData*>& types)
    {
        float x = 10.0f;
        for (TSForestItemData* type : types)
        {
            EXPECT_NE(mForest->getData()->addItem(ForestItem::takeNextKey(), type,
                                                  test::transformAt(x, 10.0f), 1.0f),
                      nullptr);
            x += 3.0f;
        }
        std::vector<ForestCell*> roots;
        mForest->getData()->getCells(&roots);
        // ASSERT macros need a void function, so a wrong count is recorded here and an empty list
        // gives null, which the callers check with an ASSERT of their own.
        EXPECT_EQ(roots.size(), 1u);
        return roots.empty() ? nullptr : roots[0];
    }

    // Members are built in this order and destroyed in reverse, so the folder goes first and the
    // script engine last. TearDown runs before that, while the kernel and the device still exist
    // for deleting the forest and the types.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GFXRecordingDevice mDevice;
    test::MountedFolder mFolder{"tsforestitem"};
    Forest* mForest = nullptr;
    std::vector<TSForestItemData*> mTypes;
};
} // namespace

TEST_F(TSForestItemDataTest, OnlySwayingTypesWithVertexColoursTakeTheWindFeature)
{
    // The first row meets both conditions. Each of the others drops exactly one, so neither the
    // colours nor the wind scale is enough alone.
    struct Case
    {
        const char* name;
        bool colours;
        float windScale;
        bool own;
    } cases[] = {
        {"tsfiSway", true, 1.0f, true},
        {"tsfiStill", true, 0.0f, false},
        {"tsfiPlain", false, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TSForestItemData* type = shapeType(c.name, false, c.colours, c.windScale);
        TSShapeInstance* instance = type->getShapeInstance();
        ASSERT_NE(instance, nullptr);
        // Confirms that the colours survived writing and reading the file. Without this, a lost
        // colour array could pass for a correct refusal of the wind feature.
        EXPECT_EQ(type->getShape()->vertexLayout.hasColor(), c.colours);
        EXPECT_NE(instance->getMaterialList(), nullptr);
        // A second request returns the same instance, so a material list set up on it is still
        // there for later draws.
        EXPECT_EQ(type->getShapeInstance(), instance);
        // The wind feature set lives in a material list of the instance's own.
        EXPECT_EQ(instance->ownMaterialList(), c.own);
    }
}

TEST_F(TSForestItemDataTest, AnItemOfScaleTwoChoosesItsDetailAsAtHalfTheDistance)
{
    TSForestItemData* type = shapeType("tsfiScaled", true);
    ForestItem one;
    one.dataBlock = type;
    one.scale = 1.0f;
    // Copied before its scale is changed, so the two items differ in nothing but the scale.
    ForestItem two = one;
    two.scale = 2.0f;
    bool near = false;
    bool far = false;
    // At 0.5 the first item is compared with the second at 1.0. Dividing 1.0 by the scale 2 gives
    // 0.5 again, so both must make the same choice.
    for (float distance : {0.05f, 0.1f, 0.3f, 0.5f, 1.0f, 2.0f, 10.0f})
    {
        SCOPED_TRACE(distance);
        const bool imposter = type->isImposterAt(nullptr, one, distance);
        EXPECT_EQ(type->isImposterAt(nullptr, two, 2.0f * distance), imposter);
        near |= !imposter;
        far |= imposter;
    }
    // An answer that never changed would satisfy every comparison above. Both a mesh and an
    // imposter must have been chosen somewhere in the range for the test to mean anything.
    EXPECT_TRUE(near && far);
}

TEST_F(TSForestItemDataTest, ACellBatchesEachImposterOnceAndNotAShapeWithout)
{
    TSForestItemData* first = shapeType("tsfiBatchA", true);
    // Equal in content to the first type's shape but loaded from its own file, so it has an
    // imposter of its own and needs a separate batch.
    TSForestItemData* second = shapeType("tsfiBatchB", true);
    TSForestItemData* without = shapeType("tsfiNoImposter", false);
    ASSERT_NE(first->getImposter(), nullptr);
    EXPECT_EQ(without->getImposter(), nullptr);
    EXPECT_EQ(without->createBatch(), nullptr);
    // The first type is planted twice, with other types between, so its second item has to find
    // the batch already made for the first.
    ForestCell* cell = plantedCell({first, second, without, first});
    ASSERT_NE(cell, nullptr);
    cell->buildBatches();
    ASSERT_EQ(cell->getBatches().size(), 2u);
    std::size_t items = 0;
    for (const auto& batch : cell->getBatches())
        items += batch->getItems().size();
    // Two items in the first type's batch and one in the second's. The item without an imposter is
    // in neither.
    EXPECT_EQ(items, 3u);
}

TEST_F(TSForestItemDataTest, ABatchWritesSixImposterVerticesAnItem)
{
    TSForestItemData* type = shapeType("tsfiVertices", true);
    ForestCell* cell = plantedCell({type, type});
    ASSERT_NE(cell, nullptr);
    cell->buildBatches();
    ASSERT_EQ(cell->getBatches().size(), 1u);
    // The cell stores batches by their general type. The cast holds because the cell contains
    // shape items only.
    auto* batch = static_cast<TSForestCellBatch*>(cell->getBatches()[0].get());
    SceneManager scene(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.5f, 1.0f, 0.1f, 1000.0f, MatrixF(true));
    auto* pass = new RenderPassManager;
    SceneRenderState state(&scene, SPT_Diffuse,
                           SceneCameraView(RectI(0, 0, 100, 100), frustum, MatrixF(true), MatrixF(true)),
                           pass);
    // The buffer is fetched after this call, since rendering is what fills it. The imposter has no
    // material here, so the test looks at the vertices and not at what reaches the pass.
    batch->render(&state);
    GFXVertexBuffer* buffer = batch->getVertexBuffer().getPointer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->mNumVerts, 12u);
    auto* vertices = static_cast<const ImposterVertexRecord*>(buffer->lock(0, 12));
    ASSERT_NE(vertices, nullptr);
    // Two triangles, 0 1 2 and 2 3 0, which share the edge between corners 0 and 2. The pattern
    // starts again at vertex 6 for the second item.
    const float corners[6] = {0, 1, 2, 2, 3, 0};
    for (std::uint32_t i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const ImposterVertexRecord& v = vertices[i];
        EXPECT_EQ(v.corner, corners[i % 6]);
        // The middle of a box that reaches from z 0 to z 4, for an item standing on the ground.
        EXPECT_FLOAT_EQ(v.center.z, 2.0f);
        EXPECT_FLOAT_EQ(v.params[0], 2.0f);
        EXPECT_FLOAT_EQ(v.params[1], 1.0f);
        EXPECT_EQ(v.upVec, Point3F(0, 0, 1));
        EXPECT_EQ(v.rightVec, Point3F(1, 0, 0));
    }
    // The items keep the order they were planted in: vertices 0 to 5 belong to the one at x 10,
    // vertices 6 to 11 to the one at x 13.
    EXPECT_FLOAT_EQ(vertices[0].center.x, 10.0f);
    EXPECT_FLOAT_EQ(vertices[6].center.x, 13.0f);
    buffer->unlock();
    delete pass;
}

TEST_F(TSForestItemDataTest, AnEditedOrTouchedShapeFileReloadsAndDropsTheBatches)
{
    TSForestItemData* type = shapeType("tsfiReload", true);
    ForestCell* cell = plantedCell({type});
    ASSERT_NE(cell, nullptr);
    cell->buildBatches();
    ASSERT_EQ(cell->getBatches().size(), 1u);

    // Height 6 instead of 4, so the object box shows whether the new file was really loaded.
    mFolder.write("tsfiOther.dts", shapeItemBytes(true, false, 6.0f));
    type->shapeFile = StringTable::get().insert(mFolder.path("tsfiOther.dts").c_str());
    // Assigning shapeFile changes just the name. This call, made after an edit, loads the new
    // shape and has the forest drop its batches.
    type->inspectPostApply();
    EXPECT_FLOAT_EQ(type->getObjectBox().maxExtents.z, 6.0f);
    EXPECT_TRUE(cell->getBatches().empty());

    // The reloaded shape has no imposter yet. Without a new one buildBatches would make no batch,
    // and the second check for an empty list would prove nothing.
    giveImposter(type);
    cell->buildBatches();
    ASSERT_EQ(cell->getBatches().size(), 1u);
    mFolder.write("tsfiOther.dts", shapeItemBytes(true, false, 3.0f));
    // The path stays the same and only the content changes. The notice is sent by hand, so the
    // test does not depend on a file watcher or on file times.
    ResourceManager::get().notifiedFileChanged(Quenor::Path(type->shapeFile.c_str()), false);
    EXPECT_FLOAT_EQ(type->getObjectBox().maxExtents.z, 3.0f);
    EXPECT_TRUE(cell->getBatches().empty());
}

TEST_F(TSForestItemDataTest, AMissingShapeFileLeavesItsItemsUndrawnAndUnbatched)
{
    // Made by hand because shapeType would write the file that has to be missing here.
    auto* type = new TSForestItemData;
    type->assignName("tsfiMissing");
    type->shapeFile = StringTable::get().insert(mFolder.path("nowhere.dts").c_str());
    ASSERT_TRUE(type->addToSim());
    // Recorded after registration succeeded, so TearDown deletes the type along with any others.
    mTypes.push_back(type);
    type->loadResources();
    EXPECT_EQ(type->getObjectBox(), Box3F(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(type->getShapeInstance(), nullptr);
    EXPECT_EQ(type->createBatch(), nullptr);
    ForestItem item;
    item.dataBlock = type;
    item.scale = 1.0f;
    // Distance cannot turn a type without a shape into an imposter, and the question must be
    // answerable without one.
    EXPECT_FALSE(type->isImposterAt(nullptr, item, 100.0f));
    ShapeRenderState state;
    EXPECT_FALSE(type->renderItem(state, item));
}

namespace
{
/// A colour sheet of one colour at the folder's file, dated a minute after
/// now, so that an imposter takes it as current and builds its material.
void writeCurrentImposterSheet(const test::MountedFolder& folder, const std::string& relative)
{
    GBitmap sheet(64, 64, true, GFXFormatR8G8B8A8);
    sheet.fill(ColorI(40, 140, 50, 255));
    std::unique_ptr<DDSFile> dds(DDSFile::fromBitmap(&sheet));
    // A failed ASSERT leaves this helper but not the test that called it. The test finds out
    // later, when it requires the imposter's material.
    ASSERT_TRUE(dds && dds->compressToDXT(GFXFormatDXT3));
    {
        // The inner scope closes the stream before the file is dated. A write or close after that
        // could set the time back to now.
        std::unique_ptr<FileStream> stream(
            FileStream::createAndOpen(String(folder.path(relative).c_str()), Quenor::FS::AccessMode::Write));
        ASSERT_TRUE(stream && dds->write(*stream));
    }
    std::filesystem::last_write_time(folder.native(relative),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::minutes(1));
}
} // namespace

// With a material on the imposter and on the trunk, what reaches a pass is
// the switch's doing and not a missing material.
TEST(TSForestItemDataShadow, ImposterBatchesDrawIntoAShadowPassOnlyWhileImpostersCastShadows)
{
    test::MaterialPassWorld world{"tsforestshadow"};
    world.eval("new Material(WarningMaterial);");
    world.folder.write("tree.dts", shapeItemBytes(true, false));
    auto* type = new TSForestItemData;
    type->assignName("tsfiShadow");
    type->shapeFile = StringTable::get().insert(world.folder.path("tree.dts").c_str());
    ASSERT_TRUE(type->addToSim());
    // Named after the shape file with a suffix, and written before the imposter's update below,
    // which looks for it there.
    writeCurrentImposterSheet(world.folder, "tree.dts.imposter.dds");
    type->ensureResources();
    TSShape* shape = type->getShape();
    ASSERT_NE(shape, nullptr);
    for (std::size_t i = 0; i < shape->details.size(); ++i)
        if (shape->details[i].subShapeNum < 0)
        {
            shape->billboardDetails.resize(i + 1);
            // Unlike the fixture's imposter, this one gets the shape's path, so that its update
            // can find the sheet and build a material.
            shape->billboardDetails[i] = std::make_unique<TSLastDetail>(
                shape, String(world.folder.path("tree.dts").c_str()), 4, 0, 0.0f, false, 0, 32);
            shape->billboardDetails[i]->update(false);
        }
    TSLastDetail* imposter = type->getImposter();
    ASSERT_NE(imposter, nullptr);
    // Without a material a count of 0 in the shadow pass could come from that instead of from the
    // switch, so the test stops here.
    ASSERT_NE(imposter->getMatInstance(), nullptr);

    auto batch = std::make_unique<TSForestCellBatch>(imposter);
    ForestItem item;
    item.key = ForestItem::takeNextKey();
    item.dataBlock = type;
    item.transform = test::transformAt(0.0f, 20.0f);
    item.scale = 1.0f;
    // The box has to be filled in by hand because no forest adds this item. A tree one unit wide
    // and 4 tall at y 20 reaches from y 19.5 to 20.5.
    item.worldBox = Box3F(-0.5f, 19.5f, 0.0f, 0.5f, 20.5f, 4.0f);
    ASSERT_TRUE(batch->add(item));
    // The same tree at y 3, near enough to the camera to be drawn as a mesh. It is not added to
    // the batch.
    ForestItem close = item;
    close.transform = test::transformAt(0.0f, 3.0f);

    SceneManager scene(true);
    ViewFrustum frustum;
    MatrixF camera(true);
    camera.setPosition(Point3F(0.0f, 0.0f, 2.0f));
    frustum.setFromFov(false, 1.5f, 1.0f, 0.1f, 1000.0f, camera);
    const SceneCameraView view(RectI(0, 0, 100, 100), frustum, camera, camera);
    // The switch is static and outlives this test. The loop uses EXPECT only, so a failed check
    // still reaches the line that restores it.
    const bool saved = TSLastDetail::smCanShadow;
    // The switch changes the count in the shadow pass alone; both diffuse rows expect the batch to
    // be drawn.
    const struct
    {
        const char* what;
        ScenePassType pass;
        bool canShadow;
        std::int32_t batches;
    } cases[] = {
        {"diffuse", SPT_Diffuse, true, 1},
        {"diffuse, no imposter shadows", SPT_Diffuse, false, 1},
        {"shadow", SPT_Shadow, true, 1},
        {"shadow, no imposter shadows", SPT_Shadow, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TSLastDetail::smCanShadow = c.canShadow;
        // A new pass for each case starts its counts at zero, so nothing drawn by an earlier case
        // is counted again.
        auto* pass = new test::CountingRenderPass;
        SceneRenderState state(&scene, c.pass, view, pass);
        batch->render(&state);
        EXPECT_EQ(pass->count(RenderImposterMgr::RIT_ImposterBatch), c.batches);
        // The tree drawn whole is no imposter: it reaches every pass.
        ShapeRenderState shapeState(&state);
        EXPECT_TRUE(type->renderItem(shapeState, close));
        EXPECT_GT(pass->count(RenderPassManager::RIT_Mesh), 0);
        delete pass;
    }
    TSLastDetail::smCanShadow = saved;
    GFXDevice::get()->setWorldMatrix(MatrixF(true));
    // The batch points at an imposter owned by the type's shape, so it is released before the
    // type.
    batch.reset();
    type->deleteObject();
}
