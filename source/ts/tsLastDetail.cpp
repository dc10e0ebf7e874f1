// Shape imposters: the picture set and its sheets, capturing and caching
// them as DDS files, the generated material and the render instance.
#include "ts/tsLastDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <numbers>
#include <strings.h>
#include <utility>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/module.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "util/imposterCapture.h"

namespace
{
/// The largest sheet side.
constexpr std::int32_t MaxSheet = 2048;

/// Cells of edge dim in a square sheet of the largest side.
std::uint64_t cellsAt(std::int32_t dim)
{
    // Partial cells at the edge do not count: 64 gives 32 per side and 1024 cells, while 96 gives
    // 21 per side and 441. An edge of zero or less has no cells.
    const std::uint64_t side = dim > 0 ? std::uint64_t(MaxSheet / dim) : 0;
    return side * side;
}

/// Writes a sheet whole or not at all; a folder that takes no file keeps
/// the old sheet (or none), without a word: the sheet is made again when
/// it is missing.
template <class Writer>
bool writeReplacing(const String& path, Writer&& write)
{
    // The chain stops at the first failure, so commit is reached only after the file was opened
    // and fully written.
    SafeFileWrite file{path};
    file.setQuiet(true);
    return file.open() && write(file.stream()) && file.commit();
}

void writePng(GBitmap& sheet, const String& path)
{
    // The missing writer is reported here because the result of the write itself is dropped.
    if (!GBitmap::findFormatRegistration(String("png")))
    {
        Con::errorLine("[GBitmap::writeBitmap] unable to find registration for extension [%s]", "png");
        return;
    }
    (void)writeReplacing(path, [&](Stream& stream) { return sheet.writeBitmap(String("png"), stream); });
}

void writeDds(const GBitmap& sheet, GFXFormat format, const String& path)
{
    // The sheet is compressed in memory before any file is opened; if that fails, the file on disk
    // is not touched.
    std::unique_ptr<DDSFile> dds(DDSFile::fromBitmap(&sheet));
    if (!dds || !dds->compressToDXT(format))
        return;
    (void)writeReplacing(path, [&](Stream& stream) { return dds->write(stream); });
}

/// Begins a frame on the device unless one is open; ends what it began.
class FrameScope
{
public:
    // Scopes can nest. The one in captureImposters finds the frame opened by updateImposterImages
    // and leaves it alone, whereas on its own it opens one.
    explicit FrameScope(GFXDevice* device) : mDevice(device)
    {
        // mBegun takes the result of beginScene, so a frame that failed to start is not ended
        // either.
        if (mDevice && !mDevice->canCurrentlyRender())
            mBegun = mDevice->beginScene();
    }
    ~FrameScope()
    {
        if (mBegun)
            mDevice->endScene();
    }
    // A copy would end the same frame a second time.
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    GFXDevice* mDevice;
    bool mBegun = false;
};

bool realDevice(GFXDevice* device)
{
    // The null device draws nothing, so capturing on it is ruled out along with having no device.
    return device && device->adapterType() != NullDevice;
}
} // namespace

// The elements follow the order in which render fills the record: centre and corner share the
// first four floats, then come radius and alpha, the up vector and the right vector, 12 floats in
// all.
GFXVertexLayout ImposterVertexRecord::makeLayout()
{
    GFXVertexLayout layout;
    layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float4);
    layout.addElement("ImposterParams", GFXDeclType_Float2, 0);
    layout.addElement("ImposterUpVec", GFXDeclType_Float3, 1);
    layout.addElement("ImposterRightVec", GFXDeclType_Float3, 2);
    return layout;
}

// Only stores and clamps the settings: an edge of at least 32, at least one equator step and no
// negative polar steps. Nothing can be drawn until update has run. A null shape is accepted and
// gives radius 0, and captureImposters then does nothing.
TSLastDetail::TSLastDetail(TSShape* shape, const String& cachePath, std::int32_t equatorSteps,
                           std::int32_t polarSteps, float polarAngle, bool includePoles, std::int32_t dl,
                           std::int32_t dim)
    : mShape(shape), mCachePath(cachePath), mDl(dl), mRadius(shape ? shape->radius : 0.0f),
      mCenter(shape ? shape->center : Point3F(0.0f, 0.0f, 0.0f)), mDim(std::max(dim, 32)),
      mEquatorSteps(std::uint32_t(std::max(equatorSteps, 1))),
      mPolarSteps(std::uint32_t(std::max(polarSteps, 0))), mPolarAngle(polarAngle),
      mIncludePoles(includePoles)
{
    // The list holds plain pointers for updateImposterImages, so the destructor has to take this
    // one out again.
    smList.push_back(this);
}

TSLastDetail::~TSLastDetail()
{
    releaseMaterial();
    std::erase(smList, this);
}

// The instance is deleted before the material it was created from. Both members end up null, so a
// repeated call does nothing and render draws nothing in between.
void TSLastDetail::releaseMaterial()
{
    delete mMatInstance;
    mMatInstance = nullptr;
    if (Material* material = mMaterial.getPointer())
        material->deleteObject();
    mMaterial = nullptr;
}

// There are polar rows above and below the equator, plus the equator itself. With 4 equator steps,
// 1 polar step and poles that is 3 * 4 + 2 = 14. The sum is made in 64 bits and capped, so large
// settings cannot wrap around.
std::int32_t TSLastDetail::getPictureCount() const
{
    const std::uint64_t count =
        (2 * std::uint64_t(mPolarSteps) + 1) * std::uint64_t(mEquatorSteps) + (mIncludePoles ? 2 : 0);
    return std::int32_t(std::min<std::uint64_t>(count, std::uint64_t(INT32_MAX)));
}

// Pictures are numbered row by row from the top, then the two poles. The sheet cells and
// mImposterLimits follow the same numbering, so they must change together.
MatrixF TSLastDetail::getPictureRotation(std::int32_t k) const
{
    constexpr float pi = std::numbers::pi_v<float>;
    const std::int32_t rows = 2 * std::int32_t(mPolarSteps) + 1;
    const std::int32_t steps = std::int32_t(mEquatorSteps);
    // The first index past the rows is the pole at -90 degrees, the next one the pole at +90.
    if (k >= rows * steps)
        return MatrixF(Point3F(k == rows * steps ? -pi / 2.0f : pi / 2.0f, 0.0f, 0.0f));
    const std::int32_t row = k / steps;
    const std::int32_t column = k % steps;
    // The columns start at -90 degrees and divide the full circle evenly; 4 steps give -90, 0, 90
    // and 180.
    const float b = -pi / 2.0f + float(column) * 2.0f * pi / float(steps);
    float a = 0.0f;
    if (mPolarSteps > 0)
    {
        // A polar angle of 45 makes the top row 90 - 45 = 45 degrees. With one polar step the rows
        // lie at 45, 0 and -45. Without polar steps there is only the equator, and the division is
        // avoided.
        const float top = pi / 2.0f - mPolarAngle * pi / 180.0f;
        a = top - float(row) * top / float(mPolarSteps);
    }
    return MatrixF(Point3F(a, 0.0f, 0.0f)) * MatrixF(Point3F(0.0f, 0.0f, b));
}

// Looks for the smallest sheet, up to 1024 square, that has a cell for each picture. It relies on
// _validateDim having run, since the 2048 square is returned without a check that it suffices.
void TSLastDetail::getSheetSize(std::int32_t& width, std::int32_t& height) const
{
    const auto n = std::uint64_t(getPictureCount());
    const std::int32_t dim = std::max(mDim, 1);
    auto cells = [dim](std::int32_t w, std::int32_t h)
    { return std::uint64_t(w / dim) * std::uint64_t(h / dim); };
    if (cells(1024, 1024) >= n)
    {
        std::int32_t side = 1024;
        // For 14 pictures of edge 64, a side of 256 has 16 cells and 128 only 4, so 256 stays.
        // Half the height would hold 8, so the sheet is square; for 8 pictures it would be 256 by
        // 128.
        while (side > 1 && cells(side / 2, side / 2) >= n)
            side /= 2;
        width = side;
        height = cells(side, side / 2) >= n ? side / 2 : side;
        return;
    }
    width = MaxSheet;
    height = cells(MaxSheet, 1024) >= n ? 1024 : MaxSheet;
}

bool TSLastDetail::dumpImpostersEnabled()
{
    const char* text = Con::getVariableText("$TSLastDetail::dumpImposters");
    if (!text || !*text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text has to be a number other than zero: "1" turns dumping on, "0" and "1x" do
    // not.
    return end && end != text && *end == '\0' && value != 0.0;
}

bool TSLastDetail::getCellOrigin(std::int32_t levelWidth, std::int32_t levelHeight, std::int32_t edge,
                                 std::int32_t k, Point2I& origin)
{
    if (edge <= 0 || k < 0)
        return false;
    // Cells are filled row by row. On a level 256 wide with edge 64 there are 4 columns, so
    // picture 6 lands at (128, 64).
    const std::int32_t columns = levelWidth / edge;
    const std::int32_t rows = levelHeight / edge;
    if (columns <= 0 || k >= columns * rows)
        return false;
    origin.set((k % columns) * edge, (k / columns) * edge);
    return true;
}

std::vector<Point4F> TSLastDetail::computePictureRects(std::int32_t width, std::int32_t height,
                                                       std::int32_t cellEdge)
{
    std::vector<Point4F> rects;
    if (width <= 0 || height <= 0 || cellEdge <= 0)
        return rects;
    const float w = float(width);
    const float h = float(height);
    const float e = float(cellEdge);
    // Walks the cells in the same order as getCellOrigin, so rectangle k belongs to picture k.
    // Each holds the origin and size as fractions of the sheet: at 256 by 128 with edge 64, the
    // second is (0.25, 0, 0.25, 0.5). Unused cells get a rectangle too, so there may be more of
    // them than pictures.
    for (std::int32_t y = 0; y + cellEdge <= height; y += cellEdge)
        for (std::int32_t x = 0; x + cellEdge <= width; x += cellEdge)
            rects.emplace_back(float(x) / w, float(y) / h, e / w, e / h);
    return rects;
}

// Halves the picture edge until the largest sheet can hold the whole set, and keeps the smaller
// value in mDim. Once it fits, further calls change nothing. It stops at 1 even if that is not
// enough, which captureImposters checks for itself.
void TSLastDetail::_validateDim()
{
    const auto n = std::uint64_t(getPictureCount());
    if (cellsAt(mDim) >= n)
        return;
    const std::int32_t old = mDim;
    while (mDim > 1 && cellsAt(mDim) < n)
        mDim /= 2;
    Con::printLine("TSLastDetail::_validateDim - '%s' detail dimensions too big! Reduced from %d to %d.",
                   mCachePath.c_str(), old, mDim);
}

// Failures are ignored, so it makes no difference whether the sheets exist.
void TSLastDetail::deleteImageFiles()
{
    (void)Quenor::FS::removePath(Quenor::Path(getColorPath()));
    (void)Quenor::FS::removePath(Quenor::Path(getNormalPath()));
}

// Draws each picture at each mip level, places the results in a colour and a normal sheet, and
// writes both as DDS files. It reports nothing to its caller; update judges success by the colour
// file's time.
void TSLastDetail::captureImposters()
{
    GFXDevice* device = GFXDevice::get();
    if (!mShape || !realDevice(device))
        return;
    FrameScope frame(device);

    // This has to come before the picture size is used, as the sheet size and cell positions below
    // all depend on mDim.
    _validateDim();
    const std::int32_t count = getPictureCount();
    if (cellsAt(mDim) < std::uint64_t(count))
    {
        // Even one-pixel pictures do not fit a sheet.
        Con::errorLine("TSLastDetail::captureImposters - '%s' has too many pictures (%d).",
                       mCachePath.c_str(), count);
        return;
    }
    // The instance has no resource: its materials are looked for beside
    // the shape file.
    auto instance = std::make_unique<TSShapeInstance>(mShape, false);
    instance->setMaterialFolder(Quenor::Path(mCachePath).getRootAndPath());
    instance->setMaterialList(mShape->materialList.get());
    instance->updateAnimation(mDl);

    std::int32_t width = 0;
    std::int32_t height = 0;
    getSheetSize(width, height);
    GBitmap colors(std::uint32_t(width), std::uint32_t(height), true, GFXFormatR8G8B8A8);
    GBitmap normals(std::uint32_t(width), std::uint32_t(height), true, GFXFormatR8G8B8A8);
    if (colors.getNumMipLevels() == 0 || normals.getNumMipLevels() == 0)
        return;

    ImposterCapture capture;
    for (std::uint32_t level = 0; level < colors.getNumMipLevels(); ++level)
    {
        // Each level is drawn afresh at its own size instead of being shrunk from the one above.
        // An edge of 64 goes 64, 32, 16 and so on, and stays at 1 once the shift would give 0.
        const std::int32_t edge = std::max(mDim >> level, 1);
        // Cleared first, so cells that receive no picture are fully transparent, as is the whole
        // level if the capture cannot begin.
        std::memset(colors.getBits(level), 0, colors.getSurfaceSize(level));
        std::memset(normals.getBits(level), 0, normals.getSurfaceSize(level));
        if (!capture.begin(instance.get(), mDl, edge, mRadius, mCenter))
            continue;
        // The pictures of a level are all taken before any is copied, and each is freed as soon as
        // it is in place.
        std::deque<std::pair<std::unique_ptr<GBitmap>, std::unique_ptr<GBitmap>>> pictures;
        for (std::int32_t k = 0; k < count; ++k)
        {
            std::unique_ptr<GBitmap> image;
            std::unique_ptr<GBitmap> normal;
            capture.capture(getPictureRotation(k), image, normal);
            pictures.emplace_back(std::move(image), std::move(normal));
        }
        capture.end();

        const auto levelWidth = std::int32_t(colors.getWidth(level));
        const auto levelHeight = std::int32_t(colors.getHeight(level));
        const RectI source(0, 0, edge, edge);
        // k rises with each picture taken from the front, so it is the same index the picture was
        // captured with.
        for (std::int32_t k = 0; !pictures.empty(); ++k)
        {
            auto [image, normal] = std::move(pictures.front());
            pictures.pop_front();
            Point2I at;
            // On the smallest levels the edge stays at 1 while the sheet keeps shrinking, so later
            // pictures find no cell. A sheet of 256 with edge 64 has only 2 by 2 cells at level 7,
            // and pictures from 4 on are dropped there.
            if (!getCellOrigin(levelWidth, levelHeight, edge, k, at))
                continue;
            if (image)
                colors.copyRect(image.get(), source, at, level);
            if (normal)
                normals.copyRect(normal.get(), source, at, level);
        }
    }
    instance.reset();

    if (dumpImpostersEnabled())
    {
        writePng(colors, mCachePath + ".imposter.png");
        writePng(normals, mCachePath + ".imposter_normals.png");
    }
    writeDds(colors, GFXFormatDXT3, getColorPath());
    writeDds(normals, GFXFormatDXT5, getNormalPath());
}

// Brings the sheets up to date, then builds a new material and instance for them. The old material
// is released first, so any early return leaves an imposter that render skips.
void TSLastDetail::update(bool forceUpdate)
{
    releaseMaterial();
    GFXDevice* device = GFXDevice::get();
    // Purged after the material is released, so that the old sheet is not kept in the texture
    // cache and handed back when the file is loaded below.
    if (device && device->getTextureManager())
        device->getTextureManager()->purgeReleasedTextures(0);

    String shapeFile = mCachePath;
    if (!Quenor::FS::isFile(Quenor::Path(shapeFile)))
    {
        Quenor::Path cached(mCachePath);
        // The source may be absent while its converted copy exists: for "room.dae" the copy is
        // "room.cached.dts".
        cached.setExtension(String("cached.dts"));
        shapeFile = cached.getFullPath();
        if (!Quenor::FS::isFile(cached))
        {
            Con::errorLine("TSLastDetail::update - '%s' could not be found!", mCachePath.c_str());
            return;
        }
    }

    const Quenor::Path colorFile(getColorPath());
    const Quenor::Path shapePath(shapeFile);
    std::int32_t age = Quenor::FS::compareModifiedTimes(colorFile, shapePath);
    // A sheet of the same age as the shape counts as out of date here, but after the capture only
    // an older one is a failure, since both files may carry the same time stamp.
    if (forceUpdate || age <= 0)
    {
        if (realDevice(device))
            captureImposters();
        age = Quenor::FS::compareModifiedTimes(colorFile, shapePath);
    }
    if (age < 0)
    {
        Con::errorLine("TSLastDetail::update - Failed to create imposters for '%s'!", mCachePath.c_str());
        return;
    }

    // Kept as a member because init below is given its address.
    mImposterVertexLayout = ImposterVertexRecord::makeLayout();

    MaterialManager* manager = MaterialManager::get();
    if (!manager)
        return;
    mMaterial = manager->createMaterial(String(), String());
    if (!mMaterial)
        return;
    mMaterial->setAutoGenerated(true);
    mMaterial->mDiffuseMapFilename[0] = getColorPath();
    mMaterial->mNormalMapFilename[0] = getNormalPath();
    // Rows, equator steps, polar angle and the pole flag, the values getPictureRotation works
    // from. The earlier example gives (3, 4, 45, 1).
    mMaterial->mImposterLimits =
        Point4F(float(2 * mPolarSteps + 1), float(mEquatorSteps), mPolarAngle, mIncludePoles ? 1.0f : 0.0f);
    mMaterial->mTranslucent = true;
    mMaterial->mTranslucentBlendOp = Material::None;
    mMaterial->mTranslucentZWrite = true;
    mMaterial->mDoubleSided = true;
    mMaterial->mAlphaTest = true;
    mMaterial->mAlphaRef = 84;

    mMatInstance = mMaterial->createMatInstance();
    if (mMatInstance)
    {
        MaterialFeatureSet features = manager->getDefaultFeatures();
        // The feature has to be in the set before init, which is given the features and the vertex
        // layout together.
        features.insert(MFT_ImposterVert);
        if (!mMatInstance->init(features, &mImposterVertexLayout))
        {
            // With no instance, render returns early and the imposter is not drawn.
            delete mMatInstance;
            mMatInstance = nullptr;
        }
    }

    // Loaded here to learn the size the texture really has, which the rectangles are computed
    // from.
    GFXTexHandle texture;
    if (!texture.setFromFile(getColorPath(), &GFXDefaultStaticDiffuseProfile,
                             String::format("%s() - (line %d)", "TSLastDetail::update", __LINE__)))
    {
        Con::errorLine("TSLastDetail::update - unable to load the imposter sheet '%s'.",
                       getColorPath().c_str());
        return;
    }
    // Needed again because captureImposters does not run when the sheets are current, and mDim
    // would then still be the unreduced edge.
    _validateDim();
    const std::uint32_t reduction = GFXTextureManager::getReductionPower(&GFXDefaultStaticDiffuseProfile);
    // The cell edge shrinks by the same power of two as the texture: 256 with edge 64 becomes 128
    // with edge 32 at a reduction of 1, so the rectangles stay the same. The cap of 31 keeps the
    // shift defined; an edge of 0 gives no rectangles, and render then draws nothing.
    mMaterial->mImposterUVs =
        computePictureRects(texture->getWidth(), texture->getHeight(), mDim >> std::min(reduction, 31u));
}

// Queues one record for the imposter render bin and draws nothing itself. Nearly invisible
// imposters and those whose update did not complete are skipped.
void TSLastDetail::render(const ShapeRenderState& state, float alpha)
{
    if (alpha < 0.01f || !mMatInstance || !mMaterial || mMaterial->mImposterUVs.empty())
        return;
    SceneRenderState* scene = state.sceneState;
    RenderPassManager* pass = scene ? scene->getRenderPass() : nullptr;
    GFXDevice* device = GFXDevice::get();
    if (!pass || !device)
        return;

    auto* inst = pass->allocInst<ImposterQuadRenderInst>();
    inst->setType(RenderImposterMgr::RIT_Imposter);
    BaseMatInstance* material = mMatInstance;
    // The scene may substitute a material of its own for this pass; the sort key below is taken
    // from the substitute.
    if (scene->getMaterialDelegate())
        material = scene->getMaterialDelegate()(material);
    inst->mat = material;
    const MatrixF& world = device->getWorldMatrix();
    ImposterVertexRecord& record = inst->state;
    record.center = mCenter;
    // The centre is stored in shape space and moved to world space in place, on the record's copy.
    world.mulP(record.center);
    record.corner = 0.0f;
    record.params[0] = mRadius;
    record.params[1] = alpha;
    // Columns 2 and 0 of the world matrix are the object's z and x axes in world space, so the
    // picture follows the object's own rotation.
    record.upVec = world.getColumn3F(2);
    record.rightVec = world.getColumn3F(0);
    inst->primaryKey = 1;
    // Imposters whose materials have the same sort text get equal keys and can be drawn together.
    inst->secondaryKey = material ? material->getSortText().getHashCaseSensitive() : 0;
    pass->addInst(inst);
}

void TSLastDetail::updateImposterImages(bool forceUpdate)
{
    GFXDevice* device = GFXDevice::get();
    if (!realDevice(device))
        return;
    // One frame spans the whole batch, so the captures inside do not each begin and end their own.
    FrameScope frame(device);
    // update makes and destroys no imposter, so the list stays as it is.
    const std::vector<TSLastDetail*> imposters = smList;
    for (TSLastDetail* imposter : imposters)
        imposter->update(forceUpdate);
}

namespace
{
const ConsoleFunctionHeader kUpdateImposterImages{"void", "(bool forceUpdate)", "(false)"};
} // namespace

// The argument counts include the function's own name, so 1 to 2 means that forceUpdate may be
// left out.
ConsoleFunction(tsUpdateImposterImages, void, 1, 2, "tsUpdateImposterImages( bool forceupdate )", false,
                &kUpdateImposterImages)
{
    // Without the argument, only sheets that are not newer than their shape are made again.
    TSLastDetail::updateImposterImages(argc > 1 && argv[1].getBool());
}

namespace _TSLastDetail
{
struct _ModuleInst final : Module
{
    Dependency mAfterSim{this, ModeInitialize, Dependency::DependencyAfter, "Sim"};
    const char* getName() const override { return "TSLastDetail"; }
    void initialize() override
    {
        // The variable is bound to the static member by address, so a script assignment changes
        // smCanShadow directly.
        Con::addVariable("$pref::imposter::canShadow", TypeBool, &TSLastDetail::smCanShadow,
                         "User preference which toggles shadows from imposters.  Defaults to true.\n"
                         "@ingroup Rendering\n");
    }
} gModuleInst;
} // namespace _TSLastDetail
