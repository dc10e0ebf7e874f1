// TSShapeLoader: builds a TSShape from a source scene that a format back end
// hands over as AppNode, AppMesh, AppMaterial and AppSequence objects: the
// node tree, objects and detail levels from the naming conventions, default
// states, skins, the material list and sampled sequences. It also keeps the
// list of shape file formats and reports load progress to script.
//
// Contract: a loader serves one load. buildShape returns a new shape the
// caller owns, or null with an error line. It may run on any thread: the
// path being loaded and the material table are the loading thread's own, and
// progress reports from another thread wait until the main thread has run
// them (and return at once after the main loop ended). The loader must be
// destroyed on the thread that loaded. The format list is filled at module
// initialisation on the main thread and only read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/util/path.h"
#include "core/util/str.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "ts/tsShape.h"

class AppMesh;
class AppNode;
class AppSequence;
class TakenNames;

/// Divides each axis column by its length (a zero column stays zero); the
/// translation is kept.
void removeScale(MatrixF& m);

class TSShapeLoader
{
public:
    static constexpr std::int32_t MaxNodeCount = 2048;
    static constexpr std::int32_t DefaultDetailSize = 2;
    static constexpr std::int32_t NoNumber = 0x7fffffff;
    static constexpr std::int32_t UniqueNameAttempts = 0x10000;
    /// Samples (nodes x keyframes) one clip may take; a clip beyond it is
    /// refused rather than allocating without bound.
    static constexpr std::int64_t MaxClipSamples = 4 * 1024 * 1024;
    /// The samples all clips of one shape may take together: clips past it
    /// are left out, so that a document of many long clips costs no more
    /// than one.
    static constexpr std::int64_t MaxShapeSamples = MaxClipSamples;
    /// The channel evaluations all clips of one shape may take together:
    /// sixteen for each sample the shape may take (a node driven value by
    /// value through its matrix), so that one clip of many channels on a
    /// value costs no more than a clip of many nodes.
    static constexpr std::int64_t MaxShapeChannelSamples = 16 * MaxShapeSamples;

    struct ShapeFormat
    {
        String description;
        /// Without the dot.
        String extension;
    };

    /// The top-level nodes of one subshape and the meshes found below them.
    struct Subshape
    {
        /// Owned, with their subtrees.
        std::vector<AppNode*> branches;
        std::vector<AppMesh*> objectMeshes;
        /// Per mesh: its node's shape index, -1 for a skinned mesh.
        std::vector<std::int32_t> objectNodes;
    };

    /// The path of the load running on this thread, for a back end's files
    /// beside the source.
    static thread_local Quenor::Path sourcePath;
    /// In registration order.
    static std::vector<ShapeFormat> formats;

    static void registerFormat(const String& description, const String& extension);
    /// "*.<ext>\t" per format.
    static String getFormatExtensionList();
    /// "<description>|*.<ext>|" per format.
    static String getFormatFilterList();
    /// Calls "updateTSShapeLoadProgress" with the fraction of phase (of 11)
    /// and the message, " (i of n)" appended for a minor step.
    static void reportProgress(std::int32_t phase, const char* message, std::int32_t minorCount,
                               std::int32_t minorIndex);

    TSShapeLoader() = default;
    TSShapeLoader(const TSShapeLoader&) = delete;
    TSShapeLoader& operator=(const TSShapeLoader&) = delete;

    /// The new shape, or null (error line) when the scene has no subshape.
    TSShape* buildShape(const Quenor::Path& path);
    /// True: the loader took the node. False: the caller deletes it.
    bool addSceneNode(AppNode* node);

protected:
    /// Reads the scene: addSceneNode per top-level node, appSequences and the
    /// material table.
    virtual void enumerateScene() = 0;
    /// True collapses the node: its meshes and children go to its parent.
    virtual bool skipsNode(const String& name)
    {
        (void)name;
        return false;
    }
    /// True leaves the mesh out.
    virtual bool skipsMesh(const String& name)
    {
        (void)name;
        return false;
    }
    /// The bounds node's meshes, else every mesh.
    virtual void computeShapeBounds(Box3F& bounds);

public:
    /// Deletes the materials of this thread's table, the scene and the clips.
    virtual ~TSShapeLoader();

protected:
    /// TSShape::addName, with the texts' case-blind hashes made first.
    std::int32_t addShapeName(const String& name);

    // Nodes, objects and details.
    void generateSubshapes();
    void addNodeTree(Subshape& subshape, AppNode* node, std::int32_t parentIndex, TakenNames& nodeNames);
    void addBillboardDetail(AppNode* node, std::int32_t size);
    void generateObjects();
    void fillDetailGaps();
    void finishShape();
    void removeEmptyObject(std::int32_t objectIndex);

    /// The 16-bit form of a rotation; a non-finite one packs as the identity.
    static Quat16 packRotation(const QuaternionF& q);

    // Default states, skins and materials.
    void generateDefaultStates();
    void addObjectState(std::int32_t objectIndex, float time, bool addFrame, bool addMaterialFrame);
    void sampleObjectFrame(std::int32_t objectIndex, float time, bool addFrame, bool addMaterialFrame);
    void bindSkins();
    void buildMaterialList();
    MatrixF localNodeMatrix(AppNode* node, float time);
    void decomposeLocalTransform(AppNode* node, float time, bool blend, float referenceTime,
                                 QuaternionF& rotation, Point3F& translation, QuaternionF& scaleRotation,
                                 Point3F& scale);

    // Sequences.
    void buildSequences();
    /// The channel evaluations sampling the active clip takes, by the
    /// channels each node's sample evaluates.
    double clipChannelSamples(AppSequence* clip, std::int32_t keyframes, double groundFrames);
    void markAnimatedNodes(std::int32_t sequenceIndex, AppSequence* clip);
    void sampleNodeTransforms(std::int32_t sequenceIndex, AppSequence* clip);
    void clearNodeSamples();
    void appendNodeKeyframes(std::int32_t sequenceIndex);
    void appendGroundFrames(std::int32_t sequenceIndex, AppSequence* clip);
    void appendTriggers(std::int32_t sequenceIndex, AppSequence* clip);

    /// The shape being built; the caller's once buildShape returns it.
    TSShape* shape = nullptr;
    /// Per shape mesh; null where an object has no mesh at a level.
    std::vector<AppMesh*> appMeshes;
    /// Owned.
    AppNode* boundsNode = nullptr;
    /// Per shape node.
    std::vector<AppNode*> appNodes;
    /// Owned.
    std::vector<AppSequence*> appSequences;
    /// Owned.
    std::vector<Subshape*> subshapes;
    std::vector<std::vector<QuaternionF>> nodeRotationSamples;
    std::vector<std::vector<Point3F>> nodeTranslationSamples;
    std::vector<std::vector<QuaternionF>> nodeScaleRotationSamples;
    std::vector<std::vector<Point3F>> nodeScaleSamples;
    /// The shape's names without case, each at its first index, and how
    /// many of them addShapeName has taken in.
    std::unordered_map<std::string, std::int32_t> shapeNameIndex;
    std::size_t indexedNames = 0;
};
