/*
 * Builds and answers questions about a shape: the single memory block its tables and meshes sit
 * in, lookups by name or index, node transforms, detail bounds and the state derived from the
 * arrays. Records refer to each other by index, so the lookups turn a name into a name index first
 * and then search for the record that holds it. rebuildTables reads smallestVisibleDL, which
 * updateDetailLookup sets from the detail sizes, so the latter has to run first after sizes
 * change. Within rebuildTables, later steps rely on earlier ones: flags are cleared before
 * translucency is added, and skipped details are redirected before polygons are counted.
 */
#include "ts/tsShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "gfx/gfxVertexLayout.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace
{
// A unit quaternion's component may come out a rounding error past 1 (after
// normalising or interpolating); its scaled value must still fit the 16-bit
// unit instead of overflowing the conversion.
std::int16_t quat16Unit(float component)
{
    // Components outside [-1, 1] (an unnormalised axis) would overflow 16 bits.
    if (std::isnan(component))
        return 0;
    // 0.5 becomes 16383.5 and is cut to 16383, while 1.00001 becomes about 32767.3 and is held at
    // 32767. The NaN test has to come first, because clamp lets NaN through and converting it to
    // an integer is undefined.
    return static_cast<std::int16_t>(std::clamp(component * 32767.0f, -32767.0f, 32767.0f));
}
} // namespace

// Each component is converted on its own and nothing is normalised, so the caller has to pass a
// unit quaternion to get the same rotation back from getQuatF, less the rounding.
void Quat16::set(const QuaternionF& q)
{
    x = quat16Unit(q.x);
    y = quat16Unit(q.y);
    z = quat16Unit(q.z);
    w = quat16Unit(q.w);
}

TSShape::TSShape()
{
    // One default entry (detail -1, blend 0) keeps the table from being empty before
    // updateDetailLookup has run.
    detailLevelLookup.resize(1);
}

TSShape::~TSShape()
{
    materialList.reset();
    // The slots are raw pointers, so the vector would not free the meshes itself. deleteMesh asks
    // shapeData where each one lives; that works here because members are destroyed after this
    // body, and shapeData, declared first, goes last.
    for (TSMesh* mesh : meshes)
        deleteMesh(mesh);
    meshes.clear();
    billboardDetails.clear();
    convexHullAccelerators.clear();
}

// ---- Data block --------------------------------------------------------------------

namespace
{
// Rounds up to the next multiple, for example 13 at alignment 8 gives 20 / 8 * 8 = 16; a multiple
// stays as it is. The alignment must not be zero.
constexpr std::size_t alignUp(std::size_t value, std::size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

// The alignment passed here must match the one allocateBlock gave to operator new. Deleting null
// does nothing, so a shape that never had a block needs no test.
TSShapeData::~TSShapeData()
{
    ::operator delete(mBlock, std::align_val_t(alignof(std::max_align_t)));
}

// Restarts the count from zero and makes reserve count instead of take until allocateBlock ends
// the pass. A block from before stays in place until then.
void TSShapeData::beginSizing()
{
    mCounted = 0;
    mSizing = true;
}

// Padding is counted with the data: at 10 bytes, three elements of size 8 and alignment 4 start at
// 12 and end at 36. take rounds in the same way from zero, so a filling pass that asks in the
// counted order fits exactly.
void TSShapeData::count(std::size_t count, std::size_t size, std::size_t alignment)
{
    // An empty table adds no padding either.
    if (count)
        mCounted = alignUp(mCounted, alignment) + count * size;
}

// Arrays must release the old block before this call, because contains knows only the current one.
// An old pointer released later would look like heap memory and be passed to operator delete.
void TSShapeData::allocateBlock()
{
    ::operator delete(mBlock, std::align_val_t(alignof(std::max_align_t)));
    // Cleared before the new allocation, so that if that throws, the destructor does not free the
    // old block a second time.
    mBlock = nullptr;
    mSize = mUsed = 0;
    // With nothing counted there is no block, take returns null and the tables go to the heap.
    if (mCounted)
        mBlock = static_cast<std::byte*>(::operator new(mCounted, std::align_val_t(alignof(std::max_align_t))));
    mSize = mCounted;
    mSizing = false;
}

// Hands out room by moving mUsed forward; there is no way to give a piece back.
void* TSShapeData::take(std::size_t bytes, std::size_t alignment)
{
    const std::size_t start = alignUp(mUsed, alignment);
    // start is compared with mSize first, so the subtraction cannot wrap around. With 100 bytes,
    // 61 used and alignment 8, start is 64 and up to 36 bytes fit. A refused request leaves mUsed
    // alone, so a smaller one may still succeed.
    if (!mBlock || start > mSize || bytes > mSize - start)
        return nullptr;
    mUsed = start + bytes;
    return mBlock + start;
}

void* TSShapeData::reserve(std::size_t bytes, std::size_t alignment)
{
    // Null has two meanings here, counted or full, and isSizing tells the caller which one it got.
    if (mSizing)
    {
        count(1, bytes, alignment);
        return nullptr;
    }
    return take(bytes, alignment);
}

// The std comparison objects order pointers from unrelated allocations, which the built-in
// operators do not promise. The address just past the block does not belong to it.
bool TSShapeData::contains(const void* p) const
{
    const auto* byte = static_cast<const std::byte*>(p);
    return mBlock && std::less_equal<const std::byte*>()(mBlock, byte) &&
           std::less<const std::byte*>()(byte, mBlock + mSize);
}

// A table that finds no room falls back to the heap without an error. do_deallocate later tells
// the two kinds apart by address alone.
void* TSShapeData::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (void* room = take(bytes, alignment))
        return room;
    return ::operator new(bytes, std::align_val_t(alignment));
}

void TSShapeData::do_deallocate(void* p, std::size_t bytes, std::size_t alignment)
{
    // Room in the block goes with the block.
    if (contains(p))
        return;
    ::operator delete(p, std::align_val_t(alignment));
}

// Does not touch the meshes array, so a caller that keeps the slot has to clear it.
void TSShape::deleteMesh(TSMesh* mesh)
{
    if (!mesh)
        return;
    // A mesh in the block has no heap allocation of its own, so delete would pass an address
    // inside the block to the heap.
    if (shapeData.contains(mesh))
        std::destroy_at(mesh);
    else
        delete mesh;
}

// ---- Sequences -------------------------------------------------------------------

void TSShape::Sequence::computeDirtyFlags()
{
    // Starting from zero drops bits of an earlier call, so this can be repeated whenever the sets
    // change.
    dirtyFlags = 0;
    if (rotationNodes.testAll() || translationNodes.testAll() || scaleNodes.testAll())
        dirtyFlags |= 0x1;
    if (visibilityObjects.testAll())
        dirtyFlags |= 0x2;
    if (frameObjects.testAll())
        dirtyFlags |= 0x4;
    if (materialFrameObjects.testAll())
        dirtyFlags |= 0x8;
}

// sourceData is not compared, so two sequences that differ only in where they came from are equal.
// Name and base indices compare as plain numbers, which says something only for sequences that use
// the same tables. dirtyFlags counts too, so both sides should have it computed.
bool TSShape::Sequence::operator==(const Sequence& o) const
{
    return nameIndex == o.nameIndex && numKeyframes == o.numKeyframes && duration == o.duration &&
           baseRotation == o.baseRotation && baseTranslation == o.baseTranslation &&
           baseScale == o.baseScale && baseObjectState == o.baseObjectState &&
           baseDecalState == o.baseDecalState && firstGroundFrame == o.firstGroundFrame &&
           numGroundFrames == o.numGroundFrames && firstTrigger == o.firstTrigger &&
           numTriggers == o.numTriggers && reserved == o.reserved && rotationNodes == o.rotationNodes &&
           translationNodes == o.translationNodes && scaleNodes == o.scaleNodes &&
           visibilityObjects == o.visibilityObjects && frameObjects == o.frameObjects &&
           materialFrameObjects == o.materialFrameObjects && priority == o.priority && flags == o.flags &&
           dirtyFlags == o.dirtyFlags;
}

// ---- Lookups ---------------------------------------------------------------------

namespace
{
// The getters return references, so the empty result needs an object that outlives the call.
const String& emptyText()
{
    static const String sEmpty;
    return sEmpty;
}

// The first match wins when several records share a name. The allocator is a template parameter
// because sequences live in an ordinary vector and the other tables in pmr vectors.
template <class Record, class Allocator>
std::int32_t findByName(const std::vector<Record, Allocator>& records, std::int32_t nameIndex)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].nameIndex == nameIndex)
            return static_cast<std::int32_t>(i);
    return -1;
}
} // namespace

std::int32_t TSShape::findNameIndex(const String& name) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].equal(name, String::NoCase))
            return static_cast<std::int32_t>(i);
    return -1;
}

// An empty text compares zero characters and so matches the first name.
std::int32_t TSShape::findNameStartingWith(const String& text) const
{
    // Case-sensitive, unlike the whole-name lookup.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::strncmp(names[i].c_str(), text.c_str(), text.length()) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TSShape::findNode(std::int32_t nameIndex) const
{
    return findByName(nodes, nameIndex);
}
std::int32_t TSShape::findObject(std::int32_t nameIndex) const
{
    return findByName(objects, nameIndex);
}
std::int32_t TSShape::findDetail(std::int32_t nameIndex) const
{
    return findByName(details, nameIndex);
}
std::int32_t TSShape::findSequence(std::int32_t nameIndex) const
{
    return findByName(sequences, nameIndex);
}

// The comparison is exact, so a level of size 2.5 is not found by any whole number.
std::int32_t TSShape::findDetailBySize(std::int32_t size) const
{
    for (std::size_t i = 0; i < details.size(); ++i)
        if (details[i].size == float(size))
            return static_cast<std::int32_t>(i);
    return -1;
}

// The reference points into names and is no longer valid once that array grows or is edited.
const String& TSShape::getName(std::int32_t nameIndex) const
{
    return nameIndex >= 0 && std::size_t(nameIndex) < names.size() ? names[nameIndex] : emptyText();
}

const String& TSShape::getNodeName(std::int32_t node) const
{
    return node >= 0 && std::size_t(node) < nodes.size() ? getName(nodes[node].nameIndex) : emptyText();
}

const String& TSShape::getSequenceName(std::int32_t sequence) const
{
    return sequence >= 0 && std::size_t(sequence) < sequences.size() ? getName(sequences[sequence].nameIndex)
                                                                     : emptyText();
}

const String& TSShape::getMaterialName(std::int32_t index) const
{
    if (!materialList || index < 0 || std::uint32_t(index) >= materialList->size())
        return emptyText();
    return materialList->getMaterialName(index);
}

// A sub-shape owns a half-open run of nodes: first 4 and count 3 cover nodes 4, 5 and 6.
std::int32_t TSShape::getSubShapeForNode(std::int32_t node) const
{
    for (std::size_t s = 0; s < subShapeFirstNode.size() && s < subShapeNumNodes.size(); ++s)
        if (node >= subShapeFirstNode[s] && node < subShapeFirstNode[s] + subShapeNumNodes[s])
            return static_cast<std::int32_t>(s);
    return -1;
}

std::int32_t TSShape::getSubShapeForObject(std::int32_t object) const
{
    for (std::size_t s = 0; s < subShapeFirstObject.size() && s < subShapeNumObjects.size(); ++s)
        if (object >= subShapeFirstObject[s] && object < subShapeFirstObject[s] + subShapeNumObjects[s])
            return static_cast<std::int32_t>(s);
    return -1;
}

// Appends without clearing out. Details with a negative sub-shape number belong to every sub-shape
// and so take up a position in each list. That matters because callers use the position, not the
// detail index, as the object's mesh slot.
void TSShape::getSubShapeDetails(std::int32_t subShape, std::vector<std::int32_t>& out) const
{
    for (std::size_t i = 0; i < details.size(); ++i)
        if (details[i].subShapeNum == subShape || details[i].subShapeNum < 0)
            out.push_back(static_cast<std::int32_t>(i));
}

void TSShape::getObjectDetails(std::int32_t object, std::vector<std::int32_t>& out) const
{
    if (object < 0 || std::size_t(object) >= objects.size())
        return;
    std::vector<std::int32_t> subShapeDetails;
    getSubShapeDetails(getSubShapeForObject(object), subShapeDetails);
    const Object& obj = objects[object];
    for (std::size_t j = 0; j < subShapeDetails.size(); ++j)
    {
        // With startMeshIndex 10 and sub-shape details 0, 2 and 3, position 1 reads meshes[11] and
        // reports detail 2.
        const std::size_t slot = std::size_t(obj.startMeshIndex) + j;
        if (std::int32_t(j) < obj.numMeshes && slot < meshes.size() && meshes[slot])
            out.push_back(subShapeDetails[j]);
    }
}

// Node -1 selects all objects, not only those without a node.
void TSShape::getNodeObjects(std::int32_t node, std::vector<std::int32_t>& out) const
{
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (node == -1 || objects[i].nodeIndex == node)
            out.push_back(static_cast<std::int32_t>(i));
}

// Only direct children are listed; passing -1 gives the roots.
void TSShape::getNodeChildren(std::int32_t node, std::vector<std::int32_t>& out) const
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parentIndex == node)
            out.push_back(static_cast<std::int32_t>(i));
}

// meshIndex receives a position in the sub-shape's detail list, not a detail index. When the
// object exists but has no level of that size, the result is false with objIndex already set and
// meshIndex untouched.
bool TSShape::findMeshIndex(const String& meshName, std::int32_t& objIndex, std::int32_t& meshIndex) const
{
    // Stays 999 when the name ends in no number.
    std::int32_t size = 999;
    const String baseName = String::splitTrailingNumber(meshName, size);
    objIndex = findObject(findNameIndex(baseName));
    if (objIndex < 0)
        return false;
    std::vector<std::int32_t> subShapeDetails;
    getSubShapeDetails(getSubShapeForObject(objIndex), subShapeDetails);
    for (std::size_t i = 0; i < subShapeDetails.size(); ++i)
        if (details[subShapeDetails[i]].size == float(size))
        {
            meshIndex = static_cast<std::int32_t>(i);
            return true;
        }
    return false;
}

TSMesh* TSShape::findMesh(const String& meshName) const
{
    std::int32_t objIndex = -1, meshIndex = -1;
    if (!findMeshIndex(meshName, objIndex, meshIndex))
        return nullptr;
    // findMeshIndex checks only that the level exists, so the object's own mesh count is tested
    // here. The slot may still hold null.
    const std::size_t slot = std::size_t(objects[objIndex].startMeshIndex) + std::size_t(meshIndex);
    return meshIndex < objects[objIndex].numMeshes && slot < meshes.size() ? meshes[slot] : nullptr;
}

// ---- Transforms and bounds -----------------------------------------------------

namespace
{
MatrixF localNodeTransform(const Quat16& rotation, const Point3F& translation)
{
    MatrixF local(true);
    rotation.getQuatF().setMatrix(local);
    local.setPosition(translation);
    return local;
}
} // namespace

// Climbs from the node to its root and multiplies each local transform in from the left. For a
// chain 0, 1, 2 the result is L0 * L1 * L2, which takes points of node 2 into shape space.
void TSShape::composeNodeTransform(std::int32_t node, MatrixF& out) const
{
    out.identity();
    // Bounded by the node count, so a parent cycle an edit made cannot hang.
    for (std::size_t steps = 0; node >= 0 && std::size_t(node) < nodes.size() && steps <= nodes.size();
         ++steps)
    {
        const MatrixF local = localNodeTransform(
            std::size_t(node) < defaultRotations.size() ? defaultRotations[node] : Quat16(),
            std::size_t(node) < defaultTranslations.size() ? defaultTranslations[node]
                                                           : Point3F(0.0f, 0.0f, 0.0f));
        // The product goes into a separate matrix because out is one of its operands.
        MatrixF result;
        result.mul(local, out);
        out = result;
        node = nodes[node].parentIndex;
    }
}

void TSShape::computeDetailBounds(std::int32_t detail, Box3F& out) const
{
    // On these early returns out keeps whatever the caller had in it.
    if (detail < 0 || std::size_t(detail) >= details.size() || details[detail].subShapeNum < 0)
        return;
    const Detail& d = details[detail];
    if (std::size_t(d.subShapeNum) >= subShapeFirstObject.size())
        return;
    std::vector<MatrixF> transforms(nodes.size(), MatrixF(true));
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const std::int32_t parent = nodes[i].parentIndex;
        // A parent stored before its child already has its full transform, so one multiplication
        // is enough. Roots and nodes stored ahead of their parent climb the whole chain instead.
        if (parent >= 0 && std::size_t(parent) < i)
        {
            const MatrixF local = localNodeTransform(defaultRotations[i], defaultTranslations[i]);
            transforms[i].mul(transforms[parent], local);
        }
        else
            composeNodeTransform(std::int32_t(i), transforms[i]);
    }
    // The box starts inside out, so the first extend sets both corners. It stays that way when the
    // detail has no mesh, which callers can recognise by a minimum above the maximum.
    out = Box3F(1e31f, 1e31f, 1e31f, -1e31f, -1e31f, -1e31f);
    const std::int32_t first = subShapeFirstObject[d.subShapeNum];
    const std::int32_t end = first + subShapeNumObjects[d.subShapeNum];
    for (std::int32_t o = first; o < end && std::size_t(o) < objects.size(); ++o)
    {
        const Object& obj = objects[o];
        const std::size_t slot = std::size_t(obj.startMeshIndex) + std::size_t(d.objectDetailNum);
        if (d.objectDetailNum >= obj.numMeshes || slot >= meshes.size() || !meshes[slot])
            continue;
        // An object without a valid node is measured as if it stood at the shape's origin.
        const MatrixF transform = obj.nodeIndex >= 0 && std::size_t(obj.nodeIndex) < nodes.size()
                                      ? transforms[obj.nodeIndex]
                                      : MatrixF(true);
        Box3F box;
        meshes[slot]->calcBounds(transform, box, 0, nullptr, nullptr);
        out.extend(box);
    }
}

// ---- Derived state ---------------------------------------------------------------

void TSShape::rebuildTables()
{
    // Node links: children appended in node order.
    for (Node& node : nodes)
        node.firstObject = node.firstChild = node.nextSibling = -1;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const std::int32_t parent = nodes[i].parentIndex;
        if (parent < 0 || std::size_t(parent) >= nodes.size())
            continue;
        // Pointing at the link itself treats an empty list and the end of a list alike. With
        // parents 0, 0 and 1 for nodes 1, 2 and 3, node 0 gets first child 1, node 1 gets sibling
        // 2 and first child 3. The step limit ends the walk even if the links form a loop.
        std::int32_t* link = &nodes[parent].firstChild;
        for (std::size_t steps = 0; *link >= 0 && steps < nodes.size(); ++steps)
            link = &nodes[*link].nextSibling;
        *link = static_cast<std::int32_t>(i);
    }
    for (Object& object : objects)
        object.nextSibling = -1;
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        const std::int32_t node = objects[i].nodeIndex;
        if (node < 0 || std::size_t(node) >= nodes.size())
            continue;
        std::int32_t* link = &nodes[node].firstObject;
        for (std::size_t steps = 0; *link >= 0 && steps < objects.size(); ++steps)
            link = &objects[*link].nextSibling;
        *link = static_cast<std::int32_t>(i);
    }

    // Also drops HasTranslucency, which the scan at the end sets again, so this must stay ahead of
    // it.
    flags = 0;
    // Keeps the numerically largest scale mask instead of joining them: sequences with 0x1 and 0x4
    // leave 0x4.
    for (const Sequence& sequence : sequences)
        if (sequence.flags & AnyScale)
            flags = std::max(flags & AnyScale, sequence.flags & AnyScale);

    const std::size_t detailCount = details.size();
    alphaIn.assign(detailCount, 0.0f);
    alphaOut.assign(detailCount, 0.0f);
    for (std::size_t i = 0; i < detailCount; ++i)
    {
        if (details[i].size < 0.0f)
            continue;
        // For sizes 200, 50 and 10, the last an imposter, detail 0 gets -1 for both values, detail
        // 1 in front of the imposter gets 0.15 for both, and detail 2 gets in 0 and out -1.
        if (i + 1 == detailCount || details[i + 1].size < 0.0f)
            alphaOut[i] = -1.0f;
        else if (details[i + 1].subShapeNum < 0)
            alphaIn[i] = alphaOut[i] = 0.15f;
        else
            alphaIn[i] = alphaOut[i] = -1.0f;
    }

    // Details below the skip limit take over the meshes of the next one. Going downwards lets this
    // carry through: with a limit of 2 and three visible details, 1 copies 2 and then 0 copies 1,
    // so all show detail 2. The records themselves are overwritten.
    for (std::int32_t j = smallestVisibleDL - 1; j >= 0; --j)
        if (j < TSShapeInstance::smNumSkipLoadDetails && std::size_t(j + 1) < detailCount)
        {
            details[j].subShapeNum = details[j + 1].subShapeNum;
            details[j].objectDetailNum = details[j + 1].objectDetailNum;
        }

    for (Detail& detail : details)
    {
        // An imposter has no meshes to count and gets a fixed number.
        if (detail.subShapeNum < 0)
        {
            detail.polyCount = 2;
            continue;
        }
        // Reset first, because the loop below adds up and would otherwise grow the count with each
        // rebuild.
        detail.polyCount = 0;
        if (std::size_t(detail.subShapeNum) >= subShapeFirstObject.size())
            continue;
        const std::int32_t first = subShapeFirstObject[detail.subShapeNum];
        const std::int32_t end = first + subShapeNumObjects[detail.subShapeNum];
        for (std::int32_t o = first; o < end && std::size_t(o) < objects.size(); ++o)
        {
            const Object& obj = objects[o];
            const std::size_t slot = std::size_t(obj.startMeshIndex) + std::size_t(detail.objectDetailNum);
            if (obj.numMeshes > detail.objectDetailNum && slot < meshes.size() && meshes[slot])
                detail.polyCount += meshes[slot]->countPolys();
        }
    }

    // The hulls were made from the old geometry. Each detail gets an empty entry, and pointers
    // handed out earlier are no longer valid.
    convexHullAccelerators.clear();
    convexHullAccelerators.resize(detailCount);

    buildVertexLayout();

    hasSkinMesh = false;
    subShapeFirstTranslucentObject.resize(subShapeFirstObject.size());
    for (std::size_t s = 0; s < subShapeFirstObject.size(); ++s)
    {
        const std::int32_t first = subShapeFirstObject[s];
        const std::int32_t end = first + subShapeNumObjects[s];
        // One past the last object stands for no translucent object.
        subShapeFirstTranslucentObject[s] = end;
        bool found = false;
        for (std::int32_t o = first; o < end && !found && std::size_t(o) < objects.size(); ++o)
        {
            const Object& obj = objects[o];
            for (std::int32_t j = 0; j < obj.numMeshes && !found; ++j)
            {
                const std::size_t slot = std::size_t(obj.startMeshIndex) + std::size_t(j);
                TSMesh* mesh = slot < meshes.size() ? meshes[slot] : nullptr;
                if (!mesh)
                    continue;
                if (mesh->getMeshType() == TSMesh::SkinMeshType)
                    hasSkinMesh = true;
                for (const MeshPrimitive& p : mesh->primitives)
                {
                    if (p.materialWord & MeshPrimitive::NoMaterial)
                        continue;
                    const std::uint32_t matFlags =
                        materialList ? materialList->getFlags(p.materialWord & MeshPrimitive::MaterialMask)
                                     : 0u;
                    // A translucent material flagged as an auxiliary map does not count as
                    // translucent here.
                    if ((matFlags & TSMaterialList::Translucent) &&
                        !(matFlags & TSMaterialList::AuxiliaryMap))
                    {
                        subShapeFirstTranslucentObject[s] = o;
                        flags |= HasTranslucency;
                        found = true;
                        break;
                    }
                }
            }
        }
    }
}

void TSShape::buildVertexLayout()
{
    // All meshes share one vertex format, so a single mesh with colors or second texture
    // coordinates widens it for all. The whole list has to be looked at before any vertex array is
    // built.
    bool extra = false;
    for (TSMesh* mesh : meshes)
    {
        if (!mesh || mesh->getMeshType() == TSMesh::SortedMeshType)
            continue;
        if (mesh->vertexArray.isReady())
            extra = extra || mesh->hasColors || mesh->hasTexCoords2;
        else
            extra = extra || !mesh->colors.empty() || !mesh->texCoords2.empty();
    }
    vertexLayout.clear();
    vertexLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
    vertexLayout.addElement(GFXSemantic::TANGENTW, GFXDeclType_Float, 3);
    vertexLayout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
    vertexLayout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
    vertexLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
    if (extra)
    {
        vertexLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 1);
        vertexLayout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
        vertexLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float, 2);
    }
    // The sizes follow from the elements: 12 + 4 + 12 + 12 + 8 = 48 bytes, and the extra ones add
    // 8 + 4 + 4 = 16. A change to the layout above has to change these numbers too.
    vertexSize = extra ? 64 : 48;
    for (TSMesh* mesh : meshes)
    {
        if (!mesh || mesh->getMeshType() == TSMesh::SortedMeshType)
            continue;
        // Each mesh points at this shape's own layout object and so must not use it after the
        // shape is gone. Layout and size are set before buildVertexArray is called.
        mesh->vertexLayout = &vertexLayout;
        mesh->vertexSize = vertexSize;
        mesh->buildVertexArray();
        if (mesh->getMeshType() == TSMesh::StandardMeshType)
            mesh->createBuffers(mesh->vertexBuffer, mesh->primitiveBuffer);
    }
}

void TSShape::updateDetailLookup()
{
    smallestVisibleDL = -1;
    smallestVisibleSize = FLT_MAX;
    float maxSize = 0.0f;
    for (std::size_t i = 0; i < details.size(); ++i)
    {
        const float size = details[i].size;
        if (size >= maxSize)
            maxSize = size;
        // Negative sizes mark details that are not for display. Among equal sizes the first one is
        // kept.
        if (size >= 0.0f && size < smallestVisibleSize)
        {
            smallestVisibleDL = static_cast<std::int32_t>(i);
            smallestVisibleSize = size;
        }
    }
    // Pixel sizes past the table take its last entry; the cap keeps a shape
    // with an absurd detail size from allocating without bound.
    constexpr float kLargestLookupSize = 32766.0f;
    const float tableSize = std::min(maxSize, kLargestLookupSize);
    // The table reaches to twice the largest size, where the blend of detail 0 is complete: size
    // 100 gives 202 entries, for pixel sizes 0 to 201.
    const std::size_t entries = std::size_t(2.0f * tableSize) + 2;
    detailLevelLookup.assign(entries, DetailLookup());
    for (std::size_t p = 0; p < entries; ++p)
    {
        DetailLookup& entry = detailLevelLookup[p];
        // Takes the first detail smaller than the pixel size, which relies on sizes falling along
        // the array with the negative ones last. Without any visible detail the entry stays at -1.
        for (std::size_t d = 0; d < details.size(); ++d)
        {
            const float size = details[d].size;
            if (size < 0.0f)
                break;
            // The last visible detail also serves all pixel sizes at or below its own.
            const bool last = d + 1 == details.size() || details[d + 1].size < 0.0f;
            if (!(size < float(p)) && !last)
                continue;
            const float upper = d == 0 ? 2.0f * size : details[d - 1].size;
            // With sizes 100 and 40, pixel size 70 picks detail 1 with (70 - 40) / (100 - 40) =
            // 0.5, stored as 127. At 20 the value is negative and becomes 0. Nearly equal sizes
            // take 1 instead of dividing by almost nothing.
            float alpha = upper - size > 0.01f ? (float(p) - size) / (upper - size) : 1.0f;
            alpha = std::clamp(alpha, 0.0f, 1.0f);
            entry.detail = static_cast<std::int8_t>(d);
            entry.blend = static_cast<std::uint8_t>(alpha * 255.0f);
            break;
        }
    }
    // The maxError default of -1 means no error was stored, and selection then stays with the
    // pixel sizes.
    useDetailFromScreenError = smallestVisibleDL >= 0 && !details.empty() && details[0].maxError >= 0.0f;
}

void TSShape::setupBillboardDetails(const String& cachePath)
{
    // Once an imposter exists, later calls do nothing, so a change to the imposter settings needs
    // the list cleared first.
    if (!billboardDetails.empty())
        return;
    for (std::size_t i = 0; i < details.size(); ++i)
    {
        const Detail& d = details[i];
        if (d.subShapeNum >= 0)
            continue;
        // Entries share the index of their detail, so ordinary details in front of an imposter
        // hold null. The list ends at the last imposter and can be shorter than details.
        if (billboardDetails.size() <= i)
            billboardDetails.resize(i + 1);
        billboardDetails[i] = std::make_unique<TSLastDetail>(this, cachePath, d.equatorSteps, d.polarSteps,
                                                             d.polarAngle, d.includePoles != 0, d.dl, d.dim);
        billboardDetails[i]->update(false);
    }
}
