// Node animation and the animation update of shape instances: default
// poses, ordinary threads by priority, node callbacks, additive blend
// threads, masks, hands-off nodes, the three scale kinds, the cross-fade
// of running transitions and the object visibility and frame states.
#include <algorithm>
#include <cassert>
#include <vector>

#include "console/runtime/consoleCalls.h"
#include "ts/tsShapeInstance.h"

namespace
{
// A scale along axes that need not be the node's own: rotation turns to those axes and factors
// stretches along them. applyArbitraryScale combines the two as R x S x R^-1.
struct ArbitraryScaleValue
{
    QuaternionF rotation;
    // Factors of one make a default-constructed value a unit scale, which setUnitScale relies on
    // for the arbitrary kind.
    Point3F factors{1.0f, 1.0f, 1.0f};
};

/// The pose under construction, shared by every instance's animation pass
/// and left as the last pass made it (the transition capture reads it).
struct AnimationScratch
{
    std::vector<QuaternionF> rotations;
    std::vector<Point3F> translations;
    // Transforms relative to the parent node. They are built from the arrays above, then changed
    // by callbacks, blends and transitions, and are multiplied up the hierarchy at the end of
    // animateNodes.
    std::vector<MatrixF> localTransforms;
    // For each channel, the ordinary thread that supplied a node's value, or null where the
    // default was written. transitionBlend reads these to find the transition position that
    // applies to the node.
    std::vector<TSThread*> rotationThreads;
    std::vector<TSThread*> translationThreads;
    std::vector<TSThread*> scaleThreads;
    // Of the three scale arrays, the one matching the shape's scale kind is sized and used for a
    // given shape; sizeScaleArrays picks it.
    std::vector<float> uniformScales;
    std::vector<Point3F> alignedScales;
    std::vector<ArbitraryScaleValue> arbitraryScales;
    // Nodes whose local matrix was changed by a callback or a blend after it was built, so
    // rotations and translations no longer describe it. refreshTransitionPose reads those nodes
    // back from the matrix.
    TSIndexSet localDirty;
};

// One buffer serves all instances, so two threads animating at once would overwrite each other's
// pose; hence the main-thread assert, which vanishes when NDEBUG is defined. The object is
// allocated on first use and is not deleted, so it stays valid during static destruction.
AnimationScratch& scratch()
{
    assert(Con::isMainThread() && "shape animation runs on the main thread only");
    static AnimationScratch* sScratch = new AnimationScratch();
    return *sScratch;
}

// Grows but does not shrink, because shapes of different sizes share the scratch. An array can
// therefore be longer than the current shape's node list and hold values from another shape, so
// loops must take their bounds from the shape and not from the array.
template <class T>
void growTo(std::vector<T>& array, std::size_t count)
{
    if (array.size() < count)
        array.resize(count);
}

// The order runs from the most special to the most general kind. animateScales compares the values
// with >, so reordering them would change its result.
enum class ScaleKind
{
    Uniform,
    Aligned,
    Arbitrary
};

// The more special flag wins when several are set. A shape with no scale flag at all also yields
// Arbitrary, so the result is meaningful only once the caller knows that scale is in play, through
// mScaleCurrentlyAnimated, AnyScale or a sequence's scale nodes.
ScaleKind shapeScaleKind(const TSShape& shape)
{
    if (shape.flags & TSShape::UniformScale)
        return ScaleKind::Uniform;
    if (shape.flags & TSShape::AlignedScale)
        return ScaleKind::Aligned;
    return ScaleKind::Arbitrary;
}

Point3F lerpPoint(const Point3F& a, const Point3F& b, float t)
{
    return a + (b - a) * t;
}

float lerpFloat(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Keys are stored member by member, with all keyframes of one member together. With base 10, 5
// keyframes, member 2 and key 3, the index is 10 + 2 * 5 + 3 = 23. Member is the rank of the node
// or object within the sequence's set, not its index in the shape.
template <class T, class Allocator>
const T& keyAt(const std::vector<T, Allocator>& keys, std::int32_t base, std::int32_t member, std::int32_t keyframes,
               std::int32_t key)
{
    // Stands in for a key outside the array, so bad indices in a sequence yield a default value
    // instead of a read out of bounds. Being static, it outlives the call and may be returned by
    // reference.
    static const T sNone{};
    // Computed in 64 bits so that a large member times keyframes product cannot overflow before
    // the range test below.
    const std::int64_t index = std::int64_t(base) + std::int64_t(member) * keyframes + key;
    return index >= 0 && std::size_t(index) < keys.size() ? keys[std::size_t(index)] : sNone;
}

/// M := M x R x S(v) x R^-1.
void applyArbitraryScale(MatrixF& m, const QuaternionF& rotation, const Point3F& factors)
{
    MatrixF r;
    rotation.setMatrix(r);
    MatrixF inverse = r;
    inverse.inverse();
    MatrixF scaled = r;
    scaled.scale(factors);
    scaled.mul(inverse);
    m.mul(scaled);
}

// Multiplies the node's current scale into m. The array for this kind must already have been sized
// by sizeScaleArrays and filled for the node, as nothing is checked here.
void applyScale(MatrixF& m, ScaleKind kind, const AnimationScratch& s, std::size_t node)
{
    switch (kind)
    {
    case ScaleKind::Uniform:
        m.scale(Point3F(s.uniformScales[node], s.uniformScales[node], s.uniformScales[node]));
        break;
    case ScaleKind::Aligned:
        m.scale(s.alignedScales[node]);
        break;
    case ScaleKind::Arbitrary:
        applyArbitraryScale(m, s.arbitraryScales[node].rotation, s.arbitraryScales[node].factors);
        break;
    }
}

// Must run before setUnitScale, applyScale or animateScales index the scale arrays. In the node
// pass defaultScales does this, and updateTransitions does it for the capture.
void sizeScaleArrays(AnimationScratch& s, ScaleKind kind, std::size_t count)
{
    growTo(s.scaleThreads, count);
    if (kind == ScaleKind::Uniform)
        growTo(s.uniformScales, count);
    else if (kind == ScaleKind::Aligned)
        growTo(s.alignedScales, count);
    else
        growTo(s.arbitraryScales, count);
}

void setUnitScale(AnimationScratch& s, ScaleKind kind, std::size_t node)
{
    if (kind == ScaleKind::Uniform)
        s.uniformScales[node] = 1.0f;
    else if (kind == ScaleKind::Aligned)
        s.alignedScales[node] = Point3F(1.0f, 1.0f, 1.0f);
    else
        s.arbitraryScales[node] = ArbitraryScaleValue();
}

/// The thread whose transition controls node i: its own thread when that is
/// in transition, else the first transition thread naming it.
TSThread* controllingThread(TSThread* own, const std::vector<TSThread*>& transitions, std::int32_t node,
                            TSIndexSet TSThread::TransitionData::*oldSet,
                            TSIndexSet TSShape::Sequence::*newSet)
{
    if (own && own->isInTransition())
        return own;
    for (TSThread* thread : transitions)
        if ((thread->mTransition.*oldSet).test(node) || (thread->getSequenceData().*newSet).test(node))
            return thread;
    return nullptr;
}
} // namespace

// A normalized linear blend of two unit quaternions, not a true slerp. The sum is finished in a
// local before out is written, so out may be the same object as q1 or q2; transitionBlend passes
// its current rotation as both q2 and out.
QuaternionF& interpolateRotation(const QuaternionF& q1, const QuaternionF& q2, float t, QuaternionF& out)
{
    QuaternionF a = q1;
    // q and -q are the same rotation. Flipping one when the dot product is negative takes the
    // shorter way round, and for unit inputs it keeps the squared length l at 0.5 or more, away
    // from zero.
    if (a.dot(q2) < 0.0f)
        a = QuaternionF(-a.x, -a.y, -a.z, -a.w);
    QuaternionF q(a.x + (q2.x - a.x) * t, a.y + (q2.y - a.y) * t, a.z + (q2.z - a.z) * t,
                  a.w + (q2.w - a.w) * t);
    const float l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A quadratic in l approximates 1/sqrt(l), with one set of coefficients on each side of the
    // split. At l = 1 it gives 0.454012 - 1.403517 + 1.949542 = 1.000037, so the result is close
    // to unit length but not exactly so.
    const float m = l < 0.857f ? (0.699368f * l - 1.819985f) * l + 2.126369f
                               : (0.454012f * l - 1.403517f) * l + 1.949542f;
    out = QuaternionF(q.x * m, q.y * m, q.z * m, q.w * m);
    return out;
}

// ---- Node animation -----------------------------------------------------------------

void TSShapeInstance::animateNodes(std::int32_t ss)
{
    const TSShape& shape = *mShape;
    const std::size_t count = shape.nodes.size();
    if (!count)
        return;
    AnimationScratch& s = scratch();
    // Existing matrices are kept, because hands-off nodes take theirs as input further down; added
    // ones start as identity.
    mNodeTransforms.resize(count, MatrixF(true));
    growTo(s.rotations, count);
    growTo(s.translations, count);
    growTo(s.localTransforms, count);
    growTo(s.rotationThreads, count);
    growTo(s.translationThreads, count);

    const std::int32_t a = shape.subShapeFirstNode[std::size_t(ss)];
    const std::int32_t b =
        std::min<std::int32_t>(a + shape.subShapeNumNodes[std::size_t(ss)], std::int32_t(count));

    // These sets change meaning on the way. They first collect the nodes that need the default
    // value, and from the thread loop on they name the nodes already settled, which later threads
    // must leave alone.
    TSIndexSet rotationDone, translationDone, scaleDone;
    rotationDone.setAll(std::int32_t(count));
    translationDone.setAll(std::int32_t(count));
    scaleDone.setAll(std::int32_t(count));
    s.localDirty.clearAll();

    // Finds where the blend threads begin. The list has to be sorted with ordinary threads in
    // front, since an ordinary thread behind the first blend would be treated as a blend. What the
    // ordinary threads animate is removed from the default sets here.
    std::size_t firstBlend = 0;
    for (; firstBlend < mThreadList.size(); ++firstBlend)
    {
        const TSShape::Sequence& sequence = mThreadList[firstBlend]->getSequenceData();
        if (sequence.testFlags(TSShape::Blend))
            break;
        rotationDone.takeAway(sequence.rotationNodes);
        translationDone.takeAway(sequence.translationNodes);
        scaleDone.takeAway(sequence.scaleNodes);
    }

    // Callback and hands-off nodes get no default, while rotation-masked nodes get one even if a
    // thread animates them. As masked nodes remain in rotationDone, the threads below then skip
    // them.
    rotationDone.takeAway(nodeSets().callback);
    rotationDone.takeAway(nodeSets().handsOff);
    rotationDone.overlap(nodeSets().maskRotation);
    // The union of the nodes masked on at least one axis. All of them start from the default
    // translation, so that a masked axis has a value to keep.
    TSIndexSet maskPosition = nodeSets().maskPosX;
    maskPosition.overlap(nodeSets().maskPosY);
    maskPosition.overlap(nodeSets().maskPosZ);
    translationDone.overlap(maskPosition);
    translationDone.takeAway(nodeSets().callback);
    translationDone.takeAway(nodeSets().handsOff);

    for (std::int32_t i = a; i < b; ++i)
    {
        if (rotationDone.test(i))
        {
            s.rotations[std::size_t(i)] = shape.defaultRotations[std::size_t(i)].getQuatF();
            s.rotationThreads[std::size_t(i)] = nullptr;
        }
        if (translationDone.test(i))
        {
            s.translations[std::size_t(i)] = shape.defaultTranslations[std::size_t(i)];
            s.translationThreads[std::size_t(i)] = nullptr;
        }
    }

    // From here on the sets mean settled. Callback and hands-off nodes are added so that no thread
    // writes them. Position-masked nodes are removed again, because a thread may still supply
    // their unmasked axes.
    rotationDone.overlap(nodeSets().handsOff);
    rotationDone.overlap(nodeSets().callback);
    translationDone.takeAway(maskPosition);
    translationDone.overlap(nodeSets().handsOff);
    translationDone.overlap(nodeSets().callback);

    if (mScaleCurrentlyAnimated)
        defaultScales(a, b, scaleDone);

    // The first thread in list order that names a node takes that channel, and later ones skip it.
    // This is how priority works here, and a node can get its rotation from one thread and its
    // translation from another.
    for (std::size_t t = 0; t < firstBlend; ++t)
    {
        TSThread* thread = mThreadList[t];
        const TSShape::Sequence& sequence = thread->getSequenceData();
        const std::int32_t keys = sequence.numKeyframes;

        // j counts members of the sequence's set and has to advance for skipped nodes too, because
        // it selects the keys. With rotationNodes {2, 5, 7}, node 7 uses j = 2 even if nodes 2 and
        // 5 were skipped. The translation loop works the same way.
        std::int32_t j = 0;
        for (std::int32_t i = sequence.rotationNodes.start(); i < b; sequence.rotationNodes.next(i), ++j)
        {
            if (i < a || rotationDone.test(i))
                continue;
            interpolateRotation(
                keyAt(shape.nodeRotations, sequence.baseRotation, j, keys, thread->mKeyNum1).getQuatF(),
                keyAt(shape.nodeRotations, sequence.baseRotation, j, keys, thread->mKeyNum2).getQuatF(),
                thread->mKeyPos, s.rotations[std::size_t(i)]);
            rotationDone.set(i);
            s.rotationThreads[std::size_t(i)] = thread;
        }

        j = 0;
        for (std::int32_t i = sequence.translationNodes.start(); i < b;
             sequence.translationNodes.next(i), ++j)
        {
            if (i < a || translationDone.test(i))
                continue;
            const Point3F value =
                lerpPoint(keyAt(shape.nodeTranslations, sequence.baseTranslation, j, keys, thread->mKeyNum1),
                          keyAt(shape.nodeTranslations, sequence.baseTranslation, j, keys, thread->mKeyNum2),
                          thread->mKeyPos);
            Point3F& current = s.translations[std::size_t(i)];
            // Only the unmasked axes are taken from the thread; a masked one keeps the default
            // written earlier. translationThreads stays null for such a node, so during a
            // transition its controller is looked up in the transition list.
            if (maskPosition.test(i))
            {
                if (!nodeSets().maskPosX.test(i))
                    current.x = value.x;
                if (!nodeSets().maskPosY.test(i))
                    current.y = value.y;
                if (!nodeSets().maskPosZ.test(i))
                    current.z = value.z;
            }
            else
            {
                current = value;
                s.translationThreads[std::size_t(i)] = thread;
            }
            translationDone.set(i);
        }

        if (mScaleCurrentlyAnimated)
            animateScales(thread, a, b, scaleDone);
    }

    const ScaleKind kind = shapeScaleKind(shape);
    for (std::int32_t i = a; i < b; ++i)
    {
        MatrixF& local = s.localTransforms[std::size_t(i)];
        // The matrix already stored for a hands-off node is taken as its local transform and
        // passes through the parent step like the others.
        if (nodeSets().handsOff.test(i))
            local = mNodeTransforms[std::size_t(i)];
        else
        {
            s.rotations[std::size_t(i)].setMatrix(local);
            local.setPosition(s.translations[std::size_t(i)]);
            if (mScaleCurrentlyAnimated)
                applyScale(local, kind, s, std::size_t(i));
        }
    }

    // Limits the callbacks to this subshape, as the records cover the whole instance. A record
    // without a callback is skipped.
    const std::int32_t lo = std::max(nodeSets().callback.start(), a);
    const std::int32_t hi = std::min(nodeSets().callback.end(), b);
    for (const NodeCallback& record : mNodeCallbacks)
    {
        if (record.nodeIndex < lo || record.nodeIndex >= hi || !record.callback)
            continue;
        record.callback->setNodeTransform(this, record.nodeIndex,
                                          s.localTransforms[std::size_t(record.nodeIndex)]);
        // The callback works on the matrix itself, so the separate rotation and translation no
        // longer match it.
        s.localDirty.set(record.nodeIndex);
    }

    // Blends run after the callbacks and therefore also add to the matrix a callback produced.
    // They accumulate in list order instead of competing for nodes.
    for (std::size_t t = firstBlend; t < mThreadList.size(); ++t)
        if (!mThreadList[t]->mBlendDisabled)
            blendAnimation(mThreadList[t], a, b);

    if (!mTransitionThreads.empty())
        transitionBlend(a, b);

    // Goes upward through the indices so that a parent is finished before its children. A parent
    // index that is negative or not below the node's own makes the node a root, since that
    // parent's matrix would not be ready yet.
    for (std::int32_t i = a; i < b; ++i)
    {
        const std::int32_t parent = shape.nodes[std::size_t(i)].parentIndex;
        if (parent < 0 || parent >= i)
            mNodeTransforms[std::size_t(i)] = s.localTransforms[std::size_t(i)];
        else
            mNodeTransforms[std::size_t(i)].mul(mNodeTransforms[std::size_t(parent)],
                                                s.localTransforms[std::size_t(i)]);
    }
}

// On entry scaleDone holds the nodes that no ordinary thread scales; on return it names the nodes
// animateScales must skip. It also sizes the scale arrays, so it has to run before the first
// animateScales call of the pass.
void TSShapeInstance::defaultScales(std::int32_t a, std::int32_t b, TSIndexSet& scaleDone)
{
    AnimationScratch& s = scratch();
    const ScaleKind kind = shapeScaleKind(*mShape);
    sizeScaleArrays(s, kind, mShape->nodes.size());
    scaleDone.takeAway(nodeSets().callback);
    scaleDone.takeAway(nodeSets().handsOff);
    for (std::int32_t i = a; i < b; ++i)
    {
        if (!scaleDone.test(i))
            continue;
        setUnitScale(s, kind, std::size_t(i));
        s.scaleThreads[std::size_t(i)] = nullptr;
    }
    scaleDone.overlap(nodeSets().handsOff);
    scaleDone.overlap(nodeSets().callback);
}

// Applies one thread's scale keys with the same first-come rule as rotation. A sequence of a
// simpler kind than the shape is widened to the shape's kind: a uniform 2 becomes (2, 2, 2) in an
// aligned shape, and the same factors with a default rotation in an arbitrary one.
void TSShapeInstance::animateScales(TSThread* thread, std::int32_t a, std::int32_t b, TSIndexSet& scaleDone)
{
    AnimationScratch& s = scratch();
    const TSShape& shape = *mShape;
    const TSShape::Sequence& sequence = thread->getSequenceData();
    const ScaleKind kind = shapeScaleKind(shape);
    const std::int32_t keys = sequence.numKeyframes;
    const std::int32_t k1 = thread->mKeyNum1, k2 = thread->mKeyNum2;
    const float p = thread->mKeyPos;
    // A sequence read from a file may carry more than one scale bit, which can
    // leave it of a more general kind than the shape's; only the arrays of the
    // shape's kind exist, so such a sequence gives its nodes the unit scale.
    const ScaleKind sequenceKind = sequence.testFlags(TSShape::ArbitraryScale) ? ScaleKind::Arbitrary
                                   : sequence.testFlags(TSShape::AlignedScale) ? ScaleKind::Aligned
                                                                               : ScaleKind::Uniform;
    std::int32_t j = 0;
    for (std::int32_t i = sequence.scaleNodes.start(); i < b; sequence.scaleNodes.next(i), ++j)
    {
        if (i < a || scaleDone.test(i))
            continue;
        const std::size_t n = std::size_t(i);
        if (sequenceKind > kind)
            setUnitScale(s, kind, n);
        else if (sequenceKind == ScaleKind::Arbitrary)
        {
            ArbitraryScaleValue& out = s.arbitraryScales[n];
            interpolateRotation(
                keyAt(shape.nodeArbitraryScaleRots, sequence.baseScale, j, keys, k1).getQuatF(),
                keyAt(shape.nodeArbitraryScaleRots, sequence.baseScale, j, keys, k2).getQuatF(), p,
                out.rotation);
            out.factors =
                lerpPoint(keyAt(shape.nodeArbitraryScaleFactors, sequence.baseScale, j, keys, k1),
                          keyAt(shape.nodeArbitraryScaleFactors, sequence.baseScale, j, keys, k2), p);
        }
        else
        {
            Point3F v;
            if (sequenceKind == ScaleKind::Aligned)
                v = lerpPoint(keyAt(shape.nodeAlignedScales, sequence.baseScale, j, keys, k1),
                              keyAt(shape.nodeAlignedScales, sequence.baseScale, j, keys, k2), p);
            else
            {
                const float u = lerpFloat(keyAt(shape.nodeUniformScales, sequence.baseScale, j, keys, k1),
                                          keyAt(shape.nodeUniformScales, sequence.baseScale, j, keys, k2), p);
                if (kind == ScaleKind::Uniform)
                    s.uniformScales[n] = u;
                v = Point3F(u, u, u);
            }
            if (kind == ScaleKind::Aligned)
                s.alignedScales[n] = v;
            else if (kind == ScaleKind::Arbitrary)
                s.arbitraryScales[n] = ArbitraryScaleValue{QuaternionF(), v};
        }
        s.scaleThreads[n] = thread;
        scaleDone.set(i);
    }
}

// Builds one offset matrix per node from the thread's keys and multiplies it on the right of the
// local transform, so the offset acts in the node's own frame on top of the pose so far.
void TSShapeInstance::blendAnimation(TSThread* thread, std::int32_t a, std::int32_t b)
{
    AnimationScratch& s = scratch();
    const TSShape& shape = *mShape;
    const TSShape::Sequence& sequence = thread->getSequenceData();
    const std::int32_t keys = sequence.numKeyframes;
    const std::int32_t k1 = thread->mKeyNum1, k2 = thread->mKeyNum2;
    const float p = thread->mKeyPos;
    // The union of the three channel sets. A node is visited once even if several channels move
    // it, so that they combine into a single matrix.
    TSIndexSet nodes = sequence.translationNodes;
    nodes.overlap(sequence.rotationNodes);
    nodes.overlap(sequence.scaleNodes);
    // One key rank per channel, because the channels have separate sets. With rotationNodes {1, 4}
    // and translationNodes {4}, node 4 reads rotation member 1 but translation member 0.
    std::int32_t jr = 0, jt = 0, js = 0;
    for (std::int32_t i = nodes.start(); i < b; nodes.next(i))
    {
        const bool rotates = sequence.rotationNodes.test(i);
        const bool translates = sequence.translationNodes.test(i);
        const bool scales = sequence.scaleNodes.test(i);
        if (i < a || nodeSets().disableBlend.test(i) || nodeSets().handsOff.test(i))
        {
            // Skipped nodes still own keys, so the ranks must move past them; otherwise the nodes
            // that follow would read their neighbours' keys. Adding a bool adds 0 or 1.
            jr += rotates;
            jt += translates;
            js += scales;
            continue;
        }
        MatrixF m(true);
        if (rotates)
        {
            QuaternionF q;
            interpolateRotation(keyAt(shape.nodeRotations, sequence.baseRotation, jr, keys, k1).getQuatF(),
                                keyAt(shape.nodeRotations, sequence.baseRotation, jr, keys, k2).getQuatF(), p,
                                q);
            q.setMatrix(m);
            ++jr;
        }
        if (translates)
        {
            m.setPosition(lerpPoint(keyAt(shape.nodeTranslations, sequence.baseTranslation, jt, keys, k1),
                                    keyAt(shape.nodeTranslations, sequence.baseTranslation, jt, keys, k2),
                                    p));
            ++jt;
        }
        if (scales)
        {
            // The sequence's own flag decides first, so a uniform blend works on a shape of
            // another kind. The scale goes into m and needs none of the scratch scale arrays.
            if (sequence.testFlags(TSShape::UniformScale))
            {
                const float u =
                    lerpFloat(keyAt(shape.nodeUniformScales, sequence.baseScale, js, keys, k1),
                              keyAt(shape.nodeUniformScales, sequence.baseScale, js, keys, k2), p);
                m.scale(Point3F(u, u, u));
            }
            else if (shapeScaleKind(shape) == ScaleKind::Aligned)
                m.scale(lerpPoint(keyAt(shape.nodeAlignedScales, sequence.baseScale, js, keys, k1),
                                  keyAt(shape.nodeAlignedScales, sequence.baseScale, js, keys, k2), p));
            else
            {
                QuaternionF q;
                interpolateRotation(
                    keyAt(shape.nodeArbitraryScaleRots, sequence.baseScale, js, keys, k1).getQuatF(),
                    keyAt(shape.nodeArbitraryScaleRots, sequence.baseScale, js, keys, k2).getQuatF(), p, q);
                applyArbitraryScale(
                    m, q,
                    lerpPoint(keyAt(shape.nodeArbitraryScaleFactors, sequence.baseScale, js, keys, k1),
                              keyAt(shape.nodeArbitraryScaleFactors, sequence.baseScale, js, keys, k2), p));
            }
            ++js;
        }
        s.localTransforms[std::size_t(i)].mul(m);
        s.localDirty.set(i);
    }
}

// Returns in set the transition nodes of all three channels without the hands-off ones, and brings
// the scratch rotation and translation of changed nodes back in line with their matrices. Without
// this, a fade would ignore what callbacks and blends did.
void TSShapeInstance::refreshTransitionPose(TSIndexSet& set)
{
    AnimationScratch& s = scratch();
    set = nodeSets().transitionRotation;
    set.overlap(nodeSets().transitionTranslation);
    set.overlap(nodeSets().transitionScale);
    set.takeAway(nodeSets().handsOff);
    // The scratch can be shorter than the shape if no pass has run for it yet. animateNodes grows
    // rotations and translations before localTransforms, so this bound holds for all three arrays.
    const std::int32_t count = std::int32_t(std::min(s.localTransforms.size(), mShape->nodes.size()));
    for (std::int32_t i = set.start(); i < count; set.next(i))
    {
        if (!s.localDirty.test(i))
            continue;
        s.translations[std::size_t(i)] = s.localTransforms[std::size_t(i)].getPosition();
        s.rotations[std::size_t(i)].set(s.localTransforms[std::size_t(i)]);
    }
}

// Fades from the captured reference pose to the pose just computed. With a reference of 2, a
// current value of 6 and a position of 0.25, the result is 3; position 0 gives the reference and
// position 1 the current value. The reference arrays come from updateTransitions, and a channel
// whose array is too short is left as it is.
void TSShapeInstance::transitionBlend(std::int32_t a, std::int32_t b)
{
    AnimationScratch& s = scratch();
    TSIndexSet working;
    refreshTransitionPose(working);
    const auto inRange = [&](std::int32_t i) { return std::size_t(i) < mNodeReferenceRotations.size(); };

    // Starting at a skips earlier subshapes, but a itself need not belong to the set, which is why
    // membership is tested inside the loop. The other loops here do the same.
    for (std::int32_t i = std::max(nodeSets().transitionRotation.start(), a); i < b;
         nodeSets().transitionRotation.next(i))
    {
        TSThread* thread =
            controllingThread(s.rotationThreads[std::size_t(i)], mTransitionThreads, i,
                              &TSThread::TransitionData::oldRotationNodes, &TSShape::Sequence::rotationNodes);
        if (!thread || !inRange(i) || !nodeSets().transitionRotation.test(i))
            continue;
        QuaternionF& current = s.rotations[std::size_t(i)];
        interpolateRotation(mNodeReferenceRotations[std::size_t(i)].getQuatF(), current,
                            thread->mTransition.pos, current);
    }
    for (std::int32_t i = std::max(nodeSets().transitionTranslation.start(), a); i < b;
         nodeSets().transitionTranslation.next(i))
    {
        if (!nodeSets().transitionTranslation.test(i) || std::size_t(i) >= mNodeReferenceTranslations.size())
            continue;
        TSThread* thread = controllingThread(s.translationThreads[std::size_t(i)], mTransitionThreads, i,
                                             &TSThread::TransitionData::oldTranslationNodes,
                                             &TSShape::Sequence::translationNodes);
        if (!thread)
            continue;
        Point3F& current = s.translations[std::size_t(i)];
        current = lerpPoint(mNodeReferenceTranslations[std::size_t(i)], current, thread->mTransition.pos);
    }
    const ScaleKind kind = shapeScaleKind(*mShape);
    if (mScaleCurrentlyAnimated)
    {
        for (std::int32_t i = std::max(nodeSets().transitionScale.start(), a); i < b;
             nodeSets().transitionScale.next(i))
        {
            if (!nodeSets().transitionScale.test(i))
                continue;
            TSThread* thread =
                controllingThread(s.scaleThreads[std::size_t(i)], mTransitionThreads, i,
                                  &TSThread::TransitionData::oldScaleNodes, &TSShape::Sequence::scaleNodes);
            if (!thread)
                continue;
            const float k = thread->mTransition.pos;
            const std::size_t n = std::size_t(i);
            if (kind == ScaleKind::Uniform && n < mNodeReferenceUniformScales.size())
                s.uniformScales[n] = lerpFloat(mNodeReferenceUniformScales[n], s.uniformScales[n], k);
            else if (kind == ScaleKind::Aligned && n < mNodeReferenceScaleFactors.size())
                s.alignedScales[n] = lerpPoint(mNodeReferenceScaleFactors[n], s.alignedScales[n], k);
            else if (kind == ScaleKind::Arbitrary && n < mNodeReferenceScaleFactors.size() &&
                     n < mNodeReferenceArbitraryScaleRots.size())
            {
                ArbitraryScaleValue& scale = s.arbitraryScales[n];
                scale.factors = lerpPoint(mNodeReferenceScaleFactors[n], scale.factors, k);
                interpolateRotation(mNodeReferenceArbitraryScaleRots[n].getQuatF(), scale.rotation, k,
                                    scale.rotation);
            }
        }
    }
    // The fades changed the separate parts, so the local matrices are rebuilt from them. Hands-off
    // nodes are not in working and keep their matrices.
    for (std::int32_t i = std::max(working.start(), a); i < b; working.next(i))
    {
        if (!working.test(i))
            continue;
        MatrixF& local = s.localTransforms[std::size_t(i)];
        s.rotations[std::size_t(i)].setMatrix(local);
        local.setPosition(s.translations[std::size_t(i)]);
        if (mScaleCurrentlyAnimated)
            applyScale(local, kind, s, std::size_t(i));
    }
}

// Captures the pose in the scratch as the new starting point of the fades and restarts the running
// transitions from it. The scratch belongs to whichever instance was animated last, so this
// instance's nodes must have been the last ones posed.
void TSShapeInstance::updateTransitions()
{
    if (mTransitionThreads.empty())
        return;
    AnimationScratch& s = scratch();
    TSIndexSet refreshed;
    refreshTransitionPose(refreshed);

    const std::size_t count = mShape->nodes.size();
    growTo(s.rotations, count);
    growTo(s.translations, count);
    mNodeReferenceRotations.resize(count);
    mNodeReferenceTranslations.resize(count, Point3F(0.0f, 0.0f, 0.0f));
    for (std::int32_t i = nodeSets().transitionRotation.start(); std::size_t(i) < count;
         nodeSets().transitionRotation.next(i))
        mNodeReferenceRotations[std::size_t(i)].set(s.rotations[std::size_t(i)]);
    for (std::int32_t i = nodeSets().transitionTranslation.start(); std::size_t(i) < count;
         nodeSets().transitionTranslation.next(i))
        mNodeReferenceTranslations[std::size_t(i)] = s.translations[std::size_t(i)];

    if (mShape->flags & TSShape::AnyScale)
    {
        const ScaleKind kind = shapeScaleKind(*mShape);
        sizeScaleArrays(s, kind, count);
        // Aligned and arbitrary scales share the factor array, and arbitrary ones need the
        // rotations as well. transitionBlend reads the same arrays by the same kind.
        if (kind == ScaleKind::Uniform)
            mNodeReferenceUniformScales.resize(count, 1.0f);
        else
            mNodeReferenceScaleFactors.resize(count, Point3F(1.0f, 1.0f, 1.0f));
        if (kind == ScaleKind::Arbitrary)
            mNodeReferenceArbitraryScaleRots.resize(count);
        for (std::int32_t i = nodeSets().transitionScale.start(); std::size_t(i) < count;
             nodeSets().transitionScale.next(i))
        {
            const std::size_t n = std::size_t(i);
            if (kind == ScaleKind::Uniform)
                mNodeReferenceUniformScales[n] = s.uniformScales[n];
            else if (kind == ScaleKind::Aligned)
                mNodeReferenceScaleFactors[n] = s.alignedScales[n];
            else
            {
                mNodeReferenceScaleFactors[n] = s.arbitraryScales[n].factors;
                mNodeReferenceArbitraryScaleRots[n].set(s.arbitraryScales[n].rotation);
            }
        }
    }

    for (TSThread* thread : mTransitionThreads)
    {
        if (!thread->mTransition.inTransition)
            continue;
        // The captured pose already contains the progress made, so the fade restarts at 0 with
        // just the remaining time. A duration of 0.4 at position 0.25 becomes 0.3. The duration
        // has to be scaled before pos is cleared, or nothing would be subtracted.
        thread->mTransition.duration *= 1.0f - thread->mTransition.pos;
        thread->mTransition.pos = 0.0f;
    }
}

// ---- Animation update ---------------------------------------------------------------

void TSShapeInstance::updateAnimation(std::int32_t dl)
{
    if (dl < 0 || !mShape || std::size_t(dl) >= mShape->details.size())
        return;
    const std::int32_t ss = mShape->details[std::size_t(dl)].subShapeNum;
    if (ss < 0 || std::size_t(ss) >= mDirtyFlags.size())
        return;
    const std::uint32_t flags = mDirtyFlags[std::size_t(ss)];
    // Sorting comes first because the steps below resolve priority by list order, and animateNodes
    // also expects the blends at the end.
    if (flags & ThreadDirty)
        sortThreads();
    if (flags & TransformDirty)
        animateNodes(ss);
    if (flags & VisDirty)
        animateVisibility(ss);
    if (flags & FrameDirty)
        animateFrame(ss);
    if (flags & MatFrameDirty)
        animateMatFrame(ss);
    mDirtyFlags[std::size_t(ss)] = 0;
}

// Brings the node transforms of all subshapes used by details up to date without touching object
// states. Just the transform bit is cleared, so other pending work remains for updateAnimation.
void TSShapeInstance::animateNodeSubtrees()
{
    setDirty(TransformDirty);
    for (const TSShape::Detail& detail : mShape->details)
    {
        const std::int32_t ss = detail.subShapeNum;
        // Several details can use one subshape; the cleared bit keeps it from being animated
        // again.
        if (ss < 0 || std::size_t(ss) >= mDirtyFlags.size() ||
            !(mDirtyFlags[std::size_t(ss)] & TransformDirty))
            continue;
        animateNodes(ss);
        mDirtyFlags[std::size_t(ss)] &= ~std::uint32_t(TransformDirty);
    }
}

// Forces a full update of the subshapes that details refer to, nodes and object states alike. The
// transform bit doubles as the mark that a subshape has not been handled yet in this loop.
void TSShapeInstance::animateSubtrees()
{
    setAllDirty(AllDirtyMask);
    for (std::size_t dl = 0; dl < mShape->details.size(); ++dl)
    {
        const std::int32_t ss = mShape->details[dl].subShapeNum;
        if (ss < 0 || std::size_t(ss) >= mDirtyFlags.size() ||
            !(mDirtyFlags[std::size_t(ss)] & TransformDirty))
            continue;
        updateAnimation(std::int32_t(dl));
        mDirtyFlags[std::size_t(ss)] = 0;
    }
}

namespace
{
enum class ObjectChannel
{
    Visibility,
    Frame,
    MaterialFrame
};

const TSIndexSet& channelSet(const TSShape::Sequence& sequence, ObjectChannel channel)
{
    switch (channel)
    {
    case ObjectChannel::Visibility:
        return sequence.visibilityObjects;
    case ObjectChannel::Frame:
        return sequence.frameObjects;
    case ObjectChannel::MaterialFrame:
        break;
    }
    return sequence.materialFrameObjects;
}

/// Defaults for objects no thread animates, then each thread's keys for the
/// objects of its set that no earlier thread took.
void animateObjectChannel(TSShapeInstance& instance, std::int32_t ss, ObjectChannel channel)
{
    std::vector<TSShapeInstance::MeshObjectInstance>& objects = instance.mMeshObjects;
    const TSShape& shape = *instance.getShape();
    if (objects.empty())
        return;
    const std::int32_t count = std::int32_t(objects.size());
    const std::int32_t a = shape.subShapeFirstObject[std::size_t(ss)];
    const std::int32_t b = std::min(a + shape.subShapeNumObjects[std::size_t(ss)], count);

    // Starts as the objects no thread animates on this channel, which get defaults. In the thread
    // loop it then serves as the set of objects already taken.
    TSIndexSet done;
    done.setAll(count);
    for (const TSThread* thread : instance.mThreadList)
        done.takeAway(channelSet(thread->getSequenceData(), channel));

    const auto write = [&](TSShapeInstance::MeshObjectInstance& object, const TSShape::ObjectState& s1,
                           const TSShape::ObjectState& s2, float p)
    {
        switch (channel)
        {
        case ObjectChannel::Visibility:
        {
            // A change of nearly 1 is treated as switching on or off and steps at the midpoint
            // instead of fading. From 1 to 0 at p = 0.4 the object stays at 1. From 1 to 0.5 the
            // square is 0.25, so it fades to 0.6 * 1 + 0.4 * 0.5 = 0.8.
            const float d = s1.vis - s2.vis;
            if (d * d > 0.99f)
                object.visible = p < 0.5f ? s1.vis : s2.vis;
            else
                object.visible = (1.0f - p) * s1.vis + p * s2.vis;
            break;
        }
        case ObjectChannel::Frame:
            // Frame indices cannot be mixed, so the nearer key is used; at exactly 0.5 that is the
            // second one. Material frames follow the same rule.
            object.frame = (p < 0.5f ? s1 : s2).frameIndex;
            break;
        case ObjectChannel::MaterialFrame:
            object.matFrame = (p < 0.5f ? s1 : s2).matFrameIndex;
            break;
        }
    };

    // An object's default state sits at its own index in objectStates. Passing it as both keys
    // with p = 0 writes it unchanged.
    for (std::int32_t i = std::max(a, 0); i < b; ++i)
        if (done.test(i) && std::size_t(i) < shape.objectStates.size())
            write(objects[std::size_t(i)], shape.objectStates[std::size_t(i)],
                  shape.objectStates[std::size_t(i)], 0.0f);

    for (const TSThread* thread : instance.mThreadList)
    {
        const TSShape::Sequence& sequence = thread->getSequenceData();
        const TSIndexSet& own = channelSet(sequence, channel);
        // An object state holds all three channels, so keys exist for every object in any of the
        // three sets and j must rank within their union. With frameObjects {1} and
        // visibilityObjects {3}, object 3 has rank 1 even when visibility is the channel being
        // animated.
        TSIndexSet members = sequence.frameObjects;
        members.overlap(sequence.materialFrameObjects);
        members.overlap(sequence.visibilityObjects);
        std::int32_t j = 0;
        for (std::int32_t o = members.start(); o < b; members.next(o), ++j)
        {
            if (done.test(o) || !own.test(o))
                continue;
            const TSShape::ObjectState& s1 = keyAt(shape.objectStates, sequence.baseObjectState, j,
                                                   sequence.numKeyframes, thread->mKeyNum1);
            const TSShape::ObjectState& s2 = keyAt(shape.objectStates, sequence.baseObjectState, j,
                                                   sequence.numKeyframes, thread->mKeyNum2);
            write(objects[std::size_t(o)], s1, s2, thread->mKeyPos);
            done.set(o);
        }
    }
}
} // namespace

void TSShapeInstance::animateVisibility(std::int32_t ss)
{
    animateObjectChannel(*this, ss, ObjectChannel::Visibility);
}

void TSShapeInstance::animateFrame(std::int32_t ss)
{
    animateObjectChannel(*this, ss, ObjectChannel::Frame);
}

void TSShapeInstance::animateMatFrame(std::int32_t ss)
{
    animateObjectChannel(*this, ss, ObjectChannel::MaterialFrame);
}
