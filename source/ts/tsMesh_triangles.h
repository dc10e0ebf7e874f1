// The triangle walk every mesh query shares: triangle lists by threes,
// strips with alternating winding and without their degenerate triangles.
// Included by the query files only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ts/tsMesh.h"

template <class Visit>
void TSMesh::forEachTriangle(Visit&& visit) const
{
    for (std::size_t pi = 0; pi < primitives.size(); ++pi)
    {
        const MeshPrimitive& p = primitives[pi];
        if (p.start < 0 || p.indexCount < 0 ||
            std::size_t(p.start) + std::size_t(p.indexCount) > indices.size())
            continue;
        const std::uint32_t* idx = indices.data() + p.start;
        if (p.type() == 0)
        {
            for (std::int32_t i = 0; i + 2 < p.indexCount; i += 3)
                visit(idx[i], idx[i + 1], idx[i + 2], p);
            continue;
        }
        for (std::int32_t k = 2; k < p.indexCount; ++k)
        {
            const std::uint32_t a = (k & 1) ? idx[k - 1] : idx[k - 2];
            const std::uint32_t b = (k & 1) ? idx[k - 2] : idx[k - 1];
            const std::uint32_t c = idx[k];
            if (a == b || b == c || a == c)
                continue;
            visit(a, b, c, p);
        }
    }
}
