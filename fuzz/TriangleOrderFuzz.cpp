// Index lists come from shape files: the first word is taken as the vertex
// count, the rest as indices.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/strings/frameScratchBuffer.h"
#include "fuzzReach.h"
#include "gfx/gfxUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    std::uint32_t vertexCount = 0;
    std::memcpy(&vertexCount, data, 4);
    std::vector<std::uint32_t> indices((size - 4) / 4);
    if (!indices.empty())
        std::memcpy(indices.data(), data + 4, indices.size() * 4);
    std::vector<std::uint32_t> out(indices.size(), 0xABABABABu);
    FrameScratchBuffer::init();
    const std::uint32_t watermark = FrameScratchBuffer::getWatermark();
    reorderTrianglesForVertexCache(vertexCount, static_cast<std::uint32_t>(indices.size()), indices.data(),
                                   out.data());
    if (FrameScratchBuffer::getWatermark() != watermark)
        __builtin_trap();
    // Every accepted list comes out as a permutation of its triangles.
    const std::size_t used = indices.size() / 3 * 3;
    std::vector<std::uint32_t> a(indices.begin(), indices.begin() + used);
    std::vector<std::uint32_t> b(out.begin(), out.begin() + used);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
