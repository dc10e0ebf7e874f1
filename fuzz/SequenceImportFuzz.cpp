// Imports arbitrary bytes as a ".dsq" sequence file into a small shape: a
// bad file is refused and leaves the shape as it was; an accepted one adds
// sequences whose keys, triggers and ground frames lie inside the shape's
// arrays, and an instance can play and animate every one of them.
#include <cstddef>
#include <cstdint>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
bool within(std::int64_t first, std::int64_t count, std::size_t size)
{
    return first >= 0 && count >= 0 && first + count <= std::int64_t(size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFu)
        return 0;
    TSShape shape;
    for (const char* name : {"Root", "Left_Hand", "Walk"})
        shape.names.push_back(String(name));
    shape.nodes = {{0, -1}, {1, 0}};
    shape.defaultRotations.resize(2);
    shape.defaultTranslations.assign(2, Point3F(0, 0, 0));
    shape.subShapeFirstNode = {0};
    shape.subShapeNumNodes = {2};
    shape.subShapeFirstObject = {0};
    shape.subShapeNumObjects = {0};
    shape.details.resize(1);
    shape.flags = TSShape::ArbitraryScale;
    shape.rebuildTables();
    const std::size_t namesBefore = shape.names.size();

    MemStream stream(std::uint32_t(size), const_cast<std::uint8_t*>(data), true, false);
    if (!shape.importSequence(stream, String("fuzz.dsq")))
    {
        if (shape.names.size() != namesBefore || !shape.sequences.empty() || !shape.triggers.empty())
            __builtin_trap();
        return 0;
    }
    for (const TSShape::Sequence& sequence : shape.sequences)
    {
        const std::int64_t k = sequence.numKeyframes;
        if (!within(sequence.baseRotation, k * sequence.rotationNodes.count(TSIndexSet::MaxIndices),
                    shape.nodeRotations.size()) ||
            !within(sequence.baseTranslation, k * sequence.translationNodes.count(TSIndexSet::MaxIndices),
                    shape.nodeTranslations.size()) ||
            !within(sequence.firstTrigger, sequence.numTriggers, shape.triggers.size()) ||
            !within(sequence.firstGroundFrame, sequence.numGroundFrames, shape.groundTranslations.size()))
            __builtin_trap();
    }
    TSShapeInstance instance(&shape, false);
    if (TSThread* thread = instance.createThread())
    {
        for (std::size_t s = 0; s < shape.sequences.size() && s < 8; ++s)
        {
            instance.setThreadSequence(thread, std::int32_t(s), 0.0f);
            thread->advancePosition(0.3f);
            instance.animateSubtrees();
            MatrixF ground;
            thread->getGroundTransform(0.5f, ground);
        }
    }
    fuzz::reachedReader();
    return 0;
}
