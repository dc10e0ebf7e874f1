// The shape loader's default states, skin binding and material list, and the
// local node transforms that sequences sample as well.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "console/console.h"
#include "ts/loader/appMaterial.h"
#include "ts/loader/appMesh.h"
#include "ts/loader/appNode.h"
#include "ts/loader/tsShapeLoader.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"

namespace
{
/// Divides M's axis columns by the lengths of the node's default-pose axis
/// columns. A zero-length default column divides by 1: a node collapsed in
/// its default pose must not turn every later transform into NaN.
void divideByDefaultScale(MatrixF& m, AppNode* node)
{
    // A time of -1 asks for the default pose throughout this loader. Dividing by its axis lengths
    // makes the default pose count as scale 1: an axis of length 2 by default and 3 later ends up
    // 1.5 long. The position column is left alone.
    const MatrixF defaultPose = node->getTransformAt(-1.0f);
    for (int column = 0; column < 3; ++column)
    {
        const Point3F axis = defaultPose.getColumn3F(column);
        float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length == 0.0f)
            length = 1.0f;
        m.setColumn(column, m.getColumn3F(column) / length);
    }
}

float limitVisibility(float visibility)
{
    // The negated test sends NaN to 0 together with zero and negative values, so the result is
    // always within 0 to 1.
    if (!(visibility > 0.0f))
        return 0.0f;
    return visibility > 1.0f ? 1.0f : visibility;
}
} // namespace

Quat16 TSShapeLoader::packRotation(const QuaternionF& q)
{
    // A rotation with a NaN or infinite part comes back as a default-constructed Quat16, so
    // callers can push the result without a check and their arrays stay in step.
    Quat16 packed;
    // A document's NaN transform must not reach the 16-bit conversion.
    if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
        packed.set(q);
    return packed;
}

// ---- Default states ------------------------------------------------------------------

void TSShapeLoader::generateDefaultStates()
{
    const std::int32_t count = std::int32_t(shape->objects.size());
    for (std::int32_t o = 0; o < count; ++o)
    {
        reportProgress(6, "Generating initial mesh and node states...", count, o);
        const TSShape::Object& object = shape->objects[std::size_t(o)];
        for (std::int32_t j = 0; j < object.numMeshes; ++j)
        {
            AppMesh* mesh = appMeshes[std::size_t(object.startMeshIndex + j)];
            const MatrixF meshTransform = mesh->getTransformAt(-1.0f);
            // Picks the space the mesh's points are stored in: a skinned mesh uses its own
            // transform, others use their node, then the bounds node, and the identity when there
            // is neither.
            MatrixF nodeTransform(true);
            if (mesh->isSkinned())
                nodeTransform = meshTransform;
            else if (object.nodeIndex >= 0)
                nodeTransform = appNodes[std::size_t(object.nodeIndex)]->getTransformAt(-1.0f);
            else if (boundsNode)
                nodeTransform = boundsNode->getTransformAt(-1.0f);
            // With the scale taken out before inverting, the scale stays in nodeOffset and is
            // applied to the points. As a plain case, an unrotated node at x = 2 with its mesh at
            // x = 5 gives an offset of x = 3.
            removeScale(nodeTransform);
            nodeTransform.inverse();
            mesh->nodeOffset = nodeTransform * meshTransform;
        }
        // Needs the offsets set just above, since sampling the first frame passes each mesh's
        // nodeOffset on.
        addObjectState(o, -1.0f, true, true);
    }

    // Pushes one rotation and one translation per node in the order of appNodes. markAnimatedNodes
    // later reads these defaults by the same index, so the order must not change.
    for (AppNode* node : appNodes)
    {
        const MatrixF local = localNodeMatrix(node, -1.0f);
        shape->defaultRotations.push_back(packRotation(QuaternionF(local)));
        shape->defaultTranslations.push_back(local.getPosition());
    }
}

void TSShapeLoader::addObjectState(std::int32_t objectIndex, float time, bool addFrame, bool addMaterialFrame)
{
    const TSShape::Object& object = shape->objects[std::size_t(objectIndex)];
    AppMesh* first = appMeshes[std::size_t(object.startMeshIndex)];
    const std::size_t state = shape->objectStates.size();
    // Visibility comes from the object's first mesh. The frame indices start at 0 and are filled
    // in after sampling, when the counts are known.
    shape->objectStates.push_back(TSShape::ObjectState{limitVisibility(first->getVisibilityAt(time)), 0, 0});
    if (addFrame || addMaterialFrame)
    {
        sampleObjectFrame(objectIndex, time, addFrame, addMaterialFrame);
        // The counts include the frame just kept, so the newest index is one less. When the frame
        // was dropped the count did not grow, and the state points at the last frame that was
        // kept.
        shape->objectStates[state].frameIndex = first->frameCount - 1;
        shape->objectStates[state].matFrameIndex = first->materialFrameCount - 1;
    }
}

void TSShapeLoader::sampleObjectFrame(std::int32_t objectIndex, float time, bool addFrame,
                                      bool addMaterialFrame)
{
    const TSShape::Object& object = shape->objects[std::size_t(objectIndex)];
    for (std::int32_t j = 0; j < object.numMeshes; ++j)
    {
        AppMesh* mesh = appMeshes[std::size_t(object.startMeshIndex + j)];
        // The sizes before sampling serve twice: to work out how much this frame added, and to cut
        // the arrays back if it is dropped.
        const std::size_t pointsBefore = mesh->points.size();
        const std::size_t uvsBefore = mesh->uvs.size();
        mesh->sampleGeometry(time, mesh->nodeOffset);
        // Points and normals are kept equally long, so a sample that came without a matching set
        // of normals has them computed here.
        if (mesh->normals.size() != mesh->points.size())
            mesh->computeVertexNormals();

        // The first frame fixes the number of points per frame, and later frames must bring as
        // many points, normals and texture coordinates. With 100 expected, a frame of 98 is
        // reported and dropped, as frames of unequal size could not be found by index.
        if (mesh->frameCount == 0)
            mesh->pointsPerFrame = std::int32_t(mesh->points.size());
        else
        {
            const std::int32_t expected = mesh->pointsPerFrame;
            const std::int32_t pointsAdded = std::int32_t(mesh->points.size() - pointsBefore);
            const std::int32_t normalsAdded = std::int32_t(mesh->normals.size()) - std::int32_t(pointsBefore);
            const std::int32_t uvsAdded = std::int32_t(mesh->uvs.size() - uvsBefore);
            if (pointsAdded != expected)
            {
                Con::warnLine("Wrong number of points (%d) added at time=%f (expected %d)", pointsAdded,
                              double(time), expected);
                // The flag stays cleared for the object's remaining meshes at this time too.
                addFrame = false;
            }
            if (normalsAdded != expected)
            {
                Con::warnLine("Wrong number of normals (%d) added at time=%f (expected %d)", normalsAdded,
                              double(time), expected);
                addFrame = false;
            }
            if (uvsAdded != expected)
            {
                Con::warnLine("Wrong number of tverts (%d) added at time=%f (expected %d)", uvsAdded,
                              double(time), expected);
                addMaterialFrame = false;
            }
        }

        if (addFrame)
            ++mesh->frameCount;
        else
        {
            // Both arrays go back to the point count from before, which is also the old normal
            // count. Texture coordinates are kept or dropped on their own below, so frameCount and
            // materialFrameCount may differ.
            mesh->points.resize(pointsBefore);
            mesh->normals.resize(pointsBefore);
        }
        if (addMaterialFrame)
            ++mesh->materialFrameCount;
        else
            mesh->uvs.resize(uvsBefore);
    }
}

// ---- Skins ---------------------------------------------------------------------------

void TSShapeLoader::bindSkins()
{
    std::vector<AppMesh*> skins;
    for (const TSShape::Object& object : shape->objects)
        for (std::int32_t j = 0; j < object.numMeshes; ++j)
            if (AppMesh* mesh = appMeshes[std::size_t(object.startMeshIndex + j)]; mesh->isSkinned())
                skins.push_back(mesh);

    const std::int32_t count = std::int32_t(skins.size());
    for (std::int32_t k = 0; k < count; ++k)
    {
        reportProgress(7, "Generating skins...", count, k);
        AppMesh* mesh = skins[std::size_t(k)];
        mesh->loadSkinWeights();

        // The bind pose is the first frame stored, so just its points and normals are copied. Both
        // lengths are limited to what the arrays hold, which also covers a mesh that has no
        // frames.
        const std::size_t framePoints = std::size_t(std::max(mesh->pointsPerFrame, 0));
        mesh->bindPoints.assign(mesh->points.begin(),
                                mesh->points.begin() +
                                    std::ptrdiff_t(std::min(framePoints, mesh->points.size())));
        mesh->bindNormals.assign(mesh->normals.begin(),
                                 mesh->normals.begin() +
                                     std::ptrdiff_t(std::min(framePoints, mesh->normals.size())));

        // Bone objects are the back end's until they are matched; each is
        // freed once, even when the back end lists one twice.
        std::unordered_set<AppNode*> freed;
        // Deletes a bone unless it is null, belongs to the loader's own node list or has been
        // freed for this mesh already. Nodes in appNodes stay in use by the shape and must
        // survive.
        const auto release = [&](AppNode* bone)
        {
            if (bone && std::find(appNodes.begin(), appNodes.end(), bone) == appNodes.end() &&
                freed.insert(bone).second)
                delete bone;
        };
        mesh->boneNodes.assign(mesh->bones.size(), 0);
        for (std::size_t b = 0; b < mesh->bones.size(); ++b)
        {
            AppNode* bone = mesh->bones[b];
            std::size_t m = 0;
            // A null bone matches no node, so the search runs to the end and the bone falls back
            // to node 0 with a warning, like one that is not found.
            while (m < appNodes.size() && !(bone && appNodes[m]->isSameNode(bone)))
                ++m;
            if (m == appNodes.size())
            {
                Con::warnLine("Could not find bone %d. Defaulting to first node", std::int32_t(b));
                m = 0;
            }
            release(bone);
            // From here on the slot refers to the loader's own node, and boneNodes holds that
            // node's index in appNodes. The two arrays run parallel to the bones the weights refer
            // to.
            mesh->bones[b] = appNodes.empty() ? nullptr : appNodes[m];
            mesh->boneNodes[b] = std::int32_t(m);
        }
        if (appNodes.empty())
        {
            // No node to hang the skin on: it keeps its bind pose, and no
            // bone names a node the shape does not have.
            mesh->weights.clear();
            mesh->weightBones.clear();
            mesh->weightVertices.clear();
            mesh->bones.clear();
            mesh->boneNodes.clear();
            mesh->boneBindTransforms.clear();
        }
    }
}

// ---- Materials -----------------------------------------------------------------------

void TSShapeLoader::buildMaterialList()
{
    shape->materialList = std::make_unique<TSMaterialList>();
    const std::int32_t count = std::int32_t(AppMesh::materialTable.size());
    // Entries are added in table order, one for each slot, so an index into the material table is
    // also valid in the shape's list.
    for (std::int32_t i = 0; i < count; ++i)
    {
        reportProgress(8, "Generating materials...", count, i);
        AppMaterial* material = AppMesh::materialTable[std::size_t(i)];
        if (!material)
        {
            // Keeps the later materials at their indices.
            shape->materialList->push_back(String("unnamed"), 0u, 1.0f, 1.0f);
            continue;
        }
        shape->materialList->push_back(material->getName(), material->getFlags(), 1.0f,
                                       material->getReflectance());
    }
}

// ---- Local transforms ----------------------------------------------------------------

MatrixF TSShapeLoader::localNodeMatrix(AppNode* node, float time)
{
    // The node and its parent are each freed of their default scale before one is expressed in the
    // other. What is left in the result is scale that differs from the default pose.
    MatrixF local = node->getTransformAt(time);
    divideByDefaultScale(local, node);

    MatrixF parent;
    if (node->parentIndex >= 0 && std::size_t(node->parentIndex) < appNodes.size())
    {
        AppNode* parentNode = appNodes[std::size_t(node->parentIndex)];
        parent = parentNode->getTransformAt(time);
        divideByDefaultScale(parent, parentNode);
    }
    else if (boundsNode && node != boundsNode)
    {
        // A node without a parent is measured from the bounds node, so motion it shares with the
        // bounds node drops out here; appendGroundFrames stores that motion separately. The bounds
        // node itself, or a shape without one, keeps the transform as it is.
        parent = boundsNode->getTransformAt(time);
        removeScale(parent);
    }
    else
        return local;
    parent.inverse();
    return parent * local;
}

void TSShapeLoader::decomposeLocalTransform(AppNode* node, float time, bool blend, float referenceTime,
                                            QuaternionF& rotation, Point3F& translation,
                                            QuaternionF& scaleRotation, Point3F& scale)
{
    MatrixF m = localNodeMatrix(node, time);
    if (blend)
    {
        // A blend clip stores the change since its reference time. For an unrotated node at x = 2
        // then and x = 5 now, the translation is 3, and at the reference time itself there is no
        // motion.
        MatrixF reference = localNodeMatrix(node, referenceTime);
        reference.inverse();
        m = reference * m;
    }
    rotation.set(m);
    translation = m.getPosition();
    // The scale is measured along the matrix's own axes, so the rotation of the scale axes is
    // always the identity here.
    scaleRotation = QuaternionF(0.0f, 0.0f, 0.0f, 1.0f);
    const auto length = [&m](int column)
    {
        const Point3F axis = m.getColumn3F(column);
        return std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    };
    // Each factor is the length of one axis column, so a column (0, 3, 0) gives 3 and no factor is
    // negative.
    scale = Point3F(length(0), length(1), length(2));
}
