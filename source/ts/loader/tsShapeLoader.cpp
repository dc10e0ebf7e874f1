// The shape loader's frame: the scene hand-over, the node tree, objects and
// detail levels from the naming conventions, the filling of detail gaps and
// the finishing of the shape.
#include "ts/loader/tsShapeLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "console/console.h"
#include "ts/loader/appMaterial.h"
#include "ts/loader/appMesh.h"
#include "ts/loader/appNode.h"
#include "ts/loader/appSequence.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

thread_local Quenor::Path TSShapeLoader::sourcePath;

namespace
{
const char* textOrEmpty(const char* text)
{
    return text ? text : "";
}

std::string lowerText(const char* text)
{
    std::string out(textOrEmpty(text));
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// The suffix of attempt i: i's hexadecimal digits from the least
/// significant up, digit d written as 'A' + d (0 gives none).
std::string uniqueSuffix(std::uint32_t i)
{
    std::string suffix;
    for (; i != 0; i >>= 4)
        suffix += static_cast<char>('A' + (i & 0xf));
    return suffix;
}

bool isValidBox(const Box3F& box)
{
    const float lo[3] = {box.minExtents.x, box.minExtents.y, box.minExtents.z};
    const float hi[3] = {box.maxExtents.x, box.maxExtents.y, box.maxExtents.z};
    for (int axis = 0; axis < 3; ++axis)
        if (std::isnan(lo[axis]) || std::isnan(hi[axis]) || hi[axis] < lo[axis])
            return false;
    return true;
}
} // namespace

/// Names taken so far, without regard to case, each with a size (the mesh
/// detail size; 0 for node names). A name is made unique by trying the
/// suffixes in order; as a taken name is never given back, the first
/// attempt not yet known to be taken is remembered per base, so thousands
/// of equal names cost no pairwise comparisons.
class TakenNames
{
public:
    /// Takes the shape's names added since the last call, at size 0.
    void takeNewShapeNames(const std::vector<String>& names)
    {
        for (; mShapeNamesSeen < names.size(); ++mShapeNamesSeen)
            take(names[mShapeNamesSeen], 0);
    }

    bool isTaken(const std::string& lower, std::int32_t size) const
    {
        return mTaken.count(key(lower, size)) != 0;
    }
    void take(const String& name, std::int32_t size) { mTaken.insert(key(lowerText(name.c_str()), size)); }

    /// The first of base, base + "B", ... not taken at that size; base
    /// itself when every attempt is taken.
    String makeUnique(const String& base, std::int32_t size)
    {
        const std::string lowerBase = lowerText(base.c_str());
        std::uint32_t& next = mNextAttempt[key(lowerBase, size)];
        for (; next < std::uint32_t(TSShapeLoader::UniqueNameAttempts); ++next)
        {
            const std::string suffix = uniqueSuffix(next);
            if (!isTaken(lowerBase + lowerText(suffix.c_str()), size))
                return base + String(suffix.c_str());
        }
        return base;
    }

private:
    static std::string key(const std::string& lower, std::int32_t size)
    {
        return lower + '\x1f' + std::to_string(size);
    }

    std::unordered_set<std::string> mTaken;
    std::unordered_map<std::string, std::uint32_t> mNextAttempt;
    std::size_t mShapeNamesSeen = 0;
};

void removeScale(MatrixF& m)
{
    for (int column = 0; column < 3; ++column)
    {
        Point3F axis = m.getColumn3F(column);
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length != 0.0f)
            axis /= length;
        m.setColumn(column, axis);
    }
}

// ---- Load and scene hand-over ----------------------------------------------------

TSShapeLoader::~TSShapeLoader()
{
    clearNodeSamples();
    for (AppMaterial* material : AppMesh::materialTable)
        delete material;
    AppMesh::materialTable.clear();
    delete boundsNode;
    for (Subshape* subshape : subshapes)
    {
        for (AppNode* branch : subshape->branches)
            delete branch;
        delete subshape;
    }
    for (AppSequence* clip : appSequences)
        delete clip;
}

TSShape* TSShapeLoader::buildShape(const Quenor::Path& path)
{
    sourcePath = path;
    shape = new TSShape;
    shapeNameIndex.clear();
    indexedNames = 0;
    shape->exporterVersion = 124;
    shape->smallestVisibleSize = 999999.0f;
    shape->smallestVisibleDL = 0;
    shape->readVersion = 24;
    shape->flags = 0;

    reportProgress(3, "Enumerating scene...", 0, 0);
    enumerateScene();
    if (subshapes.empty())
    {
        delete shape;
        shape = nullptr;
        Con::errorLine("Failed to load shape \"%s\", no subshapes found", path.getFullPath().c_str());
        return nullptr;
    }

    generateSubshapes();
    generateObjects();
    generateDefaultStates();
    bindSkins();
    buildMaterialList();
    buildSequences();
    reportProgress(10, "Initialising shape...", 0, 0);
    // Gap filling inserts null meshes, which the phases above must not meet.
    fillDetailGaps();
    finishShape();
    return shape;
}

bool TSShapeLoader::addSceneNode(AppNode* node)
{
    if (node->isBounds())
    {
        if (boundsNode)
        {
            Con::warnLine("More than one bounds node found");
            return false;
        }
        boundsNode = node;
        // The bounds node's own geometry is kept in its space: it gives the
        // shape's box, not a drawn object.
        MatrixF toBounds = node->getTransformAt(-1.0f);
        toBounds.inverse();
        removeScale(toBounds);
        for (std::int32_t i = 0; i < node->getMeshCount(); ++i)
        {
            AppMesh* mesh = node->getMesh(i);
            mesh->sampleGeometry(-1.0f, toBounds * mesh->getTransformAt(-1.0f));
        }
        return true;
    }
    if (node->isSequenceMarker())
        return false;
    if (subshapes.empty())
        subshapes.push_back(new Subshape);
    subshapes.back()->branches.push_back(node);
    return true;
}

// ---- Nodes -------------------------------------------------------------------------

std::int32_t TSShapeLoader::addShapeName(const String& name)
{
    // The shape itself compares a name with every name it has; a shape of
    // many nodes is looked up here instead, by its names without case.
    if (name.isEmpty())
        return -1;
    const std::vector<String>& names = shape->names;
    if (indexedNames > names.size())
    {
        shapeNameIndex.clear();
        indexedNames = 0;
    }
    for (; indexedNames < names.size(); ++indexedNames)
        shapeNameIndex.emplace(lowerText(names[indexedNames].c_str()), std::int32_t(indexedNames));
    const auto [entry, added] = shapeNameIndex.emplace(lowerText(name.c_str()), std::int32_t(names.size()));
    if (!added)
        return entry->second;
    ++indexedNames;
    return shape->appendName(name);
}

void TSShapeLoader::generateSubshapes()
{
    // Node names are unique against every name of the shape so far.
    TakenNames nodeNames;
    const std::int32_t count = std::int32_t(subshapes.size());
    for (std::int32_t i = 0; i < count; ++i)
    {
        reportProgress(4, "Generating subshapes...", count, i);
        Subshape& subshape = *subshapes[std::size_t(i)];
        const std::int32_t first = std::int32_t(shape->nodes.size());
        shape->subShapeFirstNode.push_back(first);
        for (AppNode* branch : subshape.branches)
            addNodeTree(subshape, branch, -1, nodeNames);
        shape->subShapeNumNodes.push_back(std::int32_t(shape->nodes.size()) - first);
        if (shape->nodes.size() >= std::size_t(MaxNodeCount))
            Con::warnLine("Shape exceeds the maximum node count (%d). Ignoring additional nodes.",
                          MaxNodeCount);
    }
}

void TSShapeLoader::addNodeTree(Subshape& subshape, AppNode* root, std::int32_t rootParent,
                                TakenNames& nodeNames)
{
    const std::int32_t subshapeIndex = std::int32_t(shape->subShapeFirstNode.size()) - 1;

    // Depth first, parents before children, without recursion: a document
    // may nest nodes as deep as it likes.
    std::vector<std::pair<AppNode*, std::int32_t>> pending{{root, rootParent}};
    while (!pending.empty())
    {
        auto [node, parentIndex] = pending.back();
        pending.pop_back();
        if (node->isBounds())
            continue;

        std::int32_t nodeIndex = parentIndex;
        const String nodeName(textOrEmpty(node->getName()));
        if (!skipsNode(nodeName))
        {
            if (shape->nodes.size() >= std::size_t(MaxNodeCount))
                continue;
            nodeIndex = std::int32_t(shape->nodes.size());
            nodeNames.takeNewShapeNames(shape->names);
            const String unique = nodeNames.makeUnique(nodeName, 0);
            TSShape::Node record;
            record.nameIndex = addShapeName(unique);
            record.parentIndex = parentIndex;
            shape->nodes.push_back(record);
            appNodes.push_back(node);
            node->parentIndex = parentIndex;

            if (node->getChildCount() == 0 && node->getMeshCount() == 0)
            {
                std::int32_t size = NoNumber;
                const String base = String::splitTrailingNumber(nodeName, size);
                if (size != NoNumber && std::strcmp(base.c_str(), "nulldetail") == 0)
                    shape->addDetail(String("detail"), size, subshapeIndex);
                else if (size != NoNumber && node->isBillboard())
                    addBillboardDetail(node, size);
            }
        }

        for (std::int32_t i = 0; i < node->getMeshCount(); ++i)
        {
            AppMesh* mesh = node->getMesh(i);
            if (skipsMesh(String(textOrEmpty(mesh->getName(true)))))
                continue;
            subshape.objectMeshes.push_back(mesh);
            subshape.objectNodes.push_back(mesh->isSkinned() ? -1 : nodeIndex);
        }
        for (std::int32_t i = node->getChildCount() - 1; i >= 0; --i)
            pending.emplace_back(node->getChild(i), nodeIndex);
    }
}

void TSShapeLoader::addBillboardDetail(AppNode* node, std::int32_t size)
{
    std::int32_t equatorSteps = 4, polarSteps = 0, detailLevel = 0, dimension = 64;
    float polarAngle = 0.0f;
    bool includePoles = true;
    node->getIntProperty("BB::EQUATOR_STEPS", equatorSteps);
    node->getIntProperty("BB::POLAR_STEPS", polarSteps);
    node->getFloatProperty("BB::POLAR_ANGLE", polarAngle);
    node->getIntProperty("BB::DL", detailLevel);
    node->getIntProperty("BB::DIM", dimension);
    node->getBoolProperty("BB::INCLUDE_POLES", includePoles);

    const std::int32_t d = shape->addDetail(String("bbDetail"), size, -1);
    TSShape::Detail& detail = shape->details[std::size_t(d)];
    detail.equatorSteps = equatorSteps;
    detail.polarSteps = polarSteps;
    detail.dl = detailLevel;
    detail.dim = dimension;
    detail.includePoles = includePoles ? 1 : 0;
    detail.polarAngle = polarAngle;
}

// ---- Objects and detail levels -------------------------------------------------------

void TSShapeLoader::generateObjects()
{
    for (std::size_t i = 0; i < subshapes.size(); ++i)
    {
        Subshape& subshape = *subshapes[i];
        shape->subShapeFirstObject.push_back(std::int32_t(shape->objects.size()));

        const std::size_t count = subshape.objectMeshes.size();
        std::vector<String> meshNames;
        meshNames.reserve(count);
        TakenNames taken;
        for (AppMesh* mesh : subshape.objectMeshes)
        {
            mesh->detailSize = DefaultDetailSize;
            const String base =
                String::splitTrailingNumber(String(textOrEmpty(mesh->getName(true))), mesh->detailSize);
            const String name = taken.makeUnique(base, mesh->detailSize);
            if ((name.startsWith("Collision") || name.startsWith("LOSCol")) && mesh->detailSize > 0)
                mesh->detailSize = -mesh->detailSize;
            taken.take(name, mesh->detailSize);
            meshNames.push_back(name);
        }

        // Names fall from first to last (case-sensitive), and the meshes of
        // one name by falling detail size.
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b)
                         {
                             const int c = std::strcmp(meshNames[a].c_str(), meshNames[b].c_str());
                             if (c != 0)
                                 return c > 0;
                             return subshape.objectMeshes[a]->detailSize >
                                    subshape.objectMeshes[b]->detailSize;
                         });
        std::vector<AppMesh*> sortedMeshes;
        std::vector<std::int32_t> sortedNodes;
        std::vector<String> sortedNames;
        for (const std::size_t k : order)
        {
            sortedMeshes.push_back(subshape.objectMeshes[k]);
            sortedNodes.push_back(subshape.objectNodes[k]);
            sortedNames.push_back(meshNames[k]);
        }
        subshape.objectMeshes.swap(sortedMeshes);
        subshape.objectNodes.swap(sortedNodes);

        std::int32_t objectsMade = 0;
        std::unordered_set<std::string> levelsMet;
        for (std::size_t k = 0; k < count; ++k)
        {
            AppMesh* mesh = subshape.objectMeshes[k];
            const String& name = sortedNames[k];
            if (k == 0 || name != sortedNames[k - 1])
            {
                TSShape::Object object;
                object.nameIndex = addShapeName(name);
                object.nodeIndex = subshape.objectNodes[k];
                object.startMeshIndex = std::int32_t(appMeshes.size());
                object.numMeshes = 0;
                shape->objects.push_back(object);
                ++objectsMade;
            }
            appMeshes.push_back(mesh);
            ++shape->objects.back().numMeshes;

            mesh->flags = 0;
            if (mesh->isBillboard())
                mesh->flags = TSMesh::Billboard | (mesh->isZBillboard() ? TSMesh::BillboardZAxis : 0u);

            const char* detailName = "detail";
            if (mesh->detailSize < 0)
            {
                if (name.startsWith("Collision") || name.startsWith("Col"))
                    detailName = "Collision";
                else if (name.startsWith("LOSCol"))
                    detailName = "LOS";
            }
            // Most meshes share a few levels: a level this subshape has
            // already met is not looked up in the shape again.
            if (!levelsMet.insert(std::string(detailName) + '\x1f' + std::to_string(mesh->detailSize)).second)
                continue;
            const std::size_t detailsBefore = shape->details.size();
            shape->addDetail(String(detailName), mesh->detailSize, std::int32_t(i));
            if (shape->details.size() != detailsBefore)
                Con::warnLine(
                    "Object mesh \"%s\" has no matching detail (\"%s%d\" has been added automatically)",
                    textOrEmpty(mesh->getName(false)), detailName, mesh->detailSize);
        }
        shape->subShapeNumObjects.push_back(objectsMade);
    }
}

void TSShapeLoader::fillDetailGaps()
{
    // Each object's list is widened on its own and the mesh list laid out
    // again at the end: inserting into the one list would move every later
    // mesh for every gap.
    std::vector<std::vector<AppMesh*>> lists(shape->objects.size());
    for (std::size_t o = 0; o < shape->objects.size(); ++o)
    {
        const TSShape::Object& object = shape->objects[o];
        const auto first = appMeshes.begin() + object.startMeshIndex;
        lists[o].assign(first, first + object.numMeshes);
    }

    for (std::size_t i = 0; i < subshapes.size(); ++i)
    {
        std::vector<std::size_t> listed;
        for (std::size_t d = 0; d < shape->details.size(); ++d)
            if (shape->details[d].subShapeNum == std::int32_t(i) || shape->details[d].subShapeNum < 0)
                listed.push_back(d);
        const std::int32_t firstObject = shape->subShapeFirstObject[i];
        const std::int32_t endObject = firstObject + shape->subShapeNumObjects[i];
        for (std::size_t k = 0; k < listed.size(); ++k)
        {
            TSShape::Detail& detail = shape->details[listed[k]];
            if (detail.subShapeNum >= 0)
                detail.objectDetailNum = std::int32_t(k);
            for (std::int32_t o = firstObject; o < endObject; ++o)
            {
                std::vector<AppMesh*>& list = lists[std::size_t(o)];
                if (list.empty())
                    continue;
                const std::size_t m = std::min(k, list.size() - 1);
                if (list[m] && detail.size > float(list[m]->detailSize))
                    list.insert(list.begin() + std::ptrdiff_t(std::min(k, list.size())), nullptr);
            }
        }
    }

    appMeshes.clear();
    for (std::size_t o = 0; o < shape->objects.size(); ++o)
    {
        shape->objects[o].startMeshIndex = std::int32_t(appMeshes.size());
        shape->objects[o].numMeshes = std::int32_t(lists[o].size());
        appMeshes.insert(appMeshes.end(), lists[o].begin(), lists[o].end());
    }
}

// ---- Finishing ---------------------------------------------------------------------

void TSShapeLoader::finishShape()
{
    shape->subShapeFirstTranslucentObject.resize(shape->subShapeFirstObject.size());

    shape->meshes.resize(appMeshes.size(), nullptr);
    for (std::size_t k = 0; k < appMeshes.size(); ++k)
        shape->meshes[k] = appMeshes[k] ? appMeshes[k]->createShapeMesh() : nullptr;

    // Meshes without primitives draw nothing; an object left without any
    // goes too.
    for (std::int32_t o = std::int32_t(shape->objects.size()) - 1; o >= 0; --o)
    {
        for (std::int32_t j = shape->objects[std::size_t(o)].numMeshes - 1; j >= 0; --j)
        {
            const std::size_t slot = std::size_t(shape->objects[std::size_t(o)].startMeshIndex + j);
            TSMesh* mesh = shape->meshes[slot];
            if (!mesh || !mesh->primitives.empty())
                continue;
            shape->deleteMesh(mesh);
            shape->meshes[slot] = nullptr;
            shape->removeMeshFromObject(o, j);
            // Removing a level shifts only the entries above it and trims
            // trailing empty ones: everything below j is still to be seen.
            j = std::min(j, shape->objects[std::size_t(o)].numMeshes);
        }
        if (shape->objects[std::size_t(o)].numMeshes == 0)
            removeEmptyObject(o);
    }

    if (shape->details.empty())
    {
        // A shape needs a detail and an object to be loadable at all.
        shape->addDetail(String("detail"), DefaultDetailSize, 0);
        if (!shape->subShapeNumObjects.empty())
            shape->subShapeNumObjects.back() = 1;
        shape->meshes.push_back(nullptr);
        TSShape::Object dummy;
        dummy.nameIndex = addShapeName(String("dummy"));
        dummy.nodeIndex = shape->nodes.empty() ? -1 : 0;
        dummy.startMeshIndex = std::int32_t(shape->meshes.size()) - 1;
        dummy.numMeshes = 1;
        shape->objects.push_back(dummy);
        shape->objectStates.push_back(TSShape::ObjectState{1.0f, 0, 0});
    }

    shape->smallestVisibleDL = -1;
    shape->smallestVisibleSize = 999999.0f;
    for (std::size_t d = 0; d < shape->details.size(); ++d)
    {
        const float size = shape->details[d].size;
        if (size >= 0.0f && size < shape->smallestVisibleSize)
        {
            shape->smallestVisibleDL = std::int32_t(d);
            shape->smallestVisibleSize = size;
        }
    }

    computeShapeBounds(shape->bounds);
    if (!isValidBox(shape->bounds))
        shape->bounds = Box3F(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    shape->center = (shape->bounds.minExtents + shape->bounds.maxExtents) * 0.5f;
    const Point3F reach = shape->bounds.maxExtents - shape->center;
    shape->radius = std::sqrt(reach.x * reach.x + reach.y * reach.y + reach.z * reach.z);
    shape->tubeRadius = shape->radius;

    shape->rebuildTables();
}

void TSShapeLoader::removeEmptyObject(std::int32_t objectIndex)
{
    // Objects whose names differ only in case share one name, and removal
    // goes by name: such an object takes a name of its own first, so that
    // its namesake is not the one removed.
    TSShape::Object& object = shape->objects[std::size_t(objectIndex)];
    const bool shared = std::count_if(shape->objects.begin(), shape->objects.end(),
                                      [&object](const TSShape::Object& other)
                                      { return other.nameIndex == object.nameIndex; }) > 1;
    if (shared)
    {
        String own = shape->getName(object.nameIndex);
        for (std::uint32_t attempt = 1; shape->findNameIndex(own) >= 0; ++attempt)
            own = shape->getName(object.nameIndex) + String(uniqueSuffix(attempt).c_str());
        object.nameIndex = addShapeName(own);
    }
    shape->removeObject(shape->getName(object.nameIndex));
}

void TSShapeLoader::computeShapeBounds(Box3F& bounds)
{
    const float big = std::numeric_limits<float>::max();
    bounds = Box3F(big, big, big, -big, -big, -big);
    const auto merge = [&bounds](AppMesh* mesh)
    {
        Box3F meshBounds;
        mesh->computeMeshBounds(meshBounds);
        if (isValidBox(meshBounds))
            bounds.extend(meshBounds);
    };
    if (boundsNode && boundsNode->getMeshCount() > 0)
    {
        for (std::int32_t i = 0; i < boundsNode->getMeshCount(); ++i)
            merge(boundsNode->getMesh(i));
        return;
    }
    for (AppMesh* mesh : appMeshes)
        if (mesh)
            merge(mesh);
}
