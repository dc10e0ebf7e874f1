/*
 * Exercises ZipObject, the script-side wrapper around a zip archive, both from C++ and from
 * console script. Archives live in a mounted temporary directory, and the external unzip tool
 * confirms that written ones are valid. An archive is opened in a mode, its members are handed out
 * as StreamObject wrappers from a pool, and closing a member or the archive ends their use. The
 * tests follow these wrappers through reuse, deletion by script and archive closing, and check
 * what calls return when no archive is open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/script/streamObject.h"
#include "core/util/crc.h"
#include "core/script/zipObject.h"
#include "support/logCapture.h"
#include "zipFixture.h"

namespace
{
class ZipObjectTest : public ziptest::MountedTempDir
{
protected:
    // The directory is mounted first, then the script engine and the simulation start, and
    // TearDown undoes this in reverse. Zip objects local to a test body are gone before TearDown
    // runs, so they do not outlive the simulation.
    void SetUp() override
    {
        MountedTempDir::SetUp();
        Con::initScriptEngine();
        Sim::init();
    }
    void TearDown() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
        MountedTempDir::TearDown();
    }
    // Copies the text into a string, so two variables can be compared by content in one
    // expectation.
    static std::string var(const char* name) { return Con::getVariableText(name); }

    /// An archive with the members a.txt ("alpha") and b.txt ("bravo bravo").
    void makeArchive(const char* name)
    {
        ZipObject zip;
        ASSERT_TRUE(zip.openArchive(enginePath(name).c_str(), "write"));
        for (const auto& [member, text] : {std::pair{"a.txt", "alpha"}, std::pair{"b.txt", "bravo bravo"}})
        {
            StreamObject* stream = zip.openFileForWrite(member);
            ASSERT_NE(stream, nullptr);
            stream->writeLine(text);
            zip.closeFile(stream);
        }
        zip.closeArchive();
    }
};
} // namespace

TEST_F(ZipObjectTest, BuildsAnArchiveUnzipAcceptsAndListsIt)
{
    ziptest::writeFile(nativePath("disk.txt"), std::string("from disk\n"));
    {
        ZipObject zip;
        // The capital letter shows that the mode is matched without regard to case. No
        // closeArchive follows: leaving the scope destroys the object, which completes the archive
        // before unzip looks at it.
        ASSERT_TRUE(zip.openArchive(enginePath("built.zip").c_str(), "Write"));
        EXPECT_TRUE(zip.addFile(enginePath("disk.txt").c_str(), "dir/disk.txt", true));
        StreamObject* stream = zip.openFileForWrite("note.txt");
        ASSERT_NE(stream, nullptr);
        stream->writeLine("hello");
        zip.closeFile(stream);
        EXPECT_EQ(zip.getFileEntryCount(), 2);
    }
    EXPECT_EQ(ziptest::runIn(mDir.path(), "unzip -tq built.zip"), 0);

    ZipObject zip;
    ASSERT_TRUE(zip.openArchive(enginePath("built.zip").c_str(), "read"));
    ASSERT_EQ(zip.getFileEntryCount(), 2);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        const std::string entry = zip.getFileEntry(i).c_str();
        char name[64] = {};
        int uncompressed = 0, compressed = 0, method = 0;
        unsigned crc = 0;
        // An entry is one tab-separated line: name, unpacked size, packed size, method and CRC.
        // The width 63 leaves room for the terminator in the 64-byte name buffer.
        ASSERT_EQ(std::sscanf(entry.c_str(), "%63[^\t]\t%d\t%d\t%d\t%08x", name, &uncompressed, &compressed,
                              &method, &crc),
                  5)
            << entry;
        // Picks the expected content by name, so the test does not rely on the order of the
        // entries.
        const std::string expected = std::string(name) == "note.txt" ? "hello\r\n" : "from disk\n";
        EXPECT_EQ(uncompressed, int(expected.size())) << entry;
        EXPECT_EQ(crc, calculateCrc32(expected.data(), expected.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu) << entry;
        // A tab nine characters from the end means that the CRC has exactly eight digits, leading
        // zeros included.
        EXPECT_EQ(entry.substr(entry.size() - 9, 1), "\t");
    }
    // Indexes just outside the range 0 to 1 give an empty string.
    EXPECT_EQ(zip.getFileEntry(-1), String());
    EXPECT_EQ(zip.getFileEntry(2), String());

    StreamObject* stream = zip.openFileForRead("note.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->readLine(), "hello");
    EXPECT_TRUE(zip.extractFile("dir/disk.txt", enginePath("out.txt").c_str()));
    EXPECT_EQ(ziptest::readFile(nativePath("out.txt")), ziptest::readFile(nativePath("disk.txt")));
}

TEST_F(ZipObjectTest, WrappersAreReusedAfterClosing)
{
    makeArchive("two.zip");
    ZipObject zip;
    ASSERT_TRUE(zip.openArchive(enginePath("two.zip").c_str(), "read"));
    StreamObject* first = zip.openFileForRead("a.txt");
    ASSERT_NE(first, nullptr);
    const SimObjectId id = first->getId();
    zip.closeFile(first);
    // Closing a member takes the stream away but keeps the wrapper object, which is what makes the
    // pointer comparison below valid.
    EXPECT_EQ(first->getStream(), nullptr);
    StreamObject* second = zip.openFileForRead("b.txt");
    ASSERT_EQ(second, first);
    EXPECT_EQ(second->getId(), id);
    EXPECT_STREQ(second->readLine(), "bravo bravo");
    // The second wrapper is still in use, so the pool has to grow to two instead of handing it out
    // again.
    StreamObject* third = zip.openFileForRead("a.txt");
    EXPECT_NE(third, second);
    EXPECT_EQ(zip.getStreamPoolSize(), 2u);
    EXPECT_EQ(zip.openFileForRead("missing.txt"), nullptr);
}

TEST_F(ZipObjectTest, DeletedMemberCountsUntilClose)
{
    makeArchive("del.zip");
    ZipObject zip;
    ASSERT_TRUE(zip.openArchive(enginePath("del.zip").c_str(), "rEaDwRiTe"));
    EXPECT_TRUE(zip.deleteFile("a.txt"));
    EXPECT_FALSE(zip.deleteFile("nothing.txt"));
    // A deletion is carried out on closing, so the count stays 2 until then. It is 0 with no
    // archive open and 1 after reopening.
    EXPECT_EQ(zip.getFileEntryCount(), 2);
    zip.closeArchive();
    EXPECT_EQ(zip.getFileEntryCount(), 0);
    ASSERT_TRUE(zip.openArchive(enginePath("del.zip").c_str(), "append")); // unknown mode: read
    EXPECT_EQ(zip.getFileEntryCount(), 1);
    // The member exists, so the refusal comes from the read mode that "append" fell back to.
    EXPECT_FALSE(zip.deleteFile("b.txt"));
}

TEST_F(ZipObjectTest, WithoutAnArchiveNothingHappens)
{
    ZipObject zip;
    test::LogCapture log;
    EXPECT_EQ(zip.openFileForRead("a.txt"), nullptr);
    EXPECT_EQ(zip.openFileForWrite("a.txt"), nullptr);
    EXPECT_FALSE(zip.addFile("x", "y", true));
    EXPECT_FALSE(zip.extractFile("x", "y"));
    EXPECT_FALSE(zip.deleteFile("x"));
    EXPECT_EQ(zip.getFileEntryCount(), 0);
    EXPECT_EQ(zip.getFileEntry(0), String());
    zip.closeArchive();
    EXPECT_FALSE(zip.openArchive(enginePath("missing.zip").c_str(), "read"));
    // All these calls report failure through their return values alone, including the attempt to
    // open a missing archive.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ZipObjectTest, CloseFileRefusesOrIgnoresForeignObjects)
{
    makeArchive("one.zip");
    makeArchive("other.zip");
    ZipObject zip;
    ZipObject other;
    ASSERT_TRUE(zip.openArchive(enginePath("one.zip").c_str(), "read"));
    ASSERT_TRUE(other.openArchive(enginePath("other.zip").c_str(), "read"));
    StreamObject* foreign = other.openFileForRead("a.txt");
    ASSERT_NE(foreign, nullptr);

    test::LogCapture log;
    // A plain SimObject is not a stream object, which is the case that logs an error. It has to be
    // registered before it can be passed on, and deleteObject then frees it.
    SimObject* plain = new SimObject;
    ASSERT_TRUE(plain->addToSim());
    zip.closeFile(plain);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ZipObject::closeFile - Invalid stream specified"));
    plain->deleteObject();

    // Another zip object's wrapper keeps its stream and stays readable.
    zip.closeFile(foreign);
    ASSERT_NE(foreign->getStream(), nullptr);
    EXPECT_STREQ(foreign->readLine(), "alpha");

    // A file stream object is let go of its stream; the archive is not
    // written.
    FileStreamObject file;
    ASSERT_TRUE(file.open(enginePath("one.zip").c_str(), "read"));
    zip.closeFile(&file);
    EXPECT_EQ(file.getStream(), nullptr);
    EXPECT_EQ(zip.getFileEntryCount(), 2);
}

TEST_F(ZipObjectTest, WrapperDeletedByScriptLeavesThePool)
{
    makeArchive("pool.zip");
    // The wrapper in $s is deleted while the pool knows it. The pool must drop it, or the next
    // open would hand out a destroyed object. $t is therefore a new object, and closing it lets $u
    // reuse it. closeArchive then deletes the pooled wrappers, so $u no longer names an object.
    Con::evaluateText("$z = new ZipObject();"
                      "$open = $z.openArchive(\"ziptest:/pool.zip\");"
                      "$s = $z.openFileForRead(\"a.txt\");"
                      "$line = $s.readLine();"
                      "$s.delete();"
                      "$t = $z.openFileForRead(\"b.txt\");"
                      "$z.closeFile($t);"
                      "$u = $z.openFileForRead(\"a.txt\");"
                      "$same = $t == $u;"
                      "$count = $z.getFileEntryCount();"
                      "$entry = $z.getFileEntry(5);"
                      "$z.closeArchive();"
                      "$gone = isObject($u);"
                      "$z.delete();");
    EXPECT_EQ(var("$open"), "1");
    EXPECT_EQ(var("$line"), "alpha");
    EXPECT_NE(var("$t"), var("$s"));
    EXPECT_EQ(var("$same"), "1");
    EXPECT_EQ(var("$count"), "2");
    EXPECT_EQ(var("$entry"), "");
    EXPECT_EQ(var("$gone"), "0");
}

TEST_F(ZipObjectTest, ClosingTheArchiveFilesMembersStillOpen)
{
    {
        // The scope makes the destructor run with the member still open. It has to finish the
        // member before the archive's directory is written, or unzip would reject the file and
        // "kept" would be lost.
        ZipObject zip;
        ASSERT_TRUE(zip.openArchive(enginePath("open.zip").c_str(), "write"));
        StreamObject* stream = zip.openFileForWrite("left/open.txt");
        ASSERT_NE(stream, nullptr);
        stream->writeString("kept", 255);
        // Neither closeFile nor closeArchive: destroying the zip object closes both.
    }
    EXPECT_EQ(ziptest::runIn(mDir.path(), "unzip -tq open.zip"), 0);
    ZipObject zip;
    ASSERT_TRUE(zip.openArchive(enginePath("open.zip").c_str(), "read"));
    StreamObject* stream = zip.openFileForRead("left/open.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->readString(), "kept");
}
