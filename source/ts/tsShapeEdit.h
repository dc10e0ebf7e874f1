// Helpers the shape edit files share: quantised rotations, the erasing of a
// member's keyframe block and the scale kind of a sequence. Internal to
// tsShapeEdit*.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "ts/tsShape.h"

namespace TSShapeEditing
{
/// Components outside [-1, 1] are clamped, as Quat16::set does.
inline Quat16 quantise(const QuaternionF& q)
{
    Quat16 out;
    out.set(q);
    return out;
}

/// Erases a member's keys (member -1: the whole block) from keys; the count erased.
template <class T, class Allocator>
std::int32_t eraseKeys(TSShape& shape, std::vector<T, Allocator>& keys, const TSIndexSet& set, std::int32_t base,
                       std::int32_t numKeyframes, std::int32_t member)
{
    std::size_t first = 0;
    const std::int32_t count = shape.eraseKeyframeStates(keys.size(), set, base, numKeyframes, member, first);
    if (count > 0)
        keys.erase(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(first) + count);
    return count;
}

/// The scale arrays a sequence's keys live in: arbitrary, aligned or uniform.
inline std::uint32_t scaleKind(const TSShape::Sequence& seq)
{
    if (seq.flags & TSShape::ArbitraryScale)
        return TSShape::ArbitraryScale;
    if (seq.flags & TSShape::AlignedScale)
        return TSShape::AlignedScale;
    return TSShape::UniformScale;
}
} // namespace TSShapeEditing
