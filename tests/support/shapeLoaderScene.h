// A scene back end for the shape loader built from tables: nodes, meshes,
// materials and clips whose answers a test sets directly, and a loader that
// hands them over.
#pragma once

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ts/loader/appMaterial.h"
#include "ts/loader/appMesh.h"
#include "ts/loader/appNode.h"
#include "ts/loader/appSequence.h"
#include "ts/loader/tsShapeLoader.h"
#include "ts/tsShape.h"

namespace test
{
/// Scene times to transforms; a null function stands for the identity.
using TransformAt = std::function<MatrixF(float)>;

inline MatrixF translation(float x, float y, float z)
{
    MatrixF m(true);
    m.setPosition(Point3F(x, y, z));
    return m;
}

inline MatrixF scaling(float x, float y, float z)
{
    MatrixF m(true);
    m.scale(Point3F(x, y, z));
    return m;
}

/// User properties of a node or mesh, as texts.
struct SceneProperties
{
    std::map<std::string, std::string> values;

    bool getFloat(const char* name, float& value) const
    {
        const auto it = values.find(name);
        if (it == values.end())
            return false;
        value = std::stof(it->second);
        return true;
    }
    bool getInt(const char* name, std::int32_t& value) const
    {
        const auto it = values.find(name);
        if (it == values.end())
            return false;
        value = std::stoi(it->second);
        return true;
    }
    bool getBool(const char* name, bool& value) const
    {
        const auto it = values.find(name);
        if (it == values.end())
            return false;
        value = it->second == "1" || it->second == "true";
        return true;
    }
};

/// One geometry frame a mesh appends per sample.
struct GeometryFrame
{
    std::vector<Point3F> points;
    std::vector<Point3F> normals;
    std::vector<Point2F> uvs;
};

class SceneMesh : public AppMesh
{
public:
    explicit SceneMesh(std::string name) : meshName(std::move(name)) {}

    const char* getName(bool) override { return meshName.c_str(); }
    MatrixF getTransformAt(float time) override { return transform ? transform(time) : MatrixF(true); }
    float getVisibilityAt(float time) override { return visibility ? visibility(time) : 1.0f; }
    bool getFloatProperty(const char* name, float& value) override
    {
        return properties.getFloat(name, value);
    }
    bool getIntProperty(const char* name, std::int32_t& value) override
    {
        return properties.getInt(name, value);
    }
    bool getBoolProperty(const char* name, bool& value) override { return properties.getBool(name, value); }
    bool animatesVisibility(const AppSequence*) override { return visibilityAnimated; }
    bool isSkinned() override { return skinned; }
    void loadSkinWeights() override
    {
        weights = skinWeights;
        weightBones = skinWeightBones;
        weightVertices = skinWeightVertices;
        boneBindTransforms = skinBindTransforms;
        bones = skinBones;
        skinBones.clear();
    }
    /// Frame k of frames for the k-th call (the last one again after that),
    /// points through the offset.
    void sampleGeometry(float time, const MatrixF& offset) override
    {
        sampledTimes.push_back(time);
        if (frames.empty())
            return;
        const GeometryFrame& frame = frames[std::min(sampledTimes.size() - 1, frames.size() - 1)];
        for (const Point3F& p : frame.points)
        {
            Point3F moved;
            offset.mulP(p, moved);
            points.push_back(moved);
        }
        normals.insert(normals.end(), frame.normals.begin(), frame.normals.end());
        uvs.insert(uvs.end(), frame.uvs.begin(), frame.uvs.end());
    }
    ~SceneMesh() override
    {
        for (AppNode* bone : skinBones)
            delete bone;
    }

    std::string meshName;
    TransformAt transform;
    std::function<float(float)> visibility;
    bool visibilityAnimated = false;
    bool skinned = false;
    SceneProperties properties;
    std::vector<GeometryFrame> frames;
    std::vector<float> sampledTimes;
    std::vector<float> skinWeights;
    std::vector<std::int32_t> skinWeightBones;
    std::vector<std::int32_t> skinWeightVertices;
    std::vector<MatrixF> skinBindTransforms;
    /// Handed over by loadSkinWeights; deleted here until then.
    std::vector<AppNode*> skinBones;
};

class SceneNode : public AppNode
{
public:
    explicit SceneNode(std::string nodeName, std::string source = {})
        : sourceId(source.empty() ? nodeName : std::move(source))
    {
        name = String(nodeName.c_str());
    }

    void collectMeshes() override { ++meshQueries; }
    void collectChildren() override {}
    MatrixF getTransformAt(float time) override { return transform ? transform(time) : MatrixF(true); }
    bool isSameNode(AppNode* other) override
    {
        auto* node = dynamic_cast<SceneNode*>(other);
        return node && node->sourceId == sourceId;
    }
    bool hasTransformAnimation(const AppSequence*) override { return false; }
    const char* getName() override { return name.c_str(); }
    const char* getParentName() override { return parentName.c_str(); }
    bool getFloatProperty(const char* prop, float& value) override
    {
        return properties.getFloat(prop, value);
    }
    bool getIntProperty(const char* prop, std::int32_t& value) override
    {
        return properties.getInt(prop, value);
    }
    bool getBoolProperty(const char* prop, bool& value) override { return properties.getBool(prop, value); }
    bool isParentRoot() override { return parentIndex < 0; }

    SceneNode* child(SceneNode* node)
    {
        children.push_back(node);
        return node;
    }
    SceneMesh* mesh(SceneMesh* added)
    {
        meshes.push_back(added);
        return added;
    }

    /// Stands for the same source node as another SceneNode of this id.
    std::string sourceId;
    TransformAt transform;
    SceneProperties properties;
    std::int32_t meshQueries = 0;
};

class SceneMaterial : public AppMaterial
{
public:
    explicit SceneMaterial(std::string name) : materialName(std::move(name)) {}
    String getName() override { return String(materialName.c_str()); }
    std::string materialName;
};

class SceneClip : public AppSequence
{
public:
    SceneClip(std::string name, float startTime, float endTime, std::int32_t rate = 30)
        : clipName(std::move(name)), start(startTime), end(endTime)
    {
        fps = rate;
    }
    void setActive(bool active) override { activations.push_back(active); }
    std::int32_t getTriggerCount() override { return std::int32_t(triggers.size()); }
    void getTrigger(std::int32_t index, TSShape::Trigger& trigger) override
    {
        trigger = triggers[std::size_t(index)];
    }
    const char* getName() override { return clipName.c_str(); }
    float getStart() override { return start; }
    float getEnd() override { return end; }
    std::uint32_t getFlags() override { return flags; }
    float getPriority() override { return priority; }
    float getBlendReferenceTime() override { return blendReference; }

    std::string clipName;
    float start;
    float end;
    std::uint32_t flags = 0;
    float priority = 5.0f;
    float blendReference = 0.0f;
    std::vector<TSShape::Trigger> triggers;
    std::vector<bool> activations;
};

/// A loader over nodes, clips and materials a test made; it takes them all
/// (refused top-level nodes are deleted, as a back end does).
class SceneLoader : public TSShapeLoader
{
public:
    ~SceneLoader() override
    {
        for (AppNode* node : pendingNodes)
            delete node;
        for (AppSequence* clip : pendingClips)
            delete clip;
        for (AppMaterial* material : pendingMaterials)
            delete material;
    }

    template <class T>
    T* top(T* node)
    {
        pendingNodes.push_back(node);
        return node;
    }
    SceneClip* clip(SceneClip* added)
    {
        pendingClips.push_back(added);
        return added;
    }
    SceneMaterial* material(SceneMaterial* added)
    {
        pendingMaterials.push_back(added);
        return added;
    }

    /// Builds the shape; the caller owns it.
    std::unique_ptr<TSShape> build(const char* path = "art/scene.dae")
    {
        return std::unique_ptr<TSShape>(buildShape(Quenor::Path(path)));
    }

    using TSShapeLoader::addObjectState;
    using TSShapeLoader::appMeshes;
    using TSShapeLoader::appNodes;
    using TSShapeLoader::boundsNode;
    using TSShapeLoader::sampleObjectFrame;
    using TSShapeLoader::subshapes;

protected:
    void enumerateScene() override
    {
        seenSourcePath = sourcePath.getFullPath().c_str();
        for (AppNode* node : pendingNodes)
            if (!addSceneNode(node))
                delete node;
        pendingNodes.clear();
        for (AppSequence* clip : pendingClips)
            appSequences.push_back(clip);
        pendingClips.clear();
        for (AppMaterial* material : pendingMaterials)
            AppMesh::materialTable.push_back(material);
        pendingMaterials.clear();
    }
    bool skipsNode(const String& nodeName) override { return skippedNodes.count(nodeName.c_str()) != 0; }

public:
    std::set<std::string> skippedNodes;
    /// The load's path as the back end saw it.
    std::string seenSourcePath;

private:
    std::vector<AppNode*> pendingNodes;
    std::vector<AppSequence*> pendingClips;
    std::vector<AppMaterial*> pendingMaterials;
};

/// The eight corners of a box of half-size h around the origin, twelve
/// triangles over them (material 0) and a texture coordinate per corner.
inline void makeBox(SceneMesh& mesh, float h = 0.5f, std::uint32_t material = 0)
{
    GeometryFrame frame;
    for (int i = 0; i < 8; ++i)
    {
        frame.points.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
        frame.uvs.emplace_back(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f);
    }
    mesh.frames = {frame};
    // Clockwise seen from outside, the engine's front faces: the normals the
    // loader computes point out.
    const std::uint32_t faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    mesh.indices.clear();
    for (const auto& face : faces)
        mesh.indices.insert(mesh.indices.end(), {face[0], face[1], face[2]});
    mesh.primitives = {MeshPrimitive{0, 36, MeshPrimitive::Triangles | material}};
}

/// The text in lower case: shape names are interned, and the string table
/// keeps the first spelling any test gave a name.
inline std::string lowered(const String& text)
{
    std::string out(text.c_str());
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// A new box mesh of that name and half-size (makeBox).
inline SceneMesh* newBox(const char* name, float h = 0.5f)
{
    auto* mesh = new SceneMesh(name);
    makeBox(*mesh, h);
    return mesh;
}
} // namespace test
