// TSShapeInstance: one placed copy of a shape with its own animation state:
// the node transforms of the current pose, one object instance per shape
// object, the material list in use, the animation threads with their
// transitions, the trigger counters those threads raise and the dirty
// flags that say what the next animation update must recompute.
//
// TSThread: one animation playing on an instance: a sequence, the
// normalised position in it, a time scale, the bracketing keyframes, an
// optional timed transition from the previous sequence and the path
// bookkeeping of ground-path sequences.
//
// The instancing hook gives a material instance its hardware-instanced
// variant, made on first use and kept on the instance.
//
// Contract: main thread only. The node animation shares process-wide
// scratch arrays, so no two instances are ever animated at the same time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/resource.h"
#include "core/util/refBase.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxVertexBuffer.h"
#include "materials/matInstanceHook.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"
#include "shadergen/featureSet.h"
#include "ts/tsShape.h"

class AbstractPolyList;
class BaseMatInstance;
class Convex;
class SceneRenderState;
class Stream;
struct ContactFeatures;
struct RayHitInfo;
class TSMaterialList;
class TSShapeInstance;
struct ShapeRenderState;

/// Set while the shape system initialises shape materials (the instancing
/// hook and shape material lists), clear otherwise.
inline bool ShapeMaterialInitFlag = false;

/// Normalised linear interpolation of two rotations along the shorter arc;
/// the length is corrected by a polynomial instead of a square root.
QuaternionF& interpolateRotation(const QuaternionF& q1, const QuaternionF& q2, float t, QuaternionF& out);

class TSThread
{
public:
    explicit TSThread(TSShapeInstance* owner);

    void setSequence(std::int32_t sequence, float position);
    void transitionToSequence(std::int32_t sequence, float position, float duration, bool continuePlaying);
    void advancePosition(float delta);
    void advanceTime(float seconds);
    void setPos(float position);
    float getPos() const;
    float getTime() const;
    float getDuration() const;
    float getScaledDuration() const;
    float getTimeScale() const { return mTimeScale; }
    void setTimeScale(float value) { mTimeScale = value; }
    std::int32_t getLoopTotal() const { return mPath.loopTotal; }
    std::int32_t getSequence() const { return mSequence; }
    bool isInTransition() const { return mTransition.inTransition; }
    void activateTriggers() { activateTriggersAt(mPosition); }
    void activateTriggersAt(float position);
    std::int32_t countTriggerFours() const;
    void getGroundTransform(float position, MatrixF& out) const;
    Point3F getGroundTranslation(float position) const;
    Point3F getCurrentGroundTranslation() const { return getGroundTranslation(getPos()); }

    const TSShape::Sequence& getSequenceData() const;

    struct TransitionData
    {
        bool inTransition = false;
        float duration = 0.0f;
        float pos = 0.0f;
        float direction = 1.0f;
        float targetScale = 1.0f;
        TSIndexSet oldRotationNodes;
        TSIndexSet oldTranslationNodes;
        TSIndexSet oldScaleNodes;
        std::int32_t oldSequence = 0;
        float oldPos = 0.0f;
    };
    struct PathData
    {
        float start = 0.0f;
        float end = 0.0f;
        std::int32_t loop = 0;
        std::int32_t loopTotal = 0;
        bool inPath = false;
    };

    std::int32_t mPriority = 0;
    TSShapeInstance* mOwner;
    std::int32_t mSequence = 0;
    float mPosition = 0.0f;
    float mTimeScale = 1.0f;
    std::int32_t mKeyNum1 = 0;
    std::int32_t mKeyNum2 = 0;
    float mKeyPos = 0.0f;
    bool mBlendDisabled = false;
    TransitionData mTransition;
    PathData mPath;

private:
    void assignSequence(std::int32_t sequence, float position);
    void selectKeyframes(float position);
};

/// Asked for the local transform of the node it is registered for.
class TSCallback
{
public:
    virtual ~TSCallback() = default;
    virtual void setNodeTransform(TSShapeInstance* instance, std::int32_t node, MatrixF& localTransform) = 0;
};

/// Weak pointers to an instance read null once it is deleted: views that
/// borrow another object's instance hold it so.
class TSShapeInstance : public WeakRefBase
{
public:
    enum DirtyFlags : std::uint32_t
    {
        TransformDirty = 0x01,
        VisDirty = 0x02,
        FrameDirty = 0x04,
        MatFrameDirty = 0x08,
        ThreadDirty = 0x10,
        AllDirtyMask = 0x1f,
    };
    /// Trigger numbers 1 to 29 have counters; entry 0 is never used.
    static constexpr std::int32_t MaxTriggerNumbers = 30;

    class ObjectInstance
    {
    public:
        virtual ~ObjectInstance() = default;
        virtual void render(std::int32_t objectDetail, TSMaterialList* materials,
                            const ShapeRenderState& state, float alpha)
        {
        }
        /// The node's transform, or identity for an object without node.
        MatrixF getTransform() const;

        // Collision slots (tsShapeInstance_collision.cpp); the base answers
        // false or nothing.
        virtual bool buildPolyList(std::int32_t objectDetail, AbstractPolyList* list,
                                   std::uint32_t& surfaceKey, TSMaterialList* materials);
        virtual void getFeatures(std::int32_t objectDetail, const MatrixF& matrix, const Point3F& normal,
                                 ContactFeatures* features, std::uint32_t& surfaceKey);
        virtual void support(std::int32_t objectDetail, const Point3F& direction, float& bestDot,
                             Point3F& bestPoint);
        virtual bool buildPolyListOpcode(std::int32_t objectDetail, AbstractPolyList* list, const Box3F& box,
                                         TSMaterialList* materials);
        virtual bool castRayOpcode(std::int32_t objectDetail, const Point3F& start, const Point3F& end,
                                   RayHitInfo* info, TSMaterialList* materials);
        virtual bool buildConvexOpcode(const MatrixF& meshToShape, std::int32_t objectDetail,
                                       const Box3F& box, Convex* convex, Convex* list);
        virtual bool castRay(std::int32_t objectDetail, const Point3F& start, const Point3F& end,
                             RayHitInfo* info, TSMaterialList* materials) = 0;

        std::vector<MatrixF>* mTransforms = nullptr;
        std::int32_t nodeIndex = -1;
    };

    class MeshObjectInstance : public ObjectInstance
    {
    public:
        void render(std::int32_t objectDetail, TSMaterialList* materials, const ShapeRenderState& state,
                    float alpha) override;
        /// The mesh of the object detail, or null.
        TSMesh* getMesh(std::int32_t objectDetail) const;
        /// Makes the next draw update the skin even at the same time.
        void markSkinDirty()
        {
            if (mLastTime != 0)
                --mLastTime;
        }

        /// The mesh when it exists, the object is not force hidden and its
        /// visibility is above 0.01; otherwise null.
        TSMesh* getCollidableMesh(std::int32_t objectDetail) const;
        bool buildPolyList(std::int32_t objectDetail, AbstractPolyList* list, std::uint32_t& surfaceKey,
                           TSMaterialList* materials) override;
        void getFeatures(std::int32_t objectDetail, const MatrixF& matrix, const Point3F& normal,
                         ContactFeatures* features, std::uint32_t& surfaceKey) override;
        void support(std::int32_t objectDetail, const Point3F& direction, float& bestDot,
                     Point3F& bestPoint) override;
        bool castRayOpcode(std::int32_t objectDetail, const Point3F& start, const Point3F& end,
                           RayHitInfo* info, TSMaterialList* materials) override;
        bool buildConvexOpcode(const MatrixF& meshToShape, std::int32_t objectDetail, const Box3F& box,
                               Convex* convex, Convex* list) override;
        bool castRay(std::int32_t objectDetail, const Point3F& start, const Point3F& end, RayHitInfo* info,
                     TSMaterialList* materials) override;
        /// A skinned mesh takes this instance's pose before its geometry is read.
        void skinToPose(TSMesh* mesh) const;

        TSMesh* const* meshList = nullptr;
        const TSShape::Object* object = nullptr;
        std::int32_t frame = 0;
        std::int32_t matFrame = 0;
        float visible = 1.0f;
        bool forceHidden = false;
        GFXVertexBufferRef mVertexBuffer;
        GFXPrimitiveBufferRef mPrimitiveBuffer;
        std::uint32_t mLastTime = 0;
    };

    struct NodeCallback
    {
        TSCallback* callback = nullptr;
        std::int32_t nodeIndex = -1;
    };

    TSShapeInstance(const Resource<TSShape>& shape, bool loadMaterials);
    TSShapeInstance(TSShape* shape, bool loadMaterials);
    virtual ~TSShapeInstance();
    TSShapeInstance(const TSShapeInstance&) = delete;
    TSShapeInstance& operator=(const TSShapeInstance&) = delete;

    /// Detail levels left unloaded when shapes are read ("$pref::TS::skipLoadDLs").
    static inline std::int32_t smNumSkipLoadDetails = 0;
    /// Meshes whose primitives span fewer vertices draw with instanced
    /// materials ("$pref::TS::maxInstancingVerts").
    static inline std::int32_t smMaxInstancingVerts = 200;
    /// "$pref::TS::detailAdjust", "$pref::TS::skipRenderDLs" and
    /// "$pref::TS::smallestVisiblePixelSize".
    static inline float smDetailAdjust = 1.0f;
    static inline std::int32_t smNumSkipRenderDetails = 0;
    static inline float smSmallestVisiblePixelSize = -1.0f;

    /// The pixel size of the last choice by distance; read by previews.
    static inline float smLastPixelSize = 0.0f;

    // ---- Detail selection and drawing ------------------------------------------------
    /// Clamps to the visible details and applies "$pref::TS::skipRenderDLs".
    void setCurrentDetail(std::int32_t detailLevel, float intraDetail = 1.0f);
    /// From the projected size at the scaled distance; the chosen level.
    std::int32_t chooseDetailForDistance(const SceneRenderState* state, float distance);
    std::int32_t chooseDetailForScreenError(float errorTolerance);
    std::int32_t chooseDetailForPosition(const SceneRenderState* state, const Point3F& position,
                                         const Point3F& scale);
    /// The current detail, cross-faded into the next coarser one.
    void drawCurrentDetail(const ShapeRenderState& state);
    void drawDetail(const ShapeRenderState& state, std::int32_t detailLevel);
    /// Steps down the last render time of every mesh object of the current
    /// detail that has one, so that its next draw updates the skin even at
    /// the same simulation time.
    void markSkinsDirty();
    /// markSkinsDirty, under the name the preview controls use: their
    /// animation runs while simulation time stands.
    void decayMeshCounters() { markSkinsDirty(); }
    /// Debug lines along each vertex normal of the detail's objects.
    void drawNormals(float length, std::int32_t detailLevel);
    /// The detail's bounds in shape space under the current pose.
    void computeBounds(std::int32_t detailLevel, Box3F& box) const;
    /// The alpha override: active while below 0.99.
    void setAlphaAlways(float value)
    {
        mAlphaAlwaysValue = value;
        mAlphaAlways = value < 0.99f;
    }

    // ---- Report ---------------------------------------------------------------------
    /// Writes the shape's details, node trees with their objects, skins,
    /// sequences and materials as text lines ending in CR LF.
    void dumpHierarchy(Stream& stream);
    /// One node's line, its further objects, then its children one level deeper.
    void dumpHierarchyNode(Stream& stream, std::int32_t level, std::int32_t node,
                           const std::vector<std::int32_t>& sizes);

    /// Submits the meshes of the detail level to the state's render pass.
    /// A shape without meshes submits nothing.
    virtual void render(SceneRenderState* state, std::int32_t detailLevel);

    // ---- Set-up -------------------------------------------------------------------
    void initNodeTransforms();
    void initMeshObjects();
    // ---- Materials ----------------------------------------------------------------
    /// Installs the list (owned by whoever passed it); a list that has no
    /// instances yet is mapped in the shape's folder and initialised.
    void setMaterialList(TSMaterialList* list);
    /// (Re)initialises every instance of the list; a failed one is replaced
    /// by an instance of "WarningMaterial". Null features: the defaults.
    void initMaterialList(const MaterialFeatureSet* features = nullptr);
    /// Gives the instance a private copy of its list, once.
    void cloneMaterialList(const MaterialFeatureSet* features = nullptr);
    /// Renames every material starting with the old tag (ignoring case) to
    /// start with the new one, in a private list; empty tags mean "base".
    void replaceSkinTag(const String& newTag, const String& oldTag);
    /// Walks a skin text's entries (separated by ";") in order: "old=new"
    /// renames the targets starting with old, a plain "new" those starting
    /// with the name applied last; appliedName ends as the last new name.
    void applySkinText(const String& skin, String& appliedName);
    /// The material of the named mesh's first primitive (every primitive
    /// whose material name contains filter, when one is given) becomes
    /// newMaterial, in a private list.
    void reTextureMesh(const char* meshName, const char* newMaterial, const char* filter = nullptr);
    /// The metal or colour suffix of every material of the named mesh
    /// becomes the given one, in a private list.
    void reTextureQelMetal(const char* meshName, const char* metal);
    void reTextureQelColor(const char* meshName, const char* color);
    /// The same for every object whose name starts with prefix.
    void reTextureQelMetalByPrefix(const char* prefix, const char* metal);
    void reTextureQelColorByPrefix(const char* prefix, const char* color);
    /// Whether a name is one of the game's metals, or of its colours: the
    /// suffixes those calls replace. Filled by the game; without it no
    /// suffix is known and nothing is renamed.
    static inline bool (*smIsKnownMetal)(const String& name) = nullptr;
    static inline bool (*smIsKnownColor)(const String& name) = nullptr;
    bool usesAccumulationMap() const;
    bool ownMaterialList() const { return mOwnMaterialList; }
    /// Where materials are looked for when the instance has no shape
    /// resource to take the folder from.
    void setMaterialFolder(const String& folder) { mMaterialFolder = folder; }

    void setMeshForceHidden(std::int32_t objectIndex, bool hidden);

    TSShape* getShape() const { return mShape; }
    const Resource<TSShape>& getShapeResource() const { return mShapeResource; }
    TSMaterialList* getMaterialList() const { return mMaterialList; }
    std::int32_t getCurrentDetail() const { return mCurrentDetailLevel; }
    float getCurrentIntraDetail() const { return mCurrentIntraDetailLevel; }
    const std::vector<MatrixF>& getNodeTransforms() const { return mNodeTransforms; }
    std::vector<MatrixF>& getNodeTransforms() { return mNodeTransforms; }
    std::vector<MeshObjectInstance>& getMeshObjects() { return mMeshObjects; }
    const std::vector<MeshObjectInstance>& getMeshObjects() const { return mMeshObjects; }

    // ---- Collision (tsShapeInstance_collision.cpp; shape space, detail level dl) --
    /// -1, a billboard detail or one without objects answer false.
    bool addDetailToPolyList(AbstractPolyList* list, std::int32_t dl);
    /// The nearest hit against the objects' hulls; info null stops at the first hit.
    bool castRay(const Point3F& start, const Point3F& end, RayHitInfo* info, std::int32_t dl);
    /// The same against the triangles of the visible objects.
    bool castRayRendered(const Point3F& start, const Point3F& end, RayHitInfo* info, std::int32_t dl);
    bool castRayOnObject(const Point3F& start, const Point3F& end, RayHitInfo* info, std::int32_t dl,
                         std::int32_t objectIndex);
    /// Tree queries: the triangles in box, the closest front-facing hit, the
    /// polysoup convexes in box (box in world space under shapeToWorld and scale).
    bool buildPolyListOpcode(std::int32_t dl, AbstractPolyList* list, const Box3F& box);
    bool castRayOpcode(std::int32_t dl, const Point3F& start, const Point3F& end, RayHitInfo* info);
    bool buildConvexOpcode(const MatrixF& shapeToWorld, const Point3F& scale, std::int32_t dl,
                           const Box3F& box, Convex* convex, Convex* list);
    /// Builds the triangle trees of every mesh of the shape (once per mesh).
    void prepCollision();

    // ---- Threads ------------------------------------------------------------------
    TSThread* createThread();
    void destroyThread(TSThread* thread);
    /// A sequence index outside the shape's sequences is refused with an
    /// error line, the thread left as it was; so is it by the transition.
    void setThreadSequence(TSThread* thread, std::int32_t sequence, float position);
    void transitionThreadToSequence(TSThread* thread, std::int32_t sequence, float position, float duration,
                                    bool continuePlaying);
    void clearTransition(TSThread* thread);
    void updateTransitions();
    void sortThreads();
    void checkScaleAnimated();
    const std::vector<TSThread*>& getThreads() const { return mThreadList; }
    const std::vector<TSThread*>& getTransitionThreads() const { return mTransitionThreads; }

    std::int32_t getSequence(TSThread* thread) const { return thread->getSequence(); }
    float getTime(TSThread* thread) const { return thread->getTime(); }
    float getPos(TSThread* thread) const { return thread->getPos(); }
    void setPos(TSThread* thread, float position) { thread->setPos(position); }
    bool isInTransition(TSThread* thread) const { return thread->isInTransition(); }
    float getTimeScale(TSThread* thread) const { return thread->getTimeScale(); }
    void setTimeScale(TSThread* thread, float value) { thread->setTimeScale(value); }
    float getDuration(TSThread* thread) const { return thread->getDuration(); }
    float getScaledDuration(TSThread* thread) const { return thread->getScaledDuration(); }
    void advanceTime(float seconds, TSThread* thread) { thread->advanceTime(seconds); }

    // ---- Triggers (numbers 1 to 29) -----------------------------------------------
    void resetTriggers();
    void setTriggerStateBit(std::int32_t number, bool on);
    bool getTriggerState(std::int32_t number, bool clear);
    void fireTrigger(std::int32_t number);
    std::int32_t getFiredCount(std::int32_t number) const;
    std::int32_t getConsumedCount(std::int32_t number) const;
    void consumeTrigger(std::int32_t number);
    bool noTriggersPending() const { return mTriggerStates == 0; }
    void getTriggerData(std::uint32_t& state, std::int32_t fired[MaxTriggerNumbers],
                        std::int32_t consumed[MaxTriggerNumbers]) const;
    void setTriggerData(std::uint32_t state, const std::int32_t fired[MaxTriggerNumbers],
                        const std::int32_t consumed[MaxTriggerNumbers]);

    // ---- Animation ----------------------------------------------------------------
    void updateAnimation(std::int32_t detailLevel);
    void setDirty(std::uint32_t flags);
    std::uint32_t getDirty(std::int32_t subShape) const { return mDirtyFlags[std::size_t(subShape)]; }
    void animateNodeSubtrees();
    void animateSubtrees();
    void animateNodes(std::int32_t subShape);
    void animateVisibility(std::int32_t subShape);
    void animateFrame(std::int32_t subShape);
    void animateMatFrame(std::int32_t subShape);
    void refreshTransitionPose(TSIndexSet& set);

    // ---- Data ---------------------------------------------------------------------
    std::vector<MeshObjectInstance> mMeshObjects;
    std::vector<MatrixF> mNodeTransforms;
    std::vector<Quat16> mNodeReferenceRotations;
    std::vector<Point3F> mNodeReferenceTranslations;
    std::vector<float> mNodeReferenceUniformScales;
    std::vector<Point3F> mNodeReferenceScaleFactors;
    std::vector<Quat16> mNodeReferenceArbitraryScaleRots;
    TSMaterialList* mMaterialList = nullptr;
    TSThread* mGroundThread = nullptr;
    bool mScaleCurrentlyAnimated = false;
    std::int32_t mCurrentDetailLevel = 0;
    float mCurrentIntraDetailLevel = 1.0f;
    Resource<TSShape> mShapeResource;
    TSShape* mShape = nullptr;
    bool mOwnMaterialList = false;
    String mMaterialFolder;
    bool mAlphaAlways = false;
    float mAlphaAlwaysValue = 1.0f;
    std::vector<TSThread*> mThreadList;
    std::vector<TSThread*> mTransitionThreads;
    /// The nodes that transitions, masks, hands-off and callbacks claim. An
    /// instance that is never animated never changes them, and they are a
    /// quarter of a kilobyte each, so they live apart and are made on the
    /// first change; until then every set reads as empty.
    struct NodeSets
    {
        TSIndexSet transitionRotation;
        TSIndexSet transitionTranslation;
        TSIndexSet transitionScale;
        TSIndexSet maskRotation;
        TSIndexSet maskPosX;
        TSIndexSet maskPosY;
        TSIndexSet maskPosZ;
        TSIndexSet disableBlend;
        TSIndexSet handsOff;
        TSIndexSet callback;
    };
    const NodeSets& nodeSets() const { return mNodeSets ? *mNodeSets : kNoNodeSets; }
    NodeSets& editNodeSets();
    bool hasNodeSets() const { return mNodeSets != nullptr; }
    std::vector<NodeCallback> mNodeCallbacks;
    std::uint32_t mTriggerStates = 0;
    std::int32_t mTriggerStateFiredCounts[MaxTriggerNumbers] = {};
    std::int32_t mTriggerStateConsumedCounts[MaxTriggerNumbers] = {};
    std::vector<std::uint32_t> mDirtyFlags;

protected:
    /// An instance over no shape, for stand-ins that only draw.
    TSShapeInstance() = default;

private:
    static const NodeSets kNoNodeSets;
    std::unique_ptr<NodeSets> mNodeSets;
    enum class ReTexture
    {
        Mesh,
        Metal,
        Color,
    };
    /// The common walk of the retexture operations over the mesh's primitives.
    void reTexture(ReTexture kind, const char* meshName, const char* name, const char* filter);
    /// The operation on every object whose name starts with prefix.
    void reTextureByPrefix(void (TSShapeInstance::*operation)(const char*, const char*), const char* prefix,
                           const char* name);
    /// The folder of the shape resource's path; empty without a resource.
    String shapeFolder() const;

    void buildInstanceData(bool loadMaterials);
    void setAllDirty(std::uint32_t word);
    bool isSequenceIndex(std::int32_t sequence, const char* caller) const;
    void updateScaleFlag(const TSShape::Sequence& sequence);
    /// The thread's old node sets and its sequence's join the transition sets.
    void addTransitionNodes(const TSThread& thread);
    void defaultScales(std::int32_t a, std::int32_t b, TSIndexSet& scaleDone);
    void animateScales(TSThread* thread, std::int32_t a, std::int32_t b, TSIndexSet& scaleDone);
    void blendAnimation(TSThread* thread, std::int32_t a, std::int32_t b);
    void transitionBlend(std::int32_t a, std::int32_t b);
};

/// Keeps the instanced variant of the material instance it is attached to.
class InstancingMaterialHook : public MatInstanceHook
{
public:
    /// The kind registered as "Instancing".
    static const MatInstanceHookKind& type();

    explicit InstancingMaterialHook(BaseMatInstance* instanced = nullptr) : mInstancedMat(instanced) {}
    ~InstancingMaterialHook() override;
    InstancingMaterialHook(const InstancingMaterialHook&) = delete;
    InstancingMaterialHook& operator=(const InstancingMaterialHook&) = delete;

    const MatInstanceHookKind& getHookType() const override { return type(); }

    /// Owned; null when the variant failed to initialise.
    BaseMatInstance* mInstancedMat;
};

/// The instanced variant of the material instance, built on the first call
/// (its requested features plus instancing, its vertex layout); null for a
/// null instance or when the variant cannot be built, which is remembered.
BaseMatInstance* getInstancingMaterial(BaseMatInstance* material);
