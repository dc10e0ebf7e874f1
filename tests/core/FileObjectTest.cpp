/*
 * Checks FileObject against real files in a mounted folder: reading lines, peeking, writing,
 * appending, saving objects and the same calls from script. The fixture starts the script engine
 * and Sim around each test, and folder writes the input and reads back the raw bytes that
 * FileObject produced. One FileObject is often reopened several times, so state left over from an
 * earlier open would show in the later checks. Written output is read back after close().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObject.h"
#include "core/script/fileObject.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Sim starts after the script engine and stops before it; the destructor mirrors the constructor.
// Objects a test adds to Sim must be deleted inside the test body, while both are still running.
class FileObjectTest : public ::testing::Test
{
protected:
    FileObjectTest() : folder("fot")
    {
        Con::initScriptEngine();
        Sim::init();
    }
    ~FileObjectTest() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    /// Every line until isEOF (bounded, so a fault cannot hang the test).
    std::vector<std::string> readAll(FileObject& file)
    {
        // The result holds at most 64 lines, so a case in the table below must stay under that
        // count to be compared in full.
        std::vector<std::string> lines;
        for (int i = 0; i < 64 && !file.isEOF(); ++i)
            lines.emplace_back(file.readLine());
        return lines;
    }

    // As a member it is built before the constructor body runs and destroyed after the destructor
    // body, so the mount outlasts both Sim and the script engine. Its name "fot" is the root that
    // scripts use, as in "fot:/s.txt".
    test::MountedFolder folder;
};
} // namespace

TEST_F(FileObjectTest, LineEndsOfEveryKind)
{
    using Lines = std::vector<std::string>;
    // CR LF, LF and CR each end one line, and a terminator at the very end adds no extra empty
    // line: "a\n\n" gives "a" and "", not three lines. In "a\n\rb" the LF ends "a" and the lone CR
    // ends an empty line, since only the order CR LF counts as a pair. The case with a zero byte
    // needs the explicit length 5, or the string would stop at "a"; readLine returns a C string,
    // so "b" is hidden while the next line still starts after the LF.
    const struct
    {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"last line", {"last line"}},
        {"\r\r", {"", ""}},
        {std::string("a\0b\nc", 5), {"a", "c"}},
        {"\n", {""}},
    };
    for (const auto& c : cases)
    {
        folder.write("lines.txt", c.bytes);
        FileObject file;
        ASSERT_TRUE(file.openForRead(folder.path("lines.txt").c_str()));
        EXPECT_EQ(readAll(file), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(file.isEOF());
        // At the end nothing more comes and nothing changes.
        EXPECT_STREQ(file.readLine(), "");
        EXPECT_TRUE(file.isEOF());
    }
}

TEST_F(FileObjectTest, PeekShowsAtMost511CharactersWithoutMoving)
{
    // 600 characters exceed the 511 that a peek returns, so the two calls differ: peekLine cuts
    // the line, readLine gives all 600 and moves on to "next".
    const std::string longLine(600, 'x');
    folder.write("long.txt", longLine + "\nnext");
    FileObject file;
    ASSERT_TRUE(file.openForRead(folder.path("long.txt").c_str()));
    EXPECT_EQ(std::string(file.peekLine()), longLine.substr(0, 511));
    // The same answer a second time shows that the first peek left the read position alone.
    EXPECT_EQ(std::string(file.peekLine()), longLine.substr(0, 511));
    EXPECT_EQ(std::string(file.readLine()), longLine);
    EXPECT_EQ(std::string(file.peekLine()), "next");
    EXPECT_EQ(std::string(file.readLine()), "next");
    EXPECT_STREQ(file.peekLine(), "");
}

TEST_F(FileObjectTest, OpenForReadRefusals)
{
    folder.write("empty.txt", "");
    std::filesystem::create_directories(folder.native("dir"));
    FileObject file;
    // An empty file is refused just like a missing one or a folder, so a false result does not
    // tell a caller which it was. After a refusal the object behaves as if at the end: reads and
    // peeks give "" rather than null.
    for (const char* name : {"empty.txt", "missing.txt", "dir", ""})
    {
        EXPECT_FALSE(file.openForRead(folder.path(name).c_str())) << name;
        EXPECT_TRUE(file.isEOF());
        EXPECT_STREQ(file.readLine(), "");
        EXPECT_STREQ(file.peekLine(), "");
    }
    EXPECT_FALSE(file.openForRead(""));
}

TEST_F(FileObjectTest, WriteAppendAndRewrite)
{
    folder.write("log.txt", "old");
    FileObject file;
    ASSERT_TRUE(file.openForAppend(folder.path("log.txt").c_str()));
    // A file open for appending has no text to read, so it reports the end at once although "old"
    // is on disk.
    EXPECT_TRUE(file.isEOF());
    EXPECT_STREQ(file.readLine(), "");
    file.writeLine("x");
    file.close();
    // \x78 is the letter x. The new line lands directly behind "old", because appending puts no
    // separator before it; CR LF comes after the text.
    EXPECT_EQ(folder.read("log.txt"), "old\x78\r\n");

    // Opening for writing discards the earlier content, which is why "old" is gone from the next
    // result. An empty line still writes its CR LF.
    ASSERT_TRUE(file.openForWrite(folder.path("log.txt").c_str()));
    file.writeLine("new");
    file.writeLine("");
    file.close();
    EXPECT_EQ(folder.read("log.txt"), "new\r\n\r\n");
    EXPECT_FALSE(file.openForWrite(""));
}

TEST_F(FileObjectTest, WritesWithoutAWriteStreamGoNowhere)
{
    folder.write("read.txt", "keep\n");
    FileObject file;
    // Two states without a write stream are covered: nothing opened yet, and open for reading. In
    // both, the write calls return quietly and the file on disk keeps its bytes.
    file.writeLine("lost");
    SimObject* object = new SimObject;
    ASSERT_TRUE(object->addToSim());
    file.writeObject(object, "");
    ASSERT_TRUE(file.openForRead(folder.path("read.txt").c_str()));
    file.writeLine("lost");
    file.writeObject(object, "%x = ");
    file.close();
    EXPECT_EQ(folder.read("read.txt"), "keep\n");
    object->deleteObject();
}

TEST_F(FileObjectTest, WriteObjectPrependsCrLfOrTheGivenText)
{
    SimObject* object = new SimObject;
    object->assignName("Saved");
    ASSERT_TRUE(object->addToSim());
    FileObject file;

    ASSERT_TRUE(file.openForWrite(folder.path("obj.cs").c_str()));
    file.writeObject(object, "");
    file.close();
    // rfind with position 0 can match at the start only, so a result of 0 means "begins with". The
    // fields after the brace are left unchecked.
    EXPECT_EQ(folder.read("obj.cs").rfind("\r\nnew SimObject(Saved) {", 0), 0u) << folder.read("obj.cs");

    ASSERT_TRUE(file.openForWrite(folder.path("obj.cs").c_str()));
    file.writeObject(object, "%x = ");
    file.close();
    EXPECT_EQ(folder.read("obj.cs").rfind("%x = new SimObject(Saved) {", 0), 0u);

    // An object that may not be saved writes nothing itself, but the CR LF that stands in for an
    // empty prefix has already gone out.
    object->setCanSave(false);
    ASSERT_TRUE(file.openForWrite(folder.path("obj.cs").c_str()));
    file.writeObject(object, "");
    file.close();
    EXPECT_EQ(folder.read("obj.cs"), "\r\n");
    object->deleteObject();

    test::LogCapture log;
    ASSERT_TRUE(file.openForWrite(folder.path("obj.cs").c_str()));
    // A null object is reported before any prefix is written, so here the file stays empty,
    // without even the CR LF of the previous case.
    file.writeObject(nullptr, "");
    file.close();
    EXPECT_TRUE(log.contains("FileObject::writeObject - Invalid Object!"));
    EXPECT_EQ(folder.read("obj.cs"), "");
}

TEST_F(FileObjectTest, EveryOpenDropsWhatWasOpen)
{
    folder.write("a.txt", "a1\na2\n");
    FileObject file;
    ASSERT_TRUE(file.openForRead(folder.path("a.txt").c_str()));
    // The failed open still drops the text of a.txt: the loaded text becomes null, and a2 can no
    // longer be read.
    EXPECT_FALSE(file.openForRead(folder.path("missing.txt").c_str()));
    EXPECT_TRUE(file.isEOF());
    EXPECT_EQ(file.getLoadedText(), nullptr);
    ASSERT_TRUE(file.openForWrite(folder.path("b.txt").c_str()));
    // No close() comes between writing b.txt and reading a.txt; the open itself ends the write
    // stream and starts again at the first line.
    ASSERT_TRUE(file.openForRead(folder.path("a.txt").c_str()));
    EXPECT_STREQ(file.readLine(), "a1");
}

TEST_F(FileObjectTest, ScriptMethods)
{
    folder.write("s.txt", "one\ntwo");
    // The capture has to exist before the script runs, because writeObject(NoSuchThing) logs its
    // error during that run.
    test::LogCapture log;
    // Results go into global script variables, which outlive the evaluation and are read back as
    // text below; true arrives as "1".
    Con::evaluateText(
        "$f = new FileObject();"
        "$ok = $f.openForRead(\"fot:/s.txt\");"
        "$peek = $f.peekLine();"
        "$l1 = $f.readLine(); $l2 = $f.readLine(); $eof = $f.isEOF();"
        "$f.close();"
        "$w = $f.openForWrite(\"fot:/o.txt\"); $f.writeLine(\"hi\"); $f.writeObject($f, \"%a = \");"
        "$f.writeObject(NoSuchThing); $f.close(); $f.delete();");
    EXPECT_EQ(std::string(Con::getVariableText("$ok")), "1");
    EXPECT_EQ(std::string(Con::getVariableText("$peek")), "one");
    EXPECT_EQ(std::string(Con::getVariableText("$l1")), "one");
    EXPECT_EQ(std::string(Con::getVariableText("$l2")), "two");
    EXPECT_EQ(std::string(Con::getVariableText("$eof")), "1");
    EXPECT_EQ(folder.read("o.txt").rfind("hi\r\n%a = new FileObject() {", 0), 0u) << folder.read("o.txt");
    EXPECT_TRUE(log.contains("FileObject::writeObject - Invalid Object!"));
}

TEST_F(FileObjectTest, FileTooBigForThirtyTwoBitCountsIsRefused)
{
    // Sparse, so the disk holds nothing; the refusal comes before any allocation.
    folder.write("huge.bin", "");
    std::error_code error;
    // 0xFFFFFFFF is 4294967295 bytes, the largest unsigned 32-bit value, so even a size that still
    // fits the type is refused. The error_code overload does not throw, which lets a file system
    // that cannot make such a file skip the test instead of failing it.
    std::filesystem::resize_file(folder.native("huge.bin"), 0xFFFFFFFFull, error);
    if (error)
        GTEST_SKIP() << "no sparse files here: " << error.message();
    FileObject file;
    EXPECT_FALSE(file.openForRead(folder.path("huge.bin").c_str()));
    EXPECT_TRUE(file.isEOF());
    EXPECT_EQ(file.getLoadedText(), nullptr);
}
