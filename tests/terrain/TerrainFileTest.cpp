// Terrain files: the ".ter" reader and writer, older versions, bad bytes,
// the grid map, sizes, smoothing and height-map import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "terrain/terrFile.h"
#include "terrain/terrMaterial.h"

namespace
{
/// Little-endian bytes of a terrain file, built piece by piece.
struct TerBytes
{
    std::string bytes;

    // Each writer returns the object itself, so a file can be spelled out as one chain in file
    // order.
    TerBytes& u8(std::uint8_t v)
    {
        bytes.push_back(char(v));
        return *this;
    }
    // Low byte first whatever the host's byte order: 300 becomes 0x2C, 0x01. The 32-bit writer
    // keeps the same rule by sending its low half first.
    TerBytes& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
    TerBytes& u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
    // One length byte, then the characters without a terminator. The length must fit that byte:
    // 300 characters would be announced as 44.
    TerBytes& text(const std::string& s)
    {
        u8(std::uint8_t(s.size()));
        bytes += s;
        return *this;
    }
    TerBytes& fill(std::size_t count, std::uint8_t v)
    {
        bytes.append(count, char(v));
        return *this;
    }
};

/// A version-7 file: heights rising along x, layer 1 on the right half, a
/// 3 x 3 hole at (10, 10), and the two materials.
std::string rampFile(std::uint32_t size, const std::string& first, const std::string& second)
{
    // The layout is version, size, all heights, all layer bytes, material count, names. With size
    // 4 and one-letter names that is 1 + 4 + 32 + 16 + 4 + 4 = 61 bytes.
    TerBytes b;
    b.u8(7).u32(size);
    // Rows are written with x running fastest. Each step along x adds 64, which is 2 m, so a
    // height tells which column it came from; the cast keeps that true up to x = 1023.
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
            b.u16(std::uint16_t(x * 64));
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
        {
            // The hole covers samples 10 to 12 on both axes. A size below 11 has none, so the 4 x
            // 4 file is solid.
            const bool hole = x >= 10 && x < 13 && y >= 10 && y < 13;
            // The hole value 255 takes precedence over the layer of the right half, so with size
            // 16 the hole lies wholly inside layer 1's area.
            b.u8(hole ? 255 : x >= size / 2 ? 1 : 0);
        }
    b.u32(2).text(first).text(second);
    return b.bytes;
}

/// A legacy file (versions 1 to 6) with base material bytes and named slots.
TerBytes legacyFile(std::uint8_t version, std::uint8_t baseMaterial, const std::vector<std::string>& slots)
{
    // Legacy files carry no size field: they are 256 x 256, hence the fixed 65536 samples.
    TerBytes b;
    b.u8(version);
    for (int i = 0; i < 65536; ++i)
        b.u16(100);
    b.fill(65536, baseMaterial);
    // The format has a fixed row of eight slots, so callers pass eight strings and leave unused
    // ones empty.
    for (const std::string& slot : slots)
        b.text(slot);
    // Returned as a builder, not as a string, so that callers can append the alpha maps and
    // trailing blocks their version needs.
    return b;
}

// The caller owns the result, which is null when the bytes are refused. The name shows up in error
// lines, and for versions 4 and 5 its folder is the base for material names.
TerrainFile* loadBytes(const std::string& bytes, const char* name = "memory/test.ter")
{
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    return TerrainFile::load(stream, Quenor::Path(name));
}

std::string savedBytes(const TerrainFile& file)
{
    // 4096 is just the starting size; the 256 x 256 terrain saved through here is far larger.
    MemStream stream(4096);
    EXPECT_TRUE(file.write(stream));
    // The length is passed explicitly because the data is full of zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

class TerrainFileTest : public ::testing::Test
{
protected:
    // The name is set before registration, and the root group then holds the material, so tests
    // use the pointer without deleting it.
    TerrainMaterial* makeMaterial(const char* name)
    {
        auto* material = new TerrainMaterial;
        material->setInternalName(name);
        EXPECT_TRUE(material->addToSim());
        Sim::getRootGroup()->addObject(material);
        return material;
    }

    // The engine is built before the sim and destroyed after it.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(TerrainFileTest, AVersion7FileIsSharedAndSavedBackByteForByte)
{
    test::MountedFolder folder("terrfile111");
    makeMaterial("grassFileTest111");
    makeMaterial("rockFileTest111");
    const std::string bytes = rampFile(256, "grassFileTest111", "rockFileTest111");
    folder.write("ramp.ter", bytes);

    Resource<TerrainFile> first = ResourceManager::get().load(folder.path("ramp.ter").c_str());
    // The second load of the same path must give the very same object, not an equal copy.
    Resource<TerrainFile> second = ResourceManager::get().load(folder.path("ramp.ter").c_str());
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.getPointer(), second.getPointer());
    EXPECT_EQ(first->getSize(), 256u);
    EXPECT_EQ(first->getFileVersion(), 7u);
    // Level 8 is the single top square, as 2^8 = 256.
    EXPECT_EQ(first->getGridLevels(), 8u);
    EXPECT_EQ(first->getHeight(3, 7), 3 * 64);
    // 259 is 256 + 3, so it reads column 3 again.
    EXPECT_EQ(first->getHeight(259, 7), 3 * 64) << "lookups wrap";
    // Column 200 is past the middle at 128, so it has layer 1, the second name.
    EXPECT_STREQ(first->getMaterialName(200, 0).c_str(), "rockFileTest111");
    // (11, 11) lies in the hole, and a hole has an empty material name.
    EXPECT_STREQ(first->getMaterialName(11, 11).c_str(), "");
    ASSERT_EQ(first->mMaterialList.getMaterialCount(), 2u);

    ASSERT_TRUE(first->save(folder.path("copy.ter").c_str()));
    EXPECT_EQ(folder.read("copy.ter"), bytes);
    // Saving to memory and saving to a file must both give the original bytes.
    EXPECT_EQ(savedBytes(*first), bytes);
}

TEST_F(TerrainFileTest, BadFilesAreRefusedWithOneLine)
{
    const std::string good = rampFile(4, "a", "b");
    // A one-sample terrain that is whole up to its single name, which then announces more
    // characters than the ten that follow.
    TerBytes longName;
    longName.u8(7).u32(1).u16(0).u8(0).u32(1).u8(255).u16(300).fill(10, 'x');
    // Two named slots call for two alpha maps of 65536 bytes, but one map and ten bytes follow.
    TerBytes shortLegacy = legacyFile(2, 0, {"a", "b", "", "", "", "", "", ""});
    shortLegacy.fill(65536 + 10, 0);
    // All 256 names are really there, so the count is the one reason to refuse. Layer byte 255
    // marks a hole, which leaves 0 to 254 for materials.
    TerBytes manyNames;
    manyNames.u8(7).u32(1).u16(0).u8(0).u32(256);
    for (int i = 0; i < 256; ++i)
        manyNames.text("m");
    // Several entries probe the size arithmetic. 65536 is a valid power of two, but its square is
    // 2^32, which wraps to 0 in 32 bits, so the expected refusal needs a wider product. Size 3
    // comes with 64 bytes, more than the 27 it would use, so its shape alone is at fault. A count
    // of 200 is within the layer limit but exceeds the two bytes left.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: empty file"},
        {"newer", TerBytes().u8(8).u32(4).bytes,
         "Resource<TerrainFile>::create - file version '8' is newer than engine version '7'"},
        {"version 0", TerBytes().u8(0).bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: unknown file version '0'"},
        {"size 0", TerBytes().u8(7).u32(0).bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: the size is not a power of two"},
        {"size 3", TerBytes().u8(7).u32(3).fill(64, 0).bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: the size is not a power of two"},
        {"size 65536", TerBytes().u8(7).u32(65536).fill(64, 0).bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: the heights and layers run past the "
         "end"},
        {"size 2^31", TerBytes().u8(7).u32(0x80000000u).fill(64, 0).bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: the heights and layers run past the "
         "end"},
        {"count 2^32-1", TerBytes().u8(7).u32(1).u16(0).u8(0).u32(0xFFFFFFFFu).text("a").bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: more materials than a layer byte "
         "addresses"},
        {"256 names", manyNames.bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: more materials than a layer byte "
         "addresses"},
        {"count past the end", TerBytes().u8(7).u32(1).u16(0).u8(0).u32(200).text("a").bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: the material count exceeds the file"},
        {"long name cut", longName.bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: a material name is cut off"},
        {"legacy alpha cut", shortLegacy.bytes,
         "Resource<TerrainFile>::create - 'memory/test.ter' is damaged: the alpha maps run past the end"},
    };
    for (const auto& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(loadBytes(c.bytes), nullptr) << c.what;
        // Exactly one line per refusal. This is an assert because the next check reads the first
        // line and needs it to exist.
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.lines()[0].text, c.message) << c.what;
    }
    // Every cut of a good file is refused; the whole file loads.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        test::LogCapture log;
        // The cuts run from 0 bytes to one short of the full length, so they fall inside every
        // field and no trailing byte of the format is optional.
        EXPECT_EQ(loadBytes(good.substr(0, length)), nullptr) << length;
        EXPECT_EQ(log.lines().size(), 1u) << length;
    }
    std::unique_ptr<TerrainFile> whole(loadBytes(good));
    EXPECT_NE(whole, nullptr);
}

TEST_F(TerrainFileTest, LegacyFilesPickTheirLayers)
{
    // Version 1: the base material's slot, held below the named count.
    for (const auto& [base, named, expected] :
         {std::tuple{2, 3, 2}, std::tuple{2, 2, 1}, std::tuple{9, 8, 1}})
    {
        // The first slots are named and the rest stay empty. Base 2 with three names gives 2; with
        // two names it is held at 1, the last one. Base 9 with all eight named gives 1, so it
        // wraps around the eight slots before the limit applies.
        std::vector<std::string> slots(8);
        for (int i = 0; i < named; ++i)
            slots[i] = "slot" + std::to_string(i);
        std::unique_ptr<TerrainFile> file(loadBytes(legacyFile(1, std::uint8_t(base), slots).bytes));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getLayerIndex(5, 5), expected) << base << " " << named;
        EXPECT_EQ(file->getSize(), 256u);
        EXPECT_EQ(file->getHeight(0, 0), 100);
        // The loaded object goes on reporting the version it was read from.
        EXPECT_EQ(file->getFileVersion(), 1u);
    }

    // Version 2, slots 0, 2 and 5 named: the maps belong to positions 0, 1, 2.
    TerBytes v2 = legacyFile(2, 0, {"a", "", "b", "", "", "c", "", ""});
    // One map per named slot, packed in slot order with nothing for the empty slots.
    std::vector<std::uint8_t> maps[3] = {std::vector<std::uint8_t>(65536, 0),
                                         std::vector<std::uint8_t>(65536, 0),
                                         std::vector<std::uint8_t>(65536, 0)};
    // Indexes run along x in row 0, so map 0 wins at (0, 0), map 1 at (1, 0) and map 2 at (2, 0).
    maps[0][0] = 200;
    maps[1][1] = 200;
    maps[2][2] = 200;
    // Equal values: the earlier map wins.
    maps[1][3] = 90;
    // At (3, 0) maps 1 and 2 tie at 90 and the result is 1. Import from opacity maps settles a tie
    // the other way, in favour of the later map.
    maps[2][3] = 90;
    for (const auto& map : maps)
        v2.bytes.append(map.begin(), map.end());
    std::unique_ptr<TerrainFile> file(loadBytes(v2.bytes));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getLayerIndex(0, 0), 0);
    EXPECT_EQ(file->getLayerIndex(1, 0), 1);
    EXPECT_EQ(file->getLayerIndex(2, 0), 2);
    EXPECT_EQ(file->getLayerIndex(3, 0), 1);
    // Empty slots take no place in the material list, so slot 5 becomes material 2.
    EXPECT_EQ(file->mMaterials.size(), 3u);

    // Version 6 skips two blocks and two short strings after its maps.
    TerBytes v6 = legacyFile(6, 0, {"a", "", "", "", "", "", "", ""});
    // After the one map come a block of length 3 with its three bytes, a block of length 0, and
    // two strings. Different lengths are used so that a reader assuming a fixed size would lose
    // its place.
    v6.fill(65536, 7).u32(3).fill(3, 1).u32(0).text("xy").text("");
    std::unique_ptr<TerrainFile> six(loadBytes(v6.bytes));
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->getFileVersion(), 6u);
}

TEST_F(TerrainFileTest, GridMapSplitsAndHoles)
{
    const std::string bytes = rampFile(16, "a", "b");
    std::unique_ptr<TerrainFile> file(loadBytes(bytes));
    ASSERT_NE(file, nullptr);
    // At level 0 the split follows a checkerboard: set where x and y are both even or both odd,
    // clear otherwise.
    EXPECT_TRUE(file->findSquare(0, 0, 0)->flags & TerrainSquare::Split45);
    EXPECT_FALSE(file->findSquare(0, 1, 0)->flags & TerrainSquare::Split45);
    // The split bit is masked out, since it depends on the position and says nothing about holes.
    EXPECT_EQ(file->findSquare(0, 11, 11)->flags & ~TerrainSquare::Split45,
              TerrainSquare::Empty | TerrainSquare::HasEmpty);
    // Square 9 touches the hole's first column at its right edge, yet isn't flagged: a square's
    // hole state comes from the samples it starts at, not from the far edge it shares.
    EXPECT_EQ(file->findSquare(0, 9, 11)->flags & ~TerrainSquare::Split45, 0);
    // Level 1's square over samples 10 and 11 is all hole too; above it only some.
    EXPECT_EQ(file->findSquare(1, 11, 11)->flags & ~TerrainSquare::Split45,
              TerrainSquare::Empty | TerrainSquare::HasEmpty);
    // Lookups take sample coordinates at every level. At level 2 the square holds samples 8 to 11,
    // of which 8 and 9 are solid, so Empty goes while HasEmpty remains up to the top.
    for (std::uint32_t level = 2; level <= file->getGridLevels(); ++level)
        EXPECT_EQ(file->findSquare(level, 11, 11)->flags & (TerrainSquare::Empty | TerrainSquare::HasEmpty),
                  TerrainSquare::HasEmpty)
            << level;
    const TerrainSquare* top = file->findSquare(file->getGridLevels(), 0, 0);
    EXPECT_EQ(top->minHeight, 0);
    // The last column holds 15 * 64 = 960. The square's far edge wraps to column 0 and adds
    // nothing higher.
    EXPECT_EQ(top->maxHeight, 15 * 64);

    // An edit followed by updateGrid reaches the top square; a cleared hole
    // clears its flags all the way up.
    file->setHeight(4, 4, 5000);
    for (std::uint32_t y = 10; y < 13; ++y)
        for (std::uint32_t x = 10; x < 13; ++x)
            file->setLayerIndex(x, y, 0);
    // One rectangle takes in both the raised sample and the cleared hole; the setters are followed
    // by this call so that the squares catch up.
    file->updateGrid(Point2I(4, 4), Point2I(13, 13));
    EXPECT_EQ(file->findSquare(file->getGridLevels(), 0, 0)->maxHeight, 5000);
    // Square (3, 3) has sample (4, 4) as its far corner, so the update must also reach the squares
    // just before the rectangle.
    EXPECT_EQ(file->findSquare(0, 3, 3)->maxHeight, 5000);
    // With no hole left anywhere, both flags have to be gone at each level, not just at the
    // lowest.
    for (std::uint32_t level = 0; level <= file->getGridLevels(); ++level)
        EXPECT_EQ(file->findSquare(level, 11, 11)->flags & (TerrainSquare::Empty | TerrainSquare::HasEmpty),
                  0)
            << level;
    // A rectangle far wider than the terrain visits each square once.
    file->updateGrid(Point2I(0, 0), Point2I(2147483647, 2147483647));
}

namespace
{
/// One square of the grid map worked out from its samples alone.
TerrainSquare expectedSquare(const TerrainFile& file, std::uint32_t level, std::uint32_t x0, std::uint32_t y0,
                             bool split45, float* strays = nullptr)
{
    // A square at this level is span samples wide but uses span + 1 heights per side, as the far
    // edge is shared with its neighbour.
    const std::uint32_t span = 1u << level;
    // The digits in the corner names are x, then y. Where x0 + span reaches the terrain size, the
    // lookup wraps to column 0, just as in the grid map.
    const float h00 = file.getHeight(x0, y0);
    const float h01 = file.getHeight(x0, y0 + span);
    const float h11 = file.getHeight(x0 + span, y0 + span);
    const float h10 = file.getHeight(x0 + span, y0);
    // The minimum and maximum below are folded into the values a new TerrainSquare starts with.
    TerrainSquare square;
    float deviance = 0.0f;
    bool anyHole = false;
    bool allHoles = true;
    for (std::uint32_t j = 0; j <= span; ++j)
        for (std::uint32_t i = 0; i <= span; ++i)
        {
            // Holes are counted on the span x span samples the square starts at; heights also take
            // in the far edges.
            if (i < span && j < span)
            {
                const bool hole = file.getLayerIndex(x0 + i, y0 + j) == TerrainFile::HoleLayer;
                anyHole = anyHole || hole;
                allHoles = allHoles && hole;
            }
            const std::uint16_t h = file.getHeight(x0 + i, y0 + j);
            square.minHeight = std::min(square.minHeight, h);
            square.maxHeight = std::max(square.maxHeight, h);
            const float fi = i / float(span);
            const float fj = j / float(span);
            // The plane of each triangle the sample lies on; on an edge, the farther.
            std::vector<float> planes;
            // This split runs from h00 to h11. Take span 2 with h00 = h11 = 0, h10 = h01 = 100 and
            // a centre of 0: the plane gives 0 at the centre, so nothing strays, while the other
            // split gives 100 there and strays by 100.
            if (split45)
            {
                if (i <= j)
                    planes.push_back(h00 + (h11 - h01) * fi + (h01 - h00) * fj);
                if (i >= j)
                    planes.push_back(h00 + (h10 - h00) * fi + (h11 - h10) * fj);
            }
            else
            {
                // This split runs from h10 to h01, where i + j equals span. Samples on it satisfy
                // both conditions and are measured against both triangles.
                if (i + j <= span)
                    planes.push_back(h00 + (h10 - h00) * fi + (h01 - h00) * fj);
                if (i + j >= span)
                    planes.push_back(h10 + (h01 - h11) * (1.0f - fi) + (h11 - h10) * fj);
            }
            // The cap keeps the value within 16 bits for the cast below.
            for (const float plane : planes)
                deviance = std::max(deviance, std::min(std::fabs(h - plane), 65535.0f));
        }
    // The stored deviance drops its fraction. The uncut float goes out through strays, so that a
    // caller can compare two splits that differ by less than 1.
    square.heightDeviance = std::uint16_t(deviance);
    if (strays)
        *strays = deviance;
    // A square that is all hole carries both flags, so testing HasEmpty alone finds full and
    // partial holes alike.
    square.flags = allHoles  ? TerrainSquare::Empty | TerrainSquare::HasEmpty
                   : anyHole ? TerrainSquare::HasEmpty
                             : 0;
    if (split45)
        square.flags |= TerrainSquare::Split45;
    return square;
}
} // namespace

TEST_F(TerrainFileTest, GridMapAgreesWithItsSamplesAtEveryLevel)
{
    // Rough, flat and extreme heights, scattered and solid holes, and the
    // sizes where the grid's edge wraps onto itself soonest.
    struct Case
    {
        std::uint32_t size;
        std::uint32_t roughness;
        std::uint32_t holeEvery;
    };
    // The values are size, roughness and hole spacing. Roughness 0 gives level ground, spacing 0
    // no holes, and spacing 1 a hole at each sample, since any number modulo 1 is 0.
    const Case cases[] = {{1, 0, 0}, {1, 0, 1}, {2, 65535, 3}, {4, 300, 2}, {16, 65535, 5}, {32, 40, 0}, {64, 9000, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", roughness " << c.roughness);
        TerrainFile file;
        file.setSize(c.size);
        // The seed depends on the size alone, so a failing case gives the same terrain on the next
        // run.
        std::uint32_t seed = 12345u + c.size;
        auto next = [&seed]
        {
            // The product wraps at 32 bits by design of this kind of generator. Its lowest bits
            // repeat soonest, so the shift drops them.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (std::uint32_t y = 0; y < c.size; ++y)
            for (std::uint32_t x = 0; x < c.size; ++x)
            {
                const std::uint32_t bump = c.roughness ? next() % (c.roughness + 1) : 0;
                // The cap matters for roughness 65535, where 20000 + 65535 would overflow 16 bits;
                // it also leaves plateaus at the maximum height.
                file.setHeight(x, y, std::uint16_t(std::min<std::uint32_t>(20000 + bump, 65535)));
                // Besides the scattered holes, the low quarter is solid hole, so that larger
                // squares turn up completely empty. With size 1 that quarter has no samples.
                if (c.holeEvery && (next() % c.holeEvery == 0 || (x < c.size / 2 && y < c.size / 2)))
                    file.setLayerIndex(x, y, TerrainFile::HoleLayer);
            }
        // The setters alone don't bring the grid map up to date, so it is built once after all
        // samples are in place.
        file._buildGridMap();
        ASSERT_EQ(1u << file.getGridLevels(), c.size);

        // A square's split is the checkerboard's at level 0, and up to level 3
        // where that agrees with its parent's; elsewhere the split that strays less.
        for (std::int32_t level = std::int32_t(file.getGridLevels()); level >= 0; --level)
        {
            const std::uint32_t span = 1u << level;
            for (std::uint32_t y0 = 0; y0 < c.size; y0 += span)
                for (std::uint32_t x0 = 0; x0 < c.size; x0 += span)
                {
                    // Shifting by the level turns sample coordinates into the square's own column
                    // and row.
                    const bool checker = ((x0 >> level) & 1) == ((y0 >> level) & 1);
                    const TerrainSquare* parent =
                        std::uint32_t(level) < file.getGridLevels() ? file.findSquare(level + 1, x0, y0) : nullptr;
                    // The top square has no parent and counts as having an unsplit one.
                    const bool parentSplit = parent && (parent->flags & TerrainSquare::Split45);
                    bool split45 = checker;
                    // For the top square of a 4 x 4 terrain the checkerboard says true and the
                    // absent parent false, so even at level 2 the straying decides.
                    if (!(level == 0 || (level <= 3 && checker == parentSplit)))
                    {
                        float strays45 = 0.0f;
                        float straysOther = 0.0f;
                        // Called just for the stray value; the returned square isn't needed.
                        expectedSquare(file, level, x0, y0, true, &strays45);
                        expectedSquare(file, level, x0, y0, false, &straysOther);
                        // Strictly less, so a tie takes the other diagonal. On level ground both
                        // stray by 0 and the result is false.
                        split45 = strays45 < straysOther;
                    }
                    const TerrainSquare wanted = expectedSquare(file, level, x0, y0, split45);
                    // A square's deviance also bounds its children's own.
                    std::uint16_t deviance = wanted.heightDeviance;
                    // Just the four direct children are taken in, each with the deviance worked
                    // out from its own samples, not with a stored value that grandchildren may
                    // have raised.
                    if (level > 0)
                        for (std::uint32_t q = 0; q < 4; ++q)
                        {
                            // The low bit of q picks the x half and the high bit the y half. From
                            // level 1 up span is at least 2, so the division is exact.
                            const std::uint32_t cx = x0 + (q & 1) * span / 2;
                            const std::uint32_t cy = y0 + (q >> 1) * span / 2;
                            const bool childSplit = file.findSquare(level - 1, cx, cy)->flags & TerrainSquare::Split45;
                            deviance = std::max(
                                deviance, expectedSquare(file, level - 1, cx, cy, childSplit).heightDeviance);
                        }
                    const TerrainSquare* square = file.findSquare(level, x0, y0);
                    // These are asserts, so the first wrong square ends the test instead of
                    // flooding the log with squares that follow from it.
                    ASSERT_EQ(square->minHeight, wanted.minHeight) << level << " " << x0 << "," << y0;
                    ASSERT_EQ(square->maxHeight, wanted.maxHeight) << level << " " << x0 << "," << y0;
                    ASSERT_EQ(square->flags, wanted.flags) << level << " " << x0 << "," << y0;
                    ASSERT_EQ(square->heightDeviance, deviance) << level << " " << x0 << "," << y0;
                }
        }
    }
}

TEST_F(TerrainFileTest, SetSizeRaisesToAPowerOfTwo)
{
    TerrainFile file;
    file.setSize(300);
    EXPECT_EQ(file.getSize(), 512u);
    EXPECT_EQ(file.mHeightMap.size(), 512u * 512u);
    // 0x4000 is 16384, or 512 m at 32 steps per metre; it is the height a resized terrain starts
    // with.
    EXPECT_EQ(file.getHeight(17, 300), 0x4000);
    EXPECT_FLOAT_EQ(TerrainFile::heightToMetres(file.getHeight(0, 0)), 512.0f);
    EXPECT_EQ(file.getGridLevels(), 9u);
    // The top square is already right, so setSize leaves a grid map that can be used without a
    // separate build.
    EXPECT_EQ(file.findSquare(9, 0, 0)->maxHeight, 0x4000);
    file.setSize(0);
    // Zero is raised to one sample, the smallest terrain.
    EXPECT_EQ(file.getSize(), 1u);
}

TEST_F(TerrainFileTest, SmoothingSpreadsByTheKernel)
{
    TerrainFile file;
    file.setSize(8);
    // setSize leaves the ground at 0x4000, so it is cleared to make the spike the one height that
    // counts.
    std::fill(file.mHeightMap.begin(), file.mHeightMap.end(), 0);
    file.setHeight(4, 4, 1200);
    // A factor of 0 keeps the original heights however many passes are asked for.
    file.smooth(0.0f, 5);
    EXPECT_EQ(file.getHeight(4, 4), 1200);
    EXPECT_EQ(file.getHeight(3, 4), 0);
    // At factor 1 the spike gives up its whole height: a sixth to each of four sides and a twelfth
    // to each diagonal, so 4 * 200 + 4 * 100 = 1200 and the total is kept.
    file.smooth(1.0f, 1);
    EXPECT_EQ(file.getHeight(4, 4), 0);
    for (const auto& [x, y] : {std::pair{3, 4}, std::pair{5, 4}, std::pair{4, 3}, std::pair{4, 5}})
        EXPECT_EQ(file.getHeight(x, y), 200) << x << " " << y;
    for (const auto& [x, y] : {std::pair{3, 3}, std::pair{5, 5}, std::pair{3, 5}, std::pair{5, 3}})
        EXPECT_EQ(file.getHeight(x, y), 100) << x << " " << y;
    // Factors outside [0, 1] are held there.
    file.smooth(7.0f, 0);
    EXPECT_EQ(file.getHeight(3, 4), 200);
}

TEST_F(TerrainFileTest, HeightsQuantiseAndSaturate)
{
    // Metres are stored in steps of 1/32, rounded to the nearest: 0.01 m is 0.32 steps and becomes
    // 0, 0.02 m is 0.64 and becomes 1. The largest exact height is 65535 / 32 = 2047.96875 m; from
    // there on values stay at 65535. Negative heights and not-a-number give 0.
    const struct
    {
        float metres;
        std::uint16_t stored;
    } cases[] = {{0.0f, 0},
                 {1.0f, 32},
                 {0.01f, 0},
                 {0.02f, 1},
                 {512.0f, 0x4000},
                 {2047.96875f, 65535},
                 {2048.0f, 65535},
                 {5000.0f, 65535},
                 {-3.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(TerrainFile::metresToHeight(c.metres), c.stored) << c.metres;
}

TEST_F(TerrainFileTest, ImportScalesTheHeightMap)
{
    // The two-byte format serves here as a carrier for 16-bit heights, not as a colour image.
    GBitmap wide(128, 128, false, GFXFormatR5G6B5);
    for (std::uint32_t y = 0; y < 128; ++y)
        for (std::uint32_t x = 0; x < 128; ++x)
        {
            std::uint8_t* pixel = wide.getAddress(std::int32_t(x), std::int32_t(y));
            // Both bytes of a pixel are equal, so the result doesn't depend on which one is read
            // as the high byte.
            pixel[0] = y == 0 ? 0xFF : 0;
            pixel[1] = y == 0 ? 0xFF : 0;
        }
    Vector<std::uint8_t> layers;
    layers.setSize(128 * 128);
    std::fill(layers.begin(), layers.end(), 0);
    // Index 5 in row order is sample (5, 0).
    layers[5] = 1;
    Vector<String> materials;
    materials.push_back(String("importTestA111"));
    materials.push_back(String("importTestB111"));

    TerrainFile file;
    file.import(wide, 2047.0f, layers, materials, true);
    EXPECT_EQ(file.getSize(), 128u);
    // The brightest value reaches the full scale, 2047 * 32 = 65504. With flipping on, image row 0
    // stays at y = 0.
    EXPECT_EQ(file.getHeight(3, 0), 65504);
    EXPECT_EQ(file.getHeight(3, 1), 0);
    EXPECT_EQ(file.getLayerIndex(5, 0), 1);
    EXPECT_EQ(file.mMaterials.size(), 2u);
    // Without flipping the first row lands at the top; the scale saturates.
    file.import(wide, 3000.0f, layers, materials, false);
    // 3000 m would need 96000 steps, so it stops at 65535. Row 0 of the image now lies at y = 127.
    EXPECT_EQ(file.getHeight(3, 127), 65535);
    EXPECT_EQ(file.getHeight(3, 0), 0);

    GBitmap grey(128, 128, false, GFXFormatA8);
    *grey.getAddress(0, 0) = 255;
    *grey.getAddress(1, 0) = 128;
    file.import(grey, 100.0f, layers, materials, true);
    EXPECT_EQ(file.getHeight(0, 0), 3200);
    // 128 * 3200 / 255 is 1606.27, and scaling rounds up to 1607.
    EXPECT_EQ(file.getHeight(1, 0), std::uint16_t(std::ceil(128.0 * 3200 / 255)));
}

TEST_F(TerrainFileTest, Versions4And5NameMaterialsFromTheFileFolder)
{
    struct Case
    {
        std::uint8_t version;
        const char* slot;
        const char* expected;
    };
    // The file lies in "memory/levels/sub".
    const Case cases[] = {
        {4, "../grass112", "memory/levels/grass112"},
        {5, "./rock112", "memory/levels/sub/rock112"},
        {5, "deep//sand112", "memory/levels/sub/deep/sand112"},
        {6, "../grass112", "../grass112"},
    };
    // lookupOrCreate hands back a material under another name when the wanted one isn't there, so
    // comparing names shows which ones still have to be made. They must exist before the files
    // load, as the last check reads the name of the material found.
    for (const Case& c : cases)
        if (TerrainMaterial::lookupOrCreate(c.expected)->getInternalName() !=
            StringTable::get().insert(c.expected))
            makeMaterial(c.expected);
    for (const Case& c : cases)
    {
        TerBytes bytes = legacyFile(c.version, 0, {c.slot, "", "", "", "", "", "", ""});
        // The alpha map, the two blocks from version 3, the two strings from 5.
        bytes.fill(65536, 0).u32(0).u32(0);
        // Version 4 has no strings at its end, so adding them would give it bytes that are not
        // part of its layout.
        if (c.version >= 5)
            bytes.text("").text("");
        // This path supplies the folder. "../grass112" goes up from "memory/levels/sub" to
        // "memory/levels/grass112" in version 4, while version 6 takes the same text as it stands.
        std::unique_ptr<TerrainFile> file(loadBytes(bytes.bytes, "memory/levels/sub/test.ter"));
        ASSERT_NE(file, nullptr) << c.slot;
        ASSERT_EQ(file->mMaterials.size(), 1u) << c.slot;
        EXPECT_STREQ(file->mMaterials[0]->getInternalName().c_str(), c.expected)
            << int(c.version) << " " << c.slot;
    }
}
