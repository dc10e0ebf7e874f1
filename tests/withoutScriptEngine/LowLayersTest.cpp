// Linked with the core library, the math library and the platform pieces the
// core uses only: no script engine, no console. The lines these layers print
// must still arrive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/log/log.h"
#include "core/processList.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/util/zip/zipArchive.h"
#include "math/mPlane.h"
#include "platform/platformAssert.h"
#include "support/mountedFolder.h"
#include "support/recordingLogSink.h"

namespace
{
// A square with one corner behind the plane z = 0 clips to five points.
const Plane3F kPlaneZ(0, 0, 1, 0);
const Point3F kSquare[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, -1}, {0, 1, 1}};

// Leaves the process as it found it: no sink, no recorded lines, no box.
class LowLayers : public testing::Test
{
protected:
    void TearDown() override
    {
        Log::setSink(nullptr);
        test::sunkLines().clear();
        PlatformAssert::setResponder(nullptr);
    }
};
} // namespace

TEST_F(LowLayers, WithoutAConsoleLinesGoToStandardError)
{
    ASSERT_EQ(Log::getSink(), nullptr);
    testing::internal::CaptureStderr();
    Log::printLine("plain %d", 1);
    Log::warnLine("warned");
    Log::errorLine("failed: %s", "why");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain 1\nwarned\nfailed: why\n");
}

TEST_F(LowLayers, MathPrintsThroughTheLog)
{
    Point3F out[4];
    testing::internal::CaptureStderr();
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, out, 4), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SGUtil::clipToPlane - output holds only 4 points\n");

    Log::setSink(test::recordingLogSink);
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, out, 4), 0u);
    ASSERT_EQ(test::sunkLines().size(), 1u);
    EXPECT_EQ(test::sunkLines()[0].level, Log::Level::Error);
    EXPECT_EQ(test::sunkLines()[0].text, "SGUtil::clipToPlane - output holds only 4 points");

    Point3F room[5];
    EXPECT_EQ(SGUtil::clipToPlane(kSquare, 4, kPlaneZ, room, 5), 5u);
    EXPECT_EQ(test::sunkLines().size(), 1u) << "a clip that fits prints nothing";
}

// ---- The core library and the platform pieces it uses --------------------

TEST_F(LowLayers, FileStreamsReadThroughTheMountSystem)
{
    test::MountedFolder folder("lowlayers");
    folder.write("note.txt", "from disk");

    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(folder.path("note.txt").c_str()), Quenor::FS::AccessMode::Read));
    ASSERT_NE(stream, nullptr);
    char text[9];
    ASSERT_EQ(stream->getStreamSize(), sizeof(text));
    ASSERT_TRUE(stream->read(sizeof(text), text));
    EXPECT_EQ(std::string(text, sizeof(text)), "from disk");

    EXPECT_EQ(
        FileStream::createAndOpen(String(folder.path("missing.txt").c_str()), Quenor::FS::AccessMode::Read),
        nullptr);
}

TEST_F(LowLayers, CorePrintsThroughTheLog)
{
    // An end record whose directory would start past the end of the file.
    unsigned char endRecord[22] = {'P', 'K', 5, 6};
    endRecord[16] = 100;
    MemStream stream(sizeof(endRecord), endRecord, true, false);
    Log::setSink(test::recordingLogSink);
    Zip::ZipArchive archive;
    EXPECT_FALSE(archive.openArchive(&stream));
    ASSERT_EQ(test::sunkLines().size(), 1u);
    EXPECT_EQ(test::sunkLines()[0].level, Log::Level::Error);
    EXPECT_EQ(
        test::sunkLines()[0].text,
        "ZipArchive::readCentralDirectory - <no filename>: The central directory lies beyond the end of "
        "the archive.");
}

namespace
{
// The box's answer: the fatal assertion below goes on.
PlatformAssert::Answer ignoreEveryBox(PlatformAssert::Buttons, const char*, const char*)
{
    return PlatformAssert::Answer::Ignore;
}
} // namespace

// Before a console takes the lines, an assertion tells only its box; with
// one, its line arrives at the level of its type. Without the script side
// nothing asks a failed assertion to end the run, so the box is asked.
TEST_F(LowLayers, AnAssertionIsALogLineOnceTheLogHasASink)
{
    struct Case
    {
        PlatformAssert::AssertType type;
        Log::Level level;
        const char* line;
    };
    const Case cases[] = {
        {PlatformAssert::Warning, Log::Level::Warning, "place.cpp(7,0): {Warning} - careful"},
        {PlatformAssert::Fatal, Log::Level::Error, "place.cpp(7,0): {Fatal} - careful"},
    };
    PlatformAssert reporter;
    PlatformAssert::setResponder(ignoreEveryBox);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Log::setSink(nullptr);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reporter.reportAssert(c.type, "place.cpp", 7, "careful"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        Log::setSink(test::recordingLogSink);
        test::sunkLines().clear();
        EXPECT_FALSE(reporter.reportAssert(c.type, "place.cpp", 7, "careful"));
        ASSERT_EQ(test::sunkLines().size(), 1u);
        EXPECT_EQ(test::sunkLines()[0].level, c.level);
        EXPECT_EQ(test::sunkLines()[0].text, c.line);
    }
}

namespace
{
struct CountingList : ProcessList
{
    int ticks = 0;
    void onTickObject(ProcessObject*) override { ++ticks; }
};
} // namespace

// Without the object model, a list ticks its objects and holds no owner.
TEST_F(LowLayers, AProcessListTicksWithoutTheObjectModel)
{
    CountingList list;
    ProcessObject object;
    list.addObject(&object);
    EXPECT_TRUE(list.advanceTime(2 * ProcessList::kTickMs));
    EXPECT_EQ(list.ticks, 2);
    EXPECT_EQ(gClientProcessList, nullptr) << "the game's lists come with the game objects";
}
