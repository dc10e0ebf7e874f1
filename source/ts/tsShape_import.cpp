// Adding the sequences of a ".dsq" file to a loaded shape. The whole file is
// read and checked into temporaries first, so a refused file leaves the
// shape exactly as it was.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "core/stream/stream.h"
#include "ts/tsShape.h"

namespace
{
// Also sizes the text buffer in readName, which has one byte more for the terminator.
constexpr std::int32_t kMaxNameBytes = 255;

/// Reads and bounds the field reads of one file by the bytes it has left.
class SequenceFileReader
{
public:
    explicit SequenceFileReader(Stream& stream) : mStream(stream) {}

    std::uint32_t left()
    {
        const std::uint32_t size = mStream.getStreamSize();
        const std::uint32_t position = mStream.getPosition();
        // A position at or past the end gives 0, where the unsigned subtraction would wrap.
        return position < size ? size - position : 0;
    }
    /// A count of entries of entrySize bytes that the rest of the file can hold.
    bool readCount(std::int32_t& count, std::uint32_t entrySize)
    {
        // The product is formed in 64 bits so that a huge count cannot wrap into a small one. With
        // 100 bytes left and entries of 12, a count of 8 passes and 9 is refused.
        return mStream.read(&count) && count >= 0 && std::uint64_t(count) * entrySize <= left();
    }
    bool readName(String& name, bool& present)
    {
        std::int32_t length = 0;
        if (!mStream.read(&length) || length < 0 || length > kMaxNameBytes || std::uint32_t(length) > left())
            return false;
        // Presence follows the stored length, not the text: a name that begins with a zero byte is
        // present yet empty.
        present = length > 0;
        char text[kMaxNameBytes + 1] = {};
        if (length && !mStream.read(std::uint32_t(length), text))
            return false;
        // The text ends at the first zero byte, even when the stored length goes on past it.
        name = String(text, std::uint32_t(std::find(text, text + length, '\0') - text));
        return true;
    }
    bool readQuat(Quat16& q)
    {
        return mStream.read(&q.x) && mStream.read(&q.y) && mStream.read(&q.z) && mStream.read(&q.w);
    }
    bool readPoint(Point3F& p) { return mStream.read(&p.x) && mStream.read(&p.y) && mStream.read(&p.z); }
    template <class T, class ReadOne>
    bool readArray(std::vector<T>& out, std::uint32_t entrySize, ReadOne readOne)
    {
        std::int32_t count = 0;
        // The count is checked before the resize, so a damaged file cannot ask for more entries
        // than its remaining bytes could hold.
        if (!readCount(count, entrySize))
            return false;
        out.resize(std::size_t(count));
        for (T& entry : out)
            if (!readOne(entry))
                return false;
        return true;
    }
    // Takes a count the caller has already passed through readCount, because one count in the file
    // serves two arrays in a row. The same goes for readPoints.
    bool readQuats(std::vector<Quat16>& out, std::int32_t count)
    {
        out.resize(std::size_t(count));
        for (Quat16& q : out)
            if (!readQuat(q))
                return false;
        return true;
    }
    bool readPoints(std::vector<Point3F>& out, std::int32_t count)
    {
        out.resize(std::size_t(count));
        for (Point3F& p : out)
            if (!readPoint(p))
                return false;
        return true;
    }
    Stream& stream() { return mStream; }

private:
    Stream& mStream;
};

// Keys as the file holds them, in file node order. The arbitrary rotations and factors are
// parallel arrays of equal length, and so are the two ground arrays. Files before version 22 fill
// only rotations and translations.
struct FileKeys
{
    std::vector<Quat16> rotations;
    std::vector<Point3F> translations;
    std::vector<float> uniformScales;
    std::vector<Point3F> alignedScales;
    std::vector<Quat16> arbitraryRotations;
    std::vector<Point3F> arbitraryFactors;
    std::vector<Point3F> groundTranslations;
    std::vector<Quat16> groundRotations;
};

// The record keeps the file's numbering: its node sets count file nodes and its first trigger
// counts from the file's own trigger list. importSequence translates a copy of it.
struct FileSequence
{
    String name;
    bool named = false;
    TSShape::Sequence record;
};

/// Names the shape has, then those this import adds, without case.
class NameTable
{
public:
    explicit NameTable(const TSShape& shape) : mShape(shape) {}

    std::int32_t find(const String& name) const
    {
        const std::int32_t index = mShape.findNameIndex(name);
        if (index >= 0)
            return index;
        // Added names are numbered after the shape's: with 10 names in the shape, the second added
        // one is 11. The commit must therefore append them in this same order.
        for (std::size_t i = 0; i < mAdded.size(); ++i)
            if (mAdded[i].equal(name, String::NoCase))
                return std::int32_t(mShape.names.size() + i);
        return -1;
    }
    /// The text, or its underscored form, when either is known; else -1.
    std::int32_t lookUp(const String& name, String& underscored) const
    {
        const std::int32_t index = find(name);
        if (index >= 0)
            return index;
        // Reached only when the plain text is unknown, so underscored is filled only then: "run
        // fast" is tried again as "run_fast". A caller that gets -1 can use it as the name to add.
        std::string text(name.c_str());
        std::replace(text.begin(), text.end(), ' ', '_');
        underscored = String(text.c_str());
        return find(underscored);
    }
    std::int32_t add(const String& name)
    {
        // Does not look for duplicates; the caller calls lookUp first.
        mAdded.push_back(name);
        return std::int32_t(mShape.names.size() + mAdded.size() - 1);
    }
    const std::vector<String>& added() const { return mAdded; }

private:
    const TSShape& mShape;
    std::vector<String> mAdded;
};

/// Whether the file holds the k keys of every mapped member of the set.
bool trackFits(std::size_t sourceSize, const TSIndexSet& fileSet, const std::vector<std::int32_t>& nodeMap,
               std::int64_t keyframes)
{
    // The keys lie member after member, and count(i) gives the number of members before i. With 5
    // keyframes and the set {0, 2, 3}, node 3 has two members before it and needs 5 * 3 = 15 keys
    // in the source.
    for (std::size_t i = 0; i < nodeMap.size(); ++i)
        if (nodeMap[i] >= 0 && fileSet.test(std::int32_t(i)) &&
            keyframes * (fileSet.count(std::int32_t(i)) + 1) > std::int64_t(sourceSize))
            return false;
    return true;
}

/// Copies k keys per mapped member from the file's track order into the
/// shape's; false when a source range lies outside the file's keys.
template <class T>
bool copyTrack(const std::vector<T>& source, std::vector<T>& target, std::size_t targetBase,
               const TSIndexSet& fileSet, const TSIndexSet& newSet, const std::vector<std::int32_t>& nodeMap,
               std::int64_t keyframes)
{
    for (std::size_t i = 0; i < nodeMap.size(); ++i)
    {
        const std::int32_t s = nodeMap[i];
        if (s < 0 || !fileSet.test(std::int32_t(i)))
            continue;
        // Both ends are placed by rank in their own set. Say file nodes 1 and 4 map to shape nodes
        // 7 and 3, with 5 keyframes: node 4 is second in the file and first in the shape, so its
        // keys go from 5 to targetBase, and those of node 1 from 0 to targetBase + 5.
        const std::int64_t from = keyframes * fileSet.count(std::int32_t(i));
        const std::int64_t to = std::int64_t(targetBase) + keyframes * newSet.count(s);
        // Tested before any iterator is formed. The target must already have been grown to its new
        // size, or the copy is refused here.
        if (from + keyframes > std::int64_t(source.size()) || to + keyframes > std::int64_t(target.size()))
            return false;
        // If two file nodes map to the same shape node, the later one overwrites the keys of the
        // earlier.
        std::copy(source.begin() + from, source.begin() + from + keyframes, target.begin() + to);
    }
    return true;
}
} // namespace

bool TSShape::importSequence(Stream& stream, const String& path)
{
    SequenceFileReader in(stream);
    // The whole word is the version: a word with its top bit set is a very
    // new version, not a negative one.
    std::uint32_t versionWord = 0;
    if (!stream.read(&versionWord))
    {
        Con::errorLine("Sequence import failed:  bad sequence file '%s'.", path.c_str());
        return false;
    }
    // Compared as unsigned, before the cast below, so a word with the top bit set is refused here
    // and does not turn up as a negative version.
    if (versionWord > std::uint32_t(smMostRecentVersion))
    {
        Con::errorLine("Sequence import failed:  shape exporter newer than running executable.");
        return false;
    }
    const auto version = std::int32_t(versionWord);
    if (version < smOldestVersion)
    {
        Con::errorLine("Sequence import failed:  deprecated version (%i).", version);
        return false;
    }

    // Returns false so that a refusal is a single statement. It is used only ahead of the commit
    // at the end, while the shape is still untouched.
    const auto fail = [&path]()
    {
        Con::errorLine("Sequence import failed:  bad sequence file '%s'.", path.c_str());
        return false;
    };

    // File nodes and their shape nodes.
    NameTable nameTable(*this);
    std::int32_t fileNodeCount = 0;
    // Each name takes at least the four bytes of its length, which bounds the count by the file's
    // size. The second limit keeps the node numbers, which are used as members of index sets, in
    // range.
    if (!in.readCount(fileNodeCount, 4) || fileNodeCount > smMaxNodesOrObjects)
        return fail();
    // -1 marks a file node without a counterpart in the shape; its keys are left out of the sets,
    // the checks and the copies below.
    std::vector<std::int32_t> nodeMap(std::size_t(fileNodeCount), -1);
    for (std::int32_t& mapped : nodeMap)
    {
        String name, underscored;
        bool present = false;
        if (!in.readName(name, present))
            return fail();
        // A name no node has is not kept; an empty one stands for the first unnamed node.
        const std::int32_t index = present ? nameTable.lookUp(name, underscored) : -1;
        mapped = present && index < 0 ? -1 : findNode(index);
    }

    std::int32_t ignored = 0;
    // Two words that are read only to move the stream past them.
    if (!stream.read(&ignored) || !stream.read(&ignored))
        return fail();

    FileKeys keys;
    if (version >= 22)
    {
        std::int32_t count = 0;
        const auto quat = [&in](Quat16& q) { return in.readQuat(q); };
        const auto point = [&in](Point3F& p) { return in.readPoint(p); };
        const auto number = [&stream](float& f) { return stream.read(&f); };
        // The reads follow the order of the file and must not be rearranged: arbitrary scales
        // store rotations before factors, ground frames translations before rotations. The 20
        // bytes for these pairs are 8 for a rotation and 12 for a point.
        if (!in.readArray(keys.rotations, 8, quat) || !in.readArray(keys.translations, 12, point) ||
            !in.readArray(keys.uniformScales, 4, number) || !in.readArray(keys.alignedScales, 12, point) ||
            !in.readCount(count, 20) || !in.readQuats(keys.arbitraryRotations, count) ||
            !in.readPoints(keys.arbitraryFactors, count) || !in.readCount(count, 20) ||
            !in.readPoints(keys.groundTranslations, count) || !in.readQuats(keys.groundRotations, count))
            return fail();
    }
    else
    {
        std::int32_t count = 0;
        // Files before version 22 have one count for both tracks and store each rotation next to
        // its translation, so the two arrays end up equally long.
        if (!in.readCount(count, 20))
            return fail();
        keys.rotations.resize(std::size_t(count));
        keys.translations.resize(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i)
            if (!in.readQuat(keys.rotations[std::size_t(i)]) ||
                !in.readPoint(keys.translations[std::size_t(i)]))
                return fail();
    }

    std::int32_t sequenceCount = 0;
    // The entry size here only bounds the resize; a file that ends inside a record is caught by
    // the reads of the loop below.
    if (!stream.read(&ignored) || !in.readCount(sequenceCount, 8))
        return fail();
    std::vector<FileSequence> fileSequences(static_cast<std::size_t>(sequenceCount));
    for (FileSequence& entry : fileSequences)
        if (!in.readName(entry.name, entry.named) || !entry.record.read(stream, version, false))
            return fail();

    std::int32_t triggerCount = 0;
    // A trigger is a state and a position, eight bytes together. They stay in the file's order,
    // since sequences refer to them by position.
    if (!in.readCount(triggerCount, 8))
        return fail();
    std::vector<Trigger> fileTriggers(static_cast<std::size_t>(triggerCount));
    for (Trigger& trigger : fileTriggers)
        if (!stream.read(&trigger.state) || !stream.read(&trigger.pos))
            return fail();

    // Build the additions into copies of the key arrays.
    std::vector<Quat16> newRotations = nodeRotations;
    std::vector<Point3F> newTranslations = nodeTranslations;
    std::vector<float> newUniformScales = nodeUniformScales;
    std::vector<Point3F> newAlignedScales = nodeAlignedScales;
    std::vector<Quat16> newArbitraryRotations = nodeArbitraryScaleRots;
    std::vector<Point3F> newArbitraryFactors = nodeArbitraryScaleFactors;
    std::vector<Quat16> newGroundRotations = groundRotations;
    std::vector<Point3F> newGroundTranslations = groundTranslations;
    // Shifts the ground frames of files before version 22, which are looked up among the node
    // keys. With 100 rotations in the shape, 20 file nodes and a first ground frame of 50, the
    // frames start at 100 - 20 + 50 = 130.
    const std::int64_t legacyBase = version < 22 ? -std::int64_t(fileNodeCount) : 0;
    const std::int64_t rotationBase = std::int64_t(nodeRotations.size()) + legacyBase;
    const std::int64_t translationBase = std::int64_t(nodeTranslations.size()) + legacyBase;
    // Newer ground keys are appended as a block, so frame n of the file becomes the old size plus
    // n. Older files get their first frame after the main loop.
    const std::int64_t groundBase = version >= 22 ? std::int64_t(groundTranslations.size()) : 0;
    if (version >= 22)
    {
        newGroundTranslations.insert(newGroundTranslations.end(), keys.groundTranslations.begin(),
                                     keys.groundTranslations.end());
        newGroundRotations.insert(newGroundRotations.end(), keys.groundRotations.begin(),
                                  keys.groundRotations.end());
    }

    std::vector<Sequence> added;
    added.reserve(fileSequences.size());
    for (FileSequence& entry : fileSequences)
    {
        // Works on a copy because the file's node sets in entry.record are still needed by
        // trackFits and copyTrack after the shape's sets are built.
        Sequence sequence = entry.record;
        String underscored;
        // An unnamed sequence keeps -1. An unknown name is added in its underscored form, and at
        // once, so a later sequence of the same name in this file finds it and shares the index.
        std::int32_t nameIndex = entry.named ? nameTable.lookUp(entry.name, underscored) : -1;
        if (entry.named && nameIndex < 0)
            nameIndex = nameTable.add(underscored);
        sequence.nameIndex = nameIndex;
        // Held in 64 bits so that the products with member counts below do not wrap.
        const std::int64_t k = sequence.numKeyframes;
        if (k < 0)
            return fail();

        // The bases are taken before the arrays grow, so they point at the first key this sequence
        // is about to add.
        sequence.baseRotation = std::int32_t(newRotations.size());
        sequence.baseTranslation = std::int32_t(newTranslations.size());
        // At most one kind of scale is used, and uniform wins over aligned, aligned over
        // arbitrary, if several flags are set.
        const bool uniform = sequence.testFlags(UniformScale);
        const bool aligned = !uniform && sequence.testFlags(AlignedScale);
        const bool arbitrary = !uniform && !aligned && sequence.testFlags(ArbitraryScale);
        // Files before version 22 bring no scale keys, so their scale flags lead to no base, no
        // growth and no scale nodes.
        const bool scaled = version >= 22 && (uniform || aligned || arbitrary);
        if (scaled)
            sequence.baseScale = std::int32_t(uniform   ? newUniformScales.size()
                                              : aligned ? newAlignedScales.size()
                                                        : newArbitraryFactors.size());

        // The sets are rebuilt in shape numbering. Two file nodes that map to the same shape node
        // set one bit and so take up one track.
        TSIndexSet rotationSet, translationSet, scaleSet;
        for (std::size_t i = 0; i < nodeMap.size(); ++i)
        {
            const std::int32_t s = nodeMap[i];
            if (s < 0)
                continue;
            if (entry.record.translationNodes.test(std::int32_t(i)))
                translationSet.set(s);
            if (entry.record.rotationNodes.test(std::int32_t(i)))
                rotationSet.set(s);
            if (scaled && entry.record.scaleNodes.test(std::int32_t(i)))
                scaleSet.set(s);
        }
        // Checked before growing, so that the growth is bounded by the file's keys.
        const TSIndexSet& fileScales = entry.record.scaleNodes;
        // Arbitrary scale reads two arrays for every key, so the shorter one sets the limit.
        const std::size_t scaleKeys =
            !scaled   ? 0
            : uniform ? keys.uniformScales.size()
            : aligned ? keys.alignedScales.size()
                      : std::min(keys.arbitraryRotations.size(), keys.arbitraryFactors.size());
        if (!trackFits(keys.translations.size(), entry.record.translationNodes, nodeMap, k) ||
            !trackFits(keys.rotations.size(), entry.record.rotationNodes, nodeMap, k) ||
            (scaled && !trackFits(scaleKeys, fileScales, nodeMap, k)))
            return fail();
        // Adds k keys for each member of the set: 3 nodes with 5 keyframes add 15. The count up to
        // MaxIndices is the size of the whole set.
        const auto grow = [k](auto& array, const TSIndexSet& set)
        { array.resize(array.size() + std::size_t(k) * std::size_t(set.count(TSIndexSet::MaxIndices))); };
        grow(newTranslations, translationSet);
        grow(newRotations, rotationSet);
        bool ok = copyTrack(keys.translations, newTranslations, std::size_t(sequence.baseTranslation),
                            entry.record.translationNodes, translationSet, nodeMap, k) &&
                  copyTrack(keys.rotations, newRotations, std::size_t(sequence.baseRotation),
                            entry.record.rotationNodes, rotationSet, nodeMap, k);
        // One baseScale, taken from the factors, serves both arrays. This relies on the shape's
        // arbitrary rotations and factors being equally long, and growing them by the same set
        // keeps them so.
        if (scaled && arbitrary)
        {
            grow(newArbitraryRotations, scaleSet);
            grow(newArbitraryFactors, scaleSet);
            ok = ok &&
                 copyTrack(keys.arbitraryRotations, newArbitraryRotations, std::size_t(sequence.baseScale),
                           entry.record.scaleNodes, scaleSet, nodeMap, k) &&
                 copyTrack(keys.arbitraryFactors, newArbitraryFactors, std::size_t(sequence.baseScale),
                           entry.record.scaleNodes, scaleSet, nodeMap, k);
        }
        else if (scaled && aligned)
        {
            grow(newAlignedScales, scaleSet);
            ok = ok && copyTrack(keys.alignedScales, newAlignedScales, std::size_t(sequence.baseScale),
                                 entry.record.scaleNodes, scaleSet, nodeMap, k);
        }
        else if (scaled)
        {
            grow(newUniformScales, scaleSet);
            ok = ok && copyTrack(keys.uniformScales, newUniformScales, std::size_t(sequence.baseScale),
                                 entry.record.scaleNodes, scaleSet, nodeMap, k);
        }
        if (!ok)
            return fail();
        // From here on the sequence refers to shape nodes. scaleSet is empty when no scale was
        // read, whatever the file's record said.
        sequence.rotationNodes = rotationSet;
        sequence.translationNodes = translationSet;
        sequence.scaleNodes = scaleSet;

        // The file's triggers go in after the shape's: with 12 in the shape, a first trigger of 3
        // becomes 15. The range is checked below in the file's own numbering.
        const std::int64_t firstTrigger = std::int64_t(sequence.firstTrigger) + std::int64_t(triggers.size());
        const std::int64_t firstGround = std::int64_t(sequence.firstGroundFrame) + groundBase;
        if (sequence.firstTrigger < 0 || sequence.numTriggers < 0 ||
            std::int64_t(sequence.firstTrigger) + sequence.numTriggers > triggerCount ||
            sequence.firstGroundFrame < 0 || sequence.numGroundFrames < 0)
            return fail();
        sequence.firstTrigger = std::int32_t(firstTrigger);
        sequence.firstGroundFrame = std::int32_t(firstGround);
        // The end is compared with the array that already includes this file's ground keys. Ranges
        // of older files are checked in the pass after this loop.
        if (version >= 22 &&
            firstGround + sequence.numGroundFrames > std::int64_t(newGroundTranslations.size()))
            return fail();
        // Called once the node sets are in shape numbering, not on the record as read.
        sequence.computeDirtyFlags();
        added.push_back(sequence);
    }

    // Older files have no ground arrays, so their frames are copied out of the node keys. The pass
    // waits for all sequences because a range may reach any key added above, and it is checked
    // against the final sizes.
    if (version < 22)
    {
        for (Sequence& sequence : added)
        {
            const std::int64_t translationFrom = std::int64_t(sequence.firstGroundFrame) + translationBase;
            const std::int64_t rotationFrom = std::int64_t(sequence.firstGroundFrame) + rotationBase;
            const std::int64_t count = sequence.numGroundFrames;
            // Taken before the insertion, so it is where this sequence's frames will start. A
            // sequence without ground frames gets it as well, as the start of an empty range.
            const std::int32_t first = std::int32_t(newGroundTranslations.size());
            if (count > 0)
            {
                // Both ranges are tested before the iterators are formed; the start can be
                // negative because of the shift by the file's node count.
                if (translationFrom < 0 || rotationFrom < 0 ||
                    translationFrom + count > std::int64_t(newTranslations.size()) ||
                    rotationFrom + count > std::int64_t(newRotations.size()))
                    return fail();
                newGroundTranslations.insert(newGroundTranslations.end(),
                                             newTranslations.begin() + translationFrom,
                                             newTranslations.begin() + translationFrom + count);
                newGroundRotations.insert(newGroundRotations.end(), newRotations.begin() + rotationFrom,
                                          newRotations.begin() + rotationFrom + count);
            }
            sequence.firstGroundFrame = first;
        }
    }

    // Everything checked: commit.
    names.insert(names.end(), nameTable.added().begin(), nameTable.added().end());
    // These arrays already hold the shape's old keys followed by the new ones, so they replace the
    // members whole, and the bases of existing sequences stay valid.
    nodeRotations = std::move(newRotations);
    nodeTranslations = std::move(newTranslations);
    nodeUniformScales = std::move(newUniformScales);
    nodeAlignedScales = std::move(newAlignedScales);
    nodeArbitraryScaleRots = std::move(newArbitraryRotations);
    nodeArbitraryScaleFactors = std::move(newArbitraryFactors);
    groundRotations = std::move(newGroundRotations);
    groundTranslations = std::move(newGroundTranslations);
    // Appended at the end, so existing sequence numbers do not move. The triggers below must go to
    // the end too, as the first triggers were computed from the old size.
    sequences.insert(sequences.end(), added.begin(), added.end());
    triggers.insert(triggers.end(), fileTriggers.begin(), fileTriggers.end());
    // Comes last, when the names, keys, sequences and triggers are all in place.
    rebuildTables();
    return true;
}
