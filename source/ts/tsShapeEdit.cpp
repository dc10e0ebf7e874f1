// In-place edits of a loaded shape: names, nodes, objects, meshes and
// detail levels. Each keeps every cross reference between the parallel
// arrays consistent; a failed edit logs one line and changes nothing.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleCalls.h"
#include "core/strings/stringTable.h"
#include "gfx/gfxDevice.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeEdit.h"
#include "ts/tsSkinMesh.h"

using TSShapeEditing::eraseKeys;
using TSShapeEditing::quantise;
using TSShapeEditing::scaleKind;

namespace
{
// Returns null for a null mesh as well as for one that is not a skin, so callers need a single
// test on the result. The type tag is checked first because static_cast does no check of its own.
TSSkinMesh* asSkin(TSMesh* mesh)
{
    return mesh && mesh->getMeshType() == TSMesh::SkinMeshType ? static_cast<TSSkinMesh*>(mesh) : nullptr;
}

bool sameNameNoCase(const String& a, const String& b)
{
    return a == b || a.equal(b, String::NoCase);
}

// Shared by the four rename methods; Record needs only a nameIndex. The texts sit in one list used
// by nodes, objects, sequences and details alike, so a clash is looked for among records of the
// same kind: a node and an object may both refer to the text "Arm", two nodes may not be brought
// to it by a rename.
template <class Record, class Allocator>
bool renameIn(TSShape& shape, std::vector<Record, Allocator>& records, const String& oldName, const String& newName)
{
    const std::int32_t oldIndex = shape.findNameIndex(oldName);
    std::int32_t member = -1;
    // The test on oldIndex matters because addName gives -1 for an empty name: without it, an
    // unknown oldName would match a record that carries no name. The loop ends at the first match,
    // so later records that share the name keep it.
    for (std::size_t i = 0; oldIndex >= 0 && i < records.size() && member < 0; ++i)
        if (records[i].nameIndex == oldIndex)
            member = std::int32_t(i);
    if (member < 0)
    {
        Con::errorLine("TSShape::rename: Could not find '%s'", oldName.c_str());
        return false;
    }
    // Names that differ only in case count as the same, so renaming "Arm" to "arm" succeeds and
    // leaves the stored text as it was.
    if (sameNameNoCase(oldName, newName))
        return true;
    const std::int32_t newIndex = shape.findNameIndex(newName);
    for (const Record& record : records)
        if (newIndex >= 0 && record.nameIndex == newIndex)
        {
            Con::errorLine("TSShape::rename: '%s' is already in use", newName.c_str());
            return false;
        }
    // The record must move to the new text before removeName runs, since removeName refuses a text
    // that is still in use. It also refuses if a record of another kind shares the old text, which
    // then stays. When the old text does go, the index just stored may drop: with the old text at
    // 2 and the new one appended at 9, the record ends at 8.
    records[member].nameIndex = shape.addName(newName);
    (void)shape.removeName(oldName);
    return true;
}
} // namespace

// ---- Names ---------------------------------------------------------------------

std::int32_t TSShape::addName(const String& name)
{
    // An empty name is not stored; -1 marks a record without one.
    if (name.isEmpty())
        return -1;
    // Reusing an existing entry keeps one index per text, which is what lets records of different
    // kinds share it and lets lookups compare integers.
    const std::int32_t existing = findNameIndex(name);
    return existing >= 0 ? existing : appendName(name);
}

// Adds without looking for a duplicate; addName does that check first. The result is the index of
// the new last entry, so existing indices are not disturbed.
std::int32_t TSShape::appendName(const String& name)
{
    // The string table takes inserts on its own thread only: a shape built
    // on a loading thread keeps its own copies of the texts.
    names.push_back(Con::isMainThread() ? String(StringTable::get().insert(name.c_str(), false)) : name);
    return std::int32_t(names.size()) - 1;
}

// Drops a text that no node, object, sequence or detail refers to. It returns false both for an
// unknown text and for one still in use, without logging, so the edits here call it freely and
// ignore the result.
bool TSShape::removeName(const String& name)
{
    const std::int32_t index = findNameIndex(name);
    if (index < 0)
        return false;
    auto uses = [index](const auto& records)
    {
        return std::any_of(records.begin(), records.end(),
                           [index](const auto& r) { return r.nameIndex == index; });
    };
    if (uses(nodes) || uses(objects) || uses(sequences) || uses(details))
        return false;
    // Erasing moves the later texts down one place, so every stored index above it must follow:
    // after entry 3 goes, a record holding 5 holds 4. A name index kept in a local variable across
    // this call is stale afterwards, which is why callers copy the text instead.
    names.erase(names.begin() + index);
    auto lower = [index](auto& records)
    {
        for (auto& r : records)
            if (r.nameIndex > index)
                --r.nameIndex;
    };
    lower(nodes);
    lower(objects);
    lower(sequences);
    lower(details);
    return true;
}

bool TSShape::renameNode(const String& oldName, const String& newName)
{
    return renameIn(*this, nodes, oldName, newName);
}
bool TSShape::renameObject(const String& oldName, const String& newName)
{
    return renameIn(*this, objects, oldName, newName);
}
bool TSShape::renameDetailLevel(const String& oldName, const String& newName)
{
    return renameIn(*this, details, oldName, newName);
}
bool TSShape::renameSequence(const String& oldName, const String& newName)
{
    return renameIn(*this, sequences, oldName, newName);
}

// ---- Nodes -----------------------------------------------------------------------

bool TSShape::addNode(const String& name, const String& parentName, const Point3F& translation,
                      const QuaternionF& rotation)
{
    // All checks come before the first change, so each early return leaves the shape untouched.
    if (nodes.size() >= std::size_t(smMaxNodesOrObjects))
    {
        Con::errorLine("TSShape::addNode: Cannot add node, shape already has maximum (%d) nodes",
                       smMaxNodesOrObjects);
        return false;
    }
    if (findNode(name) >= 0)
    {
        Con::errorLine("TSShape::addNode: %s already exists!", name.c_str());
        return false;
    }
    // A node without a parent is a root with parentIndex -1 and goes into sub-shape 0; otherwise
    // it joins the sub-shape of its parent.
    std::int32_t parent = -1;
    std::size_t subShape = 0;
    if (!parentName.isEmpty())
    {
        parent = findNode(parentName);
        if (parent < 0)
        {
            Con::errorLine("TSShape::addNode: Could not find parent node '%s'", parentName.c_str());
            return false;
        }
        const std::int32_t s = getSubShapeForNode(parent);
        subShape = s >= 0 ? std::size_t(s) : 0;
    }
    // A shape without sub-shape ranges gets one that covers all its present nodes and objects. The
    // four arrays are indexed by the same sub-shape number, so they grow together.
    if (subShapeFirstNode.empty())
    {
        subShapeFirstNode.push_back(0);
        subShapeNumNodes.push_back(std::int32_t(nodes.size()));
        subShapeFirstObject.push_back(0);
        subShapeNumObjects.push_back(std::int32_t(objects.size()));
    }
    // The new node goes at the end of its sub-shape's range, and the ranges after it start one
    // later. With first {0, 4} and counts {4, 3}, adding to sub-shape 0 gives index 4, then first
    // {0, 5} and counts {5, 3}.
    const std::int32_t b = subShapeFirstNode[subShape] + subShapeNumNodes[subShape];
    ++subShapeNumNodes[subShape];
    for (std::size_t s = subShape + 1; s < subShapeFirstNode.size(); ++s)
        ++subShapeFirstNode[s];

    // Sequence sets hold node indices, so they must open a gap at b in step with the node array;
    // otherwise the keys of later nodes would drive their neighbours. No keyframes are added, as
    // the new node is not animated.
    for (Sequence& seq : sequences)
    {
        seq.translationNodes.insert(b);
        seq.rotationNodes.insert(b);
        seq.scaleNodes.insert(b);
    }

    // The node and its default translation and rotation share one index, so all three arrays take
    // their entry at the same place. The rotation is stored in quantised form, so reading it back
    // may differ slightly from the argument.
    Node node;
    node.nameIndex = addName(name);
    node.parentIndex = parent;
    nodes.insert(nodes.begin() + b, node);
    defaultTranslations.insert(defaultTranslations.begin() + b, translation);
    defaultRotations.insert(defaultRotations.begin() + b, quantise(rotation));

    // Every stored node index at or above b named a node that has just moved up by one. Parents,
    // object nodes and skin bones all hold such indices; the new node's own parent lies below b in
    // the same sub-shape and is unaffected.
    for (Node& n : nodes)
        if (n.parentIndex >= b)
            ++n.parentIndex;
    for (Object& obj : objects)
        if (obj.nodeIndex >= b)
            ++obj.nodeIndex;
    for (TSMesh* mesh : meshes)
        if (TSSkinMesh* skin = asSkin(mesh))
            for (std::int32_t& index : skin->batchData.nodeIndices)
                if (index >= b)
                    ++index;
    rebuildTables();
    return true;
}

// Works out which run of a keyframe array belongs to one member of a set, or to the whole set when
// member is negative. Keys are stored member by member, numKeyframes apiece, in index order. With
// base 10, 5 keyframes and set {1, 4, 7}, member 4 has one member before it, so its run starts at
// 15 and holds 5 entries. Nothing is erased here: the caller erases from first for the returned
// count.
std::int32_t TSShape::eraseKeyframeStates(std::size_t arraySize, const TSIndexSet& set, std::int32_t base,
                                          std::int32_t numKeyframes, std::int32_t member, std::size_t& first)
{
    // The sums use 64 bits so that the product of keyframes and members cannot overflow before the
    // range check.
    std::int64_t start = base;
    std::int64_t count = numKeyframes;
    if (member < 0)
        count = std::int64_t(numKeyframes) * set.count(TSIndexSet::MaxIndices);
    else
        start = std::int64_t(base) + std::int64_t(numKeyframes) * set.count(member);
    // A run that is empty or starts outside the array yields 0 and leaves first unwritten, so
    // callers read first only for a positive result.
    if (count <= 0 || start < 0 || std::uint64_t(start) >= arraySize)
        return 0;
    // A run reaching past the end is cut to what the array holds, and the returned count is the
    // cut one, so that base indices are lowered by what really goes.
    count = std::min<std::int64_t>(count, std::int64_t(arraySize) - start);
    first = std::size_t(start);
    return std::int32_t(count);
}


// Removes a node with its keys, then closes the gap in everything that stores a node index.
// Objects and skin bones on the node pass to its parent, while its child nodes become roots.
bool TSShape::removeNode(const String& name)
{
    const std::int32_t j = findNode(name);
    if (j < 0)
    {
        Con::errorLine("TSShape::removeNode: Could not find node '%s'", name.c_str());
        return false;
    }
    const std::int32_t p = nodes[j].parentIndex;
    const std::int32_t attached = std::int32_t(
        std::count_if(objects.begin(), objects.end(), [j](const Object& o) { return o.nodeIndex == j; }));
    if (attached > 0)
        Con::warnLine(
            "TSShape::removeNode: Node '%s' has %d objects attached, these will be reassigned to the "
            "node's parent ('%s')",
            getName(nodes[j].nameIndex).c_str(), attached,
            p >= 0 ? getName(nodes[p].nameIndex).c_str() : "null");

    // Keys must go while the sets still contain j, since a member's place in the array comes from
    // its rank in the set. Later sequences store their keys further on in the same arrays, so
    // their base falls by the number erased: with 5 keys removed, a later base of 40 becomes 35.
    for (std::size_t k = 0; k < sequences.size(); ++k)
    {
        Sequence& seq = sequences[k];
        if (seq.translationNodes.test(j))
        {
            const std::int32_t n = eraseKeys(*this, nodeTranslations, seq.translationNodes,
                                             seq.baseTranslation, seq.numKeyframes, j);
            for (std::size_t later = k + 1; later < sequences.size(); ++later)
                sequences[later].baseTranslation -= n;
        }
        if (seq.rotationNodes.test(j))
        {
            const std::int32_t n =
                eraseKeys(*this, nodeRotations, seq.rotationNodes, seq.baseRotation, seq.numKeyframes, j);
            for (std::size_t later = k + 1; later < sequences.size(); ++later)
                sequences[later].baseRotation -= n;
        }
        if (seq.scaleNodes.test(j))
        {
            // Scale keys live in separate arrays by kind, and baseScale counts within the array of
            // the sequence's own kind.
            const std::uint32_t kind = scaleKind(seq);
            std::int32_t n = 0;
            if (kind == ArbitraryScale)
            {
                // Arbitrary scale keeps a rotation and a factor array in parallel under one
                // baseScale. Both lose the same run, so the count is taken from the first call
                // only; adding both would lower later bases twice.
                n = eraseKeys(*this, nodeArbitraryScaleRots, seq.scaleNodes, seq.baseScale, seq.numKeyframes,
                              j);
                (void)eraseKeys(*this, nodeArbitraryScaleFactors, seq.scaleNodes, seq.baseScale,
                                seq.numKeyframes, j);
            }
            else if (kind == AlignedScale)
                n = eraseKeys(*this, nodeAlignedScales, seq.scaleNodes, seq.baseScale, seq.numKeyframes, j);
            else
                n = eraseKeys(*this, nodeUniformScales, seq.scaleNodes, seq.baseScale, seq.numKeyframes, j);
            // Only later sequences with scale keys of the same kind share the array that shrank;
            // the base of any other kind points into an array that kept its length.
            for (std::size_t later = k + 1; later < sequences.size(); ++later)
                if (sequences[later].scaleNodes.testAll() && scaleKind(sequences[later]) == kind)
                    sequences[later].baseScale -= n;
        }
        // These come last for the sequence and run even when j was not animated, because indices
        // above j have to close up in each set regardless.
        seq.translationNodes.erase(j);
        seq.rotationNodes.erase(j);
        seq.scaleNodes.erase(j);
    }

    // The text is copied before the record goes, since it is needed after the last reference to it
    // has been dropped.
    const String nodeName = getName(nodes[j].nameIndex);
    nodes.erase(nodes.begin() + j);
    defaultTranslations.erase(defaultTranslations.begin() + j);
    defaultRotations.erase(defaultRotations.begin() + j);
    // The parent index in terms of the shortened array. With j 3, a parent at 5 becomes 4 and a
    // parent at 1 stays 1; -1 stays -1, so what hung on a root ends up without a node.
    const std::int32_t newParent = p > j ? p - 1 : p;

    // The lookup uses the old index and so must come before the counts below are lowered.
    const std::int32_t s = getSubShapeForNode(j);
    if (s >= 0)
    {
        --subShapeNumNodes[s];
        for (std::size_t later = std::size_t(s) + 1; later < subShapeFirstNode.size(); ++later)
            --subShapeFirstNode[later];
    }

    for (Node& n : nodes)
    {
        if (n.parentIndex == j)
            n.parentIndex = -1;
        else if (n.parentIndex > j)
            --n.parentIndex;
    }
    // Applied to object nodes and skin bones alike: a reference to the removed node goes to its
    // parent, and one past it closes the gap. The first branch must not fall into the second, as
    // newParent is already in the new numbering.
    auto moveIndex = [j, newParent](std::int32_t& index)
    {
        if (index == j)
            index = newParent;
        else if (index > j)
            --index;
    };
    for (Object& obj : objects)
        moveIndex(obj.nodeIndex);
    for (TSMesh* mesh : meshes)
        if (TSSkinMesh* skin = asSkin(mesh))
            for (std::int32_t& index : skin->batchData.nodeIndices)
                moveIndex(index);

    (void)removeName(nodeName);
    rebuildTables();
    return true;
}

// Changes the default pose only; keyframes of sequences that animate the node keep their values.
// The rotation is quantised just as addNode does it.
bool TSShape::setNodeTransform(const String& name, const Point3F& translation, const QuaternionF& rotation)
{
    const std::int32_t n = findNode(name);
    if (n < 0)
    {
        Con::errorLine("TSShape::setNodeTransform: Could not find node '%s'", name.c_str());
        return false;
    }
    defaultTranslations[n] = translation;
    defaultRotations[n] = quantise(rotation);
    return true;
}

// ---- Objects -----------------------------------------------------------------------

bool TSShape::setObjectNode(const String& objName, const String& nodeName)
{
    const std::int32_t obj = findObject(objName);
    if (obj < 0)
    {
        Con::errorLine("TSShape::setObjectNode: Could not find object '%s'", objName.c_str());
        return false;
    }
    // An empty node name is a valid request and detaches the object, leaving nodeIndex at -1. A
    // name that is given but unknown is an error instead.
    std::int32_t node = -1;
    if (!nodeName.isEmpty())
    {
        node = findNode(nodeName);
        if (node < 0)
        {
            Con::errorLine("TSShape::setObjectNode: Could not find node '%s'", nodeName.c_str());
            return false;
        }
    }
    objects[obj].nodeIndex = node;
    return true;
}

// Adds an object without meshes at the end of sub-shape 0 and returns its index, or -1 when the
// shape is full. It does not look for an object of the same name; insertMesh does that before
// calling. Nor does it rebuild the tables, which insertMesh leaves until its mesh is in place.
std::int32_t TSShape::addObject(const String& name)
{
    if (objects.size() >= std::size_t(smMaxNodesOrObjects))
    {
        Con::errorLine("TSShape::addObject: Cannot add object, shape already has maximum (%d) objects",
                       smMaxNodesOrObjects);
        return -1;
    }
    if (subShapeNumObjects.empty())
    {
        subShapeFirstNode.push_back(0);
        subShapeNumNodes.push_back(std::int32_t(nodes.size()));
        subShapeFirstObject.push_back(0);
        subShapeNumObjects.push_back(std::int32_t(objects.size()));
    }
    // With object counts {2, 3} the new object gets index 2 and the second sub-shape then starts
    // at 3 instead of 2.
    const std::int32_t index = subShapeFirstObject[0] + subShapeNumObjects[0];
    ++subShapeNumObjects[0];
    for (std::size_t s = 1; s < subShapeFirstObject.size(); ++s)
        ++subShapeFirstObject[s];

    // The start is where the previous object's meshes end, so the empty range sits between its
    // neighbours and a mesh added later lands in the right place.
    Object obj;
    obj.nameIndex = addName(name);
    obj.numMeshes = 0;
    obj.startMeshIndex = index > 0 ? objects[index - 1].startMeshIndex + objects[index - 1].numMeshes : 0;
    // Node 0 when there is one; a shape without nodes has none to name.
    obj.nodeIndex = nodes.empty() ? -1 : 0;
    obj.nextSibling = 0;
    objects.insert(objects.begin() + index, obj);
    objectStates.insert(objectStates.begin() + std::min<std::size_t>(std::size_t(index), objectStates.size()),
                        ObjectState());
    // The sets make room at the new index too: objects of later sub-shapes
    // move up by one, and their animated states must follow them.
    for (Sequence& seq : sequences)
    {
        // The default state inserted above lies ahead of the keyframed ones, so each sequence's
        // states now begin one entry later.
        ++seq.baseObjectState;
        seq.visibilityObjects.insert(index);
        seq.frameObjects.insert(index);
        seq.materialFrameObjects.insert(index);
    }
    return index;
}

// Deletes the object's meshes, then its record, its keyframed and default states and, if unused,
// its name.
bool TSShape::removeObject(const String& name)
{
    const std::int32_t i = findObject(name);
    if (i < 0)
    {
        Con::errorLine("TSShape::removeObject: Could not find object '%s'", name.c_str());
        return false;
    }
    // Meshes go from the last slot down. The pointer is cleared right after the mesh is deleted,
    // because removeMeshFromObject tests pointers to decide whether a slot is still used. That
    // call also trims trailing empty slots, so numMeshes may fall by more than one in a pass and
    // is read afresh.
    while (objects[i].numMeshes > 0)
    {
        const std::int32_t slot = objects[i].numMeshes - 1;
        deleteMesh(meshes[std::size_t(objects[i].startMeshIndex + slot)]);
        meshes[std::size_t(objects[i].startMeshIndex + slot)] = nullptr;
        removeMeshFromObject(i, slot);
    }
    // The sub-shape has to be found while its range still counts the object.
    const std::int32_t s = getSubShapeForObject(i);
    const String objectName = getName(objects[i].nameIndex);
    objects.erase(objects.begin() + i);
    if (s >= 0)
    {
        --subShapeNumObjects[s];
        for (std::size_t later = std::size_t(s) + 1; later < subShapeFirstObject.size(); ++later)
            --subShapeFirstObject[later];
    }
    for (std::size_t k = 0; k < sequences.size(); ++k)
    {
        Sequence& seq = sequences[k];
        // One state record serves visibility, frame and material frame together, so an object has
        // a run of keyframes if it is in any of the three sets. Its rank must be counted in their
        // union: with visibility {1} and frame {0, 2}, object 2 has two runs before it, not one.
        TSIndexSet all = seq.frameObjects;
        all.overlap(seq.materialFrameObjects);
        all.overlap(seq.visibilityObjects);
        if (all.test(i))
        {
            std::size_t first = 0;
            const std::int32_t n = eraseKeyframeStates(objectStates.size(), all, seq.baseObjectState,
                                                       seq.numKeyframes, i, first);
            if (n > 0)
                objectStates.erase(objectStates.begin() + std::ptrdiff_t(first),
                                   objectStates.begin() + std::ptrdiff_t(first) + n);
            for (std::size_t later = k + 1; later < sequences.size(); ++later)
                sequences[later].baseObjectState -= n;
        }
        seq.frameObjects.erase(i);
        seq.materialFrameObjects.erase(i);
        seq.visibilityObjects.erase(i);
    }
    // The default state goes too, as addObject adds one: left in place, each
    // later object would read the default state of the object before it.
    if (std::size_t(i) < objectStates.size())
        objectStates.erase(objectStates.begin() + i);
    // Runs after the keyframed states are gone, as the loop above relies on bases that still count
    // the default state. One default state has left the front of the array, so each base falls by
    // one.
    for (Sequence& seq : sequences)
        if (seq.baseObjectState > 0)
            --seq.baseObjectState;
    (void)removeName(objectName);
    updateDetailLookup();
    rebuildTables();
    return true;
}

// ---- Meshes and detail levels --------------------------------------------------------

void TSShape::addMeshToObject(std::int32_t objIndex, std::int32_t slot, TSMesh* mesh)
{
    // Puts a mesh, or an empty slot when mesh is null, into the object's run of the shared mesh
    // array. A mesh past the end of the run is preceded by null slots so that it lands at its
    // level: with one mesh and slot 3, two nulls go in first, numMeshes becomes 4 and inserted is
    // 3. A null past the end is merely appended, since min limits its position.
    Object& obj = objects[objIndex];
    const std::int32_t start = obj.startMeshIndex;
    std::int32_t inserted = 0;
    if (mesh)
        while (obj.numMeshes < slot)
        {
            meshes.insert(meshes.begin() + start + obj.numMeshes, nullptr);
            ++obj.numMeshes;
            ++inserted;
        }
    const std::int32_t at = std::min(slot, obj.numMeshes);
    meshes.insert(meshes.begin() + start + at, mesh);
    ++obj.numMeshes;
    ++inserted;
    // A skin follows the nodes in its own bone list, so the object holding it is tied to no single
    // node.
    if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType)
        obj.nodeIndex = -1;
    // Objects starting at or after this run move up by the number inserted. The test includes an
    // equal start because an object without meshes can share it.
    for (std::size_t o = 0; o < objects.size(); ++o)
        if (std::int32_t(o) != objIndex && objects[o].startMeshIndex >= start)
            objects[o].startMeshIndex += inserted;
}

// Empties a slot without deleting the mesh: the caller has either deleted it or, as in
// setMeshSize, keeps the pointer to insert it again. When no object has a mesh in that slot any
// longer, the slot and its detail level are removed throughout the shape.
void TSShape::removeMeshFromObject(std::int32_t objIndex, std::int32_t slot)
{
    meshes[std::size_t(objects[objIndex].startMeshIndex + slot)] = nullptr;
    bool inUse = false;
    for (const Object& obj : objects)
        if (slot < obj.numMeshes && meshes[std::size_t(obj.startMeshIndex + slot)])
            inUse = true;
    if (!inUse)
    {
        // The slot is taken out of each object that reaches it, so the higher slots still line up
        // across objects. Shorter objects have nothing to remove. Starts are adjusted after each
        // erase because the next object's position depends on it.
        for (std::size_t o = 0; o < objects.size(); ++o)
        {
            if (objects[o].numMeshes <= slot)
                continue;
            const std::int32_t start = objects[o].startMeshIndex;
            meshes.erase(meshes.begin() + start + slot);
            --objects[o].numMeshes;
            for (Object& other : objects)
                if (other.startMeshIndex > start)
                    --other.startMeshIndex;
        }
        std::vector<std::int32_t> subShapeDetails;
        getSubShapeDetails(getSubShapeForObject(objIndex), subShapeDetails);
        // Levels above the emptied slot move down with their meshes: with slot 1 gone, slot 2
        // becomes 1. This uses detail indices collected beforehand, so it has to precede the erase
        // of the record below.
        for (std::int32_t d : subShapeDetails)
            if (details[d].objectDetailNum > slot)
                --details[d].objectDetailNum;
        if (std::size_t(slot) < subShapeDetails.size())
        {
            // The level's per-detail entries leave with it, so the imposters
            // and hull caches of the later levels keep their indices.
            const std::int32_t d = subShapeDetails[slot];
            details.erase(details.begin() + d);
            if (std::size_t(d) < alphaIn.size())
                alphaIn.erase(alphaIn.begin() + d);
            if (std::size_t(d) < alphaOut.size())
                alphaOut.erase(alphaOut.begin() + d);
            if (std::size_t(d) < billboardDetails.size())
                billboardDetails.erase(billboardDetails.begin() + d);
            if (std::size_t(d) < convexHullAccelerators.size())
                convexHullAccelerators.erase(convexHullAccelerators.begin() + d);
        }
    }
    Object& obj = objects[objIndex];
    std::int32_t trimmed = 0;
    // An object's run ends at its last mesh, so trailing nulls are dropped: [A, null, B] that
    // loses B shrinks to [A]. Code that looks up a slot must therefore allow for it lying past
    // numMeshes. An object may end with no meshes here; its record stays until removeObject is
    // called.
    while (obj.numMeshes > 0 && !meshes[std::size_t(obj.startMeshIndex + obj.numMeshes - 1)])
    {
        meshes.erase(meshes.begin() + obj.startMeshIndex + obj.numMeshes - 1);
        --obj.numMeshes;
        ++trimmed;
    }
    if (trimmed > 0)
        for (Object& other : objects)
            if (other.startMeshIndex > obj.startMeshIndex)
                other.startMeshIndex -= trimmed;
}

// Details are ordered from largest to smallest size. The new one goes before the first smaller
// one, after any of equal size: 64 added to {128, 32} gets index 1. If the same name, size and
// sub-shape are already there, that index is returned and nothing is inserted.
std::int32_t TSShape::addDetail(const String& name, std::int32_t size, std::int32_t subShape)
{
    const std::int32_t nameIndex = addName(String::format("%s%d", name.c_str(), size));
    std::size_t i = 0;
    for (; i < details.size(); ++i)
    {
        const Detail& d = details[i];
        if (float(size) > d.size)
            break;
        if (d.size == float(size) && d.subShapeNum == subShape && d.nameIndex == nameIndex)
            return std::int32_t(i);
    }
    Detail detail;
    detail.nameIndex = nameIndex;
    detail.subShapeNum = subShape;
    // A provisional value: insertMesh writes the real slot once it has the index, and addImposter
    // leaves it at 0.
    detail.objectDetailNum = 0;
    detail.size = float(size);
    details.insert(details.begin() + std::ptrdiff_t(i), detail);
    alphaIn.insert(alphaIn.begin() + std::ptrdiff_t(std::min(i, alphaIn.size())), 0.0f);
    alphaOut.insert(alphaOut.begin() + std::ptrdiff_t(std::min(i, alphaOut.size())), 0.0f);
    // This array may be shorter than details. When the new level lies past its end there is no
    // later entry to move, so nothing is inserted.
    if (i < billboardDetails.size())
        billboardDetails.insert(billboardDetails.begin() + std::ptrdiff_t(i), nullptr);
    // Later levels move up one mesh slot. A negative sub-shape marks an imposter, which takes a
    // slot in every sub-shape, so it moves the levels of all of them. Imposter records themselves
    // are passed over.
    for (std::size_t later = i + 1; later < details.size(); ++later)
        if (details[later].subShapeNum >= 0 && (subShape < 0 || details[later].subShapeNum == subShape))
            ++details[later].objectDetailNum;
    updateDetailLookup();
    return std::int32_t(i);
}

// Takes ownership of the mesh: it ends up in the shape, or is deleted if no object can be made for
// it. The name carries the size, so "Box64" means object "Box" at size 64.
bool TSShape::insertMesh(TSMesh* mesh, const String& meshName)
{
    std::int32_t size = 999;
    const String objName = String::splitTrailingNumber(meshName, size);
    std::int32_t obj = findObject(objName);
    if (obj < 0)
    {
        obj = addObject(objName);
        if (obj < 0)
        {
            deleteMesh(mesh);
            return false;
        }
    }
    const std::int32_t s = std::max(getSubShapeForObject(obj), 0);
    std::vector<std::int32_t> subShapeDetails;
    getSubShapeDetails(s, subShapeDetails);
    // The slot is the first level no larger than the wanted size. With levels {128, 64, 32}, size
    // 64 finds slot 1 as existing, size 100 gets slot 1 as a new level before 64, and size 16 gets
    // slot 3 at the end.
    std::int32_t slot = std::int32_t(subShapeDetails.size());
    for (std::size_t k = 0; k < subShapeDetails.size(); ++k)
        if (details[subShapeDetails[k]].size <= float(size))
        {
            slot = std::int32_t(k);
            break;
        }
    const bool exists =
        std::size_t(slot) < subShapeDetails.size() && details[subShapeDetails[slot]].size == float(size);
    if (!exists)
    {
        // The object's name picks the base name for a new level; addDetail appends the size,
        // giving "detail64" for an ordinary object.
        const char* base = objName.compare("Col", 3, String::NoCase) == 0      ? "collision"
                           : objName.compare("loscol", 6, String::NoCase) == 0 ? "los"
                                                                               : "detail";
        const std::int32_t d = addDetail(base, size, s);
        details[d].objectDetailNum = slot;
    }
    const std::int32_t first = subShapeFirstObject.empty() ? 0 : subShapeFirstObject[s];
    const std::int32_t end =
        subShapeNumObjects.empty() ? std::int32_t(objects.size()) : first + subShapeNumObjects[s];
    // A new level shifts the slots of the whole sub-shape, so every other object that reaches the
    // slot gets a null there: [A, B, C] becomes [A, null, B, C] for slot 1. For an existing level
    // the other objects are left alone.
    for (std::int32_t o = first; o < end; ++o)
    {
        if (o == obj)
        {
            if (exists && slot < objects[o].numMeshes)
            {
                // The level already has a slot in this object, so a mesh there is replaced and
                // deleted; the lengths of the runs do not change.
                TSMesh*& held = meshes[std::size_t(objects[o].startMeshIndex + slot)];
                deleteMesh(held);
                held = mesh;
                if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType)
                    objects[o].nodeIndex = -1;
            }
            else
                addMeshToObject(o, slot, mesh);
        }
        else if (!exists && slot < objects[o].numMeshes)
            addMeshToObject(o, slot, nullptr);
    }
    rebuildTables();
    return true;
}

// ---- Mesh sizes and removal ------------------------------------------------------------

namespace
{
/// The object and slot of a mesh name with a mesh in the slot; false otherwise.
bool findFilledMesh(const TSShape& shape, const String& meshName, std::int32_t& obj, std::int32_t& slot)
{
    if (!shape.findMeshIndex(meshName, obj, slot))
        return false;
    const TSShape::Object& object = shape.objects[std::size_t(obj)];
    // The slot can lie past the object's run, since trailing empty slots are trimmed, so the range
    // is checked before the mesh array is read.
    return slot < object.numMeshes && shape.meshes[std::size_t(object.startMeshIndex + slot)] != nullptr;
}

// Guards the edits that depend on detail index and mesh slot being equal. It passes a shape with
// no sub-shape ranges too, and logs before refusing.
bool singleSubShape(const TSShape& shape, const char* operation)
{
    if (shape.subShapeFirstNode.size() <= 1)
        return true;
    // These edits take a detail's index as its mesh slot, which holds only
    // while one sub-shape owns every object.
    Con::errorLine("TSShape::%s: Not supported for shapes of %d sub-shapes", operation,
                   std::int32_t(shape.subShapeFirstNode.size()));
    return false;
}
} // namespace

bool TSShape::setMeshSize(const String& meshName, std::int32_t size)
{
    std::int32_t obj = -1, slot = -1;
    if (!findFilledMesh(*this, meshName, obj, slot))
    {
        Con::errorLine("TSShape::setMeshSize: Could not find mesh '%s'", meshName.c_str());
        return false;
    }
    // The pointer is kept across the removal, which empties the slot but does not delete the mesh;
    // insertMesh then takes it back under the new size. The object record remains even if this was
    // its sole mesh, so its name, node and states are kept.
    TSMesh* mesh = meshes[std::size_t(objects[obj].startMeshIndex + slot)];
    const String objName = getName(objects[obj].nameIndex);
    removeMeshFromObject(obj, slot);
    (void)insertMesh(mesh, String::format("%s %d", objName.c_str(), size));
    updateDetailLookup();
    rebuildTables();
    return true;
}

bool TSShape::removeMesh(const String& meshName)
{
    std::int32_t obj = -1, slot = -1;
    if (!findFilledMesh(*this, meshName, obj, slot))
    {
        Con::errorLine("TSShape::removeMesh: Could not find mesh '%s'", meshName.c_str());
        return false;
    }
    TSMesh*& held = meshes[std::size_t(objects[obj].startMeshIndex + slot)];
    // The mesh is deleted and its slot cleared before the slot is handed on, since the test for a
    // used slot looks at the pointer.
    deleteMesh(held);
    held = nullptr;
    removeMeshFromObject(obj, slot);
    // An object left with no meshes is removed as well. Its index is still good here, as removing
    // a mesh erases slots and details but no objects.
    if (objects[obj].numMeshes == 0)
        (void)removeObject(getName(objects[obj].nameIndex));
    updateDetailLookup();
    rebuildTables();
    return true;
}

// ---- Detail levels -------------------------------------------------------------------------

std::int32_t TSShape::setDetailSize(std::int32_t oldSize, std::int32_t newSize)
{
    // The first level of that size is taken.
    std::int32_t i = -1;
    for (std::size_t d = 0; d < details.size() && i < 0; ++d)
        if (details[d].size == float(oldSize))
            i = std::int32_t(d);
    if (i < 0)
    {
        Con::errorLine("TSShape::setDetailSize: Cannot find detail with size %d", oldSize);
        return -1;
    }
    if (!singleSubShape(*this, "setDetailSize"))
        return -1;
    // The record is taken out before its new place is sought, so j is the final index. With {128,
    // 64, 32} and 128 changed to 50, the search runs over {64, 32}, finds 32 at 1 and gives {64,
    // 50, 32}. A level equal to an existing size goes after it.
    Detail detail = details[std::size_t(i)];
    details.erase(details.begin() + i);
    detail.size = float(newSize);
    std::int32_t j = std::int32_t(details.size());
    for (std::size_t d = 0; d < details.size(); ++d)
        if (details[d].size < detail.size)
        {
            j = std::int32_t(d);
            break;
        }
    details.insert(details.begin() + j, detail);

    // The level's name ends in its size, so it is renamed to match: "detail128" at size 50 becomes
    // "detail50".
    std::int32_t number = 999;
    const String oldName = getName(detail.nameIndex);
    const String base = String::splitTrailingNumber(oldName, number);
    (void)renameDetailLevel(oldName, String::format("%s%d", base.c_str(), newSize));

    // If the level keeps its place, no slot moves and the meshes and imposters can stay as they
    // are.
    if (j != i)
    {
        for (std::size_t d = 0; d < details.size(); ++d)
        {
            if (details[d].subShapeNum < 0)
            {
                if (details[d].dl == i)
                    details[d].dl = j;
            }
            else
                details[d].objectDetailNum = std::int32_t(d);
        }
        // The array may be shorter than details, so it is first filled with empty entries to make
        // both i and j valid. After the move the empty entries at the end are dropped again.
        billboardDetails.resize(std::max(billboardDetails.size(), details.size()));
        std::unique_ptr<TSLastDetail> moved = std::move(billboardDetails[std::size_t(i)]);
        billboardDetails.erase(billboardDetails.begin() + i);
        billboardDetails.insert(billboardDetails.begin() + j, std::move(moved));
        while (!billboardDetails.empty() && !billboardDetails.back())
            billboardDetails.pop_back();

        for (std::size_t o = 0; o < objects.size(); ++o)
        {
            Object& obj = objects[o];
            const std::int32_t before = obj.numMeshes;
            // Each run is widened to one slot per level so that i and j both exist, the mesh is
            // moved, and trailing nulls are trimmed. For [A, B] with three levels, i 0 and j 2,
            // the run goes through [A, B, null] to [B, null, A].
            while (obj.numMeshes < std::int32_t(details.size()))
                meshes.insert(meshes.begin() + obj.startMeshIndex + obj.numMeshes++, nullptr);
            TSMesh* mesh = meshes[std::size_t(obj.startMeshIndex + i)];
            meshes.erase(meshes.begin() + obj.startMeshIndex + i);
            meshes.insert(meshes.begin() + obj.startMeshIndex + j, mesh);
            while (obj.numMeshes > 0 && !meshes[std::size_t(obj.startMeshIndex + obj.numMeshes - 1)])
                meshes.erase(meshes.begin() + obj.startMeshIndex + --obj.numMeshes);
            // The net growth, 1 in that example, may also be negative. Later objects shift by it
            // before the loop reaches them, so their starts are right when used.
            const std::int32_t moved_ = obj.numMeshes - before;
            for (std::size_t later = o + 1; later < objects.size(); ++later)
                objects[later].startMeshIndex += moved_;
        }
    }
    updateDetailLookup();
    rebuildTables();
    return j;
}

bool TSShape::removeDetail(std::int32_t size)
{
    std::int32_t i = -1;
    for (std::size_t d = 0; d < details.size() && i < 0; ++d)
        if (details[d].size == float(size))
            i = std::int32_t(d);
    if (i < 0)
    {
        Con::errorLine("TSShape::removeDetail: Invalid detail index (%d)", i);
        return false;
    }
    if (!singleSubShape(*this, "removeDetail"))
        return false;
    // The level's imposter is taken out first: when its last mesh goes, the
    // level's entry leaves with the record, and the entry then at this index
    // belongs to the next level.
    std::unique_ptr<TSLastDetail> imposter;
    if (std::size_t(i) < billboardDetails.size())
        imposter = std::move(billboardDetails[std::size_t(i)]);
    // The count is noted so that the end of the method can tell whether the level's record was
    // removed along with its last mesh.
    const std::size_t levels = details.size();
    for (std::int32_t o = std::int32_t(objects.size()) - 1; o >= 0; --o)
    {
        if (i >= objects[o].numMeshes)
            continue;
        TSMesh*& held = meshes[std::size_t(objects[o].startMeshIndex + i)];
        deleteMesh(held);
        held = nullptr;
        removeMeshFromObject(o, i);
        if (objects[o].numMeshes == 0)
            (void)removeObject(getName(objects[o].nameIndex));
    }
    // The image files are deleted through the imposter object, so this must come before it is
    // released.
    if (imposter)
        imposter->deleteImageFiles();
    imposter.reset();
    // A level that keeps its record keeps an empty entry, so the imposters of
    // the levels after it stay at their indices.
    if (details.size() == levels)
        while (!billboardDetails.empty() && !billboardDetails.back())
            billboardDetails.pop_back();
    updateDetailLookup();
    rebuildTables();
    return true;
}

bool TSShape::removeImposter()
{
    std::int32_t i = -1;
    for (std::size_t d = 0; d < details.size() && i < 0; ++d)
        if (details[d].subShapeNum < 0)
            i = std::int32_t(d);
    if (i < 0)
    {
        Con::errorLine("TSShape::removeImposter: No imposter detail level found in shape");
        return false;
    }
    if (!singleSubShape(*this, "removeImposter"))
        return false;
    // The parallel arrays may be shorter than details, so each is checked before its entry at the
    // same index is erased.
    details.erase(details.begin() + i);
    if (std::size_t(i) < alphaIn.size())
        alphaIn.erase(alphaIn.begin() + i);
    if (std::size_t(i) < alphaOut.size())
        alphaOut.erase(alphaOut.begin() + i);
    if (std::size_t(i) < billboardDetails.size() && billboardDetails[std::size_t(i)])
        billboardDetails[std::size_t(i)]->deleteImageFiles();
    billboardDetails.clear();
    if (std::size_t(i) < convexHullAccelerators.size())
        convexHullAccelerators.erase(convexHullAccelerators.begin() + i);
    for (std::size_t o = 0; o < objects.size(); ++o)
    {
        if (objects[o].numMeshes <= i)
            continue;
        // Closes the level's slot in each object that reaches it, which keeps later slots in line
        // with the shortened detail list. The pointer is simply dropped; no mesh is deleted here.
        meshes.erase(meshes.begin() + objects[o].startMeshIndex + i);
        --objects[o].numMeshes;
        for (std::size_t later = o + 1; later < objects.size(); ++later)
            --objects[later].startMeshIndex;
    }
    updateDetailLookup();
    return true;
}

// ---- Mesh copies and imposters -----------------------------------------------------------

TSMesh* TSShape::copyMesh(const TSMesh* srcMesh) const
{
    // The caller owns the returned mesh. A null source gives an empty plain mesh that already has
    // this shape's layout and vertex size.
    const bool skin = srcMesh && srcMesh->getMeshType() == TSMesh::SkinMeshType;
    TSMesh* mesh = skin ? new TSSkinMesh() : new TSMesh();
    // The copy lives in this shape: its vertex records take this shape's layout.
    mesh->vertexLayout = const_cast<GFXVertexLayout*>(&vertexLayout);
    mesh->vertexSize = vertexSize;
    if (!srcMesh)
        return mesh;

    // Bone node indices are copied as they stand and still refer to the source shape's nodes;
    // addMesh replaces them before the mesh goes into another shape.
    if (skin)
    {
        const auto* src = static_cast<const TSSkinMesh*>(srcMesh);
        auto* dst = static_cast<TSSkinMesh*>(mesh);
        dst->weights = src->weights;
        dst->boneIndices = src->boneIndices;
        dst->vertexIndices = src->vertexIndices;
        dst->batchData.nodeIndices = src->batchData.nodeIndices;
        dst->batchData.initialTransforms = src->batchData.initialTransforms;
        dst->batchData.initialPositions = src->batchData.initialPositions;
        dst->batchData.initialNormals = src->batchData.initialNormals;
    }
    mesh->typeAndFlags = srcMesh->typeAndFlags;
    mesh->primitives = srcMesh->primitives;
    mesh->indices = srcMesh->indices;
    mesh->frameCount = srcMesh->frameCount;
    mesh->matFrameCount = srcMesh->matFrameCount;
    mesh->frameVertexCount = srcMesh->frameVertexCount;
    mesh->hasColors = srcMesh->hasColors;
    mesh->hasTexCoords2 = srcMesh->hasTexCoords2;

    const TSMesh::TSMeshVertexArray& from = srcMesh->vertexArray;
    if (from.isReady() && from.address())
    {
        // The smaller of the two counts bounds the copy, so neither the mesh's own count nor the
        // array's can make it read too far. The copy gets a block of its own, sharing nothing with
        // the source.
        const std::uint32_t count = std::min(srcMesh->vertexCount, from.size());
        std::uint8_t* block = TSMesh::TSMeshVertexArray::allocate(std::size_t(count) * vertexSize);
        if (from.stride() == vertexSize)
            std::memcpy(block, from.address(), std::size_t(count) * vertexSize);
        else
        {
            // A narrower record leaves the extra fields zero; a wider one is cut.
            const std::uint32_t bytes = std::min(from.stride(), vertexSize);
            // Records are copied one at a time because the strides differ. With 48-byte source
            // records and 64 here, record 2 is read at byte 96 and written at 128, and 48 bytes
            // are copied.
            for (std::uint32_t i = 0; i < count; ++i)
                std::memcpy(block + std::size_t(i) * vertexSize, from.address() + std::size_t(i) * from.stride(),
                            bytes);
        }
        mesh->vertexArray.set(block, vertexSize, count);
        mesh->vertexArray.setReady(true);
        mesh->vertexCount = count;
        mesh->packedNormals = srcMesh->packedNormals;
    }
    else
    {
        // Without a ready vertex block the separate arrays are the source of the data. Tangents
        // are built if there is not one per position, and this must precede buildVertexArray,
        // which is called once the arrays are complete.
        mesh->positions = srcMesh->positions;
        mesh->normals = srcMesh->normals;
        mesh->texCoords = srcMesh->texCoords;
        mesh->tangents = srcMesh->tangents;
        mesh->texCoords2 = srcMesh->texCoords2;
        mesh->colors = srcMesh->colors;
        mesh->packedNormals = srcMesh->packedNormals;
        if (mesh->tangents.size() != mesh->positions.size())
            mesh->buildTangents(mesh->positions, mesh->normals);
        mesh->buildVertexArray();
    }
    mesh->updateBounds();
    // A plain mesh gets its buffers here, after the vertex data is in place. A skin is returned
    // without them.
    if (!skin)
        mesh->createBuffers(mesh->vertexBuffer, mesh->primitiveBuffer);
    return mesh;
}

// Copies a mesh from srcShape, which may be this shape, and inserts it under meshName. A skin is
// matched to nodes by name and, between shapes, materials are carried over by name too.
bool TSShape::addMesh(TSShape* srcShape, const String& srcMeshName, const String& meshName)
{
    std::int32_t obj = -1, slot = -1;
    if (!srcShape || !findFilledMesh(*srcShape, srcMeshName, obj, slot))
    {
        Con::errorLine("TSShape::addMesh: Could not find mesh '%s' in shape", srcMeshName.c_str());
        return false;
    }
    const TSMesh* srcMesh = srcShape->meshes[std::size_t(srcShape->objects[obj].startMeshIndex + slot)];

    if (const auto* srcSkin = srcMesh->getMeshType() == TSMesh::SkinMeshType
                                  ? static_cast<const TSSkinMesh*>(srcMesh)
                                  : nullptr)
    {
        // The skin's bones name source nodes; each needs a node of this name here.
        std::vector<std::int32_t> nodeMap(srcShape->nodes.size(), -1);
        // Gives each source node the index of the node with the same name here, or a negative
        // value if there is none. Only the nodes the skin uses must be found.
        for (std::size_t n = 0; n < srcShape->nodes.size(); ++n)
            nodeMap[n] = findNode(srcShape->getName(srcShape->nodes[n].nameIndex));
        // The bone list is translated in full before anything is copied, so an unmatched bone
        // returns with the shape unchanged and no mesh to release.
        std::vector<std::int32_t> mapped;
        mapped.reserve(srcSkin->batchData.nodeIndices.size());
        for (const std::int32_t node : srcSkin->batchData.nodeIndices)
        {
            const bool known = node >= 0 && std::size_t(node) < nodeMap.size();
            if (!known || nodeMap[std::size_t(node)] < 0)
            {
                Con::errorLine("TSShape::addMesh: Skin is weighted to node (%s) that does not exist in this shape",
                               known ? srcShape->getName(srcShape->nodes[std::size_t(node)].nameIndex).c_str()
                                     : "");
                return false;
            }
            mapped.push_back(nodeMap[std::size_t(node)]);
        }
        TSMesh* copy = copyMesh(srcMesh);
        static_cast<TSSkinMesh*>(copy)->batchData.nodeIndices = std::move(mapped);
        (void)insertMesh(copy, meshName);
        hasSkinMesh = true;
    }
    else
        (void)insertMesh(copyMesh(srcMesh), meshName);

    // Within one shape the material indices already fit, so only a copy from another shape is
    // translated.
    if (srcShape != this && srcShape->materialList)
    {
        // The copy is looked up by name because insertMesh does not report where it put it, and
        // adding it may have moved slots.
        std::int32_t copyObj = -1, copySlot = -1;
        if (!findFilledMesh(*this, meshName, copyObj, copySlot))
            return true;
        TSMesh* copy = meshes[std::size_t(objects[copyObj].startMeshIndex + copySlot)];
        if (!materialList)
            materialList = std::make_unique<TSMaterialList>();
        for (MeshPrimitive& prim : copy->primitives)
        {
            // Primitives with this bit set are left as they are, and so are those whose index lies
            // beyond the source list.
            if (prim.materialWord & 0x10000000u)
                continue;
            const std::uint32_t srcIndex = prim.materialWord & 0x0fffffffu;
            if (srcIndex >= srcShape->materialList->size())
                continue;
            const String& name = srcShape->materialList->getMaterialName(srcIndex);
            // The list size doubles as the mark for not found and as the index the new entry will
            // have once pushed. An existing material of the same name is reused, keeping its own
            // flags.
            std::uint32_t index = materialList->size();
            for (std::uint32_t m = 0; m < materialList->size(); ++m)
                if (materialList->getMaterialName(m) == name)
                {
                    index = m;
                    break;
                }
            if (index == materialList->size())
                materialList->push_back(name, srcShape->materialList->getFlags(srcIndex));
            // The low 28 bits hold the material index and the top four are kept. A word of
            // 0x40000002 whose material is found at 5 here becomes 0x40000005.
            prim.materialWord = (prim.materialWord & 0xf0000000u) | index;
        }
    }
    return true;
}

// Creates or updates the imposter level and returns its index, or -1 on failure. An imposter
// already at this size is updated in place, one at another size is moved there, and otherwise a
// new level is added. A mesh level of the same size is refused.
std::int32_t TSShape::addImposter(const String& cachePath, std::int32_t size, std::int32_t equatorSteps,
                                  std::int32_t polarSteps, std::int32_t detailLevel, std::int32_t dimension,
                                  bool includePoles, float polarAngle)
{
    std::int32_t i = -1;
    bool isNew = false;
    for (std::size_t d = 0; d < details.size() && i < 0; ++d)
        if (details[d].size == float(size))
        {
            if (details[d].subShapeNum >= 0)
            {
                Con::errorLine("TSShape::addImposter: A non-billboard detail already exists at size %d", size);
                return -1;
            }
            i = std::int32_t(d);
        }
    if (i < 0)
    {
        std::int32_t existing = -1;
        for (std::size_t d = 0; d < details.size() && existing < 0; ++d)
            if (details[d].subShapeNum < 0)
                existing = std::int32_t(d);
        if (existing >= 0)
        {
            // Moving goes through setDetailSize, so meshes and imposters are reordered with the
            // record; its refusal of a shape with several sub-shapes is passed on as -1.
            i = setDetailSize(std::int32_t(details[std::size_t(existing)].size), size);
            if (i < 0)
                return -1;
        }
        else
        {
            i = addDetail("bbDetail", size, -1);
            isNew = true;
        }
    }
    // The reference is taken after the level has been added or moved, since inserting into details
    // would have invalidated an earlier one.
    Detail& detail = details[std::size_t(i)];
    detail.objectDetailNum = 0;
    detail.equatorSteps = equatorSteps;
    detail.polarSteps = polarSteps;
    detail.polarAngle = polarAngle;
    detail.dl = detailLevel;
    detail.dim = dimension;
    detail.includePoles = includePoles ? 1 : 0;

    GFXDevice* device = GFXDevice::get();
    // Imposter images need a real device. Without one the level's settings are still recorded, but
    // no imposter object is made.
    const bool drawing = device && device->adapterType() != NullDevice;
    if (isNew)
    {
        // A new level takes a mesh slot, left null because an imposter has no mesh. Objects whose
        // run ends at or before the slot need none.
        for (std::size_t o = 0; o < objects.size(); ++o)
        {
            if (objects[o].numMeshes <= i)
                continue;
            meshes.insert(meshes.begin() + objects[o].startMeshIndex + i, nullptr);
            ++objects[o].numMeshes;
            for (std::size_t later = o + 1; later < objects.size(); ++later)
                ++objects[later].startMeshIndex;
        }
        if (drawing)
            setupBillboardDetails(cachePath);
        if (convexHullAccelerators.size() < details.size())
            convexHullAccelerators.resize(details.size());
    }
    else if (std::size_t(i) < billboardDetails.size() && drawing)
    {
        // The settings may have changed, so the imposter is built anew from the record. The
        // assignment releases the one held before.
        billboardDetails[std::size_t(i)] = std::make_unique<TSLastDetail>(
            this, cachePath, detail.equatorSteps, detail.polarSteps, detail.polarAngle, detail.includePoles != 0,
            detail.dl, detail.dim);
        billboardDetails[std::size_t(i)]->update(true);
    }
    return i;
}
