/*
 * Checks how a canvas's starting video mode passes through the journal, and when creating a canvas
 * locks the journal. The fixture mounts a temporary folder as "cjrn", so the tests name journal
 * files by mounted path and also read or write them with plain file streams. The journal's state
 * outlives a single test, so both the constructor and the destructor undo the lock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/util/journal/journal.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gfx/gfxStructs.h"
#include "gui/core/guiCanvas.h"
#include "platform/posixVolume.h"
#include "support/headlessAdapters.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
class GuiCanvasJournal : public ::testing::Test
{
protected:
    test::HeadlessAdapters mAdapters;
    test::TempFolder mFolder{"canvas_journal"};

    GuiCanvasJournal()
    {
        Con::initScriptEngine();
        Sim::init();
        Journal::undoDisableForTests();
        (void)Quenor::FS::mount(String("cjrn"), Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(
                                                    String(mFolder.string().c_str()))));
    }
    // The journal stops first, while the volume its file lives on is still mounted.
    // Sim::shutdown() comes before destroyDevice(), so the canvas goes while the device still
    // exists.
    ~GuiCanvasJournal() override
    {
        Journal::Stop();
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::Video::mode", "");
        Con::shutdownScriptEngine();
        Quenor::FS::unmount(String("cjrn"));
        // A program's journal stays locked; the next test starts a new run.
        Journal::undoDisableForTests();
    }

    // A file that cannot be opened gives an empty vector, so check the size before indexing the
    // result.
    std::vector<unsigned char> fileBytes(const char* name) const
    {
        std::ifstream in(mFolder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Copies the bytes because the offset need not be aligned for an int32. There is no bounds check:
// the caller must know that offset + 4 bytes exist.
std::int32_t int32At(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}
} // namespace

TEST_F(GuiCanvasJournal, ARegisteredCanvasLocksTheJournal)
{
    ASSERT_EQ(Journal::getMode(), Journal::StopState);
    (void)Con::evaluateText("new GuiCanvas(LockingCanvas);");
    ASSERT_NE(Sim::lookupObject("LockingCanvas"), nullptr);
    EXPECT_EQ(Journal::getMode(), Journal::DisabledState);

    test::LogCapture log;
    (void)Con::evaluateText("saveJournal(\"cjrn:/late.jrn\");");
    EXPECT_FALSE(Journal::IsRecording());
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Error,
        "Journal::Record() - Cannot record a journal after GuiCanvas or NetConnection creation!"));
    // The refusal has to come before the file is created, so not even an empty one may be left.
    EXPECT_FALSE(std::filesystem::exists(mFolder / "late.jrn"));
}

TEST_F(GuiCanvasJournal, ARecordedStartingModeIsTakenBackOnReplay)
{
    Con::setVariable("$pref::Video::mode", "1024 768 true 32 60 0");
    Journal::Record("cjrn:/mode.jrn");
    ASSERT_TRUE(Journal::IsRecording());
    (void)Con::evaluateText("new GuiCanvas(RecordingCanvas);");
    ASSERT_NE(Sim::lookupObject("RecordingCanvas"), nullptr);
    // Still recording: only a stopped journal is locked.
    EXPECT_TRUE(Journal::IsRecording());
    Journal::Stop();

    // Event count, then width, height and the full-screen byte.
    const std::vector<unsigned char> bytes = fileBytes("mode.jrn");
    // 13 bytes in all, with the last at index 12. This is an ASSERT because the reads below do not
    // check bounds.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 1);
    EXPECT_EQ(int32At(bytes, 4), 1024);
    EXPECT_EQ(int32At(bytes, 8), 768);
    EXPECT_EQ(bytes[12], 1);

    Journal::Play("cjrn:/mode.jrn");
    ASSERT_TRUE(Journal::IsPlaying());
    GFXVideoMode mode;
    // Both fields start different from the recorded ones, so a replay that changes nothing fails.
    mode.resolution = Point2I(800, 600);
    mode.fullScreen = false;
    GuiCanvas::journalVideoMode(mode);
    EXPECT_EQ(mode.resolution, Point2I(1024, 768));
    EXPECT_TRUE(mode.fullScreen);
}

TEST_F(GuiCanvasJournal, AReplayOfAShortFileKeepsTheModeItCannotRead)
{
    // Only the width and height: the full-screen byte is missing.
    {
        std::ofstream out(mFolder / "short.jrn", std::ios::binary);
        // Twelve bytes: an event count of 0, then the two sizes. The read of a thirteenth byte
        // must fail.
        const std::int32_t words[] = {0, 1280, 720};
        out.write(reinterpret_cast<const char*>(words), sizeof(words));
    }
    Journal::Play("cjrn:/short.jrn");
    ASSERT_TRUE(Journal::IsPlaying());
    GFXVideoMode mode;
    mode.resolution = Point2I(800, 600);
    // Starts as true, so a failed read that stored false would show.
    mode.fullScreen = true;
    GuiCanvas::journalVideoMode(mode);
    EXPECT_EQ(mode.resolution, Point2I(1280, 720));
    EXPECT_TRUE(mode.fullScreen);
}
