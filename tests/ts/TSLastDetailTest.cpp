// Shape imposters without capturing: the picture set, sheet sizes and cells,
// the material rebuilt from sheets already cached beside the shape, the
// render instance, and bad or missing files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/stream/fileStream.h"
#include "gfx/D3D9/gfxD3D9Buffers.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/bitmap/ddsFile.h"
#include "materials/matInstance.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialPassSupport.h"
#include "materials/processedMaterial.h"
#include "module/moduleTestSupport.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderImposterMgr.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shim/d3d9/d3d9RecordingDevice.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"
#include "ts/tsLastDetail.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace fs = std::filesystem;

namespace
{
constexpr float kImposterPi = std::numbers::pi_v<float>;

// Rotations are built from sines and cosines, so elements are compared within 1e-5 instead of
// exactly. EXPECT lets the loop go on and report each element that differs.
void expectSameMatrix(const MatrixF& actual, const MatrixF& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

// The radius of 2 and the centre one unit up come back in later expectations, both in the detail's
// own fields and in the render instances. Details are given the raw pointer, so the shape has to
// outlive them.
std::unique_ptr<TSShape> makeImposterShape()
{
    auto shape = std::make_unique<TSShape>();
    shape->radius = 2.0f;
    shape->center = Point3F(0.0f, 0.0f, 1.0f);
    return shape;
}

/// A shape whose one detail is a billboard, its imposter updated from the
/// sheets cached under the path.
std::unique_ptr<TSShape> makeBillboardShape(const String& cachePath)
{
    std::unique_ptr<TSShape> shape = makeImposterShape();
    TSShape::Detail detail;
    // The negative sub shape number marks this detail as a billboard. It is entry 0 in details,
    // and its imposter is entry 0 in billboardDetails, the index that drawDetail is later called
    // with.
    detail.subShapeNum = -1;
    detail.size = 8.0f;
    shape->details.push_back(detail);
    // Four pictures around with no rows above or below and no poles, each 64 pixels wide, fit a
    // 128 x 128 sheet, the size the tests write to disk.
    shape->billboardDetails.push_back(
        std::make_unique<TSLastDetail>(shape.get(), cachePath, 4, 0, 10.0f, false, 0, 64));
    // Without forcing, update takes the sheets already on disk, so callers must write them and
    // move their time forward before calling this.
    shape->billboardDetails[0]->update(false);
    return shape;
}

/// Writes an RGBA sheet with all levels as a DXT3 DDS file.
void writeSheet(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    GBitmap sheet(width, height, true, GFXFormatR8G8B8A8);
    sheet.fill(ColorI(90, 120, 30, 255));
    std::unique_ptr<DDSFile> dds(DDSFile::fromBitmap(&sheet));
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
    // failure recorded.
    ASSERT_TRUE(dds && dds->compressToDXT(GFXFormatDXT3));
    // The stream is released on return, so the file is finished before a caller changes its time.
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(path.c_str()), Quenor::FS::AccessMode::Write));
    ASSERT_TRUE(stream && dds->write(*stream));
}

/// Makes the file look written a minute later than now.
void touchLater(const fs::path& path)
{
    // The shape file is written moments before the sheet, and the two times could be equal on a
    // coarse file system clock. A minute ahead makes the sheet clearly the newer one.
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::minutes(1));
}

// A render bin that draws nothing and keeps the submitted pointers for inspection. It does not own
// them, so they are read before the pass clears its frame.
class KeptImposters : public RenderBinManager
{
public:
    KeptImposters() : RenderBinManager(RenderImposterMgr::RIT_Imposter, 1.0f, 1.0f) {}
    // The cast relies on the type given to the base constructor: the bin is registered for
    // imposter instances.
    void addElement(RenderInst* inst) override { kept.push_back(static_cast<ImposterQuadRenderInst*>(inst)); }
    void render(SceneRenderState*) override {}
    std::vector<ImposterQuadRenderInst*> kept;
};
} // namespace

TEST(TSLastDetail, PicturesSheetsAndCells)
{
    std::unique_ptr<TSShape> shape = makeImposterShape();
    // Values that are too small are raised at construction: 0 steps around become 1, and an edge
    // of 16 becomes 32. Radius and centre come from the shape.
    TSLastDetail raised(shape.get(), String("a.dts"), 0, 0, 0.0f, false, 0, 16);
    EXPECT_EQ(raised.mEquatorSteps, 1u);
    EXPECT_EQ(raised.mDim, 32);
    EXPECT_EQ(raised.mRadius, 2.0f);
    EXPECT_EQ(raised.mCenter, Point3F(0.0f, 0.0f, 1.0f));

    // Sixteen around, three rows above and below, and both poles.
    TSLastDetail big(shape.get(), String("big.dts"), 16, 3, 20.0f, true, 0, 256);
    // Three rows above, three below and the middle one make 7 rows of 16, which is 112, and the
    // two poles bring it to 114.
    EXPECT_EQ(big.getPictureCount(), 114);
    {
        test::LogCapture log;
        // At 16 by 8 cells an edge of 256 would need a 4096 x 2048 sheet; one halving to 128
        // brings that down to 2048 x 1024.
        big._validateDim();
        EXPECT_EQ(big.mDim, 128);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "TSLastDetail::_validateDim - 'big.dts' detail "
                                                          "dimensions too big! Reduced from 256 to 128."));
    }
    // The edge is set by hand to 64, which gives 1024 / 64 = 16 columns and 512 / 64 = 8 rows: 128
    // cells for 114 pictures, so the last 14 stay unused.
    big.mDim = 64;
    std::int32_t width = 0, height = 0;
    big.getSheetSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
    // Rows run from the top angle down to its negative; poles come last.
    const float top = kImposterPi / 2.0f - 20.0f * kImposterPi / 180.0f;
    // The polar angle is measured from the pole, so 20 degrees puts the top row at 90 - 20 = 70
    // degrees. The first picture of a row starts at a turn of -90 degrees.
    expectSameMatrix(big.getPictureRotation(0),
                     MatrixF(Point3F(top, 0, 0)) * MatrixF(Point3F(0, 0, -kImposterPi / 2.0f)));
    // Picture 52 is row 3, step 4. Row 3 of 0 to 6 is the middle one at angle 0, and four steps of
    // 22.5 degrees from -90 end at a turn of 0.
    expectSameMatrix(big.getPictureRotation(16 * 3 + 4),
                     MatrixF(Point3F(0, 0, 0)) *
                         MatrixF(Point3F(0, 0, -kImposterPi / 2.0f + 4 * 2 * kImposterPi / 16)));
    // Picture 111 is the last one before the poles: row 6, step 15.
    expectSameMatrix(big.getPictureRotation(16 * 6 + 15),
                     MatrixF(Point3F(-top, 0, 0)) *
                         MatrixF(Point3F(0, 0, -kImposterPi / 2.0f + 15 * 2 * kImposterPi / 16)));
    // The 7 rows of 16 use indices 0 to 111, which leaves 112 and 113 for the poles.
    expectSameMatrix(big.getPictureRotation(112), MatrixF(Point3F(-kImposterPi / 2.0f, 0, 0)));
    expectSameMatrix(big.getPictureRotation(113), MatrixF(Point3F(kImposterPi / 2.0f, 0, 0)));

    // Level 7 of the 1024 x 512 sheet is 8 x 4 of one-pixel pictures.
    Point2I at;
    // Cells fill row by row. With 1024 / 64 = 16 columns, picture 113 falls in column 1 of row 7,
    // at pixel (64, 448).
    EXPECT_TRUE(TSLastDetail::getCellOrigin(1024, 512, 64, 113, at));
    EXPECT_EQ(at, Point2I(64, 7 * 64));
    EXPECT_TRUE(TSLastDetail::getCellOrigin(8, 4, 1, 31, at));
    EXPECT_EQ(at, Point2I(7, 3));
    // The 8 x 4 level has 32 cells, so index 31 is the last to fit and 32 would start a fifth row.
    // Pictures from there on have no place at this level, and the false result reports that.
    EXPECT_FALSE(TSLastDetail::getCellOrigin(8, 4, 1, 32, at));

    // One row of four: a 128 x 128 sheet, the row at angle 0.
    TSLastDetail ring(shape.get(), String("ring.dts"), 4, 0, 0.0f, false, 0, 64);
    ring.getSheetSize(width, height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);
    // Four steps are 90 degrees apart, so picture 1 turns from -90 to 0.
    expectSameMatrix(ring.getPictureRotation(1), MatrixF(Point3F(0, 0, 0)) * MatrixF(Point3F(0, 0, 0)));

    // Every cell has a rectangle, and a sheet loaded at half size with half
    // the cell edge has the same ones.
    const std::vector<Point4F> rects = TSLastDetail::computePictureRects(1024, 512, 64);
    ASSERT_EQ(rects.size(), 128u);
    // Index 17 is column 1, row 1 of the 16 by 8 grid, where offset and extent are the same: 1/16
    // of the width and 1/8 of the height.
    EXPECT_EQ(rects[17], Point4F(1.0f / 16, 1.0f / 8, 1.0f / 16, 1.0f / 8));
    EXPECT_EQ(TSLastDetail::computePictureRects(512, 256, 32), rects);

    // The list keeps creation order when one goes.
    const std::vector<TSLastDetail*>& list = TSLastDetail::getList();
    auto middle = std::make_unique<TSLastDetail>(shape.get(), String("m.dts"), 1, 0, 0.0f, false, 0, 32);
    TSLastDetail last(shape.get(), String("l.dts"), 1, 0, 0.0f, false, 0, 32);
    // Raised, big, ring, middle and last are alive here. The check allows for more, because the
    // list is shared by the whole process.
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[list.size() - 2], middle.get());
    middle.reset();
    EXPECT_EQ(list.back(), &last);
    EXPECT_EQ(list[list.size() - 2], &ring);
}

// The variable is read again on each call, so changing it between calls takes effect. Text that is
// neither a boolean word nor a number counts as off.
TEST(TSLastDetail, DumpingPngsIsAskedByTrueOrANumber)
{
    const struct
    {
        const char* value;
        bool dumps;
    } cases[] = {{"TRUE", true}, {"2", true}, {"0", false}, {"false", false}, {"", false}, {"abc", false}};
    for (const auto& c : cases)
    {
        Con::setVariableText("$TSLastDetail::dumpImposters", c.value);
        EXPECT_EQ(TSLastDetail::dumpImpostersEnabled(), c.dumps) << c.value;
    }
    // Console variables outlive the test, so the setting is cleared for the tests that run later
    // in the same process.
    Con::setVariableText("$TSLastDetail::dumpImposters", "");
}

TEST(TSLastDetail, OnTheNullDeviceNothingIsCaptured)
{
    // Locals are destroyed in reverse order, so these come first to be still alive when the
    // imposter and the shape go.
    test::NativeDrive drive;
    test::ScriptEngine engine;
    test::SimKernel kernel;
    GFXNullDevice device;
    MaterialManager manager;
    const fs::path folder = test::freshFolder("tslastdetail_null");
    // The content is no real shape. The file has to exist because update reports a missing shape
    // with a different error.
    test::writeFile(folder / "crate.dts", "shape");
    std::unique_ptr<TSShape> shape = makeImposterShape();
    const std::string cachePath = "c:" + (folder / "crate.dts").string();
    TSLastDetail imposter(shape.get(), String(cachePath.c_str()), 4, 0, 0.0f, false, 0, 32);
    {
        test::LogCapture log;
        // Updating the whole list passes over the null device without a word, unlike the direct
        // update below, which logs an error. The inner block ends this capture before the next one
        // starts.
        TSLastDetail::updateImposterImages(true);
        EXPECT_TRUE(log.lines().empty());
    }
    test::LogCapture log;
    imposter.update(true);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "TSLastDetail::update - Failed to create imposters for '" + cachePath + "'!"));
    EXPECT_EQ(imposter.getMaterial(), nullptr);
    EXPECT_FALSE(fs::exists(folder / "crate.dts.imposter.dds"));
    fs::remove_all(folder);
}

namespace
{
// Gives each test a material world with its own folder, and a shape file that exists on disk. The
// world is declared first because the constructor body takes paths from it, and it is therefore
// destroyed last.
class TSLastDetailMaterialTest : public ::testing::Test
{
protected:
    TSLastDetailMaterialTest()
    {
        mWorld.eval("new Material(WarningMaterial);");
        // Tests name the shape "tree.dae", which is never written; its cached form here is what
        // update finds and compares the sheet's time with. The sheets are still named after the
        // .dae path.
        mShapeFile = mWorld.folder.native("tree.cached.dts");
        test::writeFile(mShapeFile, "shape");
        mColorFile = mWorld.folder.native("tree.dae.imposter.dds");
    }

    test::MaterialPassWorld mWorld{"tsldtest"};
    fs::path mShapeFile;
    fs::path mColorFile;
    std::unique_ptr<TSShape> mShape = makeImposterShape();
};
} // namespace

TEST_F(TSLastDetailMaterialTest, CachedSheetsNewerThanTheShapeMakeTheMaterial)
{
    writeSheet(mWorld.folder.path("tree.dae.imposter.dds"), 128, 128);
    touchLater(mColorFile);
    // Taken after the time was moved, so a new capture would show up as a changed time even if it
    // wrote the same pixels.
    const fs::file_time_type written = fs::last_write_time(mColorFile);
    const String cachePath(mWorld.folder.path("tree.dae").c_str());
    TSLastDetail imposter(mShape.get(), cachePath, 4, 0, 10.0f, false, 0, 64);
    imposter.update(false);

    // Nothing was captured; the material reads the cached sheets.
    EXPECT_EQ(fs::last_write_time(mColorFile), written);
    Material* material = imposter.getMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->isAutoGenerated());
    // The suffix is added to the full path, extension included. The normal sheet is named in the
    // material even though this test wrote only the colour sheet.
    EXPECT_EQ(material->mDiffuseMapFilename[0], cachePath + ".imposter.dds");
    EXPECT_EQ(material->mNormalMapFilename[0], cachePath + ".imposter_normals.dds");
    // In order: rows (2 * 0 + 1 = 1), pictures around (4), polar angle in degrees (10) and whether
    // there are poles (0).
    EXPECT_EQ(material->mImposterLimits, Point4F(1.0f, 4.0f, 10.0f, 0.0f));
    // Translucent without a blend operation but with depth writes: the alpha test at 84 decides
    // whether a pixel is kept, and nothing is mixed with the background.
    EXPECT_TRUE(material->mTranslucent);
    EXPECT_EQ(material->mTranslucentBlendOp, Material::None);
    EXPECT_TRUE(material->mTranslucentZWrite);
    EXPECT_TRUE(material->mDoubleSided);
    EXPECT_TRUE(material->mAlphaTest);
    EXPECT_EQ(material->mAlphaRef, 84);
    EXPECT_EQ(material->mImposterUVs, TSLastDetail::computePictureRects(128, 128, 64));
    BaseMatInstance* instance = imposter.getMatInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->getRequestedFeatures().hasFeature(MFT_ImposterVert));

    // Drawn: one instance in world space, nothing when faded out.
    RenderPassManager* pass = new RenderPassManager;
    // The pass is registered with the sim and later released through deleteObject, so it is held
    // by a raw pointer.
    ASSERT_TRUE(pass->addToSim());
    auto* bin = new KeptImposters;
    pass->addManager(bin);
    SceneManager scene(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, kImposterPi / 2, 1.0f, 0.5f, 100.0f, MatrixF(true));
    SceneRenderState state(&scene, SPT_Diffuse,
                           SceneCameraView(RectI(0, 0, 64, 64), frustum, MatrixF(true), MatrixF(true)), pass);
    ShapeRenderState shapeState(&state);
    MatrixF world(Point3F(0.0f, 0.0f, kImposterPi / 2.0f), Point3F(10.0f, 0.0f, 0.0f));
    MatrixF scale(true);
    scale(0, 0) = scale(1, 1) = scale(2, 2) = 2.0f;
    // With the scale on the right it acts before the turn and the move. The position stays (10, 0,
    // 0) while the axis columns grow to length 2, and the shape centre (0, 0, 1) lands at (10, 0,
    // 2).
    world = world * scale;
    // The render call takes no matrix; it reads the device's world matrix, which must be set
    // first.
    mWorld.device.setWorldMatrix(world);
    imposter.render(shapeState, 0.005f);
    EXPECT_TRUE(bin->kept.empty());
    imposter.render(shapeState, 0.5f);
    ASSERT_EQ(bin->kept.size(), 1u);
    const ImposterQuadRenderInst* inst = bin->kept[0];
    EXPECT_EQ(inst->mat, instance);
    Point3F center(0.0f, 0.0f, 1.0f);
    world.mulP(center);
    EXPECT_EQ(inst->state.center, center);
    // One instance describes the whole quad, so its corner is 0; the imposter bin writes out the
    // corners 0 to 3 when it draws.
    EXPECT_EQ(inst->state.corner, 0.0f);
    // The radius is the shape's own 2, not scaled to 4. The object's scale travels in the up and
    // right vectors, which are matrix columns left at length 2. The second parameter is the fade
    // passed to render.
    EXPECT_EQ(inst->state.params[0], 2.0f);
    EXPECT_EQ(inst->state.params[1], 0.5f);
    EXPECT_EQ(inst->state.upVec, world.getColumn3F(2));
    EXPECT_EQ(inst->state.rightVec, world.getColumn3F(0));
    EXPECT_NEAR(inst->state.rightVec.length(), 2.0f, 1e-5f);
    EXPECT_EQ(inst->primaryKey, 1u);
    // The secondary key is a hash of the material's sort text, so instances with the same text get
    // the same key.
    EXPECT_EQ(inst->secondaryKey, instance->getSortText().getHashCaseSensitive());
    pass->clearFrame();

    // A shape instance draws its billboard detail through the imposter,
    // unless translucent objects are off or shadows from imposters are.
    std::unique_ptr<TSShape> billboard = makeBillboardShape(cachePath);
    TSShapeInstance shapeInstance(billboard.get(), false);
    // Both states share the scene and the pass, so their submissions land in the same bin and
    // differ just in the kind of pass.
    SceneRenderState shadowState(&scene, SPT_Shadow,
                                 SceneCameraView(RectI(0, 0, 64, 64), frustum, MatrixF(true), MatrixF(true)),
                                 pass);
    // The shadow switch counts in shadow passes alone: with it off the shadow row submits nothing,
    // while the diffuse row still submits one. The translucent switch stops the draw in the
    // diffuse pass.
    const struct
    {
        const char* what;
        SceneRenderState* scene;
        bool noTranslucent;
        bool canShadow;
        std::size_t submitted;
    } cases[] = {
        {"diffuse", &state, false, true, 1},
        {"translucent objects off", &state, true, true, 0},
        {"shadow pass", &shadowState, false, true, 1},
        {"shadow pass, no imposter shadows", &shadowState, false, false, 0},
        {"diffuse, no imposter shadows", &state, false, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The frame that held the earlier instances has been cleared, so the old pointers are
        // dropped before they could be counted or read.
        bin->kept.clear();
        ShapeRenderState drawState(c.scene);
        drawState.noRenderTranslucent = c.noTranslucent;
        TSLastDetail::smCanShadow = c.canShadow;
        shapeInstance.drawDetail(drawState, 0);
        EXPECT_EQ(bin->kept.size(), c.submitted);
        pass->clearFrame();
    }
    // The switch is static and would otherwise stay off for later tests. The loop uses EXPECT, so
    // a failed row does not skip this line.
    TSLastDetail::smCanShadow = true;
    pass->deleteObject();
    mWorld.device.setWorldMatrix(MatrixF(true));
}

TEST_F(TSLastDetailMaterialTest, WithTheDeviceDefaultFeaturesTheMaterialBuildsItsShader)
{
    // The device start-up event fills the default features the imposter
    // material is initialised with: the base texture among them.
    GFXDevice::raiseDeviceEvent(GFXDevice::deInit);
    // Both sheets are written here, since the normal map is one of the features expected in the
    // finished material.
    writeSheet(mWorld.folder.path("tree.dae.imposter.dds"), 128, 128);
    writeSheet(mWorld.folder.path("tree.dae.imposter_normals.dds"), 128, 128);
    touchLater(mColorFile);
    touchLater(mWorld.folder.native("tree.dae.imposter_normals.dds"));
    const String cachePath(mWorld.folder.path("tree.dae").c_str());
    // The capture must start before the shape is made, because the helper's update call is what
    // sets up the material and would log shader errors.
    test::LogCapture log;
    std::unique_ptr<TSShape> billboard = makeBillboardShape(cachePath);
    for (const test::LoggedLine& line : log.lines())
    {
        EXPECT_EQ(line.text.find("ShaderGen::"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Failed to initialize material"), std::string::npos) << line.text;
    }

    // The processed material is reached through MatInstance, while the imposter hands out the base
    // type.
    auto* instance = dynamic_cast<MatInstance*>(billboard->billboardDetails[0]->getMatInstance());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->getProcessedMaterial(), nullptr);
    EXPECT_GT(instance->getProcessedMaterial()->getNumPasses(), 0u);
    // These are the features of the processed material, a stronger check than the requested ones
    // looked at in the test before.
    const MaterialFeatureSet& built = instance->getProcessedMaterial()->getFeatures();
    EXPECT_TRUE(built.hasFeature(MFT_ImposterVert));
    EXPECT_TRUE(built.hasFeature(MFT_DiffuseMap));
    EXPECT_TRUE(built.hasFeature(MFT_NormalMap));
}

TEST_F(TSLastDetailMaterialTest, TheImposterBinDrawsWhatABillboardDetailSubmits)
{
    writeSheet(mWorld.folder.path("tree.dae.imposter.dds"), 128, 128);
    touchLater(mColorFile);
    const String cachePath(mWorld.folder.path("tree.dae").c_str());
    std::unique_ptr<TSShape> billboard = makeBillboardShape(cachePath);
    // Kept to compare with the material that the override below receives.
    BaseMatInstance* own = billboard->billboardDetails[0]->getMatInstance();
    ASSERT_NE(own, nullptr);

    RenderPassManager* pass = new RenderPassManager;
    ASSERT_TRUE(pass->addToSim());
    auto* bin = new RenderImposterMgr();
    pass->addManager(bin);
    SceneManager scene(true);
    ViewFrustum frustum;
    frustum.setFromFov(false, kImposterPi / 2, 1.0f, 0.5f, 100.0f, MatrixF(true));
    SceneRenderState state(&scene, SPT_Diffuse,
                           SceneCameraView(RectI(0, 0, 64, 48), frustum, MatrixF(true), MatrixF(true)), pass);
    // The render state's material override stands in for the generated
    // material, which needs the device's shaders.
    std::vector<std::string> log;
    test::LoggingMatInstance standIn(log, "imposter");
    BaseMatInstance* overridden = nullptr;
    auto override = [&](BaseMatInstance* material) -> BaseMatInstance*
    {
        overridden = material;
        return &standIn;
    };
    // The delegate is given the lambda's address, so the lambda, and the locals it captures by
    // reference, must live as long as the state is used.
    state.getMaterialDelegate() = SceneRenderState::MatDelegate::fromCallable(&override);
    const MatrixF world(Point3F(0.0f, 0.0f, kImposterPi / 4.0f), Point3F(3.0f, 20.0f, -1.0f));
    mWorld.device.setWorldMatrix(world);
    TSShapeInstance shapeInstance(billboard.get(), false);
    shapeInstance.drawDetail(ShapeRenderState(&state), 0);
    ASSERT_EQ(bin->getElementCount(), 1u);
    // The override has already run although nothing has been rendered: the material is chosen when
    // the detail is submitted, not when the bin draws.
    EXPECT_EQ(overridden, own);

    GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
    // Cleared after the start of frame event and before rendering, so the calls counted below come
    // from renderBins.
    mWorld.device.api.clearCalls();
    pass->renderBins(&state);

    // One quad in one indexed draw: type (a triangle list), base vertex,
    // min index, vertex count, start index, triangles.
    const auto draws = mWorld.device.argsOf("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0][0], 4u);
    EXPECT_EQ(draws[0][3], 4u);
    EXPECT_EQ(draws[0][5], 2u);
    EXPECT_EQ(RenderImposterMgr::smRendered, 1);
    EXPECT_EQ(RenderImposterMgr::smBatches, 1);
    EXPECT_EQ(log.front(), "imposter pass");

    // Its vertices are the detail's record, corner by corner, in the volatile
    // pool of the imposter layout that stream 0 drew from.
    const GFXVertexLayout layout = ImposterVertexRecord::makeLayout();
    GFXD3D9VertexBuffer* pool = mWorld.device.findVertexBufferPool(&layout);
    ASSERT_NE(pool, nullptr);
    const auto streams = mWorld.device.argsOf("SetStreamSource");
    ASSERT_FALSE(streams.empty());
    // The last stream call before the end of the draw must name the pool's buffer, or the bytes
    // read below would not be the ones drawn.
    EXPECT_EQ(streams.back()[1], D3D9CallLog::id(pool->vb));
    const auto& bytes = static_cast<D3D9RecordingDevice::Buffer*>(pool->vb)->bytes;
    // The base vertex counts vertices, so it is multiplied by the record size to get a byte
    // offset. The check is an ASSERT because the memcpy below would read past the end of a shorter
    // buffer.
    ASSERT_GE(bytes.size(), (draws[0][1] + 4) * sizeof(ImposterVertexRecord));
    Point3F center(0.0f, 0.0f, 1.0f);
    // The turn is about z and there is no scale, so the centre (0, 0, 1) moves to (3, 20, 0).
    world.mulP(center);
    // The single submitted record becomes four vertices that are alike except for the corner
    // number.
    for (std::uint32_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        ImposterVertexRecord vertex;
        // Copied out because the buffer is raw bytes, which need not be aligned for the record
        // type.
        std::memcpy(&vertex, bytes.data() + (draws[0][1] + c) * sizeof(vertex), sizeof(vertex));
        EXPECT_EQ(vertex.corner, static_cast<float>(c));
        EXPECT_EQ(vertex.center, center);
        EXPECT_EQ(vertex.params[0], 2.0f);
        // The detail is drawn without any fade, so visibility is full.
        EXPECT_EQ(vertex.params[1], 1.0f);
        EXPECT_EQ(vertex.upVec, world.getColumn3F(2));
        EXPECT_EQ(vertex.rightVec, world.getColumn3F(0));
    }
    pass->deleteObject();
    mWorld.device.setWorldMatrix(MatrixF(true));
    GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
}

TEST_F(TSLastDetailMaterialTest, BadOrMissingFilesDrawNothing)
{
    const String cachePath(mWorld.folder.path("tree.dae").c_str());
    // A DDS header takes 128 bytes with its magic number, so 100 bytes of a valid sheet end inside
    // the header.
    const std::string shortSheet = [&]
    {
        writeSheet(mWorld.folder.path("tree.dae.imposter.dds"), 64, 64);
        std::string bytes = mWorld.folder.read("tree.dae.imposter.dds");
        return bytes.substr(0, 100);
    }();
    for (const std::string& bytes : {std::string("not an image at all"), shortSheet, std::string()})
    {
        // The three inputs have different lengths, 19, 100 and 0, so the size is enough to tell
        // which one failed.
        SCOPED_TRACE(bytes.size());
        test::writeFile(mColorFile, bytes);
        // Rewriting the file resets its time, so it has to be moved forward again in each round
        // for update to take the sheet as current and try to load it.
        touchLater(mColorFile);
        TSLastDetail imposter(mShape.get(), cachePath, 4, 0, 0.0f, false, 0, 64);
        test::LogCapture log;
        imposter.update(false);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSLastDetail::update - unable to load the imposter "
                                                         "sheet '" +
                                                             std::string(cachePath.c_str()) +
                                                             ".imposter.dds'."));
        // A sheet that does not load still leaves a material, but one without picture rectangles.
        ASSERT_NE(imposter.getMaterial(), nullptr);
        EXPECT_TRUE(imposter.getMaterial()->mImposterUVs.empty());
    }

    // Neither the named file nor its cached form.
    const String gone(mWorld.folder.path("gone.dae").c_str());
    // With no shape file under either name, update stops before a material is made, so the result
    // is null, unlike the bad sheets above.
    TSLastDetail missing(mShape.get(), gone, 4, 0, 0.0f, false, 0, 64);
    test::LogCapture log;
    missing.update(false);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "TSLastDetail::update - '" + std::string(gone.c_str()) +
                                                         "' could not be found!"));
    EXPECT_EQ(missing.getMaterial(), nullptr);
}
