// Terrain cells on the recorded Direct3D 9 device: the quadtree and its
// buffers, holes and their own index buffers, layer masks, the level of
// detail, and the render instances a block submits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "materials/materialPassSupport.h"
#include "renderInstance/renderPassManager.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "shadergen/hlsl/terrFeatureHLSL.h"
#include "support/logCapture.h"
#include "support/testPaths.h"
#include "terrain/terrCell.h"
#include "terrain/terrCellMaterial.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

namespace
{
/// The terrain bin, keeping what it was given.
class CellCatcher : public RenderTerrainMgr
{
public:
    void pushElement(RenderInst* inst) override
    {
        seen.push_back(static_cast<TerrainCellRenderInst*>(inst));
        RenderTerrainMgr::pushElement(inst);
    }
    std::vector<TerrainCellRenderInst*> seen;
};

/// A render pass whose terrain bin keeps what it was given; it goes with
/// the scope.
struct CatchingPass
{
    CatchingPass()
    {
        added = pass->addToSim();
        pass->addManager(bin);
    }
    ~CatchingPass()
    {
        pass->clearFrame();
        pass->deleteObject();
    }
    CatchingPass(const CatchingPass&) = delete;
    CatchingPass& operator=(const CatchingPass&) = delete;
    RenderPassManager* pass = new RenderPassManager;
    CellCatcher* bin = new CellCatcher;
    bool added = false;
};

void countCells(const TerrCell* cell, std::uint32_t& cells, std::uint32_t& withBuffers, std::uint32_t& leaves)
{
    ++cells;
    if (const_cast<TerrCell*>(cell)->getVertexBuffer().getPointer())
        ++withBuffers;
    if (!cell->getChild(0))
        ++leaves;
    for (std::uint32_t i = 0; i < 4; ++i)
        if (cell->getChild(i))
            countCells(cell->getChild(i), cells, withBuffers, leaves);
}

class TerrainCellTest : public ::testing::Test
{
protected:
    TerrainCellTest()
    {
        mWorld.folder.write("shaders/common/terrain/terrain.hlsl",
                            test::ShaderGenScope::readFile(std::string(test::dataFolder()) +
                                                           "/terrain/shaders/common/terrain/terrain.hlsl"));
        registerTerrainFeatures(Direct3D9);
        EXPECT_TRUE(test::writePng(mWorld.folder.path("celldetail112.png"), 4, 4, ColorI(128, 128, 128)));
        test::MaterialWorld::eval("new TerrainMaterial() { internalName = \"cellTest112\"; detailMap = \"" +
                                  mWorld.folder.path("celldetail112.png") + "\"; };");
    }
    ~TerrainCellTest() override
    {
        mBlock.reset();
        TerrainBlock::smLODScale = 1.0f;
    }

    /// A block over a size x size file, heights 10 m, layer layer(x, y).
    template <class Layer>
    TerrainBlock* makeBlock(std::uint32_t size, Layer layer)
    {
        TerrainFile file;
        file.mMaterials.push_back(TerrainMaterial::lookupOrCreate("cellTest112"));
        file.setSize(size);
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
            {
                file.setHeight(x, y, 320);
                file.setLayerIndex(x, y, std::uint8_t(layer(x, y)));
            }
        const std::string path = mWorld.folder.path("cells" + std::to_string(size) + ".ter");
        EXPECT_TRUE(file.save(path.c_str()));
        mBlock = std::make_unique<TerrainBlock>();
        EXPECT_TRUE(mBlock->setFile(String(path.c_str())));
        mBlock->_rebuildQuadtree();
        return mBlock.get();
    }
    TerrainBlock* makeBlock(std::uint32_t size)
    {
        return makeBlock(size, [](std::uint32_t, std::uint32_t) { return 0; });
    }

    /// A view from (x, y, z) looking along +y, down by pitch radians.
    static SceneCameraView viewFrom(const Point3F& eye, float farDist = 4000.0f)
    {
        MatrixF camera(true);
        camera.setPosition(eye);
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, farDist, camera);
        MatrixF worldToCamera = camera;
        worldToCamera.inverse();
        return SceneCameraView(RectI(0, 0, 200, 200), frustum, worldToCamera, MatrixF(true));
    }

    test::MaterialPassWorld mWorld{"terrcell112"};
    std::unique_ptr<TerrainBlock> mBlock;
};
} // namespace

TEST_F(TerrainCellTest, QuadtreeOfA1024Terrain)
{
    TerrainBlock* block = makeBlock(1024);
    TerrCell* root = block->getRootCell();
    ASSERT_NE(root, nullptr);
    std::uint32_t cells = 0, withBuffers = 0, leaves = 0;
    countCells(root, cells, withBuffers, leaves);
    EXPECT_EQ(cells, 341u);
    EXPECT_EQ(withBuffers, 340u);
    EXPECT_EQ(leaves, 256u);
    EXPECT_EQ(root->getVertexBuffer().getPointer(), nullptr);
    TerrCell* child = root->getChild(3);
    EXPECT_EQ(child->getOrigin(), Point2I(512, 512));
    EXPECT_EQ(child->getSize(), 512u);
    EXPECT_EQ(child->getLevel(), 1u);
    ASSERT_NE(child->getVertexBuffer().getPointer(), nullptr);
    EXPECT_EQ(child->getVertexBuffer()->mNumVerts, 4485u);
    EXPECT_EQ(child->getPrimitiveBuffer().getPointer(), nullptr);

    GFXPrimitiveBuffer* shared = block->getSharedIndexBuffer().getPointer();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->mIndexCount, 26112u);
    const std::uint16_t* indices = shared->lock(0, 26112);
    ASSERT_NE(indices, nullptr);
    // Square (0, 0) splits one way, square (1, 0) the other; the first skirt
    // segment hangs under the first grid edge.
    const std::uint16_t expected[] = {0, 65, 66, 0, 66, 1, 2, 1, 66, 2, 66, 67};
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
    EXPECT_EQ(indices[64 * 64 * 6], 4225);
    EXPECT_EQ(indices[64 * 64 * 6 + 1], 0);
    EXPECT_EQ(indices[64 * 64 * 6 + 2], 1);
    shared->unlock();

    // Skirts hang one step (8 squares at level 1) below their edge.
    auto* vertices = static_cast<const float*>(child->getVertexBuffer()->lock(0, 4485));
    ASSERT_NE(vertices, nullptr);
    EXPECT_FLOAT_EQ(vertices[2], 10.0f);
    EXPECT_FLOAT_EQ(vertices[4225 * 8 + 2], 2.0f);
    EXPECT_FLOAT_EQ(vertices[1 * 8 + 0], 520.0f);
    child->getVertexBuffer()->unlock();
}

TEST_F(TerrainCellTest, AHoleTakesItsSquareAndSkirtAndPaintingOverGivesItBack)
{
    TerrainBlock* block = makeBlock(128);
    TerrCell* leaf = block->getRootCell()->getChild(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_FALSE(leaf->hasHoles());

    block->getFile()->setLayerIndex(5, 0, TerrainFile::HoleLayer);
    block->updateGridMaterials(Point2I(5, 0), Point2I(6, 1));
    ASSERT_TRUE(leaf->hasHoles());
    ASSERT_NE(leaf->getPrimitiveBuffer().getPointer(), nullptr);
    // The square and the outer skirt segment of its edge.
    EXPECT_EQ(leaf->getPrimitiveCount(), 8704u - 4u);
    EXPECT_EQ(block->getRootCell()->getChild(1)->getPrimitiveBuffer().getPointer(), nullptr);

    block->getFile()->setLayerIndex(5, 0, 0);
    block->updateGridMaterials(Point2I(5, 0), Point2I(6, 1));
    EXPECT_FALSE(leaf->hasHoles());
    EXPECT_EQ(leaf->getPrimitiveBuffer().getPointer(), nullptr);
}

TEST_F(TerrainCellTest, LayerValuesAbove63SetNoBit)
{
    const auto layer = [](std::uint32_t x, std::uint32_t) -> std::uint32_t
    {
        if (x >= 8 && x < 16)
            return 3;
        return x < 40 ? 64 : 200;
    };
    TerrainBlock* block = makeBlock(128, layer);
    EXPECT_EQ(block->getRootCell()->getChild(0)->getLayerMask(), std::uint64_t(1) << 3);
    // Its last column reads the terrain's first one, which holds 64.
    EXPECT_EQ(block->getRootCell()->getChild(1)->getLayerMask(), 0u);
    EXPECT_EQ(block->getRootCell()->getLayerMask(), std::uint64_t(1) << 3);
}

TEST_F(TerrainCellTest, LevelOfDetail)
{
    TerrainBlock* block = makeBlock(1024);
    Vector<TerrCell*> cells;
    // lodScale 0 refines everything to the leaves.
    TerrainBlock::smLODScale = 0.0f;
    block->getRootCell()->collectVisibleCells(nullptr, Point3F(0, 0, 0), cells);
    EXPECT_EQ(cells.size(), 256u);
    for (TerrCell* cell : cells)
        EXPECT_EQ(cell->getSize(), 64u);

    // From far away the four children are fine as they are.
    TerrainBlock::smLODScale = 1.0f;
    cells.clear();
    block->getRootCell()->collectVisibleCells(nullptr, Point3F(512, 512, 1.0e6f), cells);
    EXPECT_EQ(cells.size(), 4u);
}

TEST_F(TerrainCellTest, SubmissionPicksMaterialsByDistanceAndSkipsShadowsWhenAsked)
{
    TerrainBlock* block = makeBlock(1024);
    // The detail distance (50 m) reaches the near cells.
    block->_updateMaterials();
    CatchingPass guard;
    ASSERT_TRUE(guard.added);
    RenderPassManager* pass = guard.pass;
    CellCatcher* bin = guard.bin;
    SceneManager scene(true);
    test::LogCapture log;
    for (int frame = 0; frame < 2; ++frame)
    {
        // No zone traversal ran: the cells are tested against the frustum.
        SceneRenderState diffuse(&scene, SPT_Diffuse, viewFrom(Point3F(32, -10, 40)), pass);
        diffuse.getCullingContext().disableZoneCulling(true);
        block->submitCells(&diffuse);
        if (frame == 0)
        {
            bin->seen.clear();
            pass->clearFrame();
        }
    }
    // The first submission of any pass looks for the shadow material; a
    // missing one is named once, not at every frame.
    std::size_t named = 0;
    for (const test::LoggedLine& line : log.lines())
        named += line.text == "MaterialManager: Unable to find material 'AL_DefaultShadowMaterial'";
    EXPECT_EQ(named, 1u);
    ASSERT_FALSE(bin->seen.empty());
    std::uint32_t own = 0, base = 0;
    for (TerrainCellRenderInst* inst : bin->seen)
    {
        EXPECT_EQ(inst->prim.numVertices, 4485u);
        EXPECT_EQ(inst->prim.numPrims, 8704u);
        EXPECT_EQ(inst->primBuff, &block->getSharedIndexBuffer());
        EXPECT_EQ(inst->primaryKey, 1u);
        if (inst->cellMat == block->getBaseMaterial())
            ++base;
        else
            ++own;
    }
    EXPECT_GT(own, 0u);
    EXPECT_GT(base, 0u);

    bin->seen.clear();
    pass->clearFrame();
    {
        // Shadow passes submit too; the block has stopped looking for the
        // material.
        test::LogCapture shadowLog;
        SceneRenderState shadow(&scene, SPT_Shadow, viewFrom(Point3F(32, -100, 200)), pass);
        shadow.getCullingContext().disableZoneCulling(true);
        block->submitCells(&shadow);
        EXPECT_FALSE(bin->seen.empty());
        pass->clearFrame();
        for (const test::LoggedLine& line : shadowLog.lines())
            EXPECT_NE(line.text, "MaterialManager: Unable to find material 'AL_DefaultShadowMaterial'");
    }
    bin->seen.clear();
    block->setDataField(StringTable::get().insert("castShadows"), nullptr, "0");
    {
        SceneRenderState shadow(&scene, SPT_Shadow, viewFrom(Point3F(32, -100, 200)), pass);
        shadow.getCullingContext().disableZoneCulling(true);
        block->submitCells(&shadow);
    }
    EXPECT_TRUE(bin->seen.empty());
}

// A change of the terrain's materials (a material added, another file)
// rebuilds the detail materials, which releases the cell materials, the
// base one too: the next pass still draws every cell with a material.
TEST_F(TerrainCellTest, CellsDrawnAfterTheMaterialsChangedHaveTheirMaterial)
{
    TerrainBlock* block = makeBlock(256);
    CatchingPass guard;
    ASSERT_TRUE(guard.added);
    RenderPassManager* pass = guard.pass;
    CellCatcher* bin = guard.bin;
    SceneManager scene(true);
    for (const ScenePassType type : {SPT_Reflect, SPT_Diffuse})
        for (int change = 0; change < 2; ++change)
        {
            SCOPED_TRACE(type == SPT_Reflect ? "reflection" : "diffuse");
            if (change)
                block->addMaterial("cellTest112");
            bin->seen.clear();
            SceneRenderState state(&scene, type, viewFrom(Point3F(32, -10, 40)), pass);
            state.getCullingContext().disableZoneCulling(true);
            block->submitCells(&state);
            ASSERT_FALSE(bin->seen.empty());
            for (TerrainCellRenderInst* inst : bin->seen)
                EXPECT_NE(inst->cellMat, nullptr);
            EXPECT_NE(block->getBaseMaterial(), nullptr);
            pass->clearFrame();
        }
}

TEST_F(TerrainCellTest, SmallTerrainsDrawOneLeafOrNothing)
{
    // 64 x 64: the root is one leaf that draws itself.
    TerrainBlock* block = makeBlock(64);
    TerrCell* root = block->getRootCell();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChild(0), nullptr);
    EXPECT_NE(root->getVertexBuffer().getPointer(), nullptr);
    Vector<TerrCell*> cells;
    root->collectVisibleCells(nullptr, Point3F(0, 0, 0), cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], root);

    // Below one cell nothing is drawn, with one warning.
    test::LogCapture log;
    block = makeBlock(32);
    EXPECT_EQ(block->getRootCell(), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "TerrainBlock::_rebuildQuadtree - a terrain of 32 samples is below the 64 of one cell; "
                     "it is not drawn."));
}

TEST_F(TerrainCellTest, ZoneBitsFollowTheScenesZones)
{
    TerrainBlock* block = makeBlock(256);
    SceneManager scene(true);
    // One zone round the first leaf, reaching two squares into its
    // neighbours.
    SceneSimpleZone zone;
    zone.setScale(Point3F(71.0f, 71.0f, 200.0f));
    MatrixF at(true);
    at.setPosition(Point3F(30.5f, 30.5f, 0.0f));
    zone.setTransform(at);
    scene.registerSceneObject(&zone);
    scene.getZoneManager()->updateZoningState();
    ASSERT_GT(zone.getFirstZoneId(), 0);
    const std::uint32_t id = std::uint32_t(zone.getFirstZoneId());

    TerrCell* root = block->getRootCell();
    root->updateZoneMask(scene.getZoneManager());
    struct Case
    {
        const char* what;
        const TerrCell* cell;
        bool inZone;
        bool interiorOnly;
    };
    const Case cases[] = {
        {"first leaf", root->getChild(0)->getChild(0), true, true},
        {"its neighbour", root->getChild(0)->getChild(1), true, false},
        {"their parent", root->getChild(0), true, false},
        {"far quarter", root->getChild(3), false, false},
        {"root", root, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.cell->hasZone(id), c.inZone) << c.what;
        EXPECT_EQ(c.cell->isInteriorOnly(), c.interiorOnly) << c.what;
        EXPECT_FALSE(c.cell->hasZone(0)) << c.what;
    }
    scene.unregisterSceneObject(&zone);
}
