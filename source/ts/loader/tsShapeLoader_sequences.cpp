// The shape loader's sequences: each clip sampled at even keyframes, only the
// channels that move kept, the bounds node's motion as ground frames, and
// the clip's triggers.
#include <algorithm>
#include <cmath>
#include <limits>

#include "console/console.h"
#include "ts/loader/appMesh.h"
#include "ts/loader/appNode.h"
#include "ts/loader/appSequence.h"
#include "ts/loader/tsShapeLoader.h"
#include "ts/tsShape.h"

namespace
{
constexpr float kKeyframeBias = 0.5f;
constexpr float kEqualityTolerance = 0.0001f;
constexpr double kGroundFrameRate = 10.0;
constexpr double kGroundFrameAllowance = 0.025;
// The three trigger masks do not overlap: the top bit says on or off, the low 30 bits name the
// states, and the bit between them is the mark that appendTriggers adds.
constexpr std::uint32_t kTriggerOn = 0x80000000u;
constexpr std::uint32_t kTriggerStates = 0x3fffffffu;
constexpr std::uint32_t kTriggerAlsoOff = 0x40000000u;

/// Keyframe f of count lies at start + f * duration / max(1, count - 1).
float keyframeTime(float start, float duration, std::int32_t f, std::int32_t count)
{
    // The first and last keyframes land on the clip's two ends: start 2, duration 3 and count 4
    // give times 2, 3, 4 and 5. With a count of 1 the divisor stays 1 and the single time is the
    // start.
    return start + float(f) * duration / float(std::max(1, count - 1));
}

bool differsBeyondTolerance(const Point3F& a, const Point3F& b)
{
    // One component at or past the tolerance is enough. A NaN component compares false and so does
    // not count as a difference.
    return std::fabs(a.x - b.x) >= kEqualityTolerance || std::fabs(a.y - b.y) >= kEqualityTolerance ||
           std::fabs(a.z - b.z) >= kEqualityTolerance;
}

std::int32_t truncatedPriority(float priority)
{
    // Converting a NaN, an infinity or an out-of-range float to an integer is undefined in C++, so
    // non-finite values become 0 and the rest are clamped first. In range, the fraction is dropped
    // toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (!std::isfinite(priority))
        return 0;
    const float limit = float(std::numeric_limits<std::int32_t>::max() / 2);
    return std::int32_t(std::clamp(priority, -limit, limit));
}
} // namespace

void TSShapeLoader::buildSequences()
{
    const std::int32_t count = std::int32_t(appSequences.size());
    std::int64_t shapeSamples = 0;
    double shapeChannelSamples = 0.0;
    for (std::int32_t s = 0; s < count; ++s)
    {
        reportProgress(9, "Generating sequences...", count, s);
        AppSequence* clip = appSequences[std::size_t(s)];
        // The clip is active while its channels are counted and sampled. Each way out of this loop
        // body, whether the clip is kept, skipped or ends the loop, switches it off again before
        // another clip is made active.
        clip->setActive(true);
        const char* clipName = clip->getName() ? clip->getName() : "";

        const float start = clip->getStart();
        float duration = clip->getEnd() - start;
        // Written as a negated comparison so that a NaN duration is caught along with a negative
        // one.
        if (!(duration >= 0.0f))
        {
            Con::warnLine(
                "TSShapeLoader - sequence '%s' ends before it starts; it keeps its first frame only",
                clipName);
            duration = 0.0f;
        }
        // Samples are taken per node and keyframe and ground frames per
        // tenth of a time unit: a clip of a document's absurd length is
        // refused rather than allocated.
        const float frames = float(clip->fps) * duration + kKeyframeBias;
        // Must stay the same expression as the count in appendGroundFrames, because the limits
        // checked here are what keep that later conversion and allocation bounded.
        const double groundFrames = (double(duration) + kGroundFrameAllowance) * kGroundFrameRate;
        const double nodeFactor = double(std::max<std::size_t>(appNodes.size(), 1));
        // Runs before frames is converted to an integer, since an infinite or huge float cannot be
        // converted. The cost is frames times nodes, with at least one node assumed, plus the
        // ground frames when there is a bounds node.
        if (!std::isfinite(frames) || !std::isfinite(start) ||
            double(frames) * nodeFactor + (boundsNode ? groundFrames : 0.0) > double(MaxClipSamples))
        {
            Con::warnLine("TSShapeLoader - sequence '%s' is too long to sample (%g time units at %d frames); "
                          "it is left out",
                          clipName, double(duration), clip->fps);
            clip->setActive(false);
            continue;
        }
        const double clipSamples = std::max(double(frames), 1.0) * nodeFactor + (boundsNode ? groundFrames : 0.0);
        // The running total grows only for clips that are kept, so after one is refused here a
        // later, shorter clip may still fit.
        if (double(shapeSamples) + clipSamples > double(MaxShapeSamples))
        {
            Con::warnLine("TSShapeLoader - sequence '%s' is left out: with it the shape's sequences would take "
                          "more than %lld samples",
                          clipName, (long long)MaxShapeSamples);
            clip->setActive(false);
            continue;
        }
        // A negative rate gives no frames; every clip keeps at least one.
        const std::int32_t keyframes = frames > 0.0f ? std::int32_t(frames) + 1 : 1;
        // The samples of a node are bounded, not the channels each one
        // evaluates: one clip of many channels on a value would cost the
        // channels times the keyframes. Past the shape's bound no clip is
        // sampled.
        const double channelSamples = clipChannelSamples(clip, keyframes, groundFrames);
        // Unlike the two checks above, this one ends the loop, so the message counts the clips
        // behind this one: with 10 clips and s = 6 it reports 3 more.
        if (shapeChannelSamples + channelSamples > double(MaxShapeChannelSamples))
        {
            Con::warnLine("TSShapeLoader - sequence '%s' and the %d after it are left out: with it the shape's "
                          "sequences would evaluate their channels more than %lld times",
                          clipName, count - s - 1, (long long)MaxShapeChannelSamples);
            clip->setActive(false);
            break;
        }
        shapeChannelSamples += channelSamples;
        shapeSamples += std::int64_t(clipSamples);

        // The entry is appended only after the limits have passed, so a refused clip leaves no
        // sequence behind. The helpers below take its index and look the sequence up themselves.
        shape->sequences.emplace_back();
        const std::int32_t index = std::int32_t(shape->sequences.size()) - 1;
        TSShape::Sequence& seq = shape->sequences.back();
        seq.nameIndex = addShapeName(String(clipName));
        // The file keeps the tool's start time in this slot.
        seq.reserved = start;
        seq.priority = truncatedPriority(clip->getPriority());
        // Flags, duration and keyframe count must be set before markAnimatedNodes, which samples
        // by them, tests the blend flag and then adds the scale kind to these same flags.
        seq.flags = clip->getFlags();
        seq.duration = duration;
        seq.numKeyframes = keyframes;
        seq.sourceData.start = 0;
        seq.sourceData.end = keyframes - 1;
        seq.sourceData.total = keyframes;

        // Has to come before appendNodeKeyframes, which reads the member sets, the scale flags and
        // the node samples left by this call.
        markAnimatedNodes(index, clip);

        // This function adds members to the visibility set alone. The two frame sets stay empty,
        // so the states appended below carry a visibility and frame indices of 0, and no geometry
        // is sampled for them.
        seq.visibilityObjects.clearAll();
        seq.frameObjects.clearAll();
        seq.materialFrameObjects.clearAll();
        for (std::size_t o = 0; o < shape->objects.size() && o < std::size_t(TSIndexSet::MaxIndices); ++o)
        {
            // An object's first mesh speaks for the whole object, as it also does in
            // addObjectState.
            AppMesh* first = appMeshes[std::size_t(shape->objects[o].startMeshIndex)];
            if (first && first->animatesVisibility(clip))
                seq.visibilityObjects.set(std::int32_t(o));
        }

        appendNodeKeyframes(index);

        // States follow object by object with all keyframes of one object together. With 5
        // keyframes, keyframe 2 of the second animated object lies at baseObjectState + 5 + 2.
        seq.baseObjectState = std::int32_t(shape->objectStates.size());
        for (std::size_t o = 0; o < shape->objects.size() && o < std::size_t(TSIndexSet::MaxIndices); ++o)
        {
            const std::int32_t object = std::int32_t(o);
            const bool frame = seq.frameObjects.test(object);
            const bool materialFrame = seq.materialFrameObjects.test(object);
            if (!seq.visibilityObjects.test(object) && !frame && !materialFrame)
                continue;
            for (std::int32_t f = 0; f < keyframes; ++f)
                addObjectState(object, keyframeTime(start, duration, f, keyframes), frame, materialFrame);
        }

        appendGroundFrames(index, clip);
        appendTriggers(index, clip);

        TSShape::Sequence& done = shape->sequences[std::size_t(index)];
        done.computeDirtyFlags();
        // The shape carries the numerically larger of its own scale bits and this sequence's. The
        // old bits are cleared before the result goes in, so the kinds are not merged.
        const std::uint32_t scaleKinds =
            std::max(shape->flags & TSShape::AnyScale, done.flags & TSShape::AnyScale);
        shape->flags = (shape->flags & ~std::uint32_t(TSShape::AnyScale)) | scaleKinds;
        clip->setActive(false);
    }
}

double TSShapeLoader::clipChannelSamples(AppSequence* clip, std::int32_t keyframes, double groundFrames)
{
    // A node's sample composes its parents' transforms too: at one time they
    // are kept from the parents' own samples, but a blend clip's reference
    // time between them composes the whole chain again.
    const bool blend = (clip->getFlags() & TSShape::Blend) != 0;
    // Entry i is the cost of composing node i with its ancestors. Take three nodes in a line with
    // 2 channels each: the chains cost 2, 4 and 6. An ordinary clip pays 6 per keyframe, a blend
    // clip 2 * 12 = 24.
    std::vector<double> chain(appNodes.size(), 0.0);
    double perKeyframe = 0.0;
    for (std::size_t i = 0; i < appNodes.size(); ++i)
    {
        const double own = double(appNodes[i]->activeChannelCount());
        const std::int32_t parent = appNodes[i]->parentIndex;
        // Adds a parent's chain only when the parent stands earlier in the list, since entries
        // further on have not been computed yet.
        chain[i] = own + (parent >= 0 && std::size_t(parent) < i ? chain[std::size_t(parent)] : 0.0);
        perKeyframe += blend ? 2.0 * chain[i] : own;
    }
    const double bounds = boundsNode ? double(boundsNode->activeChannelCount()) : 0.0;
    // The bounds node is charged once per keyframe and once more per ground frame; without one
    // both parts are zero.
    return double(keyframes) * (perKeyframe + bounds) + (boundsNode ? groundFrames * bounds : 0.0);
}

void TSShapeLoader::markAnimatedNodes(std::int32_t sequenceIndex, AppSequence* clip)
{
    TSShape::Sequence& seq = shape->sequences[std::size_t(sequenceIndex)];
    seq.rotationNodes.clearAll();
    seq.translationNodes.clearAll();
    seq.scaleNodes.clearAll();
    // A clip with one keyframe has no motion to store. The samples of an earlier clip may still be
    // in the arrays, but with all three sets empty appendNodeKeyframes never reads them.
    if (seq.numKeyframes < 2)
        return;
    sampleNodeTransforms(sequenceIndex, clip);

    bool anyArbitrary = false, anyAligned = false, anyUniform = false;
    const Point3F unitScale(1.0f, 1.0f, 1.0f);
    for (std::size_t i = 0; i < appNodes.size(); ++i)
    {
        const std::int32_t node = std::int32_t(i);
        // The default is compared after its trip through the 16-bit form, as the shape stores it,
        // not as the exact rotation the node gave.
        const QuaternionF defaultRotation = shape->defaultRotations[i].getQuatF();
        const Point3F& defaultTranslation = shape->defaultTranslations[i];
        for (std::int32_t f = 0; f < seq.numKeyframes; ++f)
        {
            if (!nodeRotationSamples[i][std::size_t(f)].isSameRotation(defaultRotation))
                seq.rotationNodes.set(node);
            if (differsBeyondTolerance(nodeTranslationSamples[i][std::size_t(f)], defaultTranslation))
                seq.translationNodes.set(node);
        }
        // The loop ends at the first keyframe whose scale differs from one, and that keyframe
        // alone decides which kind this node contributes. The equality test is exact: (2, 2, 2) is
        // uniform, (2, 2, 2.5) is aligned.
        for (std::int32_t f = 0; f < seq.numKeyframes; ++f)
        {
            const Point3F& scale = nodeScaleSamples[i][std::size_t(f)];
            if (!differsBeyondTolerance(scale, unitScale))
                continue;
            seq.scaleNodes.set(node);
            if (!nodeScaleRotationSamples[i][std::size_t(f)].isIdentityRotation())
                anyArbitrary = true;
            else if (scale.x == scale.y && scale.y == scale.z)
                anyUniform = true;
            else
                anyAligned = true;
            break;
        }
    }
    // A sequence gets one scale kind for all its scaled nodes, the most general one found, because
    // its scales go to one kind of array with one base index.
    if (anyArbitrary)
        seq.flags |= TSShape::ArbitraryScale;
    else if (anyAligned)
        seq.flags |= TSShape::AlignedScale;
    else if (anyUniform)
        seq.flags |= TSShape::UniformScale;
}

void TSShapeLoader::sampleNodeTransforms(std::int32_t sequenceIndex, AppSequence* clip)
{
    const TSShape::Sequence& seq = shape->sequences[std::size_t(sequenceIndex)];
    clearNodeSamples();
    const std::size_t keyframes = std::size_t(seq.numKeyframes);
    nodeRotationSamples.assign(appNodes.size(), std::vector<QuaternionF>(keyframes));
    nodeTranslationSamples.assign(appNodes.size(), std::vector<Point3F>(keyframes));
    nodeScaleRotationSamples.assign(appNodes.size(), std::vector<QuaternionF>(keyframes));
    nodeScaleSamples.assign(appNodes.size(), std::vector<Point3F>(keyframes));

    const bool blend = seq.testFlags(TSShape::Blend);
    const float start = clip->getStart();
    // Time is the outer loop, so all nodes are sampled at one time before moving to the next.
    // Swapping the loops would lose the reuse of parents' transforms that the cost estimate in
    // clipChannelSamples counts on.
    for (std::int32_t f = 0; f < seq.numKeyframes; ++f)
    {
        const float time = keyframeTime(start, seq.duration, f, seq.numKeyframes);
        for (std::size_t i = 0; i < appNodes.size(); ++i)
            decomposeLocalTransform(
                appNodes[i], time, blend, clip->getBlendReferenceTime(),
                nodeRotationSamples[i][std::size_t(f)], nodeTranslationSamples[i][std::size_t(f)],
                nodeScaleRotationSamples[i][std::size_t(f)], nodeScaleSamples[i][std::size_t(f)]);
    }
}

void TSShapeLoader::clearNodeSamples()
{
    nodeRotationSamples.clear();
    nodeTranslationSamples.clear();
    nodeScaleRotationSamples.clear();
    nodeScaleSamples.clear();
}

void TSShapeLoader::appendNodeKeyframes(std::int32_t sequenceIndex)
{
    TSShape::Sequence& seq = shape->sequences[std::size_t(sequenceIndex)];
    // The bases are the array sizes before anything is appended, so they must be read ahead of the
    // loop below.
    seq.baseRotation = std::int32_t(shape->nodeRotations.size());
    seq.baseTranslation = std::int32_t(shape->nodeTranslations.size());
    if (seq.testFlags(TSShape::ArbitraryScale))
        seq.baseScale = std::int32_t(shape->nodeArbitraryScaleRots.size());
    else if (seq.testFlags(TSShape::AlignedScale))
        seq.baseScale = std::int32_t(shape->nodeAlignedScales.size());
    else
        seq.baseScale = std::int32_t(shape->nodeUniformScales.size());

    for (std::size_t i = 0; i < appNodes.size(); ++i)
    {
        const std::int32_t node = std::int32_t(i);
        const bool rotates = seq.rotationNodes.test(node);
        const bool translates = seq.translationNodes.test(node);
        const bool scales = seq.scaleNodes.test(node);
        if (!rotates && !translates && !scales)
            continue;
        // Each channel holds a full run of keyframes per member node, in node order, and nodes
        // outside the set take no room. If nodes 1 and 4 rotate over 5 keyframes, node 4's
        // keyframe 2 is at baseRotation + 7.
        for (std::size_t f = 0; f < std::size_t(seq.numKeyframes); ++f)
        {
            if (rotates)
                shape->nodeRotations.push_back(packRotation(nodeRotationSamples[i][f]));
            if (translates)
                shape->nodeTranslations.push_back(nodeTranslationSamples[i][f]);
            if (!scales)
                continue;
            const Point3F& scale = nodeScaleSamples[i][f];
            if (seq.testFlags(TSShape::ArbitraryScale))
            {
                // Rotations and factors are pushed in pairs, so the two arrays stay equally long
                // and the one baseScale serves both.
                shape->nodeArbitraryScaleRots.push_back(packRotation(nodeScaleRotationSamples[i][f]));
                shape->nodeArbitraryScaleFactors.push_back(scale);
            }
            else if (seq.testFlags(TSShape::AlignedScale))
                shape->nodeAlignedScales.push_back(scale);
            else if (seq.testFlags(TSShape::UniformScale))
                shape->nodeUniformScales.push_back((scale.x + scale.y + scale.z) / 3.0f);
        }
    }
}

void TSShapeLoader::appendGroundFrames(std::int32_t sequenceIndex, AppSequence* clip)
{
    TSShape::Sequence& seq = shape->sequences[std::size_t(sequenceIndex)];
    seq.firstGroundFrame = std::int32_t(shape->groundTranslations.size());
    seq.numGroundFrames = 0;
    if (!boundsNode)
        return;
    seq.flags |= TSShape::MakePath;
    const std::int32_t count =
        std::int32_t((double(seq.duration) + kGroundFrameAllowance) * kGroundFrameRate);
    seq.numGroundFrames = count;

    const float start = clip->getStart();
    // Ground frames are relative to the bounds node's pose at the clip's start: its inverse is
    // applied to each later pose, so frame 0 comes out as no motion. Scale is removed from both
    // sides to leave rotation and position.
    MatrixF toStart = boundsNode->getTransformAt(start);
    removeScale(toStart);
    toStart.inverse();
    for (std::int32_t g = 0; g < count; ++g)
    {
        // The frames are spread over the whole clip with the last one on its end, so 10 frames of
        // a clip 1 unit long lie 1/9 apart.
        MatrixF m = boundsNode->getTransformAt(keyframeTime(start, seq.duration, g, count));
        removeScale(m);
        const MatrixF ground = toStart * m;
        shape->groundTranslations.push_back(ground.getPosition());
        shape->groundRotations.push_back(packRotation(QuaternionF(ground)));
    }
}

void TSShapeLoader::appendTriggers(std::int32_t sequenceIndex, AppSequence* clip)
{
    TSShape::Sequence& seq = shape->sequences[std::size_t(sequenceIndex)];
    seq.firstTrigger = std::int32_t(shape->triggers.size());
    seq.numTriggers = std::max(clip->getTriggerCount(), 0);
    if (seq.numTriggers == 0)
        return;
    seq.flags |= TSShape::MakePath;
    for (std::int32_t k = 0; k < seq.numTriggers; ++k)
    {
        TSShape::Trigger trigger;
        clip->getTrigger(k, trigger);
        shape->triggers.push_back(trigger);
    }

    // A trigger switching states on is marked when the same sequence also
    // switches one of them off.
    const auto first = shape->triggers.begin() + seq.firstTrigger;
    // The states switched off are gathered in a pass of their own because the off trigger may come
    // after the on trigger. An on trigger 0x80000001 with an off trigger 0x00000001 becomes
    // 0xC0000001. This sequence's triggers are the last in the array, so running to its end covers
    // just them.
    std::uint32_t switchedOff = 0;
    for (auto t = first; t != shape->triggers.end(); ++t)
        if (!(t->state & kTriggerOn))
            switchedOff |= t->state & kTriggerStates;
    for (auto t = first; t != shape->triggers.end(); ++t)
        if (t->state & switchedOff)
            t->state |= kTriggerAlsoOff;
}
