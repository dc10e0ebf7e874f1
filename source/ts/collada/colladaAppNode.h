// A COLLADA <node> at one place of the scene tree as a node of the shape
// loader: its children and meshes made on demand, its transform composed
// from its parent's and its own transform elements, and its user properties.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <dom/domNode.h>

#include "ts/collada/colladaExtensions.h"
#include "ts/loader/appNode.h"

/// The vendor extras of a <node>: the meshes' visibility and the user
/// properties text (FCOLLADA first, OpenCOLLADA's properties win).
class ColladaExtension_node : public ColladaExtension
{
public:
    explicit ColladaExtension_node(const domNode* node);

    AnimatableValue visibility{nullptr, 1.0};
    String userProperties;
};

/// The numbers of one transform element with the active curves applied.
struct AnimatableTransform
{
    const daeElement* element = nullptr;

    /// The element's values at time (curves only when time >= 0).
    std::vector<double> valuesAt(float time) const;
};

class ColladaAppNode : public AppNode
{
public:
    /// Nesting below which <instance_node>s are no longer followed.
    static constexpr std::int32_t MaxInstanceDepth = 32;
    /// Copies of instanced nodes (an instanced node and every node wrapped
    /// below it) that may exist at once: past it no further copy is made,
    /// since instances that each instance a node twice double at each level.
    static constexpr std::int32_t MaxInstancedCopies = 16384;
    /// The copies that exist now.
    static std::int32_t liveCopies() { return sLiveCopies; }

    /// instanced: the node is the target of one of the parent's <instance_node>s.
    ColladaAppNode(const domNode* node, ColladaAppNode* parent, bool instanced = false);
    ~ColladaAppNode() override;

    void collectMeshes() override;
    void collectChildren() override;
    MatrixF getTransformAt(float time) override;
    std::int64_t activeChannelCount() override;
    bool isSameNode(AppNode* other) override;
    bool hasTransformAnimation(const AppSequence* sequence) override
    {
        (void)sequence;
        return false;
    }
    const char* getName() override { return name.c_str(); }
    const char* getParentName() override { return parentName.c_str(); }
    bool getFloatProperty(const char* propName, float& value) override;
    bool getIntProperty(const char* propName, std::int32_t& value) override;
    bool getBoolProperty(const char* propName, bool& value) override;
    bool isParentRoot() override { return mParent == nullptr; }

    /// The composed transform before the handedness fix.
    MatrixF composeTransform(float time);

    const domNode* element() const { return mNode; }
    ColladaAppNode* parent() const { return mParent; }
    const ColladaExtension_node& extension() const { return *mExtension; }
    bool isMirrored() const { return mMirrored; }
    const std::unordered_map<std::string, float>& userProperties() const { return mProperties; }

private:
    /// Whether the node already stands above this one: an <instance_node>
    /// of it would instance itself.
    bool hasAncestor(const domNode* node) const;

    const domNode* mNode;
    ColladaAppNode* mParent;
    ColladaExtension_node* mExtension;
    std::vector<AnimatableTransform> mTransforms;
    bool mMirrored = false;
    /// Keyed by the property's own text, case included.
    std::unordered_map<std::string, float> mProperties;
    float mLastTime = -2.0f;
    MatrixF mLastTransform{true};
    bool mDefaultCached = false;
    MatrixF mDefaultTransform{true};
    std::int32_t mDepth = 0;
    /// Whether the node is a copy: instanced, or wrapped below an instance.
    bool mCopy = false;
    static std::int32_t sLiveCopies;
    /// The children are read once: a node whose only child is an instance
    /// that does not resolve has none, and the loader asks again then.
    bool mChildrenCollected = false;
};
