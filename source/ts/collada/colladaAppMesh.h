// A COLLADA <instance_geometry> or <instance_controller> as a mesh of the
// shape loader: its primitives as indexed triangles whose corners share
// vertices by their data, morph blending and skin weights.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <dom/domGeometry.h>
#include <dom/domInstance_controller.h>
#include <dom/domInstance_geometry.h>
#include <dom/domMorph.h>

#include "core/util/str.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "ts/collada/colladaExtensions.h"
#include "ts/loader/appMesh.h"

class ColladaAppNode;

/// The "MAYA" technique of a <geometry>: whether it is double sided.
class ColladaExtension_geometry : public ColladaExtension
{
public:
    explicit ColladaExtension_geometry(const domGeometry* geometry);

    bool doubleSided = false;
};

/// One output vertex as a mesh keeps it: its primitive and the corner's
/// index into each stream, which every frame reads its values at.
struct VertexIndices
{
    std::int32_t prim = -1;
    std::int32_t vertex = -1;
    std::int32_t normal = -1;
    std::int32_t color = -1;
    std::int32_t uv = -1;
    std::int32_t uv2 = -1;
};

/// A corner while the primitives are read: its indices and the values read
/// at them, which decide the vertex it shares.
struct VertexTuple : VertexIndices
{
    Point3F dataVertex{0.0f, 0.0f, 0.0f};
    Point3F dataNormal{0.0f, 0.0f, 0.0f};
    ColorI dataColor{0, 0, 0, 255};
    Point2F dataUV{0.0f, 0.0f};
    Point2F dataUV2{0.0f, 0.0f};

    /// Equal data: the index fields take no part.
    bool operator==(const VertexTuple& other) const;
};

/// The vertices made so far within one 16-bit block, found by the corner's
/// position index and data: a corner becomes the vertex of the same
/// position index and equal data, else a new one. Open addressing over the block's
/// tuples, which only the table keeps with their values: a corner costs no
/// allocation, and the mesh keeps the indices alone.
class VertexTupleTable
{
public:
    /// The block starts at vertex first of the mesh's list.
    explicit VertexTupleTable(std::size_t first);
    /// The index in vertices of the vertex the tuple joins; a new one is
    /// appended to vertices (and its index returned) when there is none.
    std::int32_t join(const VertexTuple& tuple, std::vector<VertexIndices>& vertices);
    /// Forgets every vertex: those before a block boundary join no corner.
    /// The next block starts at vertex first.
    void clear(std::size_t first);

private:
    void grow();

    std::vector<std::int32_t> mSlots;
    std::vector<VertexTuple> mBlock;
    std::size_t mFirst = 0;
};

bool isGeometricPrimitive(const daeElement* element);
bool isSupportedPrimitive(const daeElement* element);
/// The first technique of profile "MAYA" among the element's <extra>s.
const domTechnique* findMayaTechnique(const daeElement* element);

class ColladaAppMesh : public AppMesh
{
public:
    static constexpr std::int32_t MaxInfluences = 16;

    /// Set by the loader before meshes are named: every name then carries
    /// the one detail size.
    static bool singleSizeNaming;
    static std::int32_t singleSizeValue;

    ColladaAppMesh(const domInstance_geometry* instance, ColladaAppNode* node);
    ColladaAppMesh(const domInstance_controller* instance, ColladaAppNode* node);
    ~ColladaAppMesh() override;

    const char* getName(bool allowFixedSize = true) override;
    MatrixF getTransformAt(float time) override;
    float getVisibilityAt(float time) override;
    bool getFloatProperty(const char* propName, float& value) override;
    bool getIntProperty(const char* propName, std::int32_t& value) override;
    bool getBoolProperty(const char* propName, bool& value) override;
    bool animatesVisibility(const AppSequence* sequence) override;
    bool animatesMaterialFrame(const AppSequence* sequence) override;
    bool animatesMeshFrame(const AppSequence* sequence) override
    {
        (void)sequence;
        return false;
    }
    bool isSkinned() override;
    void loadSkinWeights() override;
    void sampleGeometry(float time, const MatrixF& offset) override;

    /// The material word of a primitive's material symbol.
    std::uint32_t resolveMaterialSymbol(const char* symbol);
    /// Builds the draw primitives, indices and vertex tuples once.
    void readPrimitives(const domGeometry* geometry);
    void readVertexData(const domGeometry* geometry, float time, const MatrixF& objectOffset,
                        std::vector<Point3F>& outPoints, std::vector<Point3F>& outNormals,
                        std::vector<ColorI>& outColors, std::vector<Point2F>& outUvs,
                        std::vector<Point2F>& outUvs2, bool append);
    void readMorphVertexData(const domMorph* morph, float time, const MatrixF& objectOffset,
                             std::vector<Point3F>& outPoints, std::vector<Point3F>& outNormals,
                             std::vector<ColorI>& outColors, std::vector<Point2F>& outUvs,
                             std::vector<Point2F>& outUvs2);
    const domMorph* findMorph() const;

    const std::vector<VertexIndices>& tuples() const { return vertexTuples; }

private:
    ColladaAppNode* appNode;
    const domInstance_geometry* instanceGeometry = nullptr;
    const domInstance_controller* instanceController = nullptr;
    ColladaExtension_geometry* geometryExt = nullptr;
    std::vector<VertexIndices> vertexTuples;
    std::unordered_map<std::string, std::uint32_t> materialSymbols;
    String meshName;
};
