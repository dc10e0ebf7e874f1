// The ".dts" shape file: a version word, one block split into a 32-bit, a
// 16-bit and an 8-bit part, then the sequences and the material list.
// Versions 19 to 26 are read (older layouts converted on the fly); 26 is
// written. Every count, range and index is checked once, here, so the rest
// of the shape code can trust a loaded shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "core/stream/stream.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapeStream.h"
#include "ts/tsSkinMesh.h"

namespace
{
// Loads a shape from a stream and writes one back out. TSShape::read takes the raw block, the
// sequences and the material list, then runs assemble over the same block twice: once to count the
// storage needed, once to fill the allocated data block. releaseShapeData empties the shared
// tables between the passes. checkReferences follows the filling pass, when the arrays and meshes
// it compares exist, and rebuildTables comes last. assemble and writeBlock walk the same field
// order, with a guard after the same groups, so a change to one needs the matching change in the
// other.
constexpr const char* kBadShapeFile = "Error: bad shape file.";

// ---- Index sets and sequences -------------------------------------------------------

bool readIndexSet(Stream& stream, TSIndexSet& set)
{
    // Cleared first because the file stores words only up to its count; the words past it must
    // read as zero even when the set held something before.
    set.clearAll();
    std::int32_t ignored = 0, count = 0;
    // The first word is read and dropped; writeIndexSet puts a zero there. The count is tested
    // before any setWord call, so w stays below MaxWords.
    if (!stream.read(&ignored) || !stream.read(&count) || count < 0 || count > TSIndexSet::MaxWords)
        return false;
    for (std::int32_t w = 0; w < count; ++w)
    {
        std::uint32_t word = 0;
        if (!stream.read(&word))
            return false;
        set.setWord(w, word);
    }
    return true;
}

// Stores the set without its trailing zero words. A set whose last non-zero word is word 2 writes
// a zero, the count 3 and three words; an empty set writes two zeros and no words.
bool writeIndexSet(Stream& stream, const TSIndexSet& set)
{
    std::int32_t count = 0;
    for (std::int32_t w = 0; w < TSIndexSet::MaxWords; ++w)
        if (set.word(w))
            count = w + 1;
    bool ok = stream.write(std::int32_t(0)) && stream.write(count);
    for (std::int32_t w = 0; w < count; ++w)
        ok = ok && stream.write(set.word(w));
    return ok;
}

/// Copies count elements of T (a whole number of units of U) from a part.
template <class T, class U>
void copyUnits(std::vector<T>& out, const U* data, std::uint32_t count)
{
    out.resize(count);
    // With a count of zero, data() may be null, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (count)
        std::memcpy(static_cast<void*>(out.data()), data, std::size_t(count) * sizeof(T));
}

// Reads count records straight from the 32-bit part into a plain vector. This is for arrays that
// live outside the data block; placeWords is the counterpart for the fixed tables.
template <class T>
[[nodiscard]] bool readWords(TSBlockReader& reader, std::vector<T>& out, std::int32_t count)
{
    static_assert(sizeof(T) % 4 == 0, "whole words");
    const std::uint32_t* data = nullptr;
    // The word count is formed in 64 bits, so a large count reaches the reader's own test
    // unwrapped. 100 records of 12 bytes ask for 300 words.
    if (!reader.words(std::uint64_t(count) * (sizeof(T) / 4), data))
        return false;
    copyUnits(out, data, count);
    return true;
}

// A Quat16 is four 16-bit units, so these come from the 16-bit part and advance a different
// position than the translations read around them.
[[nodiscard]] bool readQuats(TSBlockReader& reader, std::vector<Quat16>& out, std::int32_t count)
{
    const std::uint16_t* data = nullptr;
    if (!reader.halves(std::uint64_t(count) * 4u, data))
        return false;
    copyUnits(out, data, count);
    return true;
}

/// A fixed table of count elements (value-initialised): counted during the
/// sizing pass and taken from the data block by the filling pass. Either
/// pass lets go of the storage the table held before.
template <class T>
void placeTable(TSShapeData& data, bool sizing, TSShapeArray<T>& out, std::size_t count, std::size_t room)
{
    out.clear();
    out.shrink_to_fit();
    // room can exceed count: the derived tables pass a count of 0 and their later size as room, so
    // that the block is sized for what they will hold in the end.
    if (sizing)
        data.count(room, sizeof(T), alignof(T));
    // Reserving the full room before the resize takes the storage in one piece; growing step by
    // step would ask for more than the sizing pass counted.
    out.reserve(room);
    out.resize(count);
}

// Copies in both passes, not just the filling one, because assemble reads details and sub-shape
// ranges back while it is still sizing.
template <class T, class U>
void placeUnits(TSShapeData& data, bool sizing, TSShapeArray<T>& out, const U* units, std::uint32_t count)
{
    placeTable(data, sizing, out, count, count);
    if (count)
        std::memcpy(static_cast<void*>(out.data()), units, std::size_t(count) * sizeof(T));
}

// Reads count records of T from the 32-bit part into a fixed table. The reader moves on by the
// same amount in both passes, which keeps the two walks over the block identical.
template <class T>
[[nodiscard]] bool placeWords(TSBlockReader& reader, TSShapeData& data, bool sizing, TSShapeArray<T>& out,
                              std::int32_t count)
{
    static_assert(sizeof(T) % 4 == 0, "whole words");
    const std::uint32_t* words = nullptr;
    if (!reader.words(std::uint64_t(count) * (sizeof(T) / 4), words))
        return false;
    placeUnits(data, sizing, out, words, std::uint32_t(count));
    return true;
}

// The 16-bit counterpart of placeWords, four units to a rotation.
[[nodiscard]] bool placeQuats(TSBlockReader& reader, TSShapeData& data, bool sizing, TSShapeArray<Quat16>& out,
                              std::int32_t count)
{
    const std::uint16_t* halves = nullptr;
    if (!reader.halves(std::uint64_t(count) * 4u, halves))
        return false;
    placeUnits(data, sizing, out, halves, std::uint32_t(count));
    return true;
}

// An index of -1 is accepted and stands for no name. With 3 names, -1 to 2 pass and 3 fails.
bool nameInRange(std::int32_t nameIndex, std::size_t names)
{
    return nameIndex >= -1 && nameIndex < std::int64_t(names);
}

// Tests first to first + count against an array of the given size, in 64 bits so that the sum
// cannot wrap. First 3 with count 2 fits a size of 5, and first 4 does not. A count of zero or
// less passes whatever first is, so callers that must turn down negative counts test for them
// separately.
bool rangeFits(std::int64_t first, std::int64_t count, std::size_t size)
{
    return count <= 0 || (first >= 0 && first + count <= std::int64_t(size));
}
} // namespace

// Reads one sequence in the field order of its version and fills in what older layouts lack. Each
// step is skipped once ok is false, so a failed read can leave fields partly set; TSShape::read
// then discards the sequence. With readNameIndex false, nameIndex keeps the value it had.
bool TSShape::Sequence::read(Stream& stream, std::int32_t version, bool readNameIndex)
{
    bool ok = true;
    if (readNameIndex)
        ok = stream.read(&nameIndex);
    flags = 0;
    if (ok && version >= 22)
        ok = stream.read(&flags);
    ok = ok && stream.read(&numKeyframes) && stream.read(&duration);
    // Before version 22 there is no flags word, just three bytes. A blend byte of 1, a cyclic byte
    // of 0 and a path byte of 1 give Blend | MakePath.
    if (ok && version < 22)
    {
        std::uint8_t blend = 0, cyclic = 0, path = 0;
        ok = stream.read(&blend) && stream.read(&cyclic) && stream.read(&path);
        flags |= (blend ? Blend : 0u) | (cyclic ? Cyclic : 0u) | (path ? MakePath : 0u);
    }
    ok = ok && stream.read(&priority) && stream.read(&firstGroundFrame) && stream.read(&numGroundFrames);
    if (ok && version >= 22)
        ok = stream.read(&baseRotation) && stream.read(&baseTranslation) && stream.read(&baseScale);
    else if (ok)
    {
        ok = stream.read(&baseRotation);
        // Older files have one base for both tracks, since a node state held a rotation and a
        // translation together. The node set is shared below for the same reason, and scale is
        // left out.
        baseTranslation = baseRotation;
        baseScale = 0;
    }
    ok = ok && stream.read(&baseObjectState) && stream.read(&baseDecalState) && stream.read(&firstTrigger) &&
         stream.read(&numTriggers) && stream.read(&reserved);
    ok = ok && readIndexSet(stream, rotationNodes);
    if (ok && version >= 22)
        ok = readIndexSet(stream, translationNodes) && readIndexSet(stream, scaleNodes);
    else if (ok)
    {
        translationNodes = rotationNodes;
        scaleNodes.clearAll();
    }
    // Two sets are read here and dropped. They must still be consumed, or the visibility, frame
    // and material frame sets would be read from the wrong place; write stores two empty sets in
    // their stead.
    TSIndexSet legacy;
    ok = ok && readIndexSet(stream, legacy) && readIndexSet(stream, legacy);
    ok = ok && readIndexSet(stream, visibilityObjects) && readIndexSet(stream, frameObjects) &&
         readIndexSet(stream, materialFrameObjects);
    computeDirtyFlags();
    return ok;
}

// Writes the layout that read takes for version 22 and later, name index included. The order of
// the fields and of the eight sets is the file format, so it has to match read exactly.
bool TSShape::Sequence::write(Stream& stream) const
{
    bool ok = stream.write(nameIndex) && stream.write(flags) && stream.write(numKeyframes) &&
              stream.write(duration) && stream.write(priority) && stream.write(firstGroundFrame) &&
              stream.write(numGroundFrames) && stream.write(baseRotation) && stream.write(baseTranslation) &&
              stream.write(baseScale) && stream.write(baseObjectState) && stream.write(baseDecalState) &&
              stream.write(firstTrigger) && stream.write(numTriggers) && stream.write(reserved);
    const TSIndexSet empty;
    // The two empty entries hold the place of the pair of sets that read discards.
    for (const TSIndexSet* set : {&rotationNodes, &translationNodes, &scaleNodes, &empty, &empty,
                                  &visibilityObjects, &frameObjects, &materialFrameObjects})
        ok = ok && writeIndexSet(stream, *set);
    return ok;
}

// ---- Reading -------------------------------------------------------------------------

bool TSShape::read(Stream& stream)
{
    std::uint32_t versionWord = 0;
    if (!stream.read(&versionWord))
    {
        Con::errorLine("%s", kBadShapeFile);
        return false;
    }
    // The format version is read from the low byte of the low half; the
    // exporter's is the high half.
    const std::int32_t version = std::int32_t(versionWord & 0xffu);
    // The signed shift keeps the sign of the exporter's half, and write shifts it back up. A word
    // of 0x007B001A gives exporter version 123 and format version 26.
    exporterVersion = std::int32_t(versionWord) >> 16;
    if (version > smVersion)
    {
        Con::errorLine(
            "Error: attempt to load a version %i dts-shape, can currently only load version %i and "
            "before.",
            version, smVersion);
        return false;
    }
    if (version < smOldestVersion)
    {
        Con::errorLine("... Shape with old version.");
        return false;
    }
    // Kept on the shape because the version is otherwise gone once loading ends.
    readVersion = version;

    std::uint32_t total = 0, start16 = 0, start8 = 0;
    // All three values count 32-bit words from the start of the block: its length, where the
    // 16-bit part begins and where the 8-bit part begins. The tests put the parts in order inside
    // the block; equal values mean an empty part.
    if (!stream.read(&total) || !stream.read(&start16) || !stream.read(&start8) ||
        stream.getStatus() != Stream::Ok || start16 > start8 || start8 > total)
    {
        Con::errorLine("%s", kBadShapeFile);
        return false;
    }
    // Read in bounded steps, so a huge word count costs no more memory than
    // the bytes that are really there.
    std::vector<std::uint32_t> block;
    // 1u << 18 words is 1 MiB a step. A word count claiming gigabytes in a short file fails on the
    // first step the stream cannot fill, with about one step more allocated than was read.
    constexpr std::uint32_t kStepWords = 1u << 18;
    for (std::uint32_t done = 0; done < total;)
    {
        const std::uint32_t step = std::min(kStepWords, total - done);
        block.resize(std::size_t(done) + step);
        if (!stream.read(step * 4u, block.data() + done))
        {
            Con::errorLine("%s", kBadShapeFile);
            return false;
        }
        done += step;
    }
    // An empty block gets one word so that data() points at something. The readers are still given
    // total, which stays 0, so they see no words to read.
    if (block.empty())
        block.push_back(0);

    // The sequences come after the block in the file but are read before it is assembled, because
    // assemble rewrites their bases for older versions.
    std::int32_t numSequences = 0;
    if (!stream.read(&numSequences) || numSequences < 0)
    {
        Con::errorLine("%s", kBadShapeFile);
        return false;
    }
    sequences.clear();
    // The vector grows one sequence at a time instead of reserving numSequences, so a huge count
    // ends at the first read that fails and not in a huge allocation.
    for (std::int32_t i = 0; i < numSequences; ++i)
    {
        Sequence sequence;
        if (!sequence.read(stream, version) || sequence.numKeyframes < 0)
        {
            Con::errorLine("%s", kBadShapeFile);
            return false;
        }
        // The end is the last frame's index: 30 keyframes give an end of 29 and a total of 30. An
        // empty sequence gets an end of -1.
        sequence.sourceData.end = sequence.numKeyframes - 1;
        sequence.sourceData.total = sequence.numKeyframes;
        sequences.push_back(std::move(sequence));
    }
    // The list directly follows the sequences in the stream. Its read result is dropped, so a
    // failure reported there does not stop the shape from loading.
    materialList = std::make_unique<TSMaterialList>();
    (void)materialList->read(stream, version);

    // The first pass over the block only counts the data block's size; the
    // block is then allocated once and the second pass copies into it.
    releaseShapeData();
    {
        TSBlockReader sizing(block.data(), total, start16, start8, version);
        shapeData.beginSizing();
        if (!assemble(sizing, true))
        {
            Con::errorLine("%s", kBadShapeFile);
            // The reason is null when a step returned false without calling fail, hence the
            // fallback text.
            Con::warnLine("TSShape::read - %s", sizing.getReason() ? sizing.getReason() : "bad data");
            return false;
        }
    }
    // The sizing pass left its own copies in the fixed tables. They are let go before the block is
    // allocated, so that the filling pass places them afresh.
    releaseShapeData();
    shapeData.allocateBlock();
    // A new reader starts again at the front of all three parts, with none of the sizing reader's
    // positions or state.
    TSBlockReader reader(block.data(), total, start16, start8, version);
    // References are checked after the filling pass because the sizing pass keeps no meshes, and
    // the conversion of old skins adds objects at its very end.
    if (!assemble(reader, false) || !checkReferences(reader))
    {
        Con::errorLine("%s", kBadShapeFile);
        Con::warnLine("TSShape::read - %s", reader.getReason() ? reader.getReason() : "bad data");
        return false;
    }
    rebuildTables();
    return true;
}

// Empties the meshes and the tables placed in the data block. read calls it before sizing, to drop
// an earlier load, and again between the two passes.
void TSShape::releaseShapeData()
{
    // Meshes read before live in the block too, and go before it does.
    for (TSMesh* mesh : meshes)
        deleteMesh(mesh);
    meshes.clear();
    const auto release = [](auto& table)
    {
        table.clear();
        // clear alone would keep the capacity, and with it the table's hold on its old storage.
        table.shrink_to_fit();
    };
    release(nodes);
    release(defaultRotations);
    release(defaultTranslations);
    release(objects);
    release(objectStates);
    release(subShapeFirstNode);
    release(subShapeNumNodes);
    release(subShapeFirstObject);
    release(subShapeNumObjects);
    release(subShapeFirstTranslucentObject);
    release(details);
    release(alphaIn);
    release(alphaOut);
}

// Walks the block once, in file order. With sizing true it counts storage and keeps no mesh; with
// sizing false it fills the allocated block and also makes the changes that must happen just once,
// namely those to the sequences and the old skins. Both passes must ask for storage for the same
// tables, or the size counted would not match what is used.
bool TSShape::assemble(TSBlockReader& reader, bool sizing)
{
    const std::int32_t version = reader.getVersion();
    std::int32_t numNodes = 0, numObjects = 0, numDecals = 0, numSubShapes = 0, numLegacyMaterials = 0;
    std::int32_t numNodeRots = 0, numNodeTrans = 0, numUniformScales = 0, numAlignedScales = 0;
    std::int32_t numArbitraryScales = 0, numGroundFrames = 0, numObjectStates = 0, numDecalStates = 0;
    std::int32_t numTriggers = 0, numDetails = 0, numMeshes = 0, numSkins = 0, numNames = 0;
    std::int32_t storedSmallestSize = 0;
    if (!reader.readCount(numNodes) || !reader.readCount(numObjects) || !reader.readCount(numDecals) ||
        !reader.readCount(numSubShapes) || !reader.readCount(numLegacyMaterials))
        return false;
    if (numNodes > smMaxNodesOrObjects || numObjects > smMaxNodesOrObjects)
        return reader.fail("too many nodes or objects");
    if (version >= 22)
    {
        if (!reader.readCount(numNodeRots) || !reader.readCount(numNodeTrans) ||
            !reader.readCount(numUniformScales) || !reader.readCount(numAlignedScales) ||
            !reader.readCount(numArbitraryScales))
            return false;
    }
    else
    {
        // Older files give one number of node states that includes a default state per node. With
        // 10 nodes and 30 states, 20 keyframe rotations and 20 translations follow the defaults.
        // Fewer states than nodes would make that difference negative.
        std::int32_t numNodeStates = 0;
        if (!reader.readCount(numNodeStates))
            return false;
        if (numNodeStates < numNodes)
            return reader.fail("fewer node states than nodes");
        numNodeRots = numNodeTrans = numNodeStates - numNodes;
    }
    if (version >= 24 && !reader.readCount(numGroundFrames))
        return false;
    // The second argument is the least number of words a record takes, which bounds the count by
    // the data present. A detail is 7 words in older files and 13 in version 26; the exact amount
    // is asked for when the details are read.
    if (!reader.readCount(numObjectStates) || !reader.readCount(numDecalStates) ||
        !reader.readCount(numTriggers) || !reader.readCount(numDetails, 7) || !reader.readCount(numMeshes, 1))
        return false;
    // Every mesh slot and skin takes at least one word: the cap on what
    // their tables allocate.
    if (version < 23 && !reader.readCount(numSkins, 1))
        return false;
    if (!reader.readCount(numNames) || !reader.read(storedSmallestSize) || !reader.read(smallestVisibleDL) ||
        !reader.guard())
        return false;
    smallestVisibleSize = float(storedSmallestSize);
    // A name takes at least its terminating zero byte, so there cannot be more names than bytes
    // left.
    if (std::uint32_t(numNames) > reader.bytesLeft())
        return reader.fail("count exceeds data");

    const std::uint32_t* words = nullptr;
    if (!reader.read(radius) || !reader.read(tubeRadius) || !reader.words(9, words))
        return false;
    // The nine words are the center, three floats, followed by the bounds, six floats.
    std::memcpy(static_cast<void*>(&center), words, 12);
    std::memcpy(static_cast<void*>(&bounds), words + 3, 24);
    if (!reader.guard())
        return false;

    // These sizes are 5, 6, 3 and 2 words, the same multipliers writeBlock uses. A field added to
    // one of these structs changes the file layout, and this stops the build.
    static_assert(sizeof(Node) == 20 && sizeof(Object) == 24 && sizeof(ObjectState) == 12 &&
                      sizeof(Trigger) == 8,
                  "records are read as whole words");
    TSShapeData& data = shapeData;
    if (!placeWords(reader, data, sizing, nodes, numNodes) || !reader.guard() ||
        !placeWords(reader, data, sizing, objects, numObjects) || !reader.guard())
        return false;
    // Decal records, five words each, are stepped over: the second call overwrites words, which
    // then points at the legacy material records.
    if (!reader.words(std::uint64_t(numDecals) * 5u, words) || !reader.guard() ||
        !reader.words(std::uint64_t(numLegacyMaterials) * 5u, words))
        return false;
    // The legacy material records are kept with the other fixed tables,
    // though nothing reads them.
    const std::size_t legacyMaterialBytes = std::size_t(numLegacyMaterials) * 20u;
    if (sizing)
        data.count(legacyMaterialBytes, 1, 4);
    else if (legacyMaterialBytes)
        if (void* room = data.take(legacyMaterialBytes, 4))
            std::memcpy(room, words, legacyMaterialBytes);
    if (!reader.guard())
        return false;
    // Two per-sub-shape lists have no table any more. They are read into this scratch vector to
    // keep the position right, and writeBlock stores zeros for them.
    std::vector<std::int32_t> legacyWords;
    if (!placeWords(reader, data, sizing, subShapeFirstNode, numSubShapes) ||
        !placeWords(reader, data, sizing, subShapeFirstObject, numSubShapes) ||
        !readWords(reader, legacyWords, numSubShapes) || !reader.guard() ||
        !placeWords(reader, data, sizing, subShapeNumNodes, numSubShapes) ||
        !placeWords(reader, data, sizing, subShapeNumObjects, numSubShapes) ||
        !readWords(reader, legacyWords, numSubShapes) || !reader.guard())
        return false;
    // Derived per sub-shape and per detail by rebuildTables: their room is
    // held in the block now, filled later.
    placeTable(data, sizing, subShapeFirstTranslucentObject, 0, std::size_t(numSubShapes));

    // Rotations come from the 16-bit part and translations from the 32-bit part, so what matters
    // is the order within a part: defaults before keyframes in both. writeBlock writes all
    // rotations first and still matches.
    if (!placeQuats(reader, data, sizing, defaultRotations, numNodes) ||
        !readQuats(reader, nodeRotations, numNodeRots) ||
        !placeWords(reader, data, sizing, defaultTranslations, numNodes) ||
        !readWords(reader, nodeTranslations, numNodeTrans) || !reader.guard())
        return false;
    // Versions below 22 store no scales. Without the clear, an earlier load's values would remain.
    nodeUniformScales.clear();
    nodeAlignedScales.clear();
    nodeArbitraryScaleFactors.clear();
    nodeArbitraryScaleRots.clear();
    if (version >= 22 && (!readWords(reader, nodeUniformScales, numUniformScales) ||
                          !readWords(reader, nodeAlignedScales, numAlignedScales) ||
                          !readWords(reader, nodeArbitraryScaleFactors, numArbitraryScales) ||
                          !readQuats(reader, nodeArbitraryScaleRots, numArbitraryScales) || !reader.guard()))
        return false;
    groundTranslations.clear();
    groundRotations.clear();
    if (version >= 24 && (!readWords(reader, groundTranslations, numGroundFrames) ||
                          !readQuats(reader, groundRotations, numGroundFrames) || !reader.guard()))
        return false;
    // Left to the filling pass because it changes the sequences in place; doing it in both passes
    // would subtract numNodes twice.
    if (version < 22 && !sizing)
    {
        // Old files keep ground frames among the node keyframes, which then
        // count the default transforms too.
        for (Sequence& sequence : sequences)
        {
            // The default transforms were split off above, so the index drops by numNodes. With 10
            // nodes, a firstGroundFrame of 34 and 5 frames, keyframes 24 to 28 are copied out. A
            // negative count copies nothing here and is turned down later by checkReferences.
            const std::int64_t first = std::int64_t(sequence.firstGroundFrame) - numNodes;
            if (!rangeFits(first, sequence.numGroundFrames, nodeTranslations.size()) ||
                !rangeFits(first, sequence.numGroundFrames, nodeRotations.size()))
                return reader.fail("ground frames past the keyframes");
            const std::size_t previous = groundTranslations.size();
            for (std::int32_t k = 0; k < sequence.numGroundFrames; ++k)
            {
                groundTranslations.push_back(nodeTranslations[std::size_t(first) + k]);
                groundRotations.push_back(nodeRotations[std::size_t(first) + k]);
            }
            // Tested before subtracting, since a base near INT32_MIN would overflow a signed
            // integer.
            if (sequence.baseRotation < INT32_MIN + numNodes ||
                sequence.baseTranslation < INT32_MIN + numNodes)
                return reader.fail("keyframe base out of range");
            sequence.baseRotation -= numNodes;
            sequence.baseTranslation -= numNodes;
            // The sequence now points into the ground arrays instead of the keyframes. If the
            // first sequence copied 5 frames, the second one's begin at 5.
            sequence.firstGroundFrame = static_cast<std::int32_t>(previous);
            sequence.baseScale = 0;
        }
    }

    // Decal states, one word each, are read past and not kept.
    if (!placeWords(reader, data, sizing, objectStates, numObjectStates) || !reader.guard() ||
        !reader.words(std::uint32_t(numDecalStates), words) || !reader.guard() ||
        !readWords(reader, triggers, numTriggers) || !reader.guard())
        return false;

    const std::uint32_t detailWords = version >= 26 ? 13u : 7u;
    if (!reader.words(std::uint64_t(numDetails) * detailWords, words))
        return false;
    placeTable(data, sizing, details, std::size_t(numDetails), std::size_t(numDetails));
    // alphaIn and alphaOut hold one value per detail in the end but stay empty here; only their
    // room is taken.
    placeTable(data, sizing, alphaIn, 0, std::size_t(numDetails));
    placeTable(data, sizing, alphaOut, 0, std::size_t(numDetails));
    for (std::int32_t i = 0; i < numDetails; ++i)
    {
        Detail& d = details[i];
        // For older files this copies the first 7 of the 13 words. The other six fields are set
        // just below, so none keeps a leftover value.
        std::memcpy(static_cast<void*>(&d), words + std::size_t(i) * detailWords, detailWords * 4u);
        if (version < 26)
        {
            d.dim = d.dl = d.equatorSteps = d.polarSteps = d.includePoles = 0;
            d.polarAngle = 0.0f;
            // With a negative sub-shape number, older files pack these settings into
            // objectDetailNum. From the low bit up the fields take 7, 6, 6, 4, 8 and 1 bits. A
            // word of 0x20100210 gives 16 equator steps, 4 polar steps, angle 0, dl 2, dim 64 and
            // no poles. The value is taken as unsigned so that the shift by 31 yields 0 or 1.
            if (d.subShapeNum < 0)
            {
                const std::uint32_t packed = std::uint32_t(d.objectDetailNum);
                d.equatorSteps = std::int32_t(packed & 0x7f);
                d.polarSteps = std::int32_t((packed >> 7) & 0x3f);
                d.polarAngle = float((packed >> 13) & 0x3f) * 0.024543693f;
                d.dl = std::int32_t((packed >> 19) & 0x0f);
                d.dim = std::int32_t((packed >> 23) & 0xff);
                d.includePoles = std::int32_t(packed >> 31);
            }
        }
        // A NaN compares false with everything, so it would upset any choice of detail by size.
        if (!std::isfinite(d.size))
            return reader.fail("detail size is not a number");
        // One error value that is zero or above 10000 resets both to -1. An averageError of 0.5
        // with a maxError of 0 ends as -1 and -1.
        if (d.averageError == 0.0f || d.averageError > 10000.0f || d.maxError == 0.0f ||
            d.maxError > 10000.0f)
            d.averageError = d.maxError = -1.0f;
    }
    if (!reader.guard())
        return false;
    updateDetailLookup();

    // Mesh slots of detail levels left unloaded are read and dropped; every
    // dropped record of a type goes into the reader's one mesh of that type,
    // so nothing of it stays. Each kept mesh owns its arrays.
    const std::int32_t skip = std::min(TSShapeInstance::smNumSkipLoadDetails, smallestVisibleDL);
    std::vector<bool> skipped(std::size_t(numMeshes), false);
    // checkReferences has not run yet, so the detail index and its sub-shape number are tested
    // here before they index anything. If they do not fit, no slot is skipped.
    if (skip >= 1 && std::size_t(skip) < details.size() && details[skip].subShapeNum >= 0 &&
        std::size_t(details[skip].subShapeNum) < subShapeFirstObject.size())
    {
        const Detail& level = details[skip];
        const std::int32_t firstObject = subShapeFirstObject[level.subShapeNum];
        const std::int32_t endObject = firstObject + subShapeNumObjects[level.subShapeNum];
        for (std::int32_t slot = 0; slot < numMeshes; ++slot)
            for (std::size_t o = 0; o < objects.size(); ++o)
            {
                const Object& obj = objects[o];
                if (slot < obj.startMeshIndex ||
                    std::int64_t(slot) >= std::int64_t(obj.startMeshIndex) + obj.numMeshes)
                    continue;
                const std::int32_t object = std::int32_t(o);
                // Objects before the level's sub-shape lose all their meshes, and objects inside
                // it lose those below the level's own detail number. With objectDetailNum 2 and
                // startMeshIndex 6, slots 6 and 7 are dropped and 8 onward stay. Objects after the
                // sub-shape keep theirs.
                skipped[slot] = object < firstObject ||
                                (object < endObject && slot - obj.startMeshIndex < level.objectDetailNum);
                // The first object that covers the slot decides; a slot that no object covers is
                // not skipped.
                break;
            }
    }
    reader.resetShared(std::uint32_t(std::max(numMeshes, numSkins)));
    for (std::int32_t i = 0; i < numMeshes; ++i)
    {
        std::uint32_t type = 0;
        if (!reader.read(type))
            return false;
        reader.setCurrentSlot(i);
        bool ok = true;
        TSMesh* mesh =
            TSMesh::readMesh(reader, type, skipped[i] || type == TSMesh::DecalMeshType, ok, &data);
        if (!ok)
            return false;
        // An entry is added for every slot, dropped ones included, so startMeshIndex in the object
        // records still points at the right mesh.
        if (!sizing)
            meshes.push_back(mesh);
    }
    if (!reader.guard())
        return false;

    names.clear();
    for (std::int32_t i = 0; i < numNames; ++i)
    {
        const std::uint8_t* start = nullptr;
        const std::uint32_t left = reader.bytesLeft();
        std::uint32_t length = 0;
        // Peek for the terminator, then take the text with it.
        const std::uint8_t* probe = nullptr;
        // Asking for zero bytes returns the current place in the 8-bit part without moving on.
        if (!reader.bytes(0, probe))
            return false;
        while (length < left && probe[length] != 0)
            ++length;
        // Also covers no bytes left at all: length and left are then both 0, and probe is not
        // read.
        if (length == left)
            return reader.fail("name without terminator");
        // One byte more than the text, so that the next name starts past the terminator. "Root"
        // takes 5 bytes.
        if (!reader.bytes(length + 1, start))
            return false;
        names.push_back(String(reinterpret_cast<const char*>(start)));
    }
    if (!reader.guard())
        return false;

    // Before version 23, skins are stored after the names and apart from the object meshes, with a
    // first skin and a number of skins for each detail.
    if (version < 23)
    {
        std::vector<std::int32_t> detailFirstSkin, detailNumSkins;
        if (!readWords(reader, detailFirstSkin, numDetails) ||
            !readWords(reader, detailNumSkins, numDetails) || !reader.guard())
            return false;
        reader.resetShared(std::uint32_t(numSkins));
        // Skins before the first one of the skipped-to detail are dropped. With first skins 0, 3
        // and 5 and a skip of 1, skins 0 to 2 go. The clamp keeps a negative or too large skip
        // inside the list, and without details nothing is dropped.
        const std::int32_t firstLoaded =
            numDetails > 0 ? detailFirstSkin[std::size_t(std::clamp(skip, 0, numDetails - 1))] : 0;
        const std::int32_t firstSkinSlot = static_cast<std::int32_t>(meshes.size());
        for (std::int32_t j = 0; j < numSkins; ++j)
        {
            reader.setCurrentSlot(j);
            bool ok = true;
            TSMesh* skin = TSMesh::readMesh(reader, TSMesh::SkinMeshType, j < firstLoaded, ok, &shapeData);
            if (!ok)
                return false;
            if (!sizing)
                meshes.push_back(skin);
        }
        if (!reader.guard())
            return false;
        // The conversion needs the skins in meshes, so it waits for the filling pass. It runs last
        // because it adds objects and moves object state indices that the steps above rely on.
        if (!sizing && !objects.empty() && numMeshes > 0 && numSkins > 0 &&
            !convertLegacySkins(firstSkinSlot, detailFirstSkin, detailNumSkins))
            return reader.fail("skin objects past the counts");
    }
    return true;
}

// Turns the skins at the end of meshes into ordinary objects. Each round of the outer loop builds
// one object by taking the first unclaimed skin of every detail, until none is left or none can be
// placed. It returns false if the added objects would overflow a sub-shape count or a sequence
// base.
bool TSShape::convertLegacySkins(std::int32_t firstSkinSlot, const std::vector<std::int32_t>& detailFirstSkin,
                                 const std::vector<std::int32_t>& detailNumSkins)
{
    std::vector<TSMesh*> skins(meshes.begin() + firstSkinSlot, meshes.end());
    const std::int32_t numSkins = static_cast<std::int32_t>(skins.size());
    std::int32_t present = 0;
    for (TSMesh* skin : skins)
        present += skin ? 1 : 0;
    std::vector<TSMesh*> slots;
    const std::int32_t oldObjects = static_cast<std::int32_t>(objects.size());
    while (present > 0)
    {
        Object obj;
        obj.nameIndex = 0;
        obj.numMeshes = 0;
        obj.nodeIndex = -1;
        obj.nextSibling = -1;
        obj.startMeshIndex = firstSkinSlot + static_cast<std::int32_t>(slots.size());
        const std::size_t objectStart = slots.size();
        bool placed = false;
        for (std::size_t d = 0; d < details.size(); ++d)
        {
            const std::int32_t first = detailFirstSkin[d];
            TSMesh* found = nullptr;
            // A negative first skin means there is nothing to search in this detail. The 64-bit
            // index keeps first plus count from wrapping, and the numSkins test ends a range that
            // runs too far.
            if (first >= 0)
                for (std::int64_t j = first; j < std::int64_t(first) + detailNumSkins[d] && j < numSkins; ++j)
                    if (skins[std::size_t(j)])
                    {
                        found = skins[std::size_t(j)];
                        // Claimed skins become null in this list, so no later detail or object
                        // takes them again.
                        skins[std::size_t(j)] = nullptr;
                        break;
                    }
            // A null is stored too, because an object's mesh number is its detail number: a skin
            // found at detail 2 must sit in slot 2.
            slots.push_back(found);
            ++obj.numMeshes;
            if (found)
            {
                placed = true;
                --present;
            }
        }
        // Empty slots at the end carry nothing and are trimmed. Skin, null, skin, null becomes
        // three slots; the null in the middle stays.
        while (slots.size() > objectStart && !slots.back())
        {
            slots.pop_back();
            --obj.numMeshes;
        }
        if (obj.numMeshes > 0)
            objects.push_back(obj);
        // A skin in no detail's range cannot be placed: stop rather than loop.
        if (!placed)
            break;
    }
    // Claimed skins were set to null above, so the skins left to delete here are those that found
    // no place.
    for (TSMesh* skin : skins)
        deleteMesh(skin);
    // The skin slots are replaced by the new layout, which starts at the same index that
    // startMeshIndex was counted from. It can be longer than before, because of the nulls between
    // skins.
    meshes.resize(std::size_t(firstSkinSlot));
    meshes.insert(meshes.end(), slots.begin(), slots.end());
    const std::int32_t added = static_cast<std::int32_t>(objects.size()) - oldObjects;
    // Counts the file gave that the new objects would carry past their range
    // make the file bad, not wrap.
    const auto grows = [added](std::int32_t value) { return std::int64_t(value) + added <= INT32_MAX; };
    if ((subShapeNumObjects.size() == 1 && !grows(subShapeNumObjects[0])) ||
        std::any_of(sequences.begin(), sequences.end(),
                    [&](const Sequence& sequence) { return !grows(sequence.baseObjectState); }))
        return false;
    // The new objects sit at the end of the object list, so a single sub-shape can take them in by
    // raising its count.
    if (subShapeNumObjects.size() == 1)
        subShapeNumObjects[0] += added;
    // The state table begins with one default state per object, so the new states go right after
    // the old objects' ones. The min keeps the position valid when the file has fewer states than
    // objects, which checkReferences turns down later.
    objectStates.insert(objectStates.begin() +
                            std::min<std::size_t>(std::size_t(oldObjects), objectStates.size()),
                        std::size_t(added), ObjectState());
    // The keyframe states moved up by the same amount. With 4 old objects and 2 added, the new
    // states are 4 and 5, and a base of 4 becomes 6.
    for (Sequence& sequence : sequences)
        sequence.baseObjectState += added;
    return true;
}

// Compares the indices and ranges of the filled shape with the final array sizes. It changes
// nothing in the shape; the reader serves just to record the reason for a failure.
bool TSShape::checkReferences(TSBlockReader& reader) const
{
    const std::size_t nameCount = names.size();
    // A parent must come before its child, or be -1 for none. That rules out cycles and lets a
    // single forward pass over the nodes meet parents first.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nameInRange(nodes[i].nameIndex, nameCount) || nodes[i].parentIndex < -1 ||
            nodes[i].parentIndex >= std::int64_t(i))
            return reader.fail("bad node record");
    for (const Object& obj : objects)
        if (!nameInRange(obj.nameIndex, nameCount) || obj.nodeIndex < -1 ||
            obj.nodeIndex >= std::int64_t(nodes.size()) || obj.numMeshes < 0 || obj.startMeshIndex < 0 ||
            std::int64_t(obj.startMeshIndex) + obj.numMeshes > std::int64_t(meshes.size()))
            return reader.fail("bad object record");
    // Tested again although assemble tested the file's count, since converting old skins can have
    // added objects.
    if (objects.size() > std::size_t(smMaxNodesOrObjects))
        return reader.fail("too many objects");
    // rangeFits passes a count of zero or less with any start, so negative counts and negative
    // starts are tested on their own.
    for (std::size_t s = 0; s < subShapeFirstNode.size(); ++s)
        if (!rangeFits(subShapeFirstNode[s], subShapeNumNodes[s], nodes.size()) || subShapeNumNodes[s] < 0 ||
            !rangeFits(subShapeFirstObject[s], subShapeNumObjects[s], objects.size()) ||
            subShapeNumObjects[s] < 0 || subShapeFirstNode[s] < 0 || subShapeFirstObject[s] < 0)
            return reader.fail("sub-shape range past its arrays");
    // The first states are the objects' defaults, one each, so there must be at least as many
    // states as objects.
    if (objectStates.size() < objects.size())
        return reader.fail("fewer object states than objects");
    for (const Detail& d : details)
        if (!nameInRange(d.nameIndex, nameCount) || d.subShapeNum >= std::int64_t(subShapeFirstNode.size()) ||
            (d.subShapeNum >= 0 && d.objectDetailNum < 0))
            return reader.fail("bad detail record");
    for (const Sequence& s : sequences)
    {
        if (!nameInRange(s.nameIndex, nameCount) || s.numKeyframes < 0)
            return reader.fail("bad sequence record");
        for (const TSIndexSet* set : {&s.rotationNodes, &s.translationNodes, &s.scaleNodes})
            if (set->end() > std::int32_t(nodes.size()))
                return reader.fail("sequence animates a node that does not exist");
        // One state record serves an object's visibility, frame and material frame together, so an
        // object in several of these sets still takes one state per keyframe. The union is
        // therefore what gets counted.
        TSIndexSet animatedObjects = s.visibilityObjects;
        animatedObjects.overlap(s.frameObjects);
        animatedObjects.overlap(s.materialFrameObjects);
        if (animatedObjects.end() > std::int32_t(objects.size()))
            return reader.fail("sequence animates an object that does not exist");
        const std::int64_t k = s.numKeyframes;
        const std::int64_t scaled = s.scaleNodes.count(TSIndexSet::MaxIndices) * k;
        // Each animated node has one entry per keyframe from the base on. 3 rotating nodes over 10
        // keyframes need 30 rotations, so a base of 5 needs at least 35 in the array.
        bool fits = rangeFits(s.baseRotation, s.rotationNodes.count(TSIndexSet::MaxIndices) * k,
                              nodeRotations.size()) &&
                    rangeFits(s.baseTranslation, s.translationNodes.count(TSIndexSet::MaxIndices) * k,
                              nodeTranslations.size()) &&
                    rangeFits(s.baseObjectState, animatedObjects.count(TSIndexSet::MaxIndices) * k,
                              objectStates.size()) &&
                    rangeFits(s.firstTrigger, s.numTriggers, triggers.size()) &&
                    rangeFits(s.firstGroundFrame, s.numGroundFrames, groundTranslations.size()) &&
                    rangeFits(s.firstGroundFrame, s.numGroundFrames, groundRotations.size());
        // The flags choose which scale arrays baseScale points into, in this order when several
        // are set. Arbitrary scale needs a rotation and a factor for each entry, so both arrays
        // are tested.
        if (s.flags & ArbitraryScale)
            fits = fits && rangeFits(s.baseScale, scaled, nodeArbitraryScaleRots.size()) &&
                   rangeFits(s.baseScale, scaled, nodeArbitraryScaleFactors.size());
        else if (s.flags & AlignedScale)
            fits = fits && rangeFits(s.baseScale, scaled, nodeAlignedScales.size());
        else if (s.flags & UniformScale)
            fits = fits && rangeFits(s.baseScale, scaled, nodeUniformScales.size());
        if (!fits || s.numTriggers < 0 || s.numGroundFrames < 0)
            return reader.fail("sequence range past its arrays");
    }
    // Bone indices are tested here because the node count is not part of a mesh record. Null slots
    // are stepped over.
    for (const TSMesh* mesh : meshes)
        if (mesh && mesh->getMeshType() == TSMesh::SkinMeshType)
            for (std::int32_t node : static_cast<const TSSkinMesh*>(mesh)->batchData.nodeIndices)
                if (node < 0 || node >= std::int64_t(nodes.size()))
                    return reader.fail("skin bone names a node that does not exist");
    return true;
}

// ---- Writing -------------------------------------------------------------------------

void TSShape::writeBlock(TSBlockWriter& writer)
{
    // The counts follow the order in which assemble reads them for the newest version. The three
    // zeros stand for decals, legacy materials and decal states, and there is no skin count
    // because skins are ordinary meshes from version 23 on.
    writer.write(std::int32_t(nodes.size()));
    writer.write(std::int32_t(objects.size()));
    writer.write(std::int32_t(0));
    writer.write(std::int32_t(subShapeFirstNode.size()));
    writer.write(std::int32_t(0));
    writer.write(std::int32_t(nodeRotations.size()));
    writer.write(std::int32_t(nodeTranslations.size()));
    writer.write(std::int32_t(nodeUniformScales.size()));
    writer.write(std::int32_t(nodeAlignedScales.size()));
    writer.write(std::int32_t(nodeArbitraryScaleFactors.size()));
    writer.write(std::int32_t(groundTranslations.size()));
    writer.write(std::int32_t(objectStates.size()));
    writer.write(std::int32_t(0));
    writer.write(std::int32_t(triggers.size()));
    writer.write(std::int32_t(details.size()));
    writer.write(std::int32_t(meshes.size()));
    writer.write(std::int32_t(names.size()));
    // The file holds this size as an integer, so a fraction is lost: 2.7 is written as 2.
    writer.write(truncToInt32(smallestVisibleSize));
    writer.write(smallestVisibleDL);
    writer.guard();

    writer.write(radius);
    writer.write(tubeRadius);
    writer.writeWords(&center, 3);
    writer.writeWords(&bounds, 6);
    writer.guard();
    writer.writeWords(nodes.data(), std::uint32_t(nodes.size() * 5));
    writer.guard();
    writer.writeWords(objects.data(), std::uint32_t(objects.size() * 6));
    writer.guard();
    // The decal and legacy material sections are empty, but their guards are still expected by the
    // reader.
    writer.guard();
    writer.guard();
    const std::size_t subShapes = subShapeFirstNode.size();
    const std::vector<std::int32_t> zeros(subShapes, 0);
    writer.writeWords(subShapeFirstNode.data(), std::uint32_t(subShapes));
    writer.writeWords(subShapeFirstObject.data(), std::uint32_t(subShapes));
    writer.writeWords(zeros.data(), std::uint32_t(subShapes));
    writer.guard();
    writer.writeWords(subShapeNumNodes.data(), std::uint32_t(subShapes));
    writer.writeWords(subShapeNumObjects.data(), std::uint32_t(subShapes));
    writer.writeWords(zeros.data(), std::uint32_t(subShapes));
    writer.guard();

    // Writes the units one by one to the 16-bit part, in the order x, y, z, w that the reader
    // copies straight into a Quat16.
    const auto writeQuats = [&](const auto& quats)
    {
        for (const Quat16& q : quats)
            for (std::int16_t unit : {q.x, q.y, q.z, q.w})
                writer.write16(std::uint16_t(unit));
    };
    writeQuats(defaultRotations);
    writeQuats(nodeRotations);
    writer.writeWords(defaultTranslations.data(), std::uint32_t(defaultTranslations.size() * 3));
    writer.writeWords(nodeTranslations.data(), std::uint32_t(nodeTranslations.size() * 3));
    writer.guard();
    writer.writeWords(nodeUniformScales.data(), std::uint32_t(nodeUniformScales.size()));
    writer.writeWords(nodeAlignedScales.data(), std::uint32_t(nodeAlignedScales.size() * 3));
    writer.writeWords(nodeArbitraryScaleFactors.data(), std::uint32_t(nodeArbitraryScaleFactors.size() * 3));
    writeQuats(nodeArbitraryScaleRots);
    writer.guard();
    writer.writeWords(groundTranslations.data(), std::uint32_t(groundTranslations.size() * 3));
    writeQuats(groundRotations);
    writer.guard();
    writer.writeWords(objectStates.data(), std::uint32_t(objectStates.size() * 3));
    writer.guard();
    // This guard closes the empty decal state section.
    writer.guard();
    writer.writeWords(triggers.data(), std::uint32_t(triggers.size() * 2));
    writer.guard();
    static_assert(sizeof(Detail) == 52, "details are 13 file words");
    writer.writeWords(details.data(), std::uint32_t(details.size() * 13));
    writer.guard();

    for (std::size_t i = 0; i < meshes.size(); ++i)
    {
        // A mesh that no object's range covers is written as an empty slot. The slot itself must
        // remain, since the start indices of the objects count slots.
        bool covered = false;
        for (const Object& obj : objects)
            covered = covered || (std::int64_t(i) >= obj.startMeshIndex &&
                                  std::int64_t(i) < std::int64_t(obj.startMeshIndex) + obj.numMeshes);
        TSMesh* mesh = meshes[i];
        if (!mesh || !covered)
        {
            writer.write(std::uint32_t(TSMesh::NullMeshType));
            continue;
        }
        // The type word is written here and not by writeData, just as assemble reads it before
        // calling readMesh.
        writer.write(mesh->getMeshType());
        mesh->writeData(writer);
    }
    writer.guard();
    // The length plus one includes the terminating zero, which is how the reader finds the end of
    // a name.
    for (const String& name : names)
        writer.writeBytes(name.c_str(), name.length() + 1);
    writer.guard();
}

void TSShape::write(Stream& stream)
{
    (void)stream.write((std::uint32_t(exporterVersion) << 16) | std::uint32_t(smMostRecentVersion));
    // The parts are gathered in memory first, because their sizes go into the stream ahead of
    // their contents.
    TSBlockWriter writer;
    writeBlock(writer);
    const std::uint32_t w32 = std::uint32_t(writer.part32().size());
    // Sizes are in whole 32-bit words, rounded up: 5 halves take 3 words and 9 bytes take 3 words.
    // The two starts written next follow from them, so the order of the parts has to stay 32, 16,
    // 8.
    const std::uint32_t w16 = std::uint32_t((writer.part16().size() + 1) / 2);
    const std::uint32_t w8 = std::uint32_t((writer.part8().size() + 3) / 4);
    (void)stream.write(w32 + w16 + w8);
    (void)stream.write(w32);
    (void)stream.write(w32 + w16);
    (void)stream.write(w32 * 4u, writer.part32().data());
    // The buffer is zero-filled to whole words, so the padding has a defined value and the next
    // part begins where the header says.
    std::vector<std::uint8_t> padded(std::size_t(w16) * 4u, 0);
    if (!writer.part16().empty())
        std::memcpy(static_cast<void*>(padded.data()), writer.part16().data(), writer.part16().size() * 2u);
    (void)stream.write(std::uint32_t(padded.size()), padded.data());
    // assign sets the whole buffer to zero again; a resize would leave bytes of the 16-bit part in
    // the padding.
    padded.assign(std::size_t(w8) * 4u, 0);
    if (!writer.part8().empty())
        std::memcpy(static_cast<void*>(padded.data()), writer.part8().data(), writer.part8().size());
    (void)stream.write(std::uint32_t(padded.size()), padded.data());
    (void)stream.write(std::int32_t(sequences.size()));
    for (const Sequence& sequence : sequences)
        (void)sequence.write(stream);
    // A shape without materials still writes an empty list, because read looks for one after the
    // sequences.
    if (materialList)
        (void)materialList->write(stream);
    else
        (void)TSMaterialList().write(stream);
}
