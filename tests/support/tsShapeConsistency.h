// A walker of a shape's cross references: the parallel node and object
// arrays, the mesh ranges, the sub-shape ranges, names, skins and the
// sequences' keyframe blocks. Shape edit tests run it after every edit.
#pragma once

#include <string>

#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsSkinMesh.h"

namespace test
{
/// "" when the shape is consistent, else what is wrong first.
inline std::string shapeInconsistency(const TSShape& shape)
{
    // The counts are made signed so that they compare correctly with indices that may be -1;
    // against an unsigned size, -1 would turn into a huge number.
    const std::int32_t nodeCount = std::int32_t(shape.nodes.size());
    const std::int32_t objectCount = std::int32_t(shape.objects.size());
    const std::int32_t nameCount = std::int32_t(shape.names.size());
    // -1 passes as "no name"; any other index must lie inside the name list.
    auto nameOk = [nameCount](std::int32_t index) { return index >= -1 && index < nameCount; };
    if (shape.defaultRotations.size() != shape.nodes.size() ||
        shape.defaultTranslations.size() != shape.nodes.size())
        return "default transforms not one per node";
    for (std::int32_t n = 0; n < nodeCount; ++n)
    {
        if (!nameOk(shape.nodes[n].nameIndex))
            return "node " + std::to_string(n) + " has a bad name index";
        std::int32_t up = shape.nodes[n].parentIndex;
        // Each parent index is tested before the loop step uses it to look up the next one. A
        // sound chain has fewer parents than there are nodes, so the step limit is reached only by
        // a loop: with two nodes that are each other's parent, the walk stops at steps = 3.
        for (std::int32_t steps = 0; up != -1; ++steps, up = shape.nodes[up].parentIndex)
            if (up < -1 || up >= nodeCount || steps > nodeCount)
                return "node " + std::to_string(n) +
                       " has a parent chain that does not end at the root level";
    }
    // Running end of the mesh slots claimed so far. Objects with 3, 1, 2 and 1 meshes must start
    // at 0, 3, 4 and 6, so neither gaps nor overlaps pass.
    std::int32_t meshEnd = 0;
    for (std::int32_t o = 0; o < objectCount; ++o)
    {
        const TSShape::Object& obj = shape.objects[o];
        if (!nameOk(obj.nameIndex))
            return "object " + std::to_string(o) + " has a bad name index";
        if (obj.nodeIndex < -1 || obj.nodeIndex >= nodeCount)
            return "object " + std::to_string(o) + " names a missing node";
        if (obj.startMeshIndex != meshEnd || obj.numMeshes < 0)
            return "object " + std::to_string(o) + " does not start where the previous object's meshes end";
        meshEnd += obj.numMeshes;
    }
    // Slots left over after the last object are accepted; only claiming more than exist is an
    // error.
    if (meshEnd > std::int32_t(shape.meshes.size()))
        return "object meshes run past the mesh list";
    // More states than objects is normal, since the sequences keep their keyed states in the same
    // array.
    if (shape.objectStates.size() < shape.objects.size())
        return "fewer object states than objects";
    // Checks that the ranges follow one another from 0 and add up to total: firsts {0, 2} with
    // counts {2, 1} cover 3 nodes. An empty table passes whatever the total. The callers compare
    // the two lengths first, so count[s] exists for each s.
    auto rangesOk =
        [](const auto& first, const auto& count, std::int32_t total)
    {
        if (first.empty())
            return true;
        std::int32_t at = 0;
        for (std::size_t s = 0; s < first.size(); ++s)
        {
            if (first[s] != at || count[s] < 0)
                return false;
            at += count[s];
        }
        return at == total;
    };
    if (shape.subShapeFirstNode.size() != shape.subShapeNumNodes.size() ||
        !rangesOk(shape.subShapeFirstNode, shape.subShapeNumNodes, nodeCount))
        return "sub-shape node ranges do not cover the nodes";
    if (shape.subShapeFirstObject.size() != shape.subShapeNumObjects.size() ||
        !rangesOk(shape.subShapeFirstObject, shape.subShapeNumObjects, objectCount))
        return "sub-shape object ranges do not cover the objects";
    for (std::size_t d = 0; d < shape.details.size(); ++d)
    {
        if (!nameOk(shape.details[d].nameIndex))
            return "detail " + std::to_string(d) + " has a bad name index";
        // Equal sizes pass, and a detail with a negative size has to come after those with
        // positive ones.
        if (d > 0 && shape.details[d].size > shape.details[d - 1].size)
            return "details are not in order of decreasing size";
    }
    // Empty mesh slots are null and are skipped. The type is tested before the cast, since only a
    // skin has batchData.
    for (const TSMesh* mesh : shape.meshes)
        if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType)
            for (std::int32_t index : static_cast<const TSSkinMesh*>(mesh)->batchData.nodeIndices)
                if (index < -1 || index >= nodeCount)
                    return "a skin names a missing node";
    for (std::size_t k = 0; k < shape.sequences.size(); ++k)
    {
        const TSShape::Sequence& seq = shape.sequences[k];
        const std::string which = "sequence " + std::to_string(k);
        if (!nameOk(seq.nameIndex))
            return which + " has a bad name index";
        // end() is taken as one past the highest member, so a set whose highest node is 2 fits a
        // shape of three nodes.
        if (seq.rotationNodes.end() > nodeCount || seq.translationNodes.end() > nodeCount ||
            seq.scaleNodes.end() > nodeCount)
            return which + " animates a missing node";
        if (seq.visibilityObjects.end() > objectCount || seq.frameObjects.end() > objectCount ||
            seq.materialFrameObjects.end() > objectCount)
            return which + " animates a missing object";
        // A sequence owns one key per member and keyframe, in one block from base. One node with 2
        // keyframes at base 3 needs 3 + 1 * 2 = 5 entries. With no members the base is not looked
        // at, so it may hold anything.
        auto fits = [&seq](std::int32_t base, const TSIndexSet& set, std::size_t size)
        {
            const std::int32_t members = set.count(TSIndexSet::MaxIndices);
            return members == 0 || (base >= 0 && std::size_t(base + members * seq.numKeyframes) <= size);
        };
        if (!fits(seq.baseRotation, seq.rotationNodes, shape.nodeRotations.size()) ||
            !fits(seq.baseTranslation, seq.translationNodes, shape.nodeTranslations.size()))
            return which + " has node keys past their array";
        // The three kinds of object animation share one block of states, so their sets are merged
        // first and an object in two of them counts once.
        TSIndexSet states = seq.visibilityObjects;
        states.overlap(seq.frameObjects);
        states.overlap(seq.materialFrameObjects);
        if (!fits(seq.baseObjectState, states, shape.objectStates.size()))
            return which + " has object states past their array";
    }
    return "";
}
} // namespace test
