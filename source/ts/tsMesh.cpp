/*
 * Turns mesh records of a shape stream into mesh objects and back. Reading picks a class from the
 * type code, places the object in the shape's data block or on the heap, fills its arrays, checks
 * the indices and derives the tangents, which are not stored. On the way the stored primitives are
 * regrouped into fewer, longer ones. Writing first pulls the vertices back out of the packed
 * vertex array when there is one, then reorders triangle lists for the vertex cache and emits the
 * newest layout. Normals are packed to one byte through a single table of 256 directions shared by
 * packing and unpacking.
 */
#include "ts/tsMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <meshoptimizer.h>

#include "console/console.h"
#include "gfx/gfxDevice.h"
#include "platform/platformLibrary.h"
#include "ts/tsShape.h"
#include "ts/tsShapeStream.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"

// Consulted by readBase for each record. When false, every stored primitive keeps its own entry,
// except strips and fans of fewer than three indices, which are dropped.
bool TSMesh::sJoinStrips = true;

// ---- Vertex array block --------------------------------------------------------

std::uint8_t* TSMesh::TSMeshVertexArray::allocate(std::size_t bytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment: 50 bytes become 64. A
    // request for 0 bytes still takes a block of 16, so a null result means only that the
    // allocation failed.
    const std::size_t rounded = (bytes + 15u) & ~std::size_t(15u);
    auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(16, rounded ? rounded : 16));
    if (block)
        std::memset(block, 0, rounded ? rounded : 16);
    return block;
}

TSMesh::TSMesh() = default;
TSMesh::~TSMesh() = default;

// ---- Packed normals --------------------------------------------------------------

namespace
{
/// 256 unit vectors; the rows the file format fixes are set, the others
/// spread evenly over the sphere.
struct MeshNormalTable
{
    Point3F entries[256];

    // Lays the directions along a spiral from the top of the sphere to the bottom, then overwrites
    // the fixed rows. The order matters, as the loop fills all 256 rows.
    MeshNormalTable()
    {
        // The golden angle in radians; turning by it at each step keeps neighbouring rings from
        // lining up.
        const float golden = 2.39996323f;
        for (std::int32_t i = 0; i < 256; ++i)
        {
            // Heights are the middles of 256 equal slices, from 255/256 at i = 0 to -255/256 at i
            // = 255, so no entry sits exactly on a pole.
            const float z = 1.0f - (2.0f * float(i) + 1.0f) / 256.0f;
            // The max keeps a rounding error from putting a negative number under the root.
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            entries[i] = Point3F(r * std::cos(golden * float(i)), r * std::sin(golden * float(i)), z);
        }
        entries[0] = Point3F(0.565061f, -0.270644f, -0.779396f);
        entries[1] = Point3F(-0.309804f, -0.731114f, 0.607860f);
        entries[2] = Point3F(-0.867412f, 0.472957f, 0.154619f);
        entries[3] = Point3F(-0.757488f, 0.498188f, -0.421925f);
        entries[128] = Point3F(0.130241f, 0.991080f, 0.028245f);
        entries[255] = Point3F(0.194979f, -0.059120f, 0.979024f);
    }
};

// The table is built on the first call and shared from then on, so a packed byte always unpacks
// through the entries it was chosen from.
const MeshNormalTable& meshNormalTable()
{
    static const MeshNormalTable sTable;
    return sTable;
}
} // namespace

// Tries every entry and takes the one with the largest dot product, which for a unit normal is the
// smallest angle. On a tie the lower index wins, because the comparison is strict. A normal
// holding NaN never compares greater and gives 0.
std::uint8_t TSMesh::packNormal(const Point3F& normal)
{
    const MeshNormalTable& table = meshNormalTable();
    float best = -1e31f;
    std::uint8_t bestIndex = 0;
    for (std::int32_t i = 0; i < 256; ++i)
    {
        const float dot = mDot(normal, table.entries[i]);
        if (dot > best)
        {
            best = dot;
            bestIndex = static_cast<std::uint8_t>(i);
        }
    }
    return bestIndex;
}

// The entry count must stay a power of two, because pack masks the hash with the size minus one.
// The used flag starts false so that a zero normal does not match a fresh entry, whose bits are
// zero as well.
TSMesh::NormalPacker::NormalPacker() : mEntries(4096, Entry{{0, 0, 0}, 0, false}) {}

// A cache in front of packNormal with one place per hash value: a different normal falling on the
// same place replaces the old one. Collisions therefore cost time but never change the result.
std::uint8_t TSMesh::NormalPacker::pack(const Point3F& normal)
{
    // The key is the exact bit pattern, so 0.0 and -0.0 are different keys that are each searched
    // once.
    std::uint32_t bits[3];
    std::memcpy(bits, &normal, sizeof(bits));
    const std::uint32_t hash = (bits[0] * 0x9E3779B1u) ^ (bits[1] * 0x85EBCA77u) ^ (bits[2] * 0xC2B2AE3Du);
    // The mask keeps the low 12 bits of 4096 places; folding the upper bits down first lets them
    // take part in the choice.
    Entry& entry = mEntries[(hash ^ (hash >> 15)) & (mEntries.size() - 1)];
    if (!entry.used || std::memcmp(entry.bits, bits, sizeof(bits)) != 0)
    {
        std::memcpy(entry.bits, bits, sizeof(bits));
        entry.packed = packNormal(normal);
        entry.used = true;
    }
    return entry.packed;
}

const Point3F& TSMesh::unpackNormal(std::uint8_t packed)
{
    return meshNormalTable().entries[packed];
}

// ---- Reading ---------------------------------------------------------------------

namespace
{

/// One stored primitive before the rearrangement.
struct StoredPrimitive
{
    // Start and count refer to the stored index list. readBase checks both against its length
    // before anything is copied.
    std::int32_t start;
    std::int32_t count;
    std::uint32_t materialWord;
};

/// Groups stored primitives by material word and 64K block and joins the
/// strips of a group into one (or keeps each one alone without joining).
void rearrangePrimitives(const std::vector<StoredPrimitive>& stored,
                         const std::vector<std::uint32_t>& storedIndices, bool join,
                         std::vector<MeshPrimitive>& outPrims, std::vector<std::uint32_t>& outIndices)
{
    // Both outputs are rebuilt from nothing, with starts that refer to the new index list. Only
    // neighbouring primitives are joined, so a material word that returns after another one opens
    // a new group and the drawing order is kept.
    outPrims.clear();
    outIndices.clear();
    if (!join)
    {
        for (const StoredPrimitive& p : stored)
        {
            const bool list = (p.materialWord & MeshPrimitive::TypeMask) == MeshPrimitive::Triangles;
            if (!list && p.count < 3)
                continue;
            MeshPrimitive out;
            out.start = static_cast<std::int32_t>(outIndices.size());
            out.indexCount = p.count;
            out.materialWord = p.materialWord;
            outIndices.insert(outIndices.end(), storedIndices.begin() + p.start,
                              storedIndices.begin() + p.start + p.count);
            outPrims.push_back(out);
        }
        return;
    }
    bool open = false;
    MeshPrimitive group;
    std::uint32_t previousWord = 0;
    std::uint32_t previousBlock = 0;
    const auto closeGroup = [&]()
    {
        // A group whose primitives were all too short has gained no indices and is not emitted.
        if (open && group.indexCount > 0)
            outPrims.push_back(group);
        open = false;
    };
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        const StoredPrimitive& p = stored[i];
        // The first index alone decides the block: 65535 lies in block 0, 70000 in block 1. An
        // empty primitive counts as block 0, because its start may be the very end of the list and
        // must not be read.
        const std::uint32_t block = (p.count > 0 ? storedIndices[p.start] : 0u) >> 16;
        if (i == 0 || p.materialWord != previousWord || block != previousBlock)
        {
            closeGroup();
            open = true;
            group.start = static_cast<std::int32_t>(outIndices.size());
            group.indexCount = 0;
            group.materialWord = p.materialWord;
        }
        previousWord = p.materialWord;
        previousBlock = block;
        const std::uint32_t* first = storedIndices.data() + p.start;
        if ((p.materialWord & MeshPrimitive::TypeMask) == MeshPrimitive::Triangles)
        {
            // A trailing partial triangle is cut off, 8 indices becoming 6; otherwise the next
            // list appended to the group would begin in the middle of a triangle.
            const std::int32_t whole = p.count / 3 * 3;
            outIndices.insert(outIndices.end(), first, first + whole);
            group.indexCount += whole;
            continue;
        }
        if (p.count < 3)
            continue;
        // Strips are linked by repeating indices, which yields triangles without area. The new
        // strip must begin at an even position in the group to keep its winding, hence the extra
        // repeat after an odd count. Joining 0 1 2 and 5 6 7 gives 0 1 2 2 2 5 5 6 7: the count
        // goes from 3 to 4 to 6, and the second strip starts at position 6.
        if (group.indexCount > 0)
        {
            const std::uint32_t last = outIndices.back();
            outIndices.push_back(last);
            if (group.indexCount & 1)
            {
                outIndices.push_back(last);
                group.indexCount += 1;
            }
            outIndices.push_back(first[0]);
            group.indexCount += 2;
        }
        outIndices.insert(outIndices.end(), first, first + p.count);
        group.indexCount += p.count;
    }
    closeGroup();
}

/// Puts a triangle list in place into an order whose consecutive triangles
/// reuse recently transformed vertices (meshoptimizer's ordering: linear in
/// the triangles, as a large imported mesh needs). A list naming a vertex
/// that does not exist keeps its order.
void reorderForVertexCache(std::uint32_t* list, std::uint32_t count, std::size_t vertexCount)
{
    // Only whole triangles are reordered; one or two indices left over at the end stay where they
    // are.
    const std::size_t whole = count / 3 * 3;
    if (whole == 0)
        return;
    // One pass both checks every index and finds the range in use. The check must finish before
    // the library is called, which relies on indices below the vertex count it is given.
    std::uint32_t lowest = list[0], highest = list[0];
    for (std::size_t i = 0; i < whole; ++i)
    {
        if (list[i] >= vertexCount)
        {
            Con::errorLine(
                "TSMesh - index %u at %zu is not below the vertex count %zu; the triangle order is kept",
                list[i], i, vertexCount);
            return;
        }
        lowest = std::min(lowest, list[i]);
        highest = std::max(highest, list[i]);
    }
    // The library is loaded by the first shape that needs it.
    using Optimize = void (*)(unsigned int*, const unsigned int*, size_t, size_t);
    // The lookup is done once per process and its result kept, a failed one included, so a missing
    // library is not searched for again.
    static const auto optimize = Platform::bindFunction<Optimize>(
        Platform::systemLibrary("libmeshoptimizer.so.2d"), "meshopt_optimizeVertexCache");
    if (!optimize)
    {
        Con::errorLine("TSMesh - the vertex-cache ordering (libmeshoptimizer.so.2d) is not available; the "
                       "triangle order is kept");
        return;
    }
    // The ordering keeps tables as long as the vertex count it is given, so
    // a primitive is ordered over the range of vertices it names: over the
    // whole mesh, each of a large mesh's 16-bit blocks would cost as much
    // as the mesh. Only which corners share a vertex decides the order, so
    // the shifted indices give the same one.
    std::vector<std::uint32_t> shifted(list, list + whole);
    for (std::uint32_t& index : shifted)
        index -= lowest;
    std::vector<std::uint32_t> reordered(whole);
    // Indices from 65536 to 70000 become 0 to 4464, so the ordering is given 4465 vertices instead
    // of 70001. Adding the lowest index back restores the real numbers.
    optimize(reordered.data(), shifted.data(), whole, std::size_t(highest - lowest) + 1);
    for (std::size_t i = 0; i < whole; ++i)
        list[i] = reordered[i] + lowest;
}
} // namespace

// Reads the part common to the mesh classes, strictly in stored order. It returns at the first
// failure with the members partly filled, so a mesh whose read failed must be discarded, as
// readMesh does.
bool TSMesh::readBase(TSBlockReader& reader, bool skip)
{
    const std::int32_t version = reader.getVersion();
    if (!reader.guard())
        return false;
    if (!reader.read(frameCount) || !reader.read(matFrameCount) || !reader.read(sharedFrom))
        return false;
    // A sharedFrom of -1 marks a record with vertex data of its own; 0 and above makes takeShared
    // look to another mesh for the arrays.
    if (frameCount < 0 || matFrameCount < 0 || sharedFrom < -1)
        return reader.fail("bad mesh frame counts");
    // Nine words in one piece: six for the two corners of the box, three for the centre.
    const std::uint32_t* box = nullptr;
    if (!reader.words(9, box))
        return false;
    std::memcpy(static_cast<void*>(&bounds), box, 24);
    std::memcpy(static_cast<void*>(&center), box + 6, 12);
    // The radius is stored as a whole number. writeBase truncates it, so 2.75 comes back as 2.
    std::int32_t storedRadius = 0;
    if (!reader.read(storedRadius))
        return false;
    radius = float(storedRadius);

    TSSharedSpan span;
    std::int32_t n = 0;
    // Sizes are computed in 64 bits, so that three words per vertex cannot overflow for a large
    // count. The same n serves the normals further down, which have no count of their own.
    if (!reader.readCount(n) ||
        !reader.takeShared(TSBlockReader::SharedPositions, sharedFrom, 3ull * n, span))
        return false;
    copyShared(positions, span, n);
    std::int32_t t = 0;
    if (!reader.readCount(t) ||
        !reader.takeShared(TSBlockReader::SharedTexCoords, sharedFrom, 2ull * t, span))
        return false;
    copyShared(texCoords, span, t);
    if (version >= 26)
    {
        std::int32_t u = 0, c = 0;
        if (!reader.readCount(u) ||
            !reader.takeShared(TSBlockReader::SharedTexCoords2, sharedFrom, 2ull * u, span))
            return false;
        copyShared(texCoords2, span, u);
        if (!reader.readCount(c) || !reader.takeShared(TSBlockReader::SharedColors, sharedFrom, c, span))
            return false;
        copyShared(colors, span, c);
    }
    else
    {
        // Older records hold neither; a mesh that read another record before
        // keeps nothing of it.
        texCoords2.clear();
        colors.clear();
    }
    if (!reader.takeShared(TSBlockReader::SharedNormals, sharedFrom, 3ull * n, span))
        return false;
    copyShared(normals, span, n);
    // These bytes follow the normals only in a record that owns its data, one per vertex. They
    // must be consumed to reach the primitives.
    if (version >= 22 && sharedFrom < 0)
    {
        const std::uint8_t* packed = nullptr;
        if (!reader.bytes(n, packed))
            return false;
    }
    packedNormals.clear();

    std::vector<StoredPrimitive> stored;
    std::vector<std::uint32_t> storedIndices;
    std::int32_t p = 0, i = 0;
    if (version >= 26)
    {
        // The newer layout keeps start, count and material word together in three 32-bit words,
        // followed by 32-bit indices.
        const std::uint32_t* records = nullptr;
        if (!reader.readCount(p, 3) || !reader.words(3ull * p, records))
            return false;
        stored.resize(p);
        for (std::int32_t k = 0; k < p; ++k)
            stored[k] = {std::int32_t(records[3 * k]), std::int32_t(records[3 * k + 1]), records[3 * k + 2]};
        const std::uint32_t* words = nullptr;
        if (!reader.readCount(i, 1) || !reader.words(i, words))
            return false;
        storedIndices.assign(words, words + i);
    }
    else
    {
        // The older layout keeps all material words first, then a pair of 16-bit numbers for each
        // primitive, then 16-bit indices.
        const std::uint32_t* matWords = nullptr;
        const std::uint16_t* ranges = nullptr;
        if (!reader.readCount(p, 1) || !reader.words(p, matWords) || !reader.halves(2ull * p, ranges))
            return false;
        stored.resize(p);
        // The pair is signed: a stored 40000 becomes -25536, and the range check below then
        // rejects the record.
        for (std::int32_t k = 0; k < p; ++k)
            stored[k] = {std::int16_t(ranges[2 * k]), std::int16_t(ranges[2 * k + 1]), matWords[k]};
        const std::uint16_t* halves = nullptr;
        if (!reader.readCount(i) || !reader.halves(i, halves))
            return false;
        storedIndices.assign(halves, halves + i);
        if (!skip && i >= 65536)
            Con::warnLine("Mesh contains non-addressable indices, and may not render correctly. Either split "
                          "this mesh into pieces of no more than 65k unique verts prior to export, or use "
                          "COLLADA.");
    }
    // Must come before the regrouping, which copies these ranges without looking. The sum is taken
    // in 64 bits, since two large 32-bit values could wrap to a small or negative one.
    for (const StoredPrimitive& s : stored)
        if (s.start < 0 || s.count < 0 || std::int64_t(s.start) + s.count > i)
            return reader.fail("primitive past the index list");
    rearrangePrimitives(stored, storedIndices, sJoinStrips, primitives, indices);

    // A list of 16-bit values that is stepped over. writeBase stores a count of zero in its place.
    std::int32_t legacy = 0;
    const std::uint16_t* legacyUnits = nullptr;
    if (!reader.readCount(legacy) || !reader.halves(legacy, legacyUnits))
        return false;
    std::uint32_t flags = 0;
    if (!reader.read(frameVertexCount) || !reader.read(flags))
        return false;
    if (frameVertexCount < 0)
        return reader.fail("negative vertex count");
    // The type bits stay those of the class that reads the record.
    typeAndFlags |= flags & ~TypeMask;
    if (!packedNormals.empty())
        typeAndFlags |= UseEncodedNormals;
    return reader.guard();
}

// Looks at the regrouped indices, so it has to follow readBase. Surplus texture coordinates are
// accepted; only too few are an error.
bool TSMesh::checkRecord(TSBlockReader& reader) const
{
    const std::uint32_t vertices = sourceVertexCount();
    for (std::uint32_t index : indices)
        if (index >= vertices)
            return reader.fail("index past the vertex count");
    if (texCoords.size() < vertices)
        return reader.fail("fewer texture coordinates than positions");
    return true;
}

// Tangents come last because they need the checked indices as well as positions, normals and
// texture coordinates. They are built for skipped records too.
bool TSMesh::readData(TSBlockReader& reader, bool skip)
{
    if (!readBase(reader, skip) || !checkRecord(reader))
        return false;
    buildTangents(positions, normals);
    return true;
}

namespace
{
template <class Mesh>
TSMesh* constructMesh(void* room)
{
    // With room given the object is built inside it and the memory belongs to the block; without
    // room it is an ordinary heap object. destroyMesh has to be told which case applied.
    return room ? new (room) Mesh() : new Mesh();
}

/// A new mesh of a kept type code in room (sized and aligned for the type
/// by meshRoom), or on the heap when room is null.
TSMesh* constructMeshOfType(std::uint32_t type, void* room)
{
    // The cases must agree with those in meshRoom: the room is sized for the class chosen there,
    // and a larger class built here would run past it.
    switch (type)
    {
    case TSMesh::SkinMeshType:
        return constructMesh<TSSkinMesh>(room);
    case TSMesh::SortedMeshType:
        return constructMesh<TSSortedMesh>(room);
    default:
        return constructMesh<TSMesh>(room);
    }
}

/// Room in a shape's data block for one mesh object of a kept type code.
void* meshRoom(TSShapeData& data, std::uint32_t type)
{
    // The block itself is aligned for any fundamental type; room inside it
    // can be no better aligned than that.
    static_assert(alignof(TSMesh) <= alignof(std::max_align_t) &&
                      alignof(TSSkinMesh) <= alignof(std::max_align_t) &&
                      alignof(TSSortedMesh) <= alignof(std::max_align_t),
                  "mesh objects fit the data block's alignment");
    switch (type)
    {
    case TSMesh::SkinMeshType:
        return data.reserve(sizeof(TSSkinMesh), alignof(TSSkinMesh));
    case TSMesh::SortedMeshType:
        return data.reserve(sizeof(TSSortedMesh), alignof(TSSortedMesh));
    default:
        return data.reserve(sizeof(TSMesh), alignof(TSMesh));
    }
}

/// Frees a mesh constructMeshOfType made.
void destroyMesh(TSMesh* mesh, void* room)
{
    // An object inside the data block only has its destructor run, because its bytes are part of
    // the larger block and cannot be freed alone.
    if (room)
        std::destroy_at(mesh);
    else
        delete mesh;
}
} // namespace

// A null result is not an error in itself: skipped records, decals and unknown types give null
// with ok true. Only ok tells whether the stream was read properly, and the caller must test it
// first.
TSMesh* TSMesh::readMesh(TSBlockReader& reader, std::uint32_t type, bool skip, bool& ok, TSShapeData* data)
{
    ok = true;
    if (type == DecalMeshType)
    {
        // A decal makes no mesh object, but its record still has to be consumed so that the next
        // one is read from the right place.
        ok = TSDecalMeshRecord::skip(reader);
        return nullptr;
    }
    // Nothing is read from the stream for such a type.
    if (type != StandardMeshType && type != SkinMeshType && type != SortedMeshType)
        return nullptr;
    // Every mesh record has room for its mesh object in the block, also one
    // read only to be stepped over, so that both passes over a file take
    // the block in the same order.
    const bool counting = data && data->isSizing();
    // Taken before the skip test, so the sizing pass and the filling pass make the same requests
    // even for records that leave no mesh.
    void* room = data ? meshRoom(*data, type) : nullptr;
    if (skip || counting)
    {
        // Stepped-over records of a type all go into the reader's one mesh
        // of that type, which keeps none of them.
        std::unique_ptr<TSMesh>& scratch = reader.scratchMesh(type);
        if (!scratch)
            scratch.reset(constructMeshOfType(type, nullptr));
        ok = scratch->readData(reader, true);
        return nullptr;
    }
    TSMesh* mesh = constructMeshOfType(type, room);
    ok = mesh->readData(reader, false);
    if (ok)
        return mesh;
    // The same room pointer that chose the construction chooses the way of destruction.
    destroyMesh(mesh, room);
    return nullptr;
}

// Walks over a decal record and keeps nothing; the pointers only receive positions in the stream.
// The count variable is reused for three lists, so each use belongs to the latest readCount.
bool TSDecalMeshRecord::skip(TSBlockReader& reader)
{
    const std::int32_t version = reader.getVersion();
    const std::uint32_t* words = nullptr;
    const std::uint16_t* halves = nullptr;
    if (version < 20 && (!reader.guard() || !reader.words(15, words)))
        return false;
    std::int32_t count = 0;
    // One word and two 16-bit values for each entry, the same shape as the older primitive layout.
    if (!reader.readCount(count, 1) || !reader.words(count, words) || !reader.halves(2ull * count, halves))
        return false;
    if (!reader.readCount(count) || !reader.halves(count, halves))
        return false;
    if (version < 20 && (!reader.words(3, words) || !reader.guard()))
        return false;
    if (!reader.readCount(count, 1) || !reader.words(count, words))
        return false;
    // Two blocks of four words per entry of the list just counted: 3 entries take 24 words.
    // Version 19 has these blocks and also the older parts tested with version < 20.
    if (version >= 19 && (!reader.words(4ull * count, words) || !reader.words(4ull * count, words)))
        return false;
    return reader.words(1, words) && reader.guard();
}

// ---- Writing ---------------------------------------------------------------------

void TSMesh::writeBase(TSBlockWriter& writer)
{
    // Emits the layout that readBase takes for version 26 and above, field by field. A change of
    // order on one side needs the same change on the other, and the guards must stay at the same
    // places. The mesh itself is changed too: arrays may be refilled and triangle lists reordered.
    writer.guard();
    writer.write(frameCount);
    writer.write(matFrameCount);
    writer.write(sharedFrom);
    writer.writeWords(&bounds, 6);
    writer.writeWords(&center, 3);
    writer.write(truncToInt32(radius));

    // Once the packed vertex array exists it is the source, and the separate arrays are refilled
    // from it. Otherwise they are written as they stand.
    if (vertexArray.isReady() && vertexArray.address())
    {
        const std::uint32_t count = vertexCount;
        positions.resize(count);
        normals.resize(count);
        texCoords.resize(count);
        // Colours and second coordinates exist only in the 64-byte record.
        const bool extra = vertexArray.stride() >= 64;
        if (hasColors && extra)
            colors.resize(count);
        if (hasTexCoords2 && extra)
            texCoords2.resize(count);
        const auto* swizzle = GFXDevice::smGFXVertexColorSwizzle;
        for (std::uint32_t v = 0; v < count; ++v)
        {
            // Widened before the multiplication, so that the byte offset of a late vertex does not
            // wrap at 32 bits.
            const std::uint8_t* record = vertexArray.address() + std::size_t(v) * vertexArray.stride();
            std::memcpy(static_cast<void*>(&positions[v]), record + OffsetPosition, 12);
            std::memcpy(static_cast<void*>(&normals[v]), record + OffsetNormal, 12);
            std::memcpy(static_cast<void*>(&texCoords[v]), record + OffsetTexCoord, 8);
            if (hasTexCoords2 && extra)
                std::memcpy(static_cast<void*>(&texCoords2[v]), record + OffsetTexCoord2, 8);
            if (hasColors && extra)
            {
                std::uint8_t device[4], plain[4];
                std::memcpy(static_cast<void*>(device), record + OffsetColor, 4);
                // The channel table tells which plain channel each device byte holds: if
                // getChannel(0) is 2, device byte 0 goes to plain byte 2. This undoes the device
                // order, so the file does not depend on it.
                for (std::size_t k = 0; k < 4; ++k)
                    plain[swizzle->getChannel(k)] = device[k];
                std::memcpy(static_cast<void*>(&colors[v]), plain, 4);
            }
        }
    }

    // Counts are written for sharing records as well, since the reader needs them to know how much
    // to take from the other mesh. Only the data itself is left out.
    const bool own = sharedFrom < 0;
    writer.write(std::int32_t(positions.size()));
    if (own)
        writer.writeWords(positions.data(), std::uint32_t(positions.size() * 3));
    writer.write(std::int32_t(texCoords.size()));
    if (own)
        writer.writeWords(texCoords.data(), std::uint32_t(texCoords.size() * 2));
    writer.write(std::int32_t(texCoords2.size()));
    if (own)
        writer.writeWords(texCoords2.data(), std::uint32_t(texCoords2.size() * 2));
    writer.write(std::int32_t(colors.size()));
    if (own)
        writer.writeWords(colors.data(), std::uint32_t(colors.size()));
    if (own)
    {
        // No count goes in front: the reader expects as many normals, and as many packed bytes, as
        // there are positions.
        writer.writeWords(normals.data(), std::uint32_t(normals.size() * 3));
        NormalPacker packer;
        // A byte already kept for a vertex is preferred; the others are computed, with the packer
        // sparing repeated searches for equal normals.
        for (std::size_t k = 0; k < normals.size(); ++k)
            writer.write8(k < packedNormals.size() ? packedNormals[k] : packer.pack(normals[k]));
    }

    for (const MeshPrimitive& p : primitives)
    {
        // Strips and fans get their meaning from the order of their indices, so only lists may be
        // reordered.
        if ((p.materialWord & MeshPrimitive::TypeMask) != MeshPrimitive::Triangles || p.indexCount < 3)
            continue;
        if (p.start < 0 || std::size_t(p.start) + std::size_t(p.indexCount) > indices.size())
            continue;
        // Has to happen before the indices are written below. Each list is permuted within its own
        // range, so the starts and counts of the primitives stay valid.
        reorderForVertexCache(indices.data() + p.start, std::uint32_t(p.indexCount), positions.size());
    }
    writer.write(std::int32_t(primitives.size()));
    writer.writeWords(primitives.data(), std::uint32_t(primitives.size() * 3));
    writer.write(std::int32_t(indices.size()));
    writer.writeWords(indices.data(), std::uint32_t(indices.size()));
    // An empty list in the place where readBase steps over its 16-bit values.
    writer.write(std::int32_t(0));
    writer.write(frameVertexCount);
    writer.write(typeAndFlags);
    writer.guard();
}

void TSMesh::writeData(TSBlockWriter& writer)
{
    writeBase(writer);
}

// ---- Tangents --------------------------------------------------------------------

void TSMesh::buildTangents(const std::vector<Point3F>& positionSource,
                           const std::vector<Point3F>& normalSource)
{
    // Cleared first, so a mesh without positions, or with a different number of normals, ends up
    // with no tangents instead of old ones.
    tangents.clear();
    if (positionSource.empty() || normalSource.size() != positionSource.size())
        return;
    const std::size_t count = positionSource.size();
    // Each vertex sums the directions of all triangles that use it, one sum for each texture axis,
    // which smooths the tangent across shared vertices.
    std::vector<Point3F> sAcc(count, Point3F(0.0f, 0.0f, 0.0f));
    std::vector<Point3F> tAcc(count, Point3F(0.0f, 0.0f, 0.0f));
    const auto coord = [&](std::uint32_t v)
    { return v < texCoords.size() ? texCoords[v] : Point2F(0.0f, 0.0f); };
    const auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        if (a >= count || b >= count || c >= count)
            return;
        const Point3F e1 = positionSource[b] - positionSource[a];
        const Point3F e2 = positionSource[c] - positionSource[a];
        const Point2F ta = coord(a), tb = coord(b), tc = coord(c);
        const float du1 = tb.x - ta.x, dv1 = tb.y - ta.y;
        const float du2 = tc.x - ta.x, dv2 = tc.y - ta.y;
        // Twice the signed area of the triangle in texture space. Near zero it is held at 1e-4
        // with its sign kept, so the division stays finite where the coordinates collapse.
        float d = du1 * dv2 - du2 * dv1;
        if (std::fabs(d) < 1e-4f)
            d = d < 0.0f ? -1e-4f : 1e-4f;
        // Solves for the directions in which the first and second texture coordinate grow. With
        // texture edges (1, 0) and (0, 1), d is 1 and the results are e1 and e2 themselves. A
        // triangle that repeats a vertex, as at the seams of joined strips, gives zero for both
        // and adds nothing.
        const Point3F sdir = (e1 * dv2 - e2 * dv1) / d;
        const Point3F tdir = (e2 * du1 - e1 * du2) / d;
        for (std::uint32_t v : {a, b, c})
        {
            sAcc[v] += sdir;
            tAcc[v] += tdir;
        }
    };
    for (const MeshPrimitive& p : primitives)
    {
        if (p.start < 0 || std::size_t(p.start) + std::size_t(p.indexCount) > indices.size())
            continue;
        const std::uint32_t* idx = indices.data() + p.start;
        // Type 0 is a list, 1 a strip and 2 a fan around its first index; other types add nothing
        // to the sums.
        switch (p.type())
        {
        case 0:
            for (std::int32_t k = 0; k + 2 < p.indexCount; k += 3)
                triangle(idx[k], idx[k + 1], idx[k + 2]);
            break;
        case 1:
            // The alternating winding of a strip needs no correction here: exchanging two corners
            // flips the sign of the numerators and of d alike, and the quotients stay the same.
            for (std::int32_t k = 2; k < p.indexCount; ++k)
                triangle(idx[k - 2], idx[k - 1], idx[k]);
            break;
        case 2:
            for (std::int32_t k = 2; k < p.indexCount; ++k)
                triangle(idx[0], idx[k - 1], idx[k]);
            break;
        default:
            break;
        }
    }
    tangents.resize(count);
    for (std::size_t v = 0; v < count; ++v)
    {
        const Point3F& n = normalSource[v];
        // Removes the part along the normal, leaving the tangent in the surface plane for a unit
        // normal.
        Point3F tangent = sAcc[v] - n * mDot(n, sAcc[v]);
        tangent.normalize();
        // The sign records whether the texture is mirrored. With normal (0, 0, 1) and first
        // direction (1, 0, 0) the cross product is (0, 1, 0): a second direction of (0, 1, 0)
        // gives 1, and (0, -1, 0) gives -1. A dot product of zero counts as 1. The unprojected sum
        // serves as well, since its part along the normal vanishes in the cross product.
        const float w = mDot(mCross(n, sAcc[v]), tAcc[v]) < 0.0f ? -1.0f : 1.0f;
        tangents[v] = Point4F(tangent.x, tangent.y, tangent.z, w);
    }
}
