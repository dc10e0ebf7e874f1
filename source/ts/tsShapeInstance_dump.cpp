// The readable report of a shape instance's shape: details, the node tree of
// each sub-shape with its objects, skins, sequences and materials. Lines end
// in carriage return and line feed.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/stream/stream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Caps the indentation, at three spaces a level 480 in all, and not the depth of the walk: deeper
// nodes are still listed, at the same indent.
constexpr std::int32_t MaxDumpLevel = 160;
constexpr std::size_t MaxArrowColumn = 2000;

void put(Stream& stream, const std::string& text)
{
    // The result of the write is dropped on purpose, so a failing stream does not stop the report
    // and the caller is not told of it.
    if (!text.empty())
        (void)stream.write(std::uint32_t(text.size()), text.data());
}

__attribute__((format(printf, 2, 3))) void putf(Stream& stream, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Returns the length the full text would have, without the terminator, even when the buffer is
    // too small. A text of 511 characters fits; one of 512 does not.
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length <= 0)
        return;
    if (std::size_t(length) < sizeof(buffer))
    {
        put(stream, std::string(buffer, std::size_t(length)));
        return;
    }
    // One extra character makes room for the terminator, which the resize after formatting takes
    // off again.
    std::string text(std::size_t(length) + 1, '\0');
    // The first formatting used up the argument list, so it has to be started again before the
    // second.
    va_start(args, format);
    (void)std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(std::size_t(length));
    put(stream, text);
}

/// " %i" per mesh slot of the object that holds a mesh, with the size the
/// slot's entry gives; slots beyond the sizes print nothing.
void putMeshSizes(Stream& stream, const TSShape& shape, const TSShape::Object& object,
                  const std::vector<std::int32_t>& sizes)
{
    for (std::int32_t j = 0; j < object.numMeshes; ++j)
    {
        // Added in 64 bits, so a damaged start index cannot overflow before it is checked against
        // the mesh list.
        const std::int64_t slot = std::int64_t(object.startMeshIndex) + j;
        if (slot < 0 || std::size_t(slot) >= shape.meshes.size() || !shape.meshes[std::size_t(slot)])
            continue;
        // The position in the object's slots picks the size. With sizes 200, 100 and 50 and meshes
        // in slots 0 and 2 only, the output is " 200 50".
        if (std::size_t(j) < sizes.size())
            putf(stream, " %i", sizes[std::size_t(j)]);
    }
}
} // namespace

void TSShapeInstance::dumpHierarchy(Stream& stream)
{
    if (!mShape)
        return;
    const TSShape& shape = *mShape;
    put(stream, "\r\nShape Hierarchy:\r\n");

    put(stream, "\r\n   Details:\r\n");
    for (const TSShape::Detail& detail : shape.details)
    {
        const char* name = shape.getName(detail.nameIndex).c_str();
        if (detail.subShapeNum < 0)
            putf(stream, "      %s, AutoBillboard, size %i\r\n", name, std::int32_t(detail.size));
        else
            putf(stream, "      %s, Subtree %i, objectDetail %i, size %i\r\n", name, detail.subShapeNum,
                 detail.objectDetailNum, std::int32_t(detail.size));
    }

    put(stream, "\r\n   Subtrees:\r\n");
    for (std::size_t i = 0; i < shape.subShapeFirstNode.size(); ++i)
    {
        putf(stream, "      Subtree %i\r\n", std::int32_t(i));
        std::vector<std::int32_t> sizes;
        // Billboard details belong to every subtree's list. With sizes 100 for subtree 0, 80 for
        // subtree 1 and 20 for a billboard, subtree 0 gets 100 and 20.
        for (const TSShape::Detail& detail : shape.details)
            if (detail.subShapeNum == std::int32_t(i) || detail.subShapeNum == -1)
                sizes.push_back(std::int32_t(detail.size));
        const std::int32_t first = shape.subShapeFirstNode[i];
        const std::int32_t count = i < shape.subShapeNumNodes.size() ? shape.subShapeNumNodes[i] : 0;
        for (std::int32_t k = std::max(first, 0); k < first + count && std::size_t(k) < shape.nodes.size();
             ++k)
            if (shape.nodes[std::size_t(k)].parentIndex < 0)
                dumpHierarchyNode(stream, 3, k, sizes);
    }

    // Skins hang on no node and so belong to no subtree walk; their slots are matched with the
    // sizes of all details.
    std::vector<std::int32_t> detailSizes;
    for (const TSShape::Detail& detail : shape.details)
        detailSizes.push_back(std::int32_t(detail.size));
    bool anySkin = false;
    for (const TSShape::Object& object : shape.objects)
    {
        if (object.nodeIndex >= 0)
            continue;
        // The heading waits for the first skin, so a shape without any gets no empty section.
        if (!anySkin)
            put(stream, "\r\n   Skins:\r\n");
        anySkin = true;
        putf(stream, "      Skin %s with following details: ", shape.getName(object.nameIndex).c_str());
        putMeshSizes(stream, shape, object, detailSizes);
        put(stream, "\r\n");
    }
    if (anySkin)
        put(stream, "\r\n");

    put(stream, "\r\n   Sequences:\r\n");
    for (std::size_t i = 0; i < shape.sequences.size(); ++i)
    {
        const TSShape::Sequence& sequence = shape.sequences[i];
        // A negative name index must not reach getName, so unnamed sequences get a fixed text.
        const char* name = sequence.nameIndex < 0 ? "(none)" : shape.getName(sequence.nameIndex).c_str();
        putf(stream, "      %3d: %s%s%s\r\n", std::int32_t(i), name,
             sequence.testFlags(TSShape::Cyclic) ? " (cyclic)" : "",
             sequence.testFlags(TSShape::Blend) ? " (blend)" : "");
    }

    const TSMaterialList* materials = shape.materialList.get();
    // Materials are the last section, so leaving here loses nothing else.
    if (!materials)
        return;
    put(stream, "\r\n   Material list:\r\n");
    for (std::uint32_t i = 0; i < materials->size(); ++i)
    {
        const std::uint32_t flags = materials->getFlags(i);
        // Wrapping in one direction is enough to count as tiled; the note appears only when both
        // flags are off.
        putf(stream, "   material #%i: '%s'%s.", std::int32_t(i), materials->getMaterialName(i).c_str(),
             flags & (TSMaterialList::S_Wrap | TSMaterialList::T_Wrap) ? "" : " not tiled");
        if (flags & TSMaterialList::Translucent)
        {
            // The blend kinds are looked at only for translucent materials, and additive wins if
            // both flags are set.
            if (flags & TSMaterialList::Additive)
                put(stream, "  Additive-translucent.");
            else if (flags & TSMaterialList::Subtractive)
                put(stream, "  Subtractive-translucent.");
            else
                put(stream, "  Translucent.");
        }
        put(stream, "\r\n");
    }
}

void TSShapeInstance::dumpHierarchyNode(Stream& stream, std::int32_t level, std::int32_t node,
                                        const std::vector<std::int32_t>& sizes)
{
    if (!mShape || node < 0 || std::size_t(node) >= mShape->nodes.size())
        return;
    const TSShape& shape = *mShape;
    // Applied on each call, so the level passed down stays at most one above the cap.
    level = std::min(level, MaxDumpLevel);
    const std::string indent(std::size_t(std::max(level, 0)) * 3, ' ');
    const std::string name = shape.getName(shape.nodes[std::size_t(node)].nameIndex).c_str();
    put(stream, indent);
    put(stream, name);

    bool first = true;
    for (const MeshObjectInstance& object : mMeshObjects)
    {
        if (object.nodeIndex != node || !object.object)
            continue;
        // The first object shares the node's line; later ones are padded to the same column so the
        // arrows line up. At level 3 with a name of 5 characters that is 9 + 5, or 14 spaces.
        if (!first)
            put(stream, std::string(std::min(indent.size() + name.size(), MaxArrowColumn), ' '));
        first = false;
        putf(stream,
             " --> Object %s with following details: ", shape.getName(object.object->nameIndex).c_str());
        putMeshSizes(stream, shape, *object.object, sizes);
        put(stream, "\r\n");
    }
    // Each object ends its own line, so only a node without objects still needs a line end here.
    if (first)
        put(stream, "\r\n");

    // Finds children by scanning the nodes after this one, which relies on parents being stored
    // before their children. As the index grows with each step down, the recursion ends even if
    // parent links are damaged.
    for (std::size_t k = std::size_t(node) + 1; k < shape.nodes.size(); ++k)
        if (shape.nodes[k].parentIndex == node)
            dumpHierarchyNode(stream, level + 1, std::int32_t(k), sizes);
}
