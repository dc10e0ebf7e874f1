/*
 * Checks the stream objects that scripts use, both by direct calls and through evaluated script
 * text. The fixture brings up the script engine and the simulation around each test and mounts a
 * folder under the name "sot" for the file cases. Byte layouts are checked over memory streams:
 * reads go through a wrapper holding prepared bytes, writes into a plain buffer whose content is
 * then compared. The remaining cases cover an object without a stream, the open modes and copying
 * between two files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "core/script/streamObject.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class StreamObjectTest : public ::testing::Test
{
protected:
    // The folder is a member, so it is mounted before the engine starts and goes away only after
    // the destructor body has shut the engine down.
    StreamObjectTest() : folder("sot")
    {
        Con::initScriptEngine();
        Sim::init();
    }
    ~StreamObjectTest() override
    {
        // Shuts down in the reverse order of the constructor, so the simulation goes while the
        // script engine is still there.
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::MountedFolder folder;
};

/// A memory stream over bytes, wrapped.
struct Wrapped
{
    // The stream points into the string's own storage and the object points at the stream, so the
    // members must be declared in this order, and a copied or moved Wrapped would still refer to
    // the old one.
    explicit Wrapped(std::string bytes)
        : data(std::move(bytes)), stream(std::uint32_t(data.size()), data.data(), true, false),
          object(&stream)
    {
        (void)stream.setPosition(0);
    }
    std::string data;
    MemStream stream;
    StreamObject object;
};

// The low byte goes first and the conversion to char drops the higher bits: 200 becomes C8 00 00
// 00.
std::string le32(std::uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}
} // namespace

TEST_F(StreamObjectTest, ScriptMadeStreamObjectIsRefused)
{
    test::LogCapture log;
    Con::evaluateText("$s = new StreamObject();");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "StreamObject::onAdd - StreamObject can not be instantiated from script."));
    // The refusal in onAdd must also keep the object from being registered, so whatever $s holds
    // finds nothing.
    EXPECT_FALSE(Sim::lookupObject(var("$s").c_str()));
}

TEST_F(StreamObjectTest, WithoutAStreamEverythingIsEmpty)
{
    // A FileStreamObject that has not opened a file has no stream. The readers must then return an
    // empty text and not null, and the writers below must simply do nothing.
    FileStreamObject object;
    EXPECT_STREQ(object.getStatus(), "");
    EXPECT_TRUE(object.isEOS());
    EXPECT_EQ(object.getPosition(), 0);
    EXPECT_FALSE(object.setPosition(3));
    EXPECT_EQ(object.getStreamSize(), 0);
    EXPECT_STREQ(object.readLine(), "");
    EXPECT_STREQ(object.readString(), "");
    EXPECT_STREQ(object.readSTString(false), "");
    EXPECT_STREQ(object.readLongString(10), "");
    object.writeLine("x");
    object.writeString("x", 3);
    object.writeLongString(3, "x");
    EXPECT_FALSE(object.copyFrom(&object));
}

TEST_F(StreamObjectTest, WrittenBytes)
{
    // writeString has a length of one byte, so a cap of 100000 still stores 255 characters, and a
    // negative cap leaves a lone zero byte. A negative cap for writeLongString writes nothing at
    // all, not even the length.
    const struct
    {
        const char* what;
        void (*write)(StreamObject&);
        std::string bytes;
    } cases[] = {
        {"writeString default", [](StreamObject& o) { o.writeString("abc", 256); },
         "\x03"
         "abc"},
        {"writeString cut", [](StreamObject& o) { o.writeString("abcdef", 2); },
         "\x02"
         "ab"},
        {"writeString negative", [](StreamObject& o) { o.writeString("abc", -5); }, std::string(1, '\0')},
        {"writeString long", [](StreamObject& o) { o.writeString(std::string(300, 'z').c_str(), 100000); },
         "\xff" + std::string(255, 'z')},
        {"writeLongString", [](StreamObject& o) { o.writeLongString(2, "abc"); }, le32(2) + "ab"},
        {"writeLongString negative", [](StreamObject& o) { o.writeLongString(-1, "abc"); }, ""},
        {"writeLine", [](StreamObject& o) { o.writeLine("abc"); }, "abc\r\n"},
    };
    for (const auto& c : cases)
    {
        std::vector<char> buffer(512);
        MemStream stream(std::uint32_t(buffer.size()), buffer.data(), false, true);
        StreamObject object(&stream);
        c.write(object);
        // The position tells how many of the 512 bytes were written, so a negative long string
        // must leave it at 0.
        EXPECT_EQ(std::string(buffer.data(), stream.getPosition()), c.bytes) << c.what;
    }
}

TEST_F(StreamObjectTest, ReadsAndStatus)
{
    // The literal is split after \x03 because a hex escape would take the letters a, b and c as
    // further digits. The entries take 4, 7 and 4 bytes; the last length promises 200 bytes that
    // are not there.
    Wrapped w("\x03"
              "abc" +
              le32(3) + "xyz" + le32(200) + "12" + "line\r\nrest");
    EXPECT_STREQ(w.object.getStatus(), "Ok");
    EXPECT_STREQ(w.object.readString(), "abc");
    EXPECT_STREQ(w.object.readLongString(3), "xyz");
    // The stored length exceeds what is left: nothing is read and no room is reserved for it.
    EXPECT_STREQ(w.object.readLongString(1 << 30), "");
    // The length of the failed entry has been consumed but its text has not, so the position is
    // 15. The next step moves on by 2, past "12", to the start of "line".
    EXPECT_EQ(w.object.getPosition(), 4 + 7 + 4);
    EXPECT_TRUE(w.object.setPosition(4 + 7 + 4 + 2));
    EXPECT_STREQ(w.object.readLine(), "line");
    EXPECT_STREQ(w.object.readLine(), "rest");
    EXPECT_TRUE(w.object.isEOS());
    EXPECT_STREQ(w.object.getStatus(), "EOS");
    EXPECT_EQ(w.object.getStreamSize(), std::int32_t(w.data.size()));
}

TEST_F(StreamObjectTest, LongStringLimits)
{
    Wrapped negative(le32(0));
    // A negative maximum is turned away before the length is read, hence the position of 0.
    EXPECT_STREQ(negative.object.readLongString(-1), "");
    EXPECT_EQ(negative.object.getPosition(), 0);

    Wrapped tooLong(le32(5) + "hello");
    EXPECT_STREQ(tooLong.object.readLongString(4), "");
    EXPECT_STREQ(tooLong.object.getStatus(), "IOError");

    // Taken as a signed number this length would be -1 and pass as below the maximum; it has to be
    // compared unsigned.
    Wrapped huge(le32(0xFFFFFFFFu));
    EXPECT_STREQ(huge.object.readLongString(0x7FFFFFFF), "");
}

TEST_F(StreamObjectTest, ReadLineStopsAt255Characters)
{
    Wrapped w(std::string(300, 'q') + "\n");
    EXPECT_EQ(std::string(w.object.readLine()), std::string(255, 'q'));
    // The first call consumed 256 characters to return 255, so 44 remain for the second.
    EXPECT_EQ(std::string(w.object.readLine()), std::string(300 - 256, 'q'));
}

TEST_F(StreamObjectTest, ReadSTStringKeepsTheFirstSpelling)
{
    (void)StringTable::get().insert("MixedCase");
    Wrapped w("\x09"
              "mixedcase"
              "\x09"
              "mixedcase");
    // Without case sensitivity the lookup finds the spelling inserted above; with it, "mixedcase"
    // gets an entry of its own.
    EXPECT_STREQ(w.object.readSTString(false), "MixedCase");
    EXPECT_STREQ(w.object.readSTString(true), "mixedcase");
}

TEST_F(StreamObjectTest, FileStreamObjectOpenModes)
{
    folder.write("in.txt", "first\nsecond\n");
    test::LogCapture log;
    // The two failing opens differ. A bad mode leaves the open file alone, so $l2 continues with
    // the second line, while a missing file costs the object its stream.
    Con::evaluateText("$f = new FileStreamObject();"
                      "$before = $f.getStatus() @ \"|\" @ $f.isEOS();"
                      "$open = $f.open(\"sot:/in.txt\", \"READ\");"
                      "$l1 = $f.readLine();"
                      "$bad = $f.open(\"sot:/in.txt\", \"append\");"
                      "$l2 = $f.readLine();"
                      "$rw = $f.open(\"sot:/in.txt\", \"readWrite\");"
                      "$missing = $f.open(\"sot:/none/x.txt\", \"Read\");"
                      "$after = $f.getStatus() @ \"|\" @ $f.isEOF() @ \"|\" @ $f.getPosition() @ \"|\" @ "
                      "$f.setPosition(1) @ \"|\" @ $f.getStreamSize();"
                      "$f.delete();");
    EXPECT_EQ(var("$before"), "|1");
    EXPECT_EQ(var("$open"), "1");
    EXPECT_EQ(var("$l1"), "first");
    EXPECT_EQ(var("$bad"), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "FileStreamObject::open - Mode must be one of Read, Write, ReadWrite or WriteAppend."));
    EXPECT_EQ(var("$l2"), "second");
    EXPECT_EQ(var("$rw"), "1");
    EXPECT_EQ(var("$missing"), "0");
    // Empty status, at the end, position 0, setPosition refused, size 0: the same answers as from
    // an object that never opened a file.
    EXPECT_EQ(var("$after"), "|1|0|0|0");
}

TEST_F(StreamObjectTest, CopyFromTheSourcePositionToItsEnd)
{
    folder.write("src.bin", "0123456789");
    FileStreamObject source;
    FileStreamObject target;
    ASSERT_TRUE(source.open(folder.path("src.bin").c_str(), "read"));
    // Copying starts here and not at the beginning, so only the six bytes "456789" arrive.
    ASSERT_TRUE(source.setPosition(4));
    ASSERT_TRUE(target.open(folder.path("dst.bin").c_str(), "write"));
    EXPECT_TRUE(target.copyFrom(&source));
    EXPECT_TRUE(target.copyFrom(&source)); // already at its end: nothing more
    SimObject plain;
    EXPECT_FALSE(target.copyFrom(&plain));
    EXPECT_FALSE(target.copyFrom(nullptr));
    // Closed before reading back, so that nothing written can still be waiting in the stream.
    target.close();
    EXPECT_EQ(folder.read("dst.bin"), "456789");
}
