// The decal file: what the writer stores, how the reader restores decals
// and their datablocks, how it refuses damaged files, and the spheres that
// group nearby decals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/resourceManager.h"
#include "core/stream/memStream.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalDataFile.h"
#include "qnr/decal/decalFixture.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Serialises a file and hands back a copy of exactly the bytes written, so the tests can check
// offsets after the stream is gone. A failed write is reported by the expectation but does not
// stop the test, and a null buffer becomes an empty vector.
std::vector<std::uint8_t> written(DecalDataFile& file)
{
    // 256 is the starting size and not a limit: the 300-character name stored further down needs
    // more than that and still has to be written.
    MemStream stream(256);
    EXPECT_TRUE(file.write(stream));
    const std::uint8_t* bytes = stream.getBuffer();
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + stream.getStreamSize())
                 : std::vector<std::uint8_t>();
}

// Takes the vector by value because the stream works on a mutable pointer into it. The copy lives
// until read() returns, and the caller's bytes can be reused for another read.
bool readBytes(DecalDataFile& file, std::vector<std::uint8_t> bytes)
{
    // The stream is as long as the vector, so a shortened vector behaves like a file that ends at
    // that byte.
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    return file.read(stream);
}

// Flattens the spheres into one list, sphere by sphere and in item order within each. Tests that
// index the result rely on that order, so decals[0] is the first item of the first sphere.
std::vector<DecalInstance*> decalsOf(const DecalDataFile& file)
{
    std::vector<DecalInstance*> decals;
    for (const auto& sphere : file.getSpheres())
        decals.insert(decals.end(), sphere->items.begin(), sphere->items.end());
    return decals;
}

/// A file of `names` one-letter names ("a", "b", ...) of datablocks that do
/// not exist, and `records` records, each using name 0.
std::vector<std::uint8_t> nameTable(std::uint32_t names, std::uint32_t records)
{
    // Four magic bytes and the version byte 5 open the file. The name count follows at offset 5
    // and the first name at offset 9.
    std::vector<std::uint8_t> bytes = {'Q', 'D', 'D', 'F', 5};
    const auto put32 = [&bytes](std::uint32_t value)
    {
        // Writes the low byte first whatever the host's byte order: 257 becomes 1, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(value >> shift));
    };
    put32(names);
    for (std::uint32_t i = 0; i < names; ++i)
    {
        // Each name takes four bytes: the length 3, then "dn" and a letter. The letter wraps after
        // 26 names, so name 26 is "dna" again and a long table holds duplicates.
        bytes.push_back(3);
        bytes.push_back('d');
        bytes.push_back('n');
        bytes.push_back(std::uint8_t('a' + i % 26));
    }
    put32(records);
    for (std::uint32_t i = 0; i < records; ++i)
    {
        bytes.push_back(0);
        // With the index byte before them, the 45 zero bytes make one full record of 46 bytes.
        bytes.insert(bytes.end(), 45, 0);
    }
    return bytes;
}

// The normal and the tangent given to most decals here. They are unit vectors at right angles to
// each other.
const Point3F kUp(0.0f, 0.0f, 1.0f);
const Point3F kEast(1.0f, 0.0f, 0.0f);
} // namespace

// Follows one small file byte by byte. Offsets 0 to 4 hold the magic and version, 5 to 8 the name
// count, then come the length-prefixed names, a 32-bit record count and 46 bytes per record. A
// change to the layout has to move every offset checked here.
TEST(DecalDataFile, WritesOnlySavedDecalsWithNamesInOrderOfFirstUse)
{
    // The engine is declared before the kernel, and both before the decal files, so destruction
    // runs the other way: files first, then kernel, then engine. The datablocks the decals point
    // to are therefore still there when a file goes away.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    DecalData* rock = test::registeredDecalData("dfRock");
    DecalData* moss = test::registeredDecalData("dfMoss");

    DecalDataFile file;
    // Nothing to save still gives a valid file: 4 magic bytes, 1 version byte and two 32-bit
    // counts of zero make 13.
    EXPECT_EQ(written(file).size(), 13u);
    // PermanentDecal without SaveDecal does not reach the file, neither as a record nor as a name.
    file.addDecal(Point3F(1, 2, 3), kUp, kEast, rock, 1.0f, 0, PermanentDecal);
    const std::vector<std::uint8_t> empty = written(file);
    const std::vector<std::uint8_t> expectedEmpty = {'Q', 'D', 'D', 'F', 5, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(empty, expectedEmpty);

    // Moss gets index 0 although rock was registered and used earlier, because the rock decal
    // above is not saved and so does not count as a use.
    DecalInstance* first = file.addDecal(Point3F(4, 5, 6), kUp, kEast, moss, 2.0f, 0, SaveDecal);
    first->renderPriority = 9;
    file.addDecal(Point3F(7, 8, 9), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    file.addDecal(Point3F(1, 1, 1), kUp, kEast, moss, 1.0f, 0, SaveDecal);
    const std::vector<std::uint8_t> bytes = written(file);
    // 9 bytes up to the names, two names of 1 + 6 bytes, the 4-byte record count and three
    // records: 165 bytes.
    ASSERT_EQ(bytes.size(), 9u + 7u + 7u + 4u + 3u * 46u);
    EXPECT_EQ(bytes[5], 2);
    // The first name's length byte is at 9 and its text at 10 to 15. The second has its length at
    // 16 and its text at 17 to 22, which puts the record count at 23 and the first record at 27.
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 16), "dfMoss");
    EXPECT_EQ(std::string(bytes.begin() + 17, bytes.begin() + 23), "dfRock");
    EXPECT_EQ(bytes[23], 3);
    const std::size_t records = 27;
    EXPECT_EQ(bytes[records], 0);
    // The render priority is the last byte of a record. The next two checks step by 46 to the
    // index bytes of records two and three: rock is 1, and moss is 0 again instead of a second
    // entry in the table.
    EXPECT_EQ(bytes[records + 45], 9);
    EXPECT_EQ(bytes[records + 46], 1);
    EXPECT_EQ(bytes[records + 92], 0);
    float sizeRead = 0.0f;
    // Copies the four bytes out because a float may not be read through a byte pointer. The size
    // starts 41 bytes into the record.
    std::memcpy(&sizeRead, &bytes[records + 41], 4);
    // The file stores the finished size, not the scale: scale 2 times the datablock's size of 5
    // gives 10.
    EXPECT_EQ(sizeRead, 10.0f);

    // Read back: saved, permanent and to be clipped, on the same datablocks.
    DecalDataFile again;
    ASSERT_TRUE(readBytes(again, bytes));
    // Decals that come from the file must not count as changes, or a freshly loaded file would at
    // once ask to be saved.
    EXPECT_FALSE(again.isModified());
    const std::vector<DecalInstance*> decals = decalsOf(again);
    ASSERT_EQ(decals.size(), 3u);
    EXPECT_EQ(decals[0]->dataBlock, moss);
    EXPECT_EQ(decals[0]->position, Point3F(4, 5, 6));
    EXPECT_EQ(decals[0]->size, 10.0f);
    EXPECT_EQ(decals[0]->renderPriority, 9);
    // The decal was added with SaveDecal alone; the reader sets the permanent and clip flags as
    // well.
    EXPECT_EQ(decals[0]->flags, PermanentDecal | SaveDecal | ClipDecal);
    EXPECT_EQ(decals[1]->dataBlock, rock);
    // Writing the restored file gives the same bytes, which holds only if reading keeps the order
    // of decals, and with it the order of names.
    EXPECT_EQ(written(again), bytes);
}

TEST(DecalDataFile, LongNamesAndMissingDatablocks)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    const std::string longName(300, 'n');
    DecalData* gone = test::registeredDecalData("dfGone");
    // This datablock is never registered: the writer takes the name from lookupName. It is
    // declared before the file so that it outlives the decal pointing to it.
    DecalData named;
    named.lookupName = longName.c_str();

    DecalDataFile file;
    file.addDecal(Point3F(0, 0, 0), kUp, kEast, &named, 1.0f, 0, SaveDecal);
    const std::vector<std::uint8_t> longBytes = written(file);
    // A length byte of 255 announces a 16-bit length, low byte first. For 300 that is 44 and 1,
    // since 44 + 1 * 256 = 300.
    EXPECT_EQ(longBytes[9], 255);
    EXPECT_EQ(longBytes[10] | (longBytes[11] << 8), 300);

    // Drops the decal of the long name, so the next write has dfGone as its single name.
    file.clear();
    file.addDecal(Point3F(0, 0, 0), kUp, kEast, gone, 1.0f, 0, SaveDecal);
    const std::vector<std::uint8_t> bytes = written(file);
    // Deleted after writing, so the bytes name a datablock that can no longer be found. The decal
    // in `file` still points to it, so `file` is not used again below.
    gone->deleteObject();

    DecalDataFile first;
    DecalDataFile second;
    ASSERT_TRUE(readBytes(first, bytes));
    // The second read must find the replacement made by the first and share it, which is why the
    // error is counted at the end and expected once.
    ASSERT_TRUE(readBytes(second, bytes));
    DecalData* replacement = DecalData::findDatablock("dfGone_missing");
    ASSERT_NE(replacement, nullptr);
    EXPECT_STREQ(replacement->material.c_str(), "WarningMaterial");
    EXPECT_EQ(decalsOf(first)[0]->dataBlock, replacement);
    EXPECT_EQ(decalsOf(second)[0]->dataBlock, replacement);
    std::size_t errors = 0;
    for (const test::LoggedLine& line : log.lines())
        errors += line.text == "DecalDataFile::read() - DecalData dfGone does not exist! Temporarily created "
                               "dfGone_missing.";
    EXPECT_EQ(errors, 1u);
}

TEST(DecalDataFile, RefusesDamagedFiles)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    DecalData* rock = test::registeredDecalData("dfDamaged");
    DecalDataFile source;
    source.addDecal(Point3F(0, 0, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    // The two positions differ so that a later check can tell which record survived.
    source.addDecal(Point3F(100, 0, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    const std::vector<std::uint8_t> good = written(source);

    // One broken file and the error lines that reading it must log. The huge counts promise
    // 0xFFFFFFFF entries in a file of 13 bytes. The table of 257 names is complete, but an index
    // byte reaches just 0 to 255.
    struct Case
    {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> errors;
    } cases[] = {
        {"magic",
         {'Q', 'D', 'D', 'X', 5, 0, 0, 0, 0, 0, 0, 0, 0},
         {"DecalDataFile::read() - This is not a Decal file!"}},
        {"version 4",
         {'Q', 'D', 'D', 'F', 4, 0, 0, 0, 0, 0, 0, 0, 0},
         {"DecalDataFile::read() - file versions do not match!",
          "You must manually delete the old .decals file before continuing!"}},
        {"version 6",
         {'Q', 'D', 'D', 'F', 6, 0, 0, 0, 0, 0, 0, 0, 0},
         {"DecalDataFile::read() - file versions do not match!",
          "You must manually delete the old .decals file before continuing!"}},
        {"huge record count",
         {'Q', 'D', 'D', 'F', 5, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {"DecalDataFile::read() - the decal file ends early or is damaged!"}},
        {"huge name count",
         {'Q', 'D', 'D', 'F', 5, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         {"DecalDataFile::read() - the decal file ends early or is damaged!"}},
        {"more names than an index byte addresses", nameTable(257, 0),
         {"DecalDataFile::read() - the decal file ends early or is damaged!"}},
    };
    for (const Case& c : cases)
    {
        // Several cases expect the same text, so a line left from the case before would hide a
        // missing one.
        log.clear();
        DecalDataFile file;
        EXPECT_FALSE(readBytes(file, c.bytes)) << c.label;
        for (const std::string& error : c.errors)
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, error)) << c.label << ": " << error;
    }

    // Every shorter prefix fails with a line and keeps no more than it read.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        log.clear();
        DecalDataFile file;
        // The whole file has 9 + 10 + 4 + 2 * 46 = 115 bytes. Lengths 0 to 114 are tried, so even
        // the longest prefix lacks the last byte of the second record and can yield one whole
        // decal at most.
        EXPECT_FALSE(readBytes(file, std::vector<std::uint8_t>(good.begin(), good.begin() + length)))
            << length;
        EXPECT_FALSE(log.lines().empty()) << length;
        EXPECT_LE(decalsOf(file).size(), 1u) << length;
    }

    // An index past the name table drops that record only.
    std::vector<std::uint8_t> badIndex = good;
    // Skips the 9 bytes before the names, the length byte, the nine letters of "dfDamaged" and the
    // record count, and lands on the first record's index at offset 23. The table has one name, so
    // index 1 is just past its end.
    badIndex[9 + 1 + 9 + 4] = 1;
    log.clear();
    DecalDataFile file;
    EXPECT_TRUE(readBytes(file, badIndex));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "DecalDataFile::read - cannot find DecalData for DecalInstance read from disk."));
    ASSERT_EQ(decalsOf(file).size(), 1u);
    // The decal at x = 100 survives intact, so the reader consumed all 46 bytes of the dropped
    // record and stayed aligned.
    EXPECT_EQ(decalsOf(file)[0]->position, Point3F(100, 0, 0));
}

TEST(DecalDataFile, ResolvesEveryNameOfAFileReadWhole)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    // 256 names (26 distinct), one record using the first: every name gets
    // its replacement, each made once with its error, in table order.
    DecalDataFile file;
    // 256 names are the most a one-byte index can address, so this table must still be accepted,
    // one entry below the refused 257.
    ASSERT_TRUE(readBytes(file, nameTable(256, 1)));
    for (char letter = 'a'; letter <= 'z'; ++letter)
    {
        const std::string name = std::string("dn") + letter;
        DecalData* replacement = DecalData::findDatablock((name + "_missing").c_str());
        ASSERT_NE(replacement, nullptr) << name;
        EXPECT_STREQ(replacement->material.c_str(), "WarningMaterial");
    }
    std::vector<std::string> errors;
    for (const test::LoggedLine& line : log.lines())
        if (line.text.find("does not exist!") != std::string::npos)
            errors.push_back(line.text);
    // The names repeat every 26 entries. Each later "dna" finds the replacement made for the
    // first, so 256 entries log 26 errors.
    ASSERT_EQ(errors.size(), 26u);
    EXPECT_EQ(errors[0], "DecalDataFile::read() - DecalData dna does not exist! Temporarily created dna_missing.");
    EXPECT_EQ(errors[25], "DecalDataFile::read() - DecalData dnz does not exist! Temporarily created dnz_missing.");
    EXPECT_EQ(decalsOf(file).size(), 1u);

    // A file cut inside its records is refused before any name is made.
    std::vector<std::uint8_t> cut = nameTable(2, 2);
    // Renames the first entry from "dna" to "dcx", because dna_missing already exists from the
    // read above and would prove nothing.
    cut[9] = 3;
    cut[10] = 'd';
    cut[11] = 'c';
    cut[12] = 'x';
    // Leaves the second record with 36 of its 46 bytes, while the name table stays complete.
    cut.resize(cut.size() - 10);
    DecalDataFile refused;
    EXPECT_FALSE(readBytes(refused, cut));
    EXPECT_EQ(DecalData::findDatablock("dcx_missing"), nullptr);
    // Not even the first record, which is whole, is kept.
    EXPECT_TRUE(decalsOf(refused).empty());
}

TEST(DecalDataFile, RefusesToSaveMoreDatablocksThanAnIndexCounts)
{
    test::LogCapture log;
    // Declared before the file, so the datablocks outlive the decals that use them. Holding them
    // by pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<DecalData>> blocks;
    DecalDataFile file;
    for (std::int32_t i = 0; i < 257; ++i)
    {
        blocks.push_back(std::make_unique<DecalData>());
        blocks.back()->lookupName = ("df" + std::to_string(i)).c_str();
        file.addDecal(Point3F(float(i) * 100.0f, 0, 0), kUp, kEast, blocks.back().get(), 1.0f, 0, SaveDecal);
    }
    MemStream stream(256);
    EXPECT_FALSE(file.write(stream));
    // The check comes before the first byte is written, so a refused save leaves the stream empty
    // and not half a file.
    EXPECT_EQ(stream.getStreamSize(), 0u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "DecalDataFile::write() - the saved decals use 257 datablocks, more than 256!"));
}

TEST(DecalDataFile, SpheresGroupNearbyDecals)
{
    DecalData data;
    // Set before any decal is added, because a decal takes its size from the datablock at that
    // moment.
    data.size = 2.0f;
    DecalDataFile file;
    DecalInstance* a = file.addDecal(Point3F(0, 0, 0), kUp, kEast, &data, 1.0f, 0, 0);
    DecalInstance* b = file.addDecal(Point3F(10, 0, 0), kUp, kEast, &data, 1.0f, 0, 0);
    ASSERT_EQ(file.getSpheres().size(), 1u);
    const Sphere3F& sphere = file.getSpheres()[0]->worldSphere;
    // The sphere's centre lies midway between the decals at x = 0 and x = 10.
    EXPECT_FLOAT_EQ(sphere.center.x, 5.0f);
    // Too far for the sphere: a second one.
    DecalInstance* far = file.addDecal(Point3F(200, 0, 0), kUp, kEast, &data, 1.0f, 0, 0);
    ASSERT_EQ(file.getSpheres().size(), 2u);
    EXPECT_EQ(file.getSpheres()[1]->items[0], far);
    // Flags of 0 were passed in; adding a decal sets ClipDecal by itself.
    EXPECT_EQ(far->flags, ClipDecal);
    EXPECT_EQ(far->size, 2.0f);

    file.removeDecal(far);
    // A sphere goes away with its last decal.
    EXPECT_EQ(file.getSpheres().size(), 1u);
    // The record is already out of every sphere, so a second removal finds nothing and says so.
    EXPECT_FALSE(file.removeFromSpheres(far));
    // A freed record is handed out again first.
    EXPECT_EQ(file.allocInstance(), far);
    file.removeDecal(b);
    // With b gone the sphere shrinks to fit a alone. A size of 2 is 1 to each side, and a cube
    // with that half side has the half diagonal sqrt(1 + 1 + 1).
    EXPECT_FLOAT_EQ(file.getSpheres()[0]->worldSphere.radius, std::sqrt(3.0f));
    EXPECT_EQ(file.getSpheres()[0]->items[0], a);
}

TEST(DecalDataFile, LoadsAsAResource)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    test::MountedFolder folder("decalres");
    DecalData* rock = test::registeredDecalData("dfResourceRock");
    DecalDataFile source;
    source.addDecal(Point3F(3, 0, 0), kUp, kEast, rock, 1.0f, 0, SaveDecal);
    const std::vector<std::uint8_t> bytes = written(source);
    // Built from iterators because the bytes contain zeros, at which a C string would end.
    folder.write("good.mis.decals", std::string(bytes.begin(), bytes.end()));
    folder.write("bad.mis.decals", "QDDX");

    Resource<DecalDataFile> good =
        ResourceManager::get().load(Quenor::Path(folder.path("good.mis.decals").c_str()));
    ASSERT_FALSE(good.isNull());
    ASSERT_EQ(decalsOf(*good).size(), 1u);
    EXPECT_EQ(decalsOf(*good)[0]->dataBlock, rock);
    Resource<DecalDataFile> bad =
        ResourceManager::get().load(Quenor::Path(folder.path("bad.mis.decals").c_str()));
    // A failed read yields a null resource and not an empty decal file, so callers can tell the
    // two apart.
    EXPECT_TRUE(bad.isNull());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "DecalDataFile::read() - This is not a Decal file!"));
}
