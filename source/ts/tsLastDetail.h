// TSLastDetail: the imposter of a billboard detail. One detail of the shape
// is rendered from a fixed set of directions into two sheets of pictures
// with mip levels (colours with alpha, and normals), kept as DDS files
// beside the shape (".imposter.dds", ".imposter_normals.dds"); a generated
// material draws them, and each draw submits one imposter render instance
// ("Imposter") that the imposter bin turns into a camera-facing quad.
//
// The picture set: 2P + 1 rows of E pictures (P polar steps above and below
// the middle row, E equator steps), plus two pole pictures when asked.
//
// Contract: main thread only. All imposters stand in one process-wide list
// in creation order. A sheet is never larger than 2048 x 2048.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/material.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"

class BaseMatInstance;
class TSShape;
struct ShapeRenderState;

/// One imposter as its shape describes it, and the layout of an imposter
/// vertex: the imposter bin copies the record into four vertices and numbers
/// their corners, from which the vertex shader places each on the quad.
struct ImposterVertexRecord
{
    /// The quad's centre in world space.
    Point3F center;
    /// 0 in a record; the corner number in a vertex.
    float corner;
    /// The half size and the fade value.
    float params[2];
    Point3F upVec;
    Point3F rightVec;

    /// "POSITION" (centre and corner), "ImposterParams", "ImposterUpVec"
    /// and "ImposterRightVec". A copy per holder: a layout caches the
    /// declaration of the device it was first used on.
    static GFXVertexLayout makeLayout();
};
static_assert(sizeof(ImposterVertexRecord) == 48, "an imposter vertex is 48 bytes");

class TSLastDetail
{
public:
    /// "$pref::imposter::canShadow": imposters draw into shadow passes.
    static inline bool smCanShadow = true;

    TSLastDetail(TSShape* shape, const String& cachePath, std::int32_t equatorSteps, std::int32_t polarSteps,
                 float polarAngle, bool includePoles, std::int32_t dl, std::int32_t dim);
    virtual ~TSLastDetail();
    TSLastDetail(const TSLastDetail&) = delete;
    TSLastDetail& operator=(const TSLastDetail&) = delete;

    /// Captures the pictures again when forced or when the colour sheet is
    /// not newer than the shape, then rebuilds the material. An update that
    /// fails leaves no material, and the imposter draws nothing.
    void update(bool forceUpdate = false);
    /// Submits the imposter at the alpha (nothing below 0.01).
    void render(const ShapeRenderState& state, float alpha);
    /// Deletes both DDS sheets; missing files are no error.
    void deleteImageFiles();
    /// Lowers dim until a 2048 x 2048 sheet holds every picture.
    void _validateDim();
    /// Renders both sheets and writes their files (and PNG copies when
    /// "$TSLastDetail::dumpImposters" is on).
    void captureImposters();

    /// Runs update on every imposter, in creation order, inside one frame;
    /// nothing without a real graphics device.
    static void updateImposterImages(bool forceUpdate);
    static const std::vector<TSLastDetail*>& getList() { return smList; }

    // ---- The picture set ------------------------------------------------------------
    std::int32_t getPictureCount() const;
    /// The rotation picture k shows the shape turned by.
    MatrixF getPictureRotation(std::int32_t k) const;
    /// The top level's size of a sheet holding the pictures at dim.
    void getSheetSize(std::int32_t& width, std::int32_t& height) const;
    /// Where picture k goes in a mip level of the size whose pictures have
    /// the edge: cells row by row from the top-left corner. False when the
    /// level has no cell k.
    static bool getCellOrigin(std::int32_t levelWidth, std::int32_t levelHeight, std::int32_t edge,
                              std::int32_t k, Point2I& origin);
    /// Whether "$TSLastDetail::dumpImposters" asks for PNG copies: "true"
    /// in any letter case or a number other than 0.
    static bool dumpImpostersEnabled();
    /// The picture rectangles (left, top, width, height in texture
    /// coordinates) of a loaded colour texture of the size, cells of edge
    /// cellEdge, row by row.
    static std::vector<Point4F> computePictureRects(std::int32_t width, std::int32_t height,
                                                    std::int32_t cellEdge);

    String getColorPath() const { return mCachePath + ".imposter.dds"; }
    String getNormalPath() const { return mCachePath + ".imposter_normals.dds"; }
    Material* getMaterial() const { return mMaterial.getPointer(); }
    BaseMatInstance* getMatInstance() const { return mMatInstance; }

    TSShape* mShape;
    String mCachePath;
    std::int32_t mDl;
    float mRadius;
    Point3F mCenter;
    std::int32_t mDim;
    std::uint32_t mEquatorSteps;
    std::uint32_t mPolarSteps;
    float mPolarAngle;
    bool mIncludePoles;
    GFXVertexLayout mImposterVertexLayout;

private:
    /// Frees the material instance and deletes the material.
    void releaseMaterial();

    /// Owned, but gone with the simulation should that end first.
    SimObjectPtr<Material> mMaterial;
    BaseMatInstance* mMatInstance = nullptr;

    static inline std::vector<TSLastDetail*> smList;
};
