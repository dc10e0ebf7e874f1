// Reads arbitrary bytes as a ".dts" shape file: a bad file is refused, and
// an accepted one is safe to use: it writes and reads back, and its meshes
// answer polygon, hull, bounds and skinning questions within their data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsSkinMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    TSShape shape;
    if (!shape.read(stream))
        return 0;
    for (std::size_t d = 0; d < shape.details.size(); ++d)
    {
        Box3F box;
        shape.computeDetailBounds(std::int32_t(d), box);
    }
    const std::vector<MatrixF> transforms(shape.nodes.size(), MatrixF(true));
    for (TSMesh* mesh : shape.meshes)
    {
        if (!mesh)
            continue;
        (void)mesh->countPolys();
        mesh->buildHullPlanes();
        (void)mesh->castRay(0, Point3F(-10, -10, -10), Point3F(10, 10, 10), nullptr, nullptr);
        Box3F box;
        mesh->calcBounds(MatrixF(true), box, 0, nullptr, nullptr);
        if (mesh->getMeshType() == TSMesh::SkinMeshType)
        {
            auto* skin = static_cast<TSSkinMesh*>(mesh);
            skin->buildBatches();
            skin->applySkin(transforms);
        }
    }
    MemStream out(4096);
    shape.write(out);
    MemStream again(out.getStreamSize(), const_cast<std::uint8_t*>(out.getBuffer()), true, false);
    TSShape copy;
    if (out.getBuffer() && !copy.read(again))
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
