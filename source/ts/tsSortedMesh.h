// TSSortedMesh: a mesh that carries sort records and four word lists from
// the shape file, kept and written back word for word. It keeps its stored
// primitives apart, takes no part in polygon gathering or hull tests, and
// is never drawn (the shape gives it no buffers).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ts/tsMesh.h"

class TSSortedMesh : public TSMesh
{
public:
    using SortRecord = std::array<std::uint32_t, 8>;

    TSSortedMesh() { typeAndFlags = SortedMeshType; }

    bool castRay(std::int32_t, const Point3F&, const Point3F&, RayHitInfo*, TSMaterialList*) override
    {
        return false;
    }
    void buildHullPlanes() override {}
    // No vertex array: collision hulls find neither support points nor
    // features on it.
    void support(std::int32_t, const Point3F&, float&, Point3F&) override {}
    bool getFeatures(std::int32_t, const MatrixF&, const Point3F&, ContactFeatures*, std::uint32_t&) override
    {
        return false;
    }
    bool buildPolyList(std::int32_t, AbstractPolyList*, std::uint32_t&, TSMaterialList*) override
    {
        return false;
    }
    [[nodiscard]] bool readData(TSBlockReader& reader, bool skip) override;
    void writeData(TSBlockWriter& writer) override;

    std::vector<SortRecord> sortRecords;
    std::vector<std::uint32_t> sortListA;
    std::vector<std::uint32_t> sortListB;
    std::vector<std::uint32_t> sortListC;
    std::vector<std::uint32_t> sortListD;
    bool sortFlag = false;
};
