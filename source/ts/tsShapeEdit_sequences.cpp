// In-place edits of a loaded shape's sequences: copies of a frame range from
// this shape, another shape file or a ".dsq" file, removal, triggers, blend
// references and ground motion. The blocks of every sequence in the shared
// key, state, ground-frame and trigger arrays stay in sequence order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "gfx/gfxUtil.h"
#include "ts/tsShape.h"
#include "ts/tsShapeEdit.h"

namespace
{
// Set for a trigger that turns its state on; an off trigger has this bit clear and is told apart
// by that alone.
constexpr std::uint32_t kTriggerOn = 0x80000000u;
constexpr std::uint32_t kTriggerReverseInvert = 0x40000000u;
// Bits 0 to 29, one per state number: state 1 is bit 0 and state 30 is 0x20000000, just below the
// two flags.
constexpr std::uint32_t kTriggerStateMask = 0x3fffffffu;
/// Ground frames a sequence may be given: ten a second up to 1000 seconds.
constexpr std::int32_t kMaxGroundFrames = 10000;

/// States 1..30 and -1..-30, and 0 (a trigger of no state bit): larger ones would reach the
/// trigger's own flag bits.
bool triggerStateValid(const char* operation, std::int32_t state)
{
    if (state >= -30 && state <= 30)
        return true;
    Con::errorLine("TSShape::%s: Invalid trigger state %d (1 to 30 on, -1 to -30 off, 0 none)", operation, state);
    return false;
}

// State n becomes bit n - 1: 1 gives 0x80000001, -3 gives 0x00000004 and 0 gives 0. Callers check
// the range with triggerStateValid first, so the shift is at most 29 and the flag bits stay clear.
std::uint32_t encodeTriggerState(std::int32_t state)
{
    if (state > 0)
        return kTriggerOn | (1u << ((state - 1) & 31));
    if (state < 0)
        return 1u << ((-state - 1) & 31);
    return 0;
}

// Maps the first keyframe to 0 and the last to 1: keyframe 5 of 11 gives 5 / 10 = 0.5. The lower
// bound of 1 keeps a sequence of one keyframe from dividing by zero; its keyframe 0 lands at 0.
float keyframePosition(std::int32_t keyframe, std::int32_t numKeyframes)
{
    return float(keyframe) / float(std::max(1, numKeyframes - 1));
}

/// The same rotation after normalising (a zero quaternion is the identity).
bool sameRotation(const Quat16& a16, const Quat16& b16)
{
    QuaternionF a = a16.getQuatF();
    QuaternionF b = b16.getQuatF();
    a.normalize();
    b.normalize();
    QuaternionF relative;
    relative.mul(a.inverse(), b);
    // w is left out on purpose: q and -q are the same rotation, and their relative quaternion has
    // w near -1 with x, y and z near 0. The tolerance absorbs the rounding of 16-bit components.
    return std::fabs(relative.x) < 1e-4f && std::fabs(relative.y) < 1e-4f && std::fabs(relative.z) < 1e-4f;
}

/// Key f of a node's block in an array, or null when it lies outside.
template <class T, class Allocator>
const T* keyAt(const std::vector<T, Allocator>& keys, const TSIndexSet& set, std::int32_t base, std::int32_t numKeyframes,
               std::int32_t node, std::int32_t frame)
{
    // A block holds one run of numKeyframes keys per member of the set, in ascending order. With
    // base 40, set {1, 4, 7} and 10 keyframes, frame 3 of node 7 is at 40 + 2 * 10 + 3 = 63. The
    // sum is 64-bit so that large counts can't wrap past the bounds test. That test covers the
    // whole array and not the block, so the caller must check that the node is in the set and the
    // frame is below numKeyframes.
    const std::int64_t at = std::int64_t(base) + std::int64_t(set.count(node)) * numKeyframes + frame;
    return at >= 0 && std::uint64_t(at) < keys.size() ? &keys[std::size_t(at)] : nullptr;
}

// Erases the sequence's blocks from the shared arrays, lowers the bases of the sequences after it
// by the counts really erased, then drops the record and its name. The index must be valid. The
// shift relies on blocks lying in sequence order: earlier sequences end before the erased keys and
// need no change.
void removeSequenceAt(TSShape& shape, std::size_t index)
{
    TSShape::Sequence seq = shape.sequences[index];
    const std::int32_t c =
        TSShapeEditing::eraseKeys(shape, shape.nodeTranslations, seq.translationNodes, seq.baseTranslation, seq.numKeyframes, -1);
    const std::int32_t d =
        TSShapeEditing::eraseKeys(shape, shape.nodeRotations, seq.rotationNodes, seq.baseRotation, seq.numKeyframes, -1);
    // The scale arrays are indexed separately, so baseScale means something different for each
    // kind. The kind is kept to pick the array here and to decide below which later sequences
    // move.
    const std::uint32_t kind = TSShapeEditing::scaleKind(seq);
    std::int32_t g = 0;
    if (kind == TSShape::ArbitraryScale)
    {
        // Rotations and factors are parallel arrays under one baseScale, so the same range leaves
        // both and a single count serves the shift.
        g = TSShapeEditing::eraseKeys(shape, shape.nodeArbitraryScaleRots, seq.scaleNodes, seq.baseScale, seq.numKeyframes, -1);
        (void)TSShapeEditing::eraseKeys(shape, shape.nodeArbitraryScaleFactors, seq.scaleNodes, seq.baseScale,
                                seq.numKeyframes, -1);
    }
    else if (kind == TSShape::AlignedScale)
        g = TSShapeEditing::eraseKeys(shape, shape.nodeAlignedScales, seq.scaleNodes, seq.baseScale, seq.numKeyframes, -1);
    else
        g = TSShapeEditing::eraseKeys(shape, shape.nodeUniformScales, seq.scaleNodes, seq.baseScale, seq.numKeyframes, -1);

    // An object has a run of states when it is in at least one of the three sets, so the block's
    // size follows from their union: frameObjects {0} with visibilityObjects {0, 2} makes two
    // runs, not three.
    TSIndexSet objectUnion = seq.frameObjects;
    objectUnion.overlap(seq.materialFrameObjects);
    objectUnion.overlap(seq.visibilityObjects);
    const std::int32_t o =
        TSShapeEditing::eraseKeys(shape, shape.objectStates, objectUnion, seq.baseObjectState, seq.numKeyframes, -1);

    // Erases the part of the range that exists and returns its length: first 8 and count 5 in a
    // list of 10 erase 2. An empty range, or one starting outside the list, erases nothing and
    // returns 0, which leaves the later bases alone.
    auto eraseRange = [](auto& list, std::int32_t first, std::int32_t count)
    {
        if (count <= 0 || first < 0 || std::size_t(first) >= list.size())
            return 0;
        const std::size_t n = std::min(std::size_t(count), list.size() - std::size_t(first));
        list.erase(list.begin() + first, list.begin() + first + std::ptrdiff_t(n));
        return std::int32_t(n);
    };
    // The ground arrays share firstGroundFrame, so the count from the translations also stands for
    // the rotations.
    const std::int32_t ground = eraseRange(shape.groundTranslations, seq.firstGroundFrame, seq.numGroundFrames);
    (void)eraseRange(shape.groundRotations, seq.firstGroundFrame, seq.numGroundFrames);
    const std::int32_t trigs = eraseRange(shape.triggers, seq.firstTrigger, seq.numTriggers);

    for (std::size_t later = index + 1; later < shape.sequences.size(); ++later)
    {
        TSShape::Sequence& next = shape.sequences[later];
        next.baseTranslation -= c;
        next.baseRotation -= d;
        next.baseObjectState -= o;
        next.firstGroundFrame -= ground;
        next.firstTrigger -= trigs;
        // A sequence of another scale kind indexes an array that lost no keys; lowering its base
        // would make it read another sequence's scales.
        if (TSShapeEditing::scaleKind(next) == kind)
            next.baseScale -= g;
    }
    // The text has to be fetched through nameIndex while the shape still holds it; removeName is
    // called once the record that used the name is gone.
    const String name = shape.getName(seq.nameIndex);
    shape.sequences.erase(shape.sequences.begin() + std::ptrdiff_t(index));
    (void)shape.removeName(name);
}

/// The node's local transform at a keyframe of a sequence (default pose
/// where the sequence does not animate it).
MatrixF nodeTransformAt(const TSShape& shape, const TSShape::Sequence& seq, std::int32_t node, std::int32_t frame)
{
    // The default pose is loaded first and a key replaces it, so a channel without keys, or one
    // whose key lies outside the array, falls back to the default by itself.
    Quat16 rotation = shape.defaultRotations[std::size_t(node)];
    Point3F translation = shape.defaultTranslations[std::size_t(node)];
    if (seq.rotationNodes.test(node))
        if (const Quat16* key = keyAt(shape.nodeRotations, seq.rotationNodes, seq.baseRotation, seq.numKeyframes,
                                      node, frame))
            rotation = *key;
    if (seq.translationNodes.test(node))
        if (const Point3F* key = keyAt(shape.nodeTranslations, seq.translationNodes, seq.baseTranslation,
                                       seq.numKeyframes, node, frame))
            translation = *key;
    MatrixF m;
    rotation.getQuatF().setMatrix(m);
    m.setPosition(translation);
    return m;
}
} // namespace

// ---- Adding sequences ----------------------------------------------------------------------

namespace
{
// Reads the file through importSequence, which appends to the shape, then renames the last new
// sequence, removes those whose names clash and records where the last one came from. The imported
// keys are kept whole: start and end go into sourceData and select nothing here. Returns false
// when no new sequence is left.
bool importSequenceFile(TSShape& shape, const Quenor::Path& path, String srcName, const String& name,
                        std::int32_t start, std::int32_t end)
{
    // Marks the border between the sequences the shape had and those the file adds; the cleanup
    // below stops at it, so existing sequences are not removed.
    const std::size_t oldCount = shape.sequences.size();
    char expanded[1024];
    // When the path can't be expanded it is used as given, cut to 1023 characters. strncpy writes
    // no terminator when the text fills the buffer, so the last byte is set by hand.
    if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), path.getFullPath().c_str()))
        std::strncpy(expanded, path.getFullPath().c_str(), sizeof(expanded) - 1), expanded[sizeof(expanded) - 1] = 0;
    const String file(expanded);
    {
        FileStream stream;
        if (!stream.open(file, Quenor::FS::AccessMode::Read))
        {
            Con::errorLine("TSShape::addSequence: Could not load DSQ file '%s'", file.c_str());
            return false;
        }
        if (!shape.importSequence(stream, file) || stream.getStatus() != Stream::Ok)
        {
            Con::errorLine("TSShape::addSequence: Load sequence file '%s' failed", file.c_str());
            return false;
        }
    }
    if (shape.sequences.size() > oldCount && !name.isEmpty())
    {
        if (srcName.isEmpty())
            srcName = shape.getSequenceName(std::int32_t(shape.sequences.size() - 1));
        // The new name is given only while it is free. If another sequence has it, the record
        // keeps the file's name and the loop below removes it.
        if (srcName != name && shape.getSequenceIndex(name) < 0)
            shape.sequences.back().nameIndex = shape.addName(name);
    }
    // A sequence whose name an earlier one has goes again, by its index.
    for (std::size_t i = shape.sequences.size(); i-- > oldCount;)
    {
        // The sequence at the end of the list is looked up under the requested name, if there is
        // one, and the others under their own.
        const String check = !name.isEmpty() && i + 1 == shape.sequences.size()
                                 ? name
                                 : shape.getSequenceName(std::int32_t(i));
        // A lookup that yields a different index means the name belongs to another sequence. The
        // loop runs from the back, so a removal does not shift the indices still to be visited.
        if (shape.getSequenceIndex(check) != std::int32_t(i))
        {
            Con::errorLine("TSShape::addSequence: Failed to add sequence '%s' (name already exists)", check.c_str());
            removeSequenceAt(shape, i);
        }
    }
    if (shape.sequences.size() <= oldCount)
        return false;
    TSShape::Sequence& last = shape.sequences.back();
    last.sourceData.from = String::format("%s\t%s", file.c_str(), name.c_str());
    last.sourceData.total = last.numKeyframes;
    // Values outside the sequence fall back to its full range: with 30 keyframes, start -1 is
    // recorded as 0 and end 50 as 29.
    last.sourceData.start = start < 0 || start >= last.numKeyframes ? 0 : start;
    last.sourceData.end = end < 0 || end >= last.numKeyframes ? last.numKeyframes - 1 : end;
    return true;
}
} // namespace

// Copies keyframes start..end of a sequence into a new one at the end of this shape. A "dsq" path
// goes to importSequenceFile, a "dts" or "dae" path loads a source shape, and other paths are read
// as the name of a sequence in this shape. The copy of the range is checked in full before addName
// makes the first change, so a refused range leaves the shape as it was. The source may be this
// shape, so data is gathered in temporaries before the arrays grow.
bool TSShape::addSequence(const Quenor::Path& path, const String& srcName, const String& name, std::int32_t start,
                          std::int32_t end, bool padRot, bool padTrans)
{
    const String& ext = path.getExtension();
    if (ext.equal("dsq", String::NoCase))
        return importSequenceFile(*this, path, srcName, name, start, end);

    if (getSequenceIndex(name) >= 0)
    {
        Con::errorLine("TSShape::addSequence: Cannot add sequence '%s' (name already exists)", name.c_str());
        return false;
    }
    // Holds the loaded shape for the whole call, since src is a plain pointer into it.
    Resource<TSShape> held;
    const TSShape* src = this;
    // For a source in this shape the path text itself is the sequence name and srcName is not
    // used.
    String srcSeqName = path.getFullPath();
    if (ext.equal("dts", String::NoCase) || ext.equal("dae", String::NoCase))
    {
        char expanded[1024];
        if (!Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), path.getFullPath().c_str()))
            std::strncpy(expanded, path.getFullPath().c_str(), sizeof(expanded) - 1),
                expanded[sizeof(expanded) - 1] = 0;
        held = ResourceManager::get().load(Quenor::Path(expanded));
        if (!held.getPointer())
        {
            Con::errorLine("TSShape::addSequence: Could not load source shape '%s'", path.getFullPath().c_str());
            return false;
        }
        src = held.getPointer();
        if (src->sequences.empty())
        {
            Con::errorLine("TSShape::addSequence: Source shape '%s' does not contain any sequences",
                           path.getFullPath().c_str());
            return false;
        }
        // Without a source name the first sequence of the file's shape is taken; the check above
        // made sure there is one.
        srcSeqName = srcName.isEmpty() ? src->getSequenceName(0) : srcName;
    }
    const std::int32_t srcIndex = src->getSequenceIndex(srcSeqName);
    if (srcIndex < 0)
    {
        Con::errorLine("TSShape::addSequence: Could not find sequence named '%s'", srcSeqName.c_str());
        return false;
    }
    // A copy: appending to this shape may move the source's record.
    const Sequence srcSeq = src->sequences[std::size_t(srcIndex)];
    const std::int32_t N = srcSeq.numKeyframes;
    if (start < 0 || start >= N)
    {
        Con::warnLine("TSShape::addSequence: Start keyframe (%d) out of range (0-%d) for sequence '%s'", start, N - 1,
                      srcSeqName.c_str());
        start = 0;
    }
    // A negative end means the last keyframe and gives no warning, unlike one that is too large.
    // With N = 30, start 10 and end -1 the range is 10..29 and n is 20.
    if (end < 0)
        end = N - 1;
    else if (end >= N)
    {
        Con::warnLine("TSShape::addSequence: End keyframe (%d) out of range (0-%d) for sequence '%s'", end, N - 1,
                      srcSeqName.c_str());
        end = N - 1;
    }
    // This also stops a source without keyframes: the steps above turn N = 0 into start 0 and end
    // -1. Below this point N and n are at least 1, so the divisions by N are defined.
    if (start > end)
    {
        Con::errorLine("TSShape::addSequence: Start keyframe (%d) is after end keyframe (%d) for sequence '%s'", start,
                       end, srcSeqName.c_str());
        return false;
    }
    const std::int32_t n = end - start + 1;

    // Node and object indices differ between shapes, so names link them. Entries below 0 have no
    // counterpart here, and their keys are skipped in the loops below.
    std::vector<std::int32_t> nodeMap(src->nodes.size(), -1);
    for (std::size_t j = 0; j < src->nodes.size(); ++j)
        nodeMap[j] = findNode(src->getNodeName(std::int32_t(j)));
    std::vector<std::int32_t> objectMap(src->objects.size(), -1);
    for (std::size_t j = 0; j < src->objects.size(); ++j)
        objectMap[j] = findObject(src->getName(src->objects[j].nameIndex));

    // Starting from the source's record carries over flags and other settings. The sets, bases and
    // counts still describe the source's arrays, so each of them is replaced below before the
    // record is stored.
    Sequence seq = srcSeq;
    seq.nameIndex = addName(name);
    seq.numKeyframes = n;
    // Keeps the playing speed by scaling with the keyframe count: 10 of 30 keyframes from a 3
    // second sequence last 1 second.
    if (seq.duration > 0.0f)
        seq.duration = float(n) / float(N) * seq.duration;

    // Object visibility: only objects whose visibility changes in the range.
    seq.frameObjects.clearAll();
    // These two sets stay empty in the new sequence, so its object block consists of the
    // visibilityObjects runs alone, which is how newStates is laid out.
    seq.materialFrameObjects.clearAll();
    seq.visibilityObjects.clearAll();
    // The source's block is laid out over the union of its three sets. Indexing it with
    // visibilityObjects alone would miscount the runs in front of an object.
    TSIndexSet srcUnion = srcSeq.frameObjects;
    srcUnion.overlap(srcSeq.materialFrameObjects);
    srcUnion.overlap(srcSeq.visibilityObjects);
    auto srcState = [&](std::int32_t j, std::int32_t f) -> const ObjectState*
    { return keyAt(src->objectStates, srcUnion, srcSeq.baseObjectState, N, j, f); };
    for (std::size_t j = 0; j < src->objects.size(); ++j)
    {
        const std::int32_t o = objectMap[j];
        if (o < 0 || !srcSeq.visibilityObjects.test(std::int32_t(j)) || j >= src->objectStates.size())
            continue;
        for (std::int32_t f = start; f <= end; ++f)
        {
            const ObjectState* state = srcState(std::int32_t(j), f);
            // Entry j at the front of objectStates serves as the resting state of object j. One
            // differing frame is enough to keep the object; one that stays at rest gets no keys.
            if (state && state->vis != src->objectStates[j].vis)
            {
                seq.visibilityObjects.set(o);
                break;
            }
        }
    }
    // Sized after the set is complete, since a run's place depends on how many members come before
    // it. A state that can't be found in the source stays default-constructed.
    std::vector<ObjectState> newStates(std::size_t(seq.visibilityObjects.count(TSIndexSet::MaxIndices)) * n);
    for (std::size_t j = 0; j < src->objects.size(); ++j)
    {
        const std::int32_t o = objectMap[j];
        if (o < 0 || !seq.visibilityObjects.test(o))
            continue;
        // Runs follow the target's object order, which may differ from the source's, so the slot
        // is computed and not appended: with objects {2, 5} and n = 10, frame 3 of object 5 goes
        // to 1 * 10 + 3 = 13.
        for (std::int32_t f = 0; f < n; ++f)
            if (const ObjectState* state = srcState(std::int32_t(j), start + f))
                newStates[std::size_t(seq.visibilityObjects.count(o)) * n + f] = *state;
    }
    seq.baseObjectState = std::int32_t(objectStates.size());
    objectStates.insert(objectStates.end(), newStates.begin(), newStates.end());

    // Ground frames, kept inside the source's own block.
    {
        const float ratio = float(n) / float(N);
        const std::int64_t srcFirst = srcSeq.firstGroundFrame;
        // The end is limited to the shorter of the two ground arrays, because one index range is
        // read from both.
        const std::int64_t srcEnd = std::min<std::int64_t>(
            srcFirst + std::max(0, srcSeq.numGroundFrames),
            std::int64_t(std::min(src->groundTranslations.size(), src->groundRotations.size())));
        // Forces 0 <= lo <= hi even for a record that points outside the arrays. std::clamp needs
        // ordered bounds, and the iterators below need a range that exists.
        const std::int64_t lo = std::max<std::int64_t>(0, std::min(srcFirst, srcEnd));
        const std::int64_t hi = std::max(lo, srcEnd);
        const std::int64_t first =
            std::clamp<std::int64_t>(std::int64_t(ratio * float(start) + float(srcFirst)), lo, hi);
        std::int64_t count = std::int64_t(float(srcSeq.numGroundFrames) * ratio);
        count = std::clamp<std::int64_t>(count, 0, hi - first);
        // Copied out first because src may be this shape: a vector must not be given a range of
        // itself to insert.
        std::vector<Point3F> translations(src->groundTranslations.begin() + first,
                                          src->groundTranslations.begin() + first + count);
        std::vector<Quat16> rotations(src->groundRotations.begin() + first, src->groundRotations.begin() + first + count);
        seq.firstGroundFrame = std::int32_t(groundTranslations.size());
        seq.numGroundFrames = std::int32_t(count);
        groundTranslations.insert(groundTranslations.end(), translations.begin(), translations.end());
        groundRotations.insert(groundRotations.end(), rotations.begin(), rotations.end());
    }

    // Triggers of source keyframes start..end, placed on the new keyframes.
    // Positions are compared as keyframes: a source position against the
    // range divided by the new keyframe count would take triggers from beyond
    // the range and keep them at their old places in a shorter sequence.
    {
        std::vector<Trigger> copied;
        for (std::int32_t t = 0; t < srcSeq.numTriggers; ++t)
        {
            const std::int64_t at = std::int64_t(srcSeq.firstTrigger) + t;
            if (at < 0 || std::uint64_t(at) >= src->triggers.size())
                break;
            Trigger trigger = src->triggers[std::size_t(at)];
            // Position back to keyframe, the reverse of keyframePosition. With N = 31 and range
            // 10..20, a trigger at 0.5 is keyframe 15 and moves to 5 / 10 = 0.5 of the new
            // sequence; one at 0.8 is keyframe 24 and is dropped.
            const std::int32_t k = std::int32_t(std::lround(trigger.pos * float(std::max(1, N - 1))));
            if (k < start || k > end)
                continue;
            trigger.pos = keyframePosition(k - start, n);
            copied.push_back(trigger);
        }
        seq.firstTrigger = std::int32_t(triggers.size());
        seq.numTriggers = std::int32_t(copied.size());
        triggers.insert(triggers.end(), copied.begin(), copied.end());
    }

    // Which nodes the range animates.
    seq.translationNodes.clearAll();
    seq.rotationNodes.clearAll();
    seq.scaleNodes.clearAll();
    const std::uint32_t kind = TSShapeEditing::scaleKind(srcSeq);
    // scaleKind answers uniform for a sequence with no scale flag too, so this separate test keeps
    // such a sequence from reading scale keys.
    const bool anyScale = (srcSeq.flags & AnyScale) != 0;
    // Keyed by the target's node index. The maps' sorted order yields the ascending runs that
    // keyAt expects, even where the source lists its nodes in another order.
    std::map<std::int32_t, std::vector<Point3F>> transKeys, scaleVecKeys;
    std::map<std::int32_t, std::vector<Quat16>> rotKeys, scaleRotKeys;
    std::map<std::int32_t, std::vector<float>> scaleKeys;
    for (std::size_t jj = 0; jj < src->nodes.size(); ++jj)
    {
        const std::int32_t j = std::int32_t(jj);
        const std::int32_t t = nodeMap[jj];
        if (t < 0)
            continue;
        if (srcSeq.translationNodes.test(j))
        {
            std::vector<Point3F> keys;
            bool moves = false;
            for (std::int32_t f = start; f <= end; ++f)
                if (const Point3F* key = keyAt(src->nodeTranslations, srcSeq.translationNodes, srcSeq.baseTranslation,
                                               N, j, f))
                {
                    keys.push_back(*key);
                    moves = moves || !(*key == src->defaultTranslations[jj]);
                }
            // A channel is kept when at least one key leaves the source's default and all n keys
            // were found. A partial run would shift the runs of the nodes behind it.
            if (moves && std::int32_t(keys.size()) == n)
                transKeys[t] = std::move(keys);
        }
        // Padding is for nodes whose default poses differ between the two shapes: n copies of the
        // source's default make the node stand as it did there. Nodes with equal defaults need no
        // keys.
        if (!transKeys.count(t) && padTrans && !(defaultTranslations[std::size_t(t)] == src->defaultTranslations[jj]))
            transKeys[t] = std::vector<Point3F>(std::size_t(n), src->defaultTranslations[jj]);

        if (srcSeq.rotationNodes.test(j))
        {
            std::vector<Quat16> keys;
            bool turns = false;
            for (std::int32_t f = start; f <= end; ++f)
                if (const Quat16* key = keyAt(src->nodeRotations, srcSeq.rotationNodes, srcSeq.baseRotation, N, j, f))
                {
                    keys.push_back(*key);
                    turns = turns || !sameRotation(*key, src->defaultRotations[jj]);
                }
            if (turns && std::int32_t(keys.size()) == n)
                rotKeys[t] = std::move(keys);
        }
        if (!rotKeys.count(t) && padRot && !(defaultRotations[std::size_t(t)] == src->defaultRotations[jj]))
            rotKeys[t] = std::vector<Quat16>(std::size_t(n), src->defaultRotations[jj]);

        // Scale is compared with 1 and not with a default pose, and is not padded.
        if (anyScale && srcSeq.scaleNodes.test(j))
        {
            bool scales = false;
            const Point3F one(1.0f, 1.0f, 1.0f);
            if (kind == ArbitraryScale)
            {
                std::vector<Quat16> rots;
                std::vector<Point3F> factors;
                for (std::int32_t f = start; f <= end; ++f)
                {
                    const Quat16* r = keyAt(src->nodeArbitraryScaleRots, srcSeq.scaleNodes, srcSeq.baseScale, N, j, f);
                    const Point3F* s =
                        keyAt(src->nodeArbitraryScaleFactors, srcSeq.scaleNodes, srcSeq.baseScale, N, j, f);
                    // Both parts are needed for a key. Stopping here leaves fewer than n
                    // rotations, and the count test below then drops the node.
                    if (!r || !s)
                        break;
                    rots.push_back(*r);
                    factors.push_back(*s);
                    scales = scales || !sameRotation(*r, Quat16{}) || !(*s == one);
                }
                if (scales && std::int32_t(rots.size()) == n)
                {
                    // Both maps get the same node here, which the append step relies on when it
                    // walks one and looks up the other.
                    scaleRotKeys[t] = std::move(rots);
                    scaleVecKeys[t] = std::move(factors);
                }
            }
            else if (kind == AlignedScale)
            {
                std::vector<Point3F> keys;
                for (std::int32_t f = start; f <= end; ++f)
                    if (const Point3F* s = keyAt(src->nodeAlignedScales, srcSeq.scaleNodes, srcSeq.baseScale, N, j, f))
                    {
                        keys.push_back(*s);
                        scales = scales || !(*s == one);
                    }
                if (scales && std::int32_t(keys.size()) == n)
                    scaleVecKeys[t] = std::move(keys);
            }
            else
            {
                std::vector<float> keys;
                for (std::int32_t f = start; f <= end; ++f)
                    if (const float* s = keyAt(src->nodeUniformScales, srcSeq.scaleNodes, srcSeq.baseScale, N, j, f))
                    {
                        keys.push_back(*s);
                        scales = scales || *s != 1.0f;
                    }
                if (scales && std::int32_t(keys.size()) == n)
                    scaleKeys[t] = std::move(keys);
            }
        }
    }

    // Key blocks in ascending node order, appended at the ends of the arrays.
    seq.baseTranslation = std::int32_t(nodeTranslations.size());
    // The bit is set and the run appended in the same pass, so set order and array order agree.
    // With base 100, n = 10 and nodes 2 and 5, node 2 gets 100..109 and node 5 gets 110..119.
    for (auto& [t, keys] : transKeys)
    {
        seq.translationNodes.set(t);
        nodeTranslations.insert(nodeTranslations.end(), keys.begin(), keys.end());
    }
    seq.baseRotation = std::int32_t(nodeRotations.size());
    for (auto& [t, keys] : rotKeys)
    {
        seq.rotationNodes.set(t);
        nodeRotations.insert(nodeRotations.end(), keys.begin(), keys.end());
    }
    if (kind == ArbitraryScale)
    {
        // One base for both arrays holds as long as they have equal lengths, so they must grow
        // together.
        seq.baseScale = std::int32_t(nodeArbitraryScaleRots.size());
        for (auto& [t, keys] : scaleRotKeys)
        {
            seq.scaleNodes.set(t);
            nodeArbitraryScaleRots.insert(nodeArbitraryScaleRots.end(), keys.begin(), keys.end());
            nodeArbitraryScaleFactors.insert(nodeArbitraryScaleFactors.end(), scaleVecKeys[t].begin(),
                                             scaleVecKeys[t].end());
        }
    }
    else if (kind == AlignedScale)
    {
        seq.baseScale = std::int32_t(nodeAlignedScales.size());
        for (auto& [t, keys] : scaleVecKeys)
        {
            seq.scaleNodes.set(t);
            nodeAlignedScales.insert(nodeAlignedScales.end(), keys.begin(), keys.end());
        }
    }
    else
    {
        // Reached for an unscaled source as well. No keys are added then, but the base is set to
        // the array's end, in step with the order of the other sequences.
        seq.baseScale = std::int32_t(nodeUniformScales.size());
        for (auto& [t, keys] : scaleKeys)
        {
            seq.scaleNodes.set(t);
            nodeUniformScales.insert(nodeUniformScales.end(), keys.begin(), keys.end());
        }
    }

    const std::uint32_t shapeScale = flags & AnyScale;
    const std::uint32_t seqScale = seq.flags & AnyScale;
    // The larger value is taken instead of combining the bits, so the shape ends up with either
    // its own scale flags or the sequence's, not a mix.
    flags = (flags & ~std::uint32_t(AnyScale)) | std::max(shapeScale, seqScale);
    // Rebuilt from what was really kept, as the range may animate less than the source: bit 1 for
    // node keys, bit 2 for object visibility.
    seq.dirtyFlags = 0;
    if (seq.translationNodes.testAll() || seq.rotationNodes.testAll() || seq.scaleNodes.testAll())
        seq.dirtyFlags |= 1;
    if (seq.visibilityObjects.testAll())
        seq.dirtyFlags |= 2;
    seq.sourceData.from = String::format("%s\t%s", path.getFullPath().c_str(), srcSeqName.c_str());
    seq.sourceData.total = N;
    seq.sourceData.start = start;
    seq.sourceData.end = end;
    // Stored last: the new record is at the end of the list just as its blocks are at the ends of
    // the arrays, which is the order removeSequenceAt depends on.
    sequences.push_back(std::move(seq));
    return true;
}

bool TSShape::removeSequence(const String& name)
{
    const std::int32_t index = getSequenceIndex(name);
    if (index < 0)
    {
        Con::errorLine("TSShape::removeSequence: Could not find sequence '%s'", name.c_str());
        return false;
    }
    removeSequenceAt(*this, std::size_t(index));
    return true;
}

// ---- Triggers ----------------------------------------------------------------------------------

bool TSShape::addTrigger(const String& seqName, std::int32_t keyframe, std::int32_t state)
{
    const std::int32_t index = getSequenceIndex(seqName);
    if (index < 0)
    {
        Con::errorLine("TSShape::addTrigger: Could not find sequence '%s'", seqName.c_str());
        return false;
    }
    Sequence& seq = sequences[std::size_t(index)];
    if (keyframe < 0 || keyframe >= seq.numKeyframes)
    {
        Con::errorLine("TSShape::addTrigger: Keyframe out of range (0-%d for sequence '%s')", seq.numKeyframes - 1,
                       seqName.c_str());
        return false;
    }
    if (!triggerStateValid("addTrigger", state))
        return false;
    const std::uint32_t encoded = encodeTriggerState(state);
    // The stored start of an empty sequence can't be relied on, as the shifts below pass over it.
    // It is rebuilt from the counts before it: with 2, 0 and 3 triggers, the second sequence
    // starts at 2.
    if (seq.numTriggers == 0)
    {
        seq.firstTrigger = 0;
        for (std::int32_t s = 0; s < index; ++s)
            seq.firstTrigger += sequences[std::size_t(s)].numTriggers;
    }
    // A record read from a file may point outside the trigger array; start and count are cut to
    // what exists so that the insertion point is valid.
    seq.firstTrigger = std::clamp<std::int32_t>(seq.firstTrigger, 0, std::int32_t(triggers.size()));
    seq.numTriggers = std::min<std::int32_t>(seq.numTriggers, std::int32_t(triggers.size()) - seq.firstTrigger);
    // Walks past the triggers that come before or at the keyframe, but not out of the block. The
    // new trigger therefore lands among this sequence's own, and a block sorted by position stays
    // sorted.
    std::int32_t at = seq.firstTrigger;
    const std::int32_t stop = seq.firstTrigger + seq.numTriggers;
    // A file's trigger position need not lie in 0..1: its keyframe is held
    // to the integers.
    while (at < stop && saturatedInt32(float(seq.numKeyframes) * triggers[std::size_t(at)].pos) <= keyframe)
        ++at;
    triggers.insert(triggers.begin() + at, Trigger{encoded, keyframePosition(keyframe, seq.numKeyframes)});
    ++seq.numTriggers;
    // An off trigger marks those of this sequence that share its state bit, itself included.
    // Adding -2 (0x2) turns an on trigger 0x80000002 into 0xC0000002 and is itself stored as
    // 0x40000002. State 0 has no bit and marks nothing.
    if (!(encoded & kTriggerOn))
        for (std::int32_t t = seq.firstTrigger; t < seq.firstTrigger + seq.numTriggers; ++t)
            if (triggers[std::size_t(t)].state & encoded & kTriggerStateMask)
                triggers[std::size_t(t)].state |= kTriggerReverseInvert;
    for (std::size_t later = std::size_t(index) + 1; later < sequences.size(); ++later)
        if (sequences[later].numTriggers > 0)
            ++sequences[later].firstTrigger;
    seq.flags |= MakePath;
    return true;
}

// Removes the first trigger at the keyframe with the given state and moves the later sequences'
// starts back by one. Equal triggers take one call each. When none matches, the shape is unchanged
// and the result is false.
bool TSShape::removeTrigger(const String& seqName, std::int32_t keyframe, std::int32_t state)
{
    const std::int32_t index = getSequenceIndex(seqName);
    if (index < 0)
    {
        Con::errorLine("TSShape::removeTrigger: Could not find sequence '%s'", seqName.c_str());
        return false;
    }
    Sequence& seq = sequences[std::size_t(index)];
    if (keyframe < 0 || keyframe >= seq.numKeyframes)
    {
        Con::errorLine("TSShape::removeTrigger: Keyframe out of range (0-%d for sequence '%s')", seq.numKeyframes - 1,
                       seqName.c_str());
        return false;
    }
    if (!triggerStateValid("removeTrigger", state))
        return false;
    const std::uint32_t encoded = encodeTriggerState(state);
    const std::int32_t first = std::clamp<std::int32_t>(seq.firstTrigger, 0, std::int32_t(triggers.size()));
    const std::int32_t stop = std::min<std::int32_t>(first + seq.numTriggers, std::int32_t(triggers.size()));
    for (std::int32_t t = first; t < stop; ++t)
    {
        const Trigger& trigger = triggers[std::size_t(t)];
        // Adding 0.5 rounds to the nearest keyframe, undoing keyframePosition: with 11 keyframes,
        // 0.3 gives 3.5 and so 3. The reverse flag is masked out because addTrigger may have set
        // it after encoding, and the caller's state doesn't contain it.
        if (saturatedInt32(float(seq.numKeyframes - 1) * trigger.pos + 0.5f) != keyframe ||
            (trigger.state & ~kTriggerReverseInvert) != encoded)
            continue;
        triggers.erase(triggers.begin() + t);
        --seq.numTriggers;
        for (std::size_t later = std::size_t(index) + 1; later < sequences.size(); ++later)
            if (sequences[later].numTriggers > 0)
                --sequences[later].firstTrigger;
        if (seq.numTriggers == 0)
            seq.flags &= ~std::uint32_t(MakePath);
        return true;
    }
    Con::errorLine("TSShape::removeTrigger: Could not find trigger (%d, %d) for sequence '%s'", keyframe,
                   std::int32_t(encoded), seqName.c_str());
    return false;
}

// ---- Blend references and ground motion -----------------------------------------------------

bool TSShape::setSequenceBlend(const String& seqName, bool blend, const String& blendRefSeqName,
                               std::int32_t blendRefFrame)
{
    const std::int32_t index = getSequenceIndex(seqName);
    if (index < 0)
    {
        Con::errorLine("TSShape::setSequenceBlend: Could not find sequence named '%s'", seqName.c_str());
        return false;
    }
    // Returns before the reference is even looked up. Applying the reference to keys already in
    // the wanted form would offset them a second time.
    if (sequences[std::size_t(index)].testFlags(Blend) == blend)
        return true;
    const std::int32_t refIndex = getSequenceIndex(blendRefSeqName);
    if (refIndex < 0)
    {
        Con::errorLine("TSShape::setSequenceBlend: Could not find reference sequence named '%s'",
                       blendRefSeqName.c_str());
        return false;
    }
    const Sequence refSeq = sequences[std::size_t(refIndex)];
    if (blendRefFrame < 0 || blendRefFrame >= refSeq.numKeyframes)
    {
        Con::errorLine("TSShape::setSequenceBlend: Reference frame out of range (0-%d)", refSeq.numKeyframes - 1);
        return false;
    }
    Sequence& seq = sequences[std::size_t(index)];
    if (blend)
        seq.flags |= Blend;
    else
        seq.flags &= ~std::uint32_t(Blend);

    // A node's rotation and translation are changed together through one matrix, so a node with
    // keys in either channel has to be visited. Scale keys are not touched.
    TSIndexSet animated = seq.rotationNodes;
    animated.overlap(seq.translationNodes);
    for (std::int32_t node = animated.start(); node < std::int32_t(nodes.size()); animated.next(node))
    {
        // Computed once per node before its keys are rewritten, so it stays fixed even if the
        // reference is the sequence being edited.
        MatrixF ref = nodeTransformAt(*this, refSeq, node, blendRefFrame);
        // Turning blend on stores inverse(ref) * key, turning it off ref * key. Without rotation,
        // a reference at x = 2 makes a key at x = 5 into 3, and the way back gives 5 again.
        if (blend)
            ref.inverse();
        for (std::int32_t k = 0; k < seq.numKeyframes; ++k)
        {
            MatrixF keyed;
            // The whole transform is built before either channel is written; reading the
            // translation after storing the new rotation would mix old and new values.
            keyed.mul(ref, nodeTransformAt(*this, seq, node, k));
            // Only channels that have keys are written; the change to the other one is dropped.
            // keyAt returns a pointer to const, but the arrays belong to this non-const shape, so
            // writing through the cast is allowed.
            if (seq.rotationNodes.test(node))
                if (const Quat16* key = keyAt(nodeRotations, seq.rotationNodes, seq.baseRotation, seq.numKeyframes,
                                              node, k))
                    const_cast<Quat16&>(*key) = TSShapeEditing::quantise(QuaternionF(keyed));
            if (seq.translationNodes.test(node))
                if (const Point3F* key = keyAt(nodeTranslations, seq.translationNodes, seq.baseTranslation,
                                               seq.numKeyframes, node, k))
                    const_cast<Point3F&>(*key) = keyed.getColumn3F(3);
        }
    }
    // Recorded for both directions, so after turning blend off these still tell which reference
    // was used.
    seq.sourceData.extra = blendRefSeqName;
    seq.sourceData.extraValue = blendRefFrame;
    return true;
}

// Spreads a total movement evenly over the sequence: trans and rot are divided by the number of
// ground frames, and frame i holds i + 1 steps. The block is first resized to fit the duration, in
// both ground arrays alike, and later sequences are moved by the difference.
bool TSShape::setSequenceGroundSpeed(const String& seqName, const Point3F& trans, const Point3F& rot)
{
    const std::int32_t index = getSequenceIndex(seqName);
    if (index < 0)
    {
        Con::errorLine("setSequenceGroundSpeed: Could not find sequence named '%s'", seqName.c_str());
        return false;
    }
    Sequence& seq = sequences[std::size_t(index)];
    // Ten ground frames a second; a duration too long or not a number is capped.
    const float frames = seq.duration * 10.0f;
    // The cap is applied as a float, because converting a float too large for the integer is
    // undefined. The lower bound of 1 keeps the division by m below defined. A duration of 2.57
    // seconds gives 25 frames, one of 0.05 gives 1.
    const std::int32_t wanted =
        std::isnan(frames) ? 1 : std::clamp<std::int32_t>(std::int32_t(std::min(frames, float(kMaxGroundFrames))), 1,
                                                          kMaxGroundFrames);
    if (seq.numGroundFrames <= 0)
    {
        // An empty block starts where the earlier sequences' blocks end.
        seq.numGroundFrames = 0;
        seq.firstGroundFrame = 0;
        for (std::int32_t s = 0; s < index; ++s)
            seq.firstGroundFrame += std::max(0, sequences[std::size_t(s)].numGroundFrames);
    }
    // The shorter array sets the limit, so the indices used below are valid in both.
    const std::int32_t available = std::int32_t(std::min(groundTranslations.size(), groundRotations.size()));
    seq.firstGroundFrame = std::clamp(seq.firstGroundFrame, 0, available);
    seq.numGroundFrames = std::min(seq.numGroundFrames, available - seq.firstGroundFrame);
    // Frames are added or removed at the front of the block, which loses nothing, since the loop
    // below overwrites the block in full. Going from 12 frames to 25 inserts 13.
    const std::int32_t delta = wanted - seq.numGroundFrames;
    if (delta > 0)
    {
        groundTranslations.insert(groundTranslations.begin() + seq.firstGroundFrame, std::size_t(delta), Point3F());
        groundRotations.insert(groundRotations.begin() + seq.firstGroundFrame, std::size_t(delta), Quat16{});
    }
    else if (delta < 0)
    {
        // delta is negative here, so subtracting it moves the end forward: -3 erases the first
        // three frames.
        groundTranslations.erase(groundTranslations.begin() + seq.firstGroundFrame,
                                 groundTranslations.begin() + seq.firstGroundFrame - delta);
        groundRotations.erase(groundRotations.begin() + seq.firstGroundFrame,
                              groundRotations.begin() + seq.firstGroundFrame - delta);
    }
    seq.numGroundFrames += delta;
    for (std::size_t later = std::size_t(index) + 1; later < sequences.size(); ++later)
        sequences[later].firstGroundFrame += delta;

    const float m = float(seq.numGroundFrames);
    const Point3F step(trans.x / m, trans.y / m, trans.z / m);
    QuaternionF stepRot;
    stepRot.setFromEuler(Point3F(rot.x / m, rot.y / m, rot.z / m));
    QuaternionF accumulated = stepRot;
    for (std::int32_t i = 0; i < seq.numGroundFrames; ++i)
    {
        const std::size_t at = std::size_t(seq.firstGroundFrame + i);
        // The first frame already holds one step and the last one the full distance: 5 units over
        // 25 frames run from 0.2 to 5. Multiplying avoids the error that repeated adding would
        // gather.
        groundTranslations[at] = Point3F(step.x * float(i + 1), step.y * float(i + 1), step.z * float(i + 1));
        // Only the stored copy is quantised. The running product stays in full precision, so
        // 16-bit rounding does not build up from frame to frame.
        groundRotations[at] = TSShapeEditing::quantise(accumulated);
        QuaternionF next;
        next.mul(accumulated, stepRot);
        accumulated = next;
    }
    seq.flags |= MakePath;
    return true;
}
