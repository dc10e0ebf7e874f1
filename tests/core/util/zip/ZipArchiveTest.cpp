/*
 * Runs Zip::ZipArchive against real archives and compares the outcome with what the zip and unzip
 * tools make of the same files. Test data goes from patterned files through the zip tool, Python's
 * zipfile or hand-edited bytes into an archive, then through openArchive, openFile or extractFile
 * back to bytes. Writing tests go the other way and let unzip judge the result after closeArchive,
 * because that call is what rebuilds the file on disk. The verbose setting, the decryption
 * password, the console variable and TMPDIR are process-wide, so the order in which a test sets
 * them and opens archives or members matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/scriptEvalState.h"
#include "core/stream/filterStream.h"
#include "core/stream/memStream.h"
#include "core/util/zip/zipArchive.h"
#include "core/util/zip/zipSettings.h"
#include "support/logCapture.h"
#include "zipFixture.h"
#include "zipTestUtil.h"

using namespace ziptest;
using Zip::ZipArchive;
using Mode = Zip::ZipArchive::AccessMode;

namespace
{
// Zip fields are little-endian: the bytes 78 56 34 12 give 0x12345678. The caller must make sure
// that four bytes exist from at onwards, since nothing is checked here.
std::uint32_t get32(const Bytes& b, std::size_t at)
{
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
// Overwrites two bytes in place, low byte first, so the size of the archive and all offsets in it
// stay as they were.
void set16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
// Split into halves, low half first: 0x12345678 stores 0x5678 at at and 0x1234 at at + 2, which
// gives the bytes 78 56 34 12.
void set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    set16(b, at, std::uint16_t(v));
    set16(b, at + 2, std::uint16_t(v >> 16));
}
/// The end record of an archive without comment.
std::size_t endRecordAt(const Bytes& b)
{
    // The fixed part of an end record is 22 bytes. A 19-byte comment would put this result 19
    // bytes behind the true start, so callers build their sample with comment set to false.
    return b.size() - 22;
}
// The four bytes at offset 16 of the end record hold the file offset of the central directory. It
// inherits the condition that the archive has no comment.
std::size_t centralDirAt(const Bytes& b)
{
    return get32(b, endRecordAt(b) + 16);
}

/// A member read to its end through its stream, counting delivered bytes.
Bytes readMember(ZipArchive& archive, const char* name, bool* ok = nullptr)
{
    Bytes out;
    Stream* stream = archive.openFile(name, Mode::Read);
    // ok first tells whether the member could be opened; a read that stops for a reason other than
    // the end of the stream turns it false later. An empty member therefore still counts as a
    // success.
    if (ok)
        *ok = stream != nullptr;
    if (!stream)
        return out;
    // The loop relies on member streams also implementing IStreamByteCount. The last read is
    // usually a short one, and only this interface tells how much of the buffer it filled.
    auto* counter = dynamic_cast<IStreamByteCount*>(stream);
    std::uint8_t buffer[1000];
    // The bound turns a stream that never reports its end into a failing comparison instead of a
    // hanging test. At 1000 bytes a turn it leaves room for 100 MB.
    for (int reads = 0; reads < 100000; ++reads)
    {
        // A read may fail simply because nothing is left, so the status decides: EOS is a normal
        // end, while another status marks the member as broken. Bytes from earlier turns are kept
        // either way.
        if (!stream->read(sizeof(buffer), buffer))
        {
            if (ok && stream->getStatus() != Stream::EOS)
                *ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + counter->getLastBytesRead());
        // A short read can succeed and reach the end at once: 20,500 bytes would take 20 full
        // reads and one of 500. Stopping here avoids a further read past the end.
        if (stream->getStatus() == Stream::EOS)
            break;
    }
    archive.closeFile(stream);
    return out;
}

// Each file goes by two names: enginePath gives the mounted form, such as ziptest:/sample.zip,
// which the archive class takes, while mDir and nativePath give the path on disk that the external
// tools need.
class ZipArchiveTest : public MountedTempDir
{
protected:
    /// Deflated and stored members in sub-folders, an empty one and a comment.
    void makeSample(const std::string& name = "sample.zip", bool comment = true)
    {
        writeFile(mDir / "src/readme.txt", patterned(20000, 3));
        writeFile(mDir / "src/data/blob.bin", patterned(5000, 9));
        writeFile(mDir / "src/data/sub/deep.txt", std::string("deep content\n"));
        writeFile(mDir / "src/empty.txt", std::string());
        writeFile(mDir / "src/stored.txt", std::string("stored as it is, no compression\n"));
        const std::string archive = mDir / name;
        // readme.txt is named first so that it becomes the first local header and the first
        // central record. The damage and corruption tests depend on that place. With -r, data also
        // brings records for the folders themselves.
        ASSERT_EQ(runIn(mDir / "src", "zip -q -r '" + archive + "' readme.txt data empty.txt"), 0);
        // A second run with -0 appends stored.txt uncompressed, so its text stands in the archive
        // byte for byte and a test can find and alter it there.
        ASSERT_EQ(runIn(mDir / "src", "zip -q -0 '" + archive + "' stored.txt"), 0);
        if (comment)
        {
            ASSERT_EQ(runIn(mDir / "src", "echo 'the archive comment' | zip -q -z '" + archive + "'"), 0);
        }
    }

    // The files that makeSample packs, without the folder records data/ and data/sub/. The
    // expected entry count is the size of this list, so a file added to the sample must be added
    // here too.
    const std::vector<std::string> mMembers = {"readme.txt", "data/blob.bin", "data/sub/deep.txt",
                                               "empty.txt", "stored.txt"};
};
} // namespace

TEST_F(ZipArchiveTest, ReadsMembersAsUnzipDoes)
{
    makeSample();
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("sample.zip").c_str(), Mode::Read));
    EXPECT_EQ(archive.entryCount(), mMembers.size()) << "directory entries are not counted";
    for (const std::string& member : mMembers)
    {
        bool ok = false;
        const Bytes bytes = readMember(archive, member.c_str(), &ok);
        EXPECT_TRUE(ok) << member;
        // unzip serves as an independent reference, so a mistake shared by the class's own reading
        // and writing code cannot hide here.
        EXPECT_EQ(bytes, unzipMember(nativePath("sample.zip"), member)) << member;
        ASSERT_NE(archive.lookupRecord(member.c_str()), nullptr) << member;
    }
    // In the zip format method 0 is stored and 8 is deflated. Checking both proves that the sample
    // really covers the two ways of reading.
    EXPECT_EQ(archive.lookupRecord("stored.txt")->mCompressMethod, 0);
    EXPECT_EQ(archive.lookupRecord("readme.txt")->mCompressMethod, 8);
    // "the archive comment" is 19 characters long; the line break that echo adds is not part of
    // the stored comment. memcmp with that length needs no terminating zero behind the comment.
    ASSERT_EQ(archive.getEndRecord().mCommentSize, 19);
    EXPECT_EQ(std::memcmp(archive.getEndRecord().getZipComment(), "the archive comment", 19), 0);
    archive.closeArchive();
    // The five source files and sample.zip make six, so a leftover temporary file would raise the
    // count.
    EXPECT_EQ(mDir.listFiles().size(), 6u) << "reading leaves nothing behind";
}

TEST_F(ZipArchiveTest, LookupsIgnoreCaseAndAcceptBackslashes)
{
    makeSample();
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("sample.zip").c_str(), Mode::Read));
    struct Case
    {
        const char* path;
        bool found;
        bool directory;
    };
    // Case and slash direction are ignored and folders are found by name, but a leading or
    // trailing slash, an empty path or an unknown folder finds nothing.
    const Case cases[] = {
        {"data/sub/deep.txt", true, false},
        {"Data\\Sub\\DEEP.txt", true, false},
        {"DATA/sub/deep.TXT", true, false},
        {"data", true, true},
        {"DATA/SUB", true, true},
        {"data/", false, false},
        {"/data/sub/deep.txt", false, false},
        {"", false, false},
        {"data/sub/missing.txt", false, false},
        {"nodir/deep.txt", false, false},
    };
    for (const Case& c : cases)
    {
        ZipArchive::ArchiveEntry* entry = archive.lookupEntry(c.path);
        EXPECT_EQ(entry != nullptr, c.found) << c.path;
        if (entry)
        {
            EXPECT_EQ(entry->mIsDirectory, c.directory) << c.path;
        }
    }
    EXPECT_EQ(readMember(archive, "DATA\\SUB\\Deep.Txt"),
              Bytes({'d', 'e', 'e', 'p', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', '\n'}));
    // A folder's record holds its path without the trailing slash that folder names carry in a
    // zip, and in the case used by the archive rather than by the lookup.
    EXPECT_STREQ(archive.lookupEntry("data/sub")->mCD.mFilename.c_str(), "data/sub");
}

TEST_F(ZipArchiveTest, DecryptsWithThePasswordSetting)
{
    writeFile(mDir / "src/readme.txt", patterned(30000, 5));
    writeFile(mDir / "src/plain.txt", std::string("stored and encrypted\n"));
    // Two runs with the same password give one encrypted archive with a deflated and a stored
    // member, so decryption is tested both beneath the inflater and on its own.
    ASSERT_EQ(runIn(mDir / "src", "zip -q -P mordlipt '" + nativePath("default.zip") + "' readme.txt"), 0);
    ASSERT_EQ(runIn(mDir / "src", "zip -q -0 -P mordlipt '" + nativePath("default.zip") + "' plain.txt"), 0);
    ASSERT_EQ(runIn(mDir / "src", "zip -q -P other '" + nativePath("other.zip") + "' readme.txt plain.txt"),
              0);

    ZipArchive defaults;
    ASSERT_TRUE(defaults.openArchive(enginePath("default.zip").c_str(), Mode::Read));
    EXPECT_TRUE(defaults.lookupRecord("plain.txt")->isEncrypted());
    // No password has been set by this test so far, so reading correctly here shows that the
    // default is in force without any configuration.
    EXPECT_EQ(readMember(defaults, "readme.txt"), patterned(30000, 5)) << "the built-in default";
    EXPECT_EQ(readMember(defaults, "plain.txt"),
              unzipMember(nativePath("default.zip"), "plain.txt", "mordlipt"));
    EXPECT_TRUE(defaults.extractFile("plain.txt", enginePath("out/plain.txt").c_str()));
    EXPECT_EQ(readFile(mDir / "out/plain.txt"), readFile(mDir / "src/plain.txt"));

    ZipArchive other;
    ASSERT_TRUE(other.openArchive(enginePath("other.zip").c_str(), Mode::Read));
    bool crcFail = false;
    // The member still opens with the wrong password and its bytes are decrypted to something
    // else. crcFail separates this from failures such as a missing member.
    EXPECT_FALSE(other.extractFile("plain.txt", enginePath("out/wrong.txt").c_str(), &crcFail))
        << "a wrong password gives wrong bytes, caught by the CRC";
    EXPECT_TRUE(crcFail);
    // other was opened before this call, so the new password has to reach members opened from now
    // on without the archive being reopened.
    Zip::setDecryptionPassword(String("other"));
    EXPECT_EQ(readMember(other, "readme.txt"), patterned(30000, 5));
    EXPECT_TRUE(other.extractFile("plain.txt", enginePath("out/right.txt").c_str()));
}

TEST_F(ZipArchiveTest, ExtractionChecksTheCrc)
{
    makeSample("sample.zip", false);
    // The lambda lets one assertion cover the whole loop and stop at the first bad member. Its
    // archive is local and gone before the file is altered below. This pass also shows that the
    // undamaged sample extracts, so the later failure comes from the changed byte.
    ASSERT_TRUE(
        [&]
        {
            ZipArchive archive;
            if (!archive.openArchive(enginePath("sample.zip").c_str(), Mode::Read))
                return false;
            for (const std::string& member : mMembers)
            {
                const std::string out = "out/" + member;
                if (!archive.extractFile(member.c_str(), enginePath(out).c_str()))
                    return false;
                if (readFile(mDir / out) != readFile(mDir / ("src/" + member)))
                    return false;
            }
            return true;
        }());

    // One changed byte inside the stored member's data.
    Bytes bytes = readFile(nativePath("sample.zip"));
    const std::string text = "stored as it is";
    // The search works because stored.txt is uncompressed. The byte three places in is the r of
    // "stored", which the flip of bit 0x20 turns into R; the length and all offsets stay valid, so
    // only the CRC can notice.
    auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    ASSERT_NE(at, bytes.end());
    *(at + 3) ^= 0x20;
    writeFile(nativePath("bad.zip"), bytes);

    // The CRC message is looked for in the log below, so verbose is switched on before the
    // extraction that should print it.
    Zip::verboseSetting() = true;
    test::LogCapture log;
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("bad.zip").c_str(), Mode::Read));
    bool crcFail = false;
    EXPECT_FALSE(archive.extractFile("stored.txt", enginePath("out/bad.txt").c_str(), &crcFail));
    EXPECT_TRUE(crcFail);
    EXPECT_TRUE(log.contains("ZipArchive::extractFile - CRC failure extracting file stored.txt"));
    // A member that does not come out true replaces nothing: a file there
    // before keeps its bytes, and none is made where there was none.
    EXPECT_FALSE(std::filesystem::exists(mDir / "out/bad.txt"));
    // The first failure had no file to disturb. Putting one there and failing again covers the
    // other half: the target may be replaced only after the CRC has matched.
    writeFile(mDir / "out/bad.txt", Bytes{'o', 'l', 'd'});
    EXPECT_FALSE(archive.extractFile("stored.txt", enginePath("out/bad.txt").c_str(), &crcFail));
    EXPECT_EQ(readFile(mDir / "out/bad.txt"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(archive.extractFile("missing.txt", enginePath("out/missing.txt").c_str()));
}

TEST_F(ZipArchiveTest, DamagedArchivesAreRefused)
{
    makeSample("sample.zip", false);
    const Bytes good = readFile(nativePath("sample.zip"));
    // Both offsets are taken once from the undamaged bytes. The cases then use them on a fresh
    // copy, which is why they need not find a record that a case has just destroyed.
    const std::size_t end = endRecordAt(good);
    const std::size_t central = centralDirAt(good);
    struct Case
    {
        const char* what;
        // A plain function pointer, which only lambdas without captures convert to. That is why
        // both offsets are passed in even where a case ignores them.
        void (*damage)(Bytes&, std::size_t end, std::size_t central);
        const char* message; // printed whatever the verbose setting; null: nothing is printed unless verbose
    };
    // Offsets from e are in the end record: 4 and 6 disk numbers, 8 and 10 entry counts on this
    // disk and in total, 16 directory offset. Offsets from c are in the first central record, that
    // of readme.txt: 20 packed size, 24 full size, 42 local header offset. Counts of 3 and 4
    // differ and so mean a split archive; 900 entries would need at least 900 × 46 = 41,400 bytes;
    // 0xFFFFFFFF is the Zip64 marker.
    const Case cases[] = {
        {"no end record", [](Bytes& b, std::size_t, std::size_t) { b.erase(b.end() - 10, b.end()); },
         nullptr},
        {"multi-disk", [](Bytes& b, std::size_t e, std::size_t) { set16(b, e + 8, 3), set16(b, e + 10, 4); },
         nullptr},
        {"other disk", [](Bytes& b, std::size_t e, std::size_t) { set16(b, e + 4, 1), set16(b, e + 6, 1); },
         nullptr},
        {"directory beyond the file",
         [](Bytes& b, std::size_t e, std::size_t) { set32(b, e + 16, std::uint32_t(b.size() + 100)); },
         "ZipArchive::readCentralDirectory - <no filename>: The central directory lies beyond the end of the "
         "archive."},
        {"entry count beyond the directory",
         [](Bytes& b, std::size_t e, std::size_t) { set16(b, e + 8, 900), set16(b, e + 10, 900); },
         "ZipArchive::readCentralDirectory - <no filename>: The central directory lies beyond the end of the "
         "archive."},
        {"member size beyond the file",
         [](Bytes& b, std::size_t, std::size_t c) { set32(b, c + 20, 0x7FFFFFFF); },
         "ZipArchive::readCentralDirectory - <no filename>: Member readme.txt lies beyond the end of the "
         "archive."},
        {"member offset beyond the file",
         [](Bytes& b, std::size_t, std::size_t c) { set32(b, c + 42, std::uint32_t(b.size())); },
         "ZipArchive::readCentralDirectory - <no filename>: Member readme.txt lies beyond the end of the "
         "archive."},
        {"zip64 directory offset", [](Bytes& b, std::size_t e, std::size_t) { set32(b, e + 16, 0xFFFFFFFF); },
         "ZipArchive::readCentralDirectory - <no filename>: Zip64 archives are not supported."},
        {"zip64 member size", [](Bytes& b, std::size_t, std::size_t c) { set32(b, c + 24, 0xFFFFFFFF); },
         "ZipArchive::readCentralDirectory - <no filename>: Zip64 archives are not supported."},
        {"broken central signature", [](Bytes& b, std::size_t, std::size_t c) { b[c] = 'X'; }, nullptr},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        c.damage(bytes, end, central);
        // The stream works on this turn's damaged copy and is declared before the archive, so it
        // is destroyed after it. Opening from a stream gives no file name, hence "<no filename>"
        // in the expected messages.
        MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
        test::LogCapture log;
        ZipArchive archive;
        EXPECT_FALSE(archive.openArchive(&stream, Mode::Read)) << c.what;
        if (c.message)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.message)) << c.what;
        }
        else
        {
            // Cases without a message must leave the log wholly empty, not merely lack a certain
            // line. This holds only while verbose is off.
            EXPECT_TRUE(log.lines().empty()) << c.what;
        }
        // Whatever was read before the damage stays usable and bounded.
        for (const std::string& member : mMembers)
            readMember(archive, member.c_str());
        archive.closeArchive();
    }

    // An archive without an end record is refused without a word, even when
    // verbose.
    {
        // Cutting 10 of the 22 bytes leaves a record with its signature but without its full
        // length, which must not be taken for an end record.
        Bytes cut = good;
        cut.erase(cut.end() - 10, cut.end());
        MemStream stream(std::uint32_t(cut.size()), cut.data(), true, false);
        Zip::verboseSetting() = true;
        test::LogCapture log;
        ZipArchive archive;
        EXPECT_FALSE(archive.openArchive(&stream, Mode::Read));
        EXPECT_TRUE(log.lines().empty());
        Zip::verboseSetting() = false;
    }

    // The multi-disk refusal speaks only when verbose.
    Bytes multi = good;
    // Three entries on this disk against four in total describe an archive split over several
    // disks. The table above shows the same damage staying silent with verbose off.
    set16(multi, end + 8, 3);
    set16(multi, end + 10, 4);
    MemStream stream(std::uint32_t(multi.size()), multi.data(), true, false);
    Zip::verboseSetting() = true;
    test::LogCapture log;
    ZipArchive archive;
    EXPECT_FALSE(archive.openArchive(&stream, Mode::Read));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ZipArchive::readCentralDirectory - <no filename>: Zips that "
                             "span multiple disks are not supported."));
}

TEST_F(ZipArchiveTest, CorruptDeflateDataFailsAndEnds)
{
    makeSample("sample.zip", false);
    // Bytes 80 to 439 are overwritten. Header and name end at 40, and the next 40 bytes are left
    // alone, so the member still opens and fails partway through its data. The central directory
    // is untouched, which is why openArchive has to succeed.
    Bytes bytes = readFile(nativePath("sample.zip"));
    // readme.txt comes first: its data starts behind its 30-byte header and name.
    for (std::size_t i = 30 + 10 + 40; i < 30 + 10 + 400; ++i)
        bytes[i] = 0xFF;
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(&stream, Mode::Read));
    bool ok = true;
    const Bytes out = readMember(archive, "readme.txt", &ok);
    // readMember clears ok only when the stream stops with a status other than EOS, so damaged
    // data must not look like an ordinary end of the member.
    EXPECT_FALSE(ok);
    // Fewer bytes than the full 20,000 show that the output ends at the damage and is not padded
    // to the size the header promises.
    EXPECT_LT(out.size(), 20000u);
    EXPECT_FALSE(archive.extractFile("readme.txt", enginePath("bad.txt").c_str()));
}

TEST_F(ZipArchiveTest, UnsafeMemberNamesNeverBecomePaths)
{
    // A two-letter folder is used because "aa" and ".." have the same length, so the name can be
    // exchanged in place without moving an offset or changing a length field.
    writeFile(mDir / "src/aa/x.txt", std::string("escape\n"));
    writeFile(mDir / "src/ok.txt", std::string("fine\n"));
    ASSERT_EQ(runIn(mDir / "src", "zip -q -r '" + nativePath("slip.zip") + "' aa ok.txt"), 0);
    Bytes bytes = readFile(nativePath("slip.zip"));
    // "aa/x.txt" becomes "../x.txt" in the local and the central header.
    const std::string from = "aa/x.txt";
    // The loop has no step of its own: an altered name no longer matches, so searching again from
    // the same place moves on to the next copy until none is left.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end();)
    {
        at[0] = '.';
        at[1] = '.';
    }
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    test::LogCapture log;
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(&stream, Mode::Read));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ZipArchive::addEntryToTree - <no filename>: Ignoring member "
                             "../x.txt: its name leaves the archive."));
    // Neither the full name nor its last part may be found, so the member was left out and not
    // filed under a shortened name. ok.txt shows that one bad name does not cost the rest of the
    // archive.
    EXPECT_EQ(archive.lookupEntry("../x.txt"), nullptr);
    EXPECT_EQ(archive.lookupEntry("x.txt"), nullptr);
    EXPECT_NE(archive.lookupEntry("ok.txt"), nullptr);
    EXPECT_FALSE(archive.extractFile("../x.txt", enginePath("out/x.txt").c_str()));
    EXPECT_EQ(mDir.listFiles(), (std::vector<std::string>{"slip.zip", "src/aa/x.txt", "src/ok.txt"}));

    // The same rule holds for writing: a name that climbs out at the start or midway, an absolute
    // path, a drive letter and a climb spelled with a backslash are each refused when the member
    // is opened.
    ZipArchive writable;
    ASSERT_TRUE(writable.openArchive(enginePath("new.zip").c_str(), Mode::ReadWrite));
    for (const char* name : {"../evil.txt", "a/../../evil.txt", "/abs.txt", "c:/drive.txt", "..\\evil.txt"})
        EXPECT_EQ(writable.openFile(name, Mode::Write), nullptr) << name;
}

TEST_F(ZipArchiveTest, ReadWriteOnAMissingFileMakesANewArchive)
{
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("fresh.zip").c_str(), Mode::ReadWrite));
    EXPECT_EQ(archive.entryCount(), 0u);
    Stream* member = archive.openFile("docs/hello.txt", Mode::Write);
    ASSERT_NE(member, nullptr);
    // A member being written has one writer at a time. The second request gets null and leaves the
    // first stream usable, as the write that follows shows.
    EXPECT_EQ(archive.openFile("docs/hello.txt", Mode::Write), nullptr) << "already open";
    const Bytes text = patterned(100000, 11);
    ASSERT_TRUE(member->write(std::uint32_t(text.size()), text.data()));
    // Closing the member finishes its data, so it can be read back at once. It reaches fresh.zip
    // only with closeArchive, whose result tells whether the rebuild worked.
    archive.closeFile(member);
    EXPECT_EQ(readMember(archive, "docs/hello.txt"), text)
        << "a written member reads back before the rebuild";
    EXPECT_TRUE(archive.closeArchive());

    EXPECT_EQ(runIn(mDir.path(), "unzip -tq fresh.zip"), 0);
    EXPECT_EQ(unzipMember(nativePath("fresh.zip"), "docs/hello.txt"), text);
    EXPECT_EQ(mDir.listFiles(), std::vector<std::string>{"fresh.zip"}) << "no temporary files remain";
}

TEST_F(ZipArchiveTest, AddDeleteAndReplaceRebuildTheArchive)
{
    makeSample();
    writeFile(mDir / "new.bin", patterned(3 * 1024 * 1024, 21));
    writeFile(mDir / "replacement.txt", std::string("the new readme\n"));
    {
        ZipArchive archive;
        ASSERT_TRUE(archive.openArchive(enginePath("sample.zip").c_str(), Mode::ReadWrite));
        EXPECT_TRUE(archive.addFile(enginePath("new.bin").c_str(), "added/new.bin"));
        // The last argument decides about a member that already exists: false refuses and keeps
        // it, true puts the new data in its place.
        EXPECT_FALSE(archive.addFile(enginePath("replacement.txt").c_str(), "readme.txt", false))
            << "no replace keeps a live member";
        EXPECT_TRUE(archive.addFile(enginePath("replacement.txt").c_str(), "readme.txt", true));
        EXPECT_TRUE(archive.deleteFile("data/blob.bin"));
        EXPECT_EQ(archive.openFile("data/blob.bin", Mode::Read), nullptr) << "deleted members cannot be read";
        // Deletion only marks the member. Its entry stays in the tree until the rebuild, so
        // lookupEntry still finds it while openFile refuses it.
        EXPECT_NE(archive.lookupEntry("data/blob.bin"), nullptr);
        EXPECT_TRUE(archive.addFile(enginePath("replacement.txt").c_str(), "data/blob.bin", false))
            << "a deleted member may be added again";
        // Deleting the re-added member must drop the new data as well as the old, so data/blob.bin
        // may not appear in the listing below.
        EXPECT_TRUE(archive.deleteFile("data/blob.bin"));
        EXPECT_TRUE(archive.deleteFile("empty.txt"));
        EXPECT_TRUE(archive.closeArchive());
    }
    EXPECT_EQ(runIn(mDir.path(), "unzip -tq sample.zip"), 0);
    EXPECT_EQ(mDir.listFiles(),
              (std::vector<std::string>{"new.bin", "replacement.txt", "sample.zip", "src/data/blob.bin",
                                        "src/data/sub/deep.txt", "src/empty.txt", "src/readme.txt",
                                        "src/stored.txt"}));
    // The -Z1 option prints one name per line in directory order. Unchanged members keep their
    // order, and the replaced readme.txt moves behind added/new.bin because it counts as new.
    const Bytes listed = capture("unzip -Z1 '" + nativePath("sample.zip") + "'");
    EXPECT_EQ(std::string(listed.begin(), listed.end()),
              "data/sub/deep.txt\nstored.txt\nadded/new.bin\nreadme.txt\n")
        << "directory records were dropped; unchanged first, then new in closing order";
    EXPECT_EQ(unzipMember(nativePath("sample.zip"), "added/new.bin"), patterned(3 * 1024 * 1024, 21));
    EXPECT_EQ(unzipMember(nativePath("sample.zip"), "readme.txt"), readFile(mDir / "replacement.txt"));
    EXPECT_EQ(unzipMember(nativePath("sample.zip"), "stored.txt"), readFile(mDir / "src/stored.txt"));
    ZipArchive reopened;
    ASSERT_TRUE(reopened.openArchive(enginePath("sample.zip").c_str(), Mode::Read));
    // Five members, one added, two deleted and one replaced make 5 + 1 - 2 = 4.
    EXPECT_EQ(reopened.entryCount(), 4u);
    EXPECT_EQ(reopened.lookupEntry("empty.txt"), nullptr);
    ASSERT_EQ(reopened.getEndRecord().mCommentSize, 19) << "the comment survives the rebuild";
}

TEST_F(ZipArchiveTest, WriteModeStartsEmpty)
{
    makeSample();
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("sample.zip").c_str(), Mode::Write));
    EXPECT_EQ(archive.entryCount(), 0u);
    EXPECT_TRUE(archive.closeArchive());
    // 22 bytes are a bare end record, so both the old members and the old 19-byte comment are
    // gone.
    EXPECT_EQ(readFile(nativePath("sample.zip")).size(), 22u);

    ZipArchive second;
    ASSERT_TRUE(second.openArchive(enginePath("two.zip").c_str(), Mode::Write));
    Stream* member = second.openFile("a.txt", Mode::Write);
    ASSERT_NE(member, nullptr);
    member->write(3, "abc");
    second.closeFile(member);
    EXPECT_TRUE(second.closeArchive());
    EXPECT_EQ(runIn(mDir.path(), "unzip -tq two.zip"), 0);
    EXPECT_EQ(unzipMember(nativePath("two.zip"), "a.txt"), Bytes({'a', 'b', 'c'}));
}

TEST_F(ZipArchiveTest, WritesIntoAReadOnlyArchiveAreRefused)
{
    makeSample();
    // The bytes are kept from before the attempts, so the comparison at the end notices a rewrite
    // even if it produced an equally valid archive.
    const Bytes before = readFile(nativePath("sample.zip"));
    test::LogCapture log;
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("sample.zip").c_str(), Mode::Read));
    EXPECT_EQ(archive.openFile("added.txt", Mode::Write), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ZipArchive::openFile - ziptest:/sample.zip: Cannot write "
                             "added.txt, the archive is open for reading only."));
    EXPECT_FALSE(archive.addFile(enginePath("src/readme.txt").c_str(), "again.txt"));
    EXPECT_FALSE(archive.deleteFile("readme.txt"));
    // A member is opened either for reading or for writing. Both at once is refused even where the
    // member exists.
    EXPECT_EQ(archive.openFile("readme.txt", Mode::ReadWrite), nullptr);
    // With nothing changed there is nothing to rebuild, so closing succeeds and the file is left
    // alone.
    EXPECT_TRUE(archive.closeArchive());
    EXPECT_EQ(readFile(nativePath("sample.zip")), before);
}

TEST_F(ZipArchiveTest, ARebuildThatCannotBeWrittenIsReported)
{
    makeSample();
    const Bytes before = readFile(nativePath("sample.zip"));
    // A file no one may write is never replaced, whoever runs the test.
    std::filesystem::permissions(mDir / "sample.zip",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    test::LogCapture log;
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("sample.zip").c_str(), Mode::ReadWrite));
    EXPECT_TRUE(archive.deleteFile("readme.txt"));
    // deleteFile succeeds because it only changes the archive in memory. The missing write
    // permission comes to light in the rebuild, so callers have to check the result of
    // closeArchive.
    EXPECT_FALSE(archive.closeArchive());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ZipArchive::closeArchive - ziptest:/sample.zip: Could not "
                             "write the archive; its changes are lost."));
    EXPECT_EQ(readFile(nativePath("sample.zip")), before) << "the old archive stays";
    // Permission comes back before the second half, which needs a rebuild of the same file to
    // succeed.
    std::filesystem::permissions(mDir / "sample.zip", std::filesystem::perms::owner_all);
    // A rebuild that fails must also remove its half-made file, recognised by .saving in its name.
    for (const std::string& name : mDir.listFiles())
        EXPECT_EQ(name.find(".saving"), std::string::npos) << name;

    // A new archive over the old file leaves it as it was until the new one
    // is complete.
    ZipArchive fresh;
    // Opening in Write mode does not empty the old file. Its bytes are replaced on closing, so the
    // two comparisons around closeArchive must give opposite results.
    ASSERT_TRUE(fresh.openArchive(enginePath("sample.zip").c_str(), Mode::Write));
    EXPECT_EQ(readFile(nativePath("sample.zip")), before) << "opened, nothing is written yet";
    EXPECT_TRUE(fresh.closeArchive());
    EXPECT_NE(readFile(nativePath("sample.zip")), before);

    // An archive opened on a stream can be started in Write mode, but the rebuild needs a file to
    // replace, so closing reports failure.
    ZipArchive onStream;
    MemStream memory(1024);
    ASSERT_TRUE(onStream.openArchive(&memory, Mode::Write));
    EXPECT_FALSE(onStream.closeArchive()) << "an archive without a file name cannot be rebuilt";
}

TEST_F(ZipArchiveTest, ReadWriteRefusesAFileThatIsNoArchive)
{
    writeFile(nativePath("notes.zip"), std::string("these are notes, not an archive"));
    ZipArchive archive;
    // ReadWrite makes a new archive only where no file exists. One that exists but cannot be read
    // as a zip is an error, and its 31 bytes must survive.
    EXPECT_FALSE(archive.openArchive(enginePath("notes.zip").c_str(), Mode::ReadWrite));
    EXPECT_EQ(readFile(nativePath("notes.zip")).size(), 31u)
        << "the file is not replaced by an empty archive";
}

TEST_F(ZipArchiveTest, ReadsTheLargestDirectory)
{
    // 65,535 entries, the most the 16-bit count holds, each an empty stored member.
    MemStream stream(1 << 20);
    // The records are kept until all local headers are out, because the central directory follows
    // them as one block and needs their offsets.
    Vector<Zip::CentralDir*> records;
    for (std::uint32_t i = 0; i < 65535; ++i)
    {
        auto* record = new Zip::CentralDir;
        // The remainder spreads the files over 100 folders: entry 65534 lands in dir34, and the
        // root ends up with exactly 100 children.
        record->mFilename = String::format("dir%u/file%u.txt", i % 100, i);
        // The position is taken before the local header is written, since the central record has
        // to point at the start of that header.
        record->mLocalHeadOffset = stream.getPosition();
        Zip::FileHeader local(*record);
        // The local headers alone need at least 65,535 × 30 = 1,966,050 bytes, more than the 1 MiB
        // the stream was constructed with, so it has to grow and each write is checked.
        ASSERT_TRUE(local.write(&stream));
        records.push_back(record);
    }
    Zip::EndOfCentralDir end;
    end.mCDOffset = stream.getPosition();
    for (Zip::CentralDir* record : records)
    {
        ASSERT_TRUE(record->write(&stream));
        delete record;
    }
    // The size is the distance from the first central record to the current position, so it must
    // be taken after the last record and before the end record is written.
    end.mCDSize = stream.getPosition() - end.mCDOffset;
    // Both counts must agree, or the archive would be refused as spanning several disks. 65535 is
    // all bits set in the 16-bit field and is still taken as a plain count here.
    end.mNumEntriesInThisCD = end.mTotalEntriesInCD = 65535;
    ASSERT_TRUE(end.write(&stream));

    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(&stream, Mode::Read));
    EXPECT_EQ(archive.entryCount(), 65535u);
    EXPECT_NE(archive.lookupEntry("dir34/file65534.txt"), nullptr);
    EXPECT_EQ(archive.getRoot()->mChildren.size(), 100u);
}

TEST_F(ZipArchiveTest, VerboseFollowsTheConsoleVariable)
{
    VariableTable& globals = scriptEvalState().getGlobals();
    const InternedString name = StringTable::get().insert("$pref::Zip::Verbose");
    struct Case
    {
        const char* value;
        bool verbose;
    };
    // The variable's text is read as a truth value: "true" in either case or a number other than
    // zero, so 0.5 counts as on, while "0", "false" and empty text are off.
    const Case cases[] = {{"true", true}, {"TRUE", true},   {"1", true}, {"0.5", true},
                          {"0", false},   {"false", false}, {"", false}};
    for (const Case& c : cases)
    {
        globals.setVariable(name, c.value);
        EXPECT_EQ(ZipArchive::isVerbose(), c.verbose) << c.value;
        test::LogCapture log;
        ZipArchive archive;
        // The archive was never opened, but asking for both modes at once is refused either way.
        // That makes it a cheap way to provoke a message that is printed only when verbose.
        EXPECT_EQ(archive.openFile("a.txt", nullptr, Mode::ReadWrite), nullptr);
        EXPECT_EQ(log.contains(ConsoleLogEntry::Error,
                               "ZipArchive::openFile - Files within zips can only be opened "
                               "as read or write, but not both at the same time."),
                  c.verbose)
            << c.value;
    }
    // While the variable exists it overrides the setting, so it has to be removed before the
    // setting can be tested, and so that it does not reach other tests.
    globals.removeVariable(name);
    EXPECT_FALSE(ZipArchive::isVerbose());
    Zip::verboseSetting() = true;
    EXPECT_TRUE(ZipArchive::isVerbose()) << "without the variable the setting decides";
}

namespace
{
/// Runs a Python script in folder (zipfile makes shapes the zip tool will not).
int runPython(const std::string& folder, const std::string& script)
{
    // The script stays in folder as make.py, so a test that lists its files afterwards has to
    // expect it. The return value is that of the python3 run, 0 on success.
    writeFile(folder + "/make.py", script);
    return runIn(folder, "python3 make.py");
}
} // namespace

// Empty components ("a//b", leading backslash pairs) name no folder of their
// own: the tree holds a/b, and nothing in it has an empty name.
TEST_F(ZipArchiveTest, EmptyPathComponentsAreSkipped)
{
    // C++ and Python each halve the backslashes, so the second name is a, two backslashes, c and
    // one backslash. Its last separator makes it a folder, which is why only two of the three
    // records count as entries.
    ASSERT_EQ(runPython(mDir.path(), "import zipfile\n"
                                     "with zipfile.ZipFile('empty.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                     "    z.writestr('a//b.cs', 'echo(\"b\");')\n"
                                     "    z.writestr('a\\\\\\\\c\\\\', '')\n"
                                     "    z.writestr('x///y//z.txt', 'zz')\n"),
              0);
    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("empty.zip").c_str(), Mode::Read));
    EXPECT_EQ(archive.entryCount(), 2u);
    // Walks the tree with a list of its own instead of recursion. Only children are checked for a
    // name, so the root, which lies below no folder, is exempt.
    std::vector<const ZipArchive::ArchiveEntry*> pending = {archive.getRoot()};
    std::size_t nodes = 0;
    while (!pending.empty())
    {
        const ZipArchive::ArchiveEntry* entry = pending.back();
        pending.pop_back();
        ++nodes;
        for (auto& child : entry->mChildren)
        {
            EXPECT_FALSE(child.value->mName.isEmpty()) << "below " << entry->mName.c_str();
            pending.push_back(child.value);
        }
    }
    EXPECT_EQ(nodes, 7u) << "root, a, b.cs, a/c, x, x/y, z.txt";
    // Empty parts are skipped between two names only. A leading or trailing separator still makes
    // the lookup fail, the same rule as for names without doubled separators.
    struct Case
    {
        const char* path;
        bool found;
    } cases[] = {
        {"a/b.cs", true},    {"a//b.cs", true},  {"A\\\\B.cs", true}, {"a/c", true},
        {"x/y/z.txt", true}, {"/a/b.cs", false}, {"a/b.cs/", false},  {"a//", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive.lookupEntry(c.path) != nullptr, c.found) << c.path;
    // unzip knows the member only by the name stored in the archive, with both slashes, while the
    // tree offers it under the cleaned path.
    EXPECT_EQ(readMember(archive, "a/b.cs"), unzipMember(nativePath("empty.zip"), "a//b.cs"));
}

namespace
{
/// Reads both streams to their ends in turns of 1000 bytes.
void readInterleaved(Stream* a, Stream* b, Bytes& outA, Bytes& outB)
{
    std::uint8_t buffer[1000];
    bool aDone = false;
    bool bDone = false;
    // Even turns read a and odd turns b. A finished stream still uses up its turns, so the bound
    // leaves each stream 50,000 reads, or 50 MB.
    for (int turn = 0; turn < 100000 && !(aDone && bDone); ++turn)
    {
        Stream* stream = turn % 2 == 0 ? a : b;
        bool& done = turn % 2 == 0 ? aDone : bDone;
        Bytes& out = turn % 2 == 0 ? outA : outB;
        if (done)
            continue;
        // The count comes from how far the stream's own position moved, which also checks that a
        // read on one stream does not shift the position of the other.
        const std::uint32_t before = stream->getPosition();
        const bool ok = stream->read(sizeof(buffer), buffer);
        const std::uint32_t got = stream->getPosition() - before;
        out.insert(out.end(), buffer, buffer + got);
        // A read that moves nothing also ends the stream, so one that succeeds without delivering
        // data cannot keep the loop going to its bound.
        done = !ok || stream->getStatus() == Stream::EOS || got == 0;
    }
}
} // namespace

// Member streams share the archive stream; each reads at its own place in
// it, so any two read independently (deflated, stored, encrypted, and a
// member written but not yet in the archive).
TEST_F(ZipArchiveTest, MemberStreamsReadIndependently)
{
    writeFile(mDir / "src/a.bin", patterned(300000, 31));
    writeFile(mDir / "src/b.bin", patterned(250000, 32));
    writeFile(mDir / "src/c.txt", patterned(120000, 33));
    ASSERT_EQ(runIn(mDir / "src", "zip -q '" + nativePath("plain.zip") + "' a.bin b.bin"), 0);
    ASSERT_EQ(runIn(mDir / "src", "zip -q -0 '" + nativePath("plain.zip") + "' c.txt"), 0);
    ASSERT_EQ(runIn(mDir / "src", "zip -q -P mordlipt '" + nativePath("crypt.zip") + "' a.bin b.bin"), 0);
    ASSERT_EQ(runIn(mDir / "src", "zip -q -0 -P mordlipt '" + nativePath("crypt.zip") + "' c.txt"), 0);

    // The pairs cover two deflated members, a deflated with a stored one, and one member opened
    // twice, where state kept per member instead of per stream would show.
    const std::pair<const char*, const char*> pairs[] = {
        {"a.bin", "b.bin"}, {"a.bin", "c.txt"}, {"a.bin", "a.bin"}};
    for (const char* name : {"plain.zip", "crypt.zip"})
    {
        ZipArchive archive;
        ASSERT_TRUE(archive.openArchive(enginePath(name).c_str(), Mode::Read));
        for (const auto& [first, second] : pairs)
        {
            Stream* a = archive.openFile(first, Mode::Read);
            ASSERT_NE(a, nullptr);
            std::uint8_t head[1000];
            // a has already read 1000 bytes when b is opened, so opening a member must not disturb
            // one in use. These bytes start outA, which can then be compared with the whole
            // member.
            ASSERT_TRUE(a->read(sizeof(head), head));
            Stream* b = archive.openFile(second, Mode::Read);
            ASSERT_NE(b, nullptr);
            Bytes outA(head, head + sizeof(head));
            Bytes outB;
            readInterleaved(a, b, outA, outB);
            const std::string password = std::string(name) == "crypt.zip" ? "mordlipt" : "";
            EXPECT_EQ(outA, unzipMember(nativePath(name), first, password)) << name << " " << first;
            EXPECT_EQ(outB, unzipMember(nativePath(name), second, password)) << name << " " << second;
            archive.closeFile(a);
            archive.closeFile(b);
        }
    }

    ZipArchive writable;
    ASSERT_TRUE(writable.openArchive(enginePath("plain.zip").c_str(), Mode::ReadWrite));
    Stream* member = writable.openFile("new.bin", Mode::Write);
    ASSERT_NE(member, nullptr);
    const Bytes fresh = patterned(90000, 34);
    ASSERT_TRUE(member->write(std::uint32_t(fresh.size()), fresh.data()));
    writable.closeFile(member);
    // Both readers share the data of a member that is finished but not yet in the archive, so each
    // must keep its own place in it as well.
    Stream* a = writable.openFile("new.bin", Mode::Read);
    Stream* b = writable.openFile("new.bin", Mode::Read);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Bytes outA;
    Bytes outB;
    readInterleaved(a, b, outA, outB);
    EXPECT_EQ(outA, fresh);
    EXPECT_EQ(outB, fresh);
    // Both streams have been read to their ends, so this also shows that going back clears the end
    // state before the next read.
    ASSERT_TRUE(a->setPosition(10));
    std::uint8_t byte = 0;
    ASSERT_TRUE(a->read(1, &byte));
    EXPECT_EQ(byte, fresh[10]) << "a finished member's file can be positioned by its readers";
    writable.closeFile(a);
    writable.closeFile(b);
    // Both readers are closed before the rebuild, which moves the waiting member into plain.zip.
    EXPECT_TRUE(writable.closeArchive());
    EXPECT_EQ(runIn(mDir.path(), "unzip -tq plain.zip"), 0);
    EXPECT_EQ(unzipMember(nativePath("plain.zip"), "new.bin"), fresh);
}

// Members made as a stream carry data descriptors (flag bit 3, zero CRC and
// sizes in the local header). Their rewritten local headers get CRC and
// sizes from the central record; encrypted ones keep the flag (their
// password check byte depends on it) and get a descriptor behind the data.
TEST_F(ZipArchiveTest, RewritingStreamedMembersWritesCompleteHeaders)
{
    writeFile(mDir / "src/a.txt", patterned(40000, 41));
    writeFile(mDir / "src/dir/b.txt", std::string("bee\n"));
    writeFile(mDir / "extra.txt", std::string("added later\n"));
    // A pipe cannot be rewound, so zip cannot go back to fill in sizes and CRC. Sending its output
    // through cat is what forces the data descriptors that this test needs.
    ASSERT_EQ(runIn(mDir / "src", "(zip -q - a.txt dir/b.txt | cat > '" + nativePath("dd.zip") + "')"), 0);
    ASSERT_EQ(
        runIn(mDir / "src", "(zip -q -P mordlipt - a.txt dir/b.txt | cat > '" + nativePath("dde.zip") + "')"),
        0);
    for (const char* name : {"dd.zip", "dde.zip"})
    {
        // An option for the unzip command line, with a trailing space so that it can stand
        // directly before the file name. It is empty for the plain archive, which the later check
        // uses to choose the password.
        const std::string password = std::string(name) == "dde.zip" ? "-P mordlipt " : "";
        {
            ZipArchive archive;
            ASSERT_TRUE(archive.openArchive(enginePath(name).c_str(), Mode::ReadWrite));
            // Without the flag the rest would pass and prove nothing, so the starting condition is
            // asserted first.
            ASSERT_NE(archive.lookupRecord("a.txt")->mFlags & Zip::FileHeader::FlagDataDescriptor, 0)
                << "the zip tool streams with data descriptors";
            // Adding an unrelated file forces a rebuild in which the streamed members are copied
            // with rewritten headers.
            EXPECT_TRUE(archive.addFile(enginePath("extra.txt").c_str(), "extra.txt"));
            EXPECT_TRUE(archive.closeArchive());
        }
        EXPECT_EQ(runIn(mDir.path(), "unzip -tq " + password + name), 0) << name;
        EXPECT_EQ(unzipMember(nativePath(name), "a.txt", password.empty() ? "" : "mordlipt"),
                  patterned(40000, 41))
            << name;
        ZipArchive reopened;
        ASSERT_TRUE(reopened.openArchive(enginePath(name).c_str(), Mode::Read));
        EXPECT_EQ(readMember(reopened, "dir/b.txt"), readFile(mDir / "src/dir/b.txt")) << name;
        // Rewritten again, the result still tests whole.
        reopened.closeArchive();
        // The second rebuild starts from headers written by this class instead of the zip tool, so
        // its own output has to be valid input too.
        ZipArchive again;
        ASSERT_TRUE(again.openArchive(enginePath(name).c_str(), Mode::ReadWrite));
        EXPECT_TRUE(again.deleteFile("extra.txt"));
        EXPECT_TRUE(again.closeArchive());
        EXPECT_EQ(runIn(mDir.path(), "unzip -tq " + password + name), 0) << name;
    }
}

// A stored member that is itself a zip holds an end record of its own in the
// archive's last 64 KiB; with a comment after the archive's own record, only
// the record whose comment reaches the end of the file is the archive's.
TEST_F(ZipArchiveTest, EndRecordIsTheOneThatEndsTheFile)
{
    writeFile(mDir / "src/inner.txt", std::string("inside the nested archive\n"));
    writeFile(mDir / "src/top.txt", std::string("top level\n"));
    ASSERT_EQ(runIn(mDir / "src", "zip -q inner.zip inner.txt"), 0);
    // With -0 the nested archive is copied in unchanged, including its end record. Compressed,
    // that signature would not appear in the outer file.
    ASSERT_EQ(runIn(mDir / "src", "zip -q -0 '" + nativePath("outer.zip") + "' inner.zip top.txt"), 0);
    ASSERT_EQ(runIn(mDir.path(), "echo 'outer comment' | zip -q -z outer.zip"), 0);
    // Bytes appended behind an archive still leave its record found.
    Bytes trailing = readFile(nativePath("outer.zip"));
    // Now no comment ends exactly at the end of the file, so the strict rule finds nothing and the
    // archive's record has to be found in spite of the four extra bytes.
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    writeFile(nativePath("trailing.zip"), trailing);
    for (const char* name : {"outer.zip", "trailing.zip"})
    {
        ZipArchive archive;
        ASSERT_TRUE(archive.openArchive(enginePath(name).c_str(), Mode::Read)) << name;
        // The count tells the records apart: the nested archive holds one member and the outer one
        // two.
        EXPECT_EQ(archive.entryCount(), 2u) << name;
        EXPECT_EQ(readMember(archive, "inner.zip"), readFile(mDir / "src/inner.zip")) << name;
        EXPECT_EQ(readMember(archive, "top.txt"), readFile(mDir / "src/top.txt")) << name;
    }
}

// A member's data waits in a file created new, for this archive alone, in the
// user's private temporary folder; a file left under any old name is never
// taken up, and nothing remains once the archive is written.
TEST_F(ZipArchiveTest, MemberDataWaitsInPrivateTemporaryFiles)
{
    const char* savedTmp = std::getenv("TMPDIR");
    // The value is copied because setenv may change or free the text that getenv points to. The
    // pointer itself is used later only to tell an unset variable from one that was set.
    const std::string oldTmp = savedTmp ? savedTmp : "";
    const std::string tmp = mDir / "tmp";
    std::filesystem::create_directories(tmp);
    // Set before the archive is opened, so the member's file is created in a folder where the test
    // can look for it.
    setenv("TMPDIR", tmp.c_str(), 1);
    // Old leftovers with other contents. If one were taken up or cleared away, the comparison at
    // the end of the test would fail.
    for (int i = 0; i < 3; ++i)
        writeFile(mDir / ("_ZipTempStream_tempfile" + std::to_string(i)), patterned(50000, 51));

    ZipArchive archive;
    ASSERT_TRUE(archive.openArchive(enginePath("small.zip").c_str(), Mode::ReadWrite));
    Stream* member = archive.openFile("six.txt", Mode::Write);
    ASSERT_NE(member, nullptr);
    ASSERT_TRUE(member->write(6, "sixsix"));
    // The folder is searched while the member is still open, and the path is kept so that its
    // removal can be checked after closing.
    std::vector<std::filesystem::path> pending;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp))
        if (entry.is_regular_file())
            pending.push_back(entry.path());
    ASSERT_EQ(pending.size(), 1u);
    // The file is readable and writable by its owner alone, and the folder around it is closed to
    // others, so member data is not exposed while it waits.
    EXPECT_EQ(std::filesystem::status(pending[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(pending[0].parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    archive.closeFile(member);
    EXPECT_TRUE(archive.closeArchive());
    // An unset variable has to be unset again; setting it to an empty text would leave a different
    // environment for later tests.
    if (savedTmp)
        setenv("TMPDIR", oldTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_EQ(runIn(mDir.path(), "unzip -tq small.zip"), 0);
    EXPECT_EQ(unzipMember(nativePath("small.zip"), "six.txt"), Bytes({'s', 'i', 'x', 's', 'i', 'x'}));
    // The data has been copied into small.zip by now, so the waiting file must be gone.
    EXPECT_FALSE(std::filesystem::exists(pending[0]));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(mDir / ("_ZipTempStream_tempfile" + std::to_string(i))), patterned(50000, 51));
}
