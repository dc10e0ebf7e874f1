// Recording and playing journals on real files, the nesting rule, the id
// pool and the refusal of files this build cannot play.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/process.h"
#include "core/util/idGenerator.h"
#include "core/util/journal/journaledSignal.h"
#include "platform/platformPaths.h"
#include "platform/posixVolume.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
using ValueSignal = JournaledSignal<void(std::uint32_t)>;
using BytesSignal = JournaledSignal<void(const RawData&)>;

// A real folder mounted as "jrn" for one test; any journal left open is stopped.
class JournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = test::freshFolder("journal");
        // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs without
        // the mount.
        ASSERT_TRUE(Quenor::FS::mount(
            String("jrn"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(mRoot.string().c_str())))));
    }
    void TearDown() override
    {
        // Stopping comes first because an active journal may still use a file in the folder that
        // is unmounted and deleted next.
        Journal::Stop();
        Quenor::FS::unmount(String("jrn"));
        fs::remove_all(mRoot);
    }

    // Reads straight from the disk, past the mount. A missing file gives an empty vector, so
    // callers check the size before looking at words.
    std::vector<std::uint8_t> bytes(const char* name) const
    {
        std::ifstream in(mRoot / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeBytes(const char* name, const std::vector<std::uint8_t>& content) const
    {
        std::ofstream(mRoot / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    }
    // Reads four bytes, lowest first; at + 3 must lie inside the data. The top byte is made
    // unsigned before the shift so that it cannot land in the sign bit of an int.
    static std::uint32_t word(const std::vector<std::uint8_t>& data, std::size_t at)
    {
        return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t(data[at + 3]) << 24;
    }
    // Appends in the byte order that word reads, so hand-built journals match recorded ones.
    static void putWord(std::vector<std::uint8_t>& data, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(std::uint8_t(value >> (8 * i)));
    }

    // Path of the folder on the host: "jrn:/a.jrn" is the file a.jrn in here.
    fs::path mRoot;
};

// Collects what a signal delivers.
struct Listener
{
    std::vector<std::uint32_t> values;
    void onValue(std::uint32_t value) { values.push_back(value); }
};
} // namespace

TEST_F(JournalTest, RecordingKeepsTheEventCountAtTheHead)
{
    ValueSignal signal;
    Listener listener;
    signal.subscribe(ValueSignal::DelegateSig::fromMethod<&Listener::onValue>(&listener));

    Journal::Record("jrn:/three.jrn");
    ASSERT_TRUE(Journal::IsRecording());
    for (std::uint32_t value : {7u, 8u, 9u})
        signal.trigger(value);
    // Recording delivers too.
    EXPECT_EQ(listener.values, (std::vector<std::uint32_t>{7, 8, 9}));
    Journal::Stop();
    EXPECT_EQ(Journal::getMode(), Journal::StopState);

    const std::vector<std::uint8_t> file = bytes("three.jrn");
    // A 4-byte event count is followed by 8 bytes per event, the function id and one 32-bit
    // argument: 28 bytes for three events. ASSERT guards the reads below, which would otherwise
    // run past the end of a shorter file.
    ASSERT_EQ(file.size(), 4u + 3 * 8);
    EXPECT_EQ(word(file, 0), 3u);
    const std::uint32_t id = signal.getFunctionId();
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(word(file, 4 + 8 * i), id);
        EXPECT_EQ(word(file, 8 + 8 * i), 7 + i);
    }
}

TEST_F(JournalTest, PlaybackDeliversOneEventPerFrameAndEndsTheLoop)
{
    // Nothing is subscribed while recording, which shows that events are written whether or not
    // anyone listens. The listener joins afterwards, so its values can come from playback alone.
    ValueSignal signal;
    Journal::Record("jrn:/play.jrn");
    for (std::uint32_t value : {1u, 2u, 3u})
        signal.trigger(value);
    Journal::Stop();

    Listener listener;
    signal.subscribe(ValueSignal::DelegateSig::fromMethod<&Listener::onValue>(&listener));
    Journal::Play("jrn:/play.jrn");
    ASSERT_TRUE(Journal::IsPlaying());
    // Live events are dropped while the journal plays.
    signal.trigger(99);
    EXPECT_TRUE(listener.values.empty());

    EXPECT_TRUE(Process::processEvents());
    EXPECT_EQ(listener.values, (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(Process::processEvents());
    EXPECT_EQ(listener.values, (std::vector<std::uint32_t>{1, 2}));
    // The frame that delivers the last event is also the one that returns false, and the journal
    // has already stopped by then. A caller must not read false as "nothing was delivered".
    EXPECT_FALSE(Process::processEvents());
    EXPECT_EQ(listener.values, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(Journal::getMode(), Journal::StopState);
    // Without a journal frames go on.
    EXPECT_TRUE(Process::processEvents());
    // The file stays on disk.
    EXPECT_TRUE(fs::exists(mRoot / "play.jrn"));
}

namespace
{
// A subscriber of the outer signal that raises the inner one.
struct Nester
{
    // Must be set before the outer signal fires, as onOuter uses it unchecked.
    ValueSignal* inner = nullptr;
    std::vector<std::uint32_t> innerValues;
    void onOuter(std::uint32_t value) { inner->trigger(value + 100); }
    void onInner(std::uint32_t value) { innerValues.push_back(value); }
};
} // namespace

// Raising the outer signal with 1 makes its subscriber raise the inner one with 101. Writing both
// would replay the inner call twice, once from the file and once from the outer subscriber.
TEST_F(JournalTest, ACallMadeDuringDeliveryIsNeitherWrittenNorDelivered)
{
    ValueSignal outer;
    ValueSignal inner;
    Nester nester;
    nester.inner = &inner;
    outer.subscribe(ValueSignal::DelegateSig::fromMethod<&Nester::onOuter>(&nester));
    inner.subscribe(ValueSignal::DelegateSig::fromMethod<&Nester::onInner>(&nester));

    Journal::Record("jrn:/nested.jrn");
    outer.trigger(1);
    // The dispatching state must end with the outer call; if it stayed set, later events would be
    // dropped as nested ones.
    EXPECT_FALSE(Journal::IsDispatching());
    Journal::Stop();
    EXPECT_TRUE(nester.innerValues.empty());
    const std::vector<std::uint8_t> file = bytes("nested.jrn");
    // 4 bytes of count and 8 for the outer event; the nested call would have made it 20.
    ASSERT_EQ(file.size(), 12u);
    EXPECT_EQ(word(file, 0), 1u);
    EXPECT_EQ(word(file, 4), outer.getFunctionId());

    // Without a journal the same rule holds.
    outer.trigger(2);
    EXPECT_TRUE(nester.innerValues.empty());
    // Raised on its own, the same signal is delivered, so the rule depends on the nesting and not
    // on the signal.
    inner.trigger(5);
    EXPECT_EQ(nester.innerValues, (std::vector<std::uint32_t>{5}));
}

TEST_F(JournalTest, StartingAgainWhileActiveDoesNothingQuietly)
{
    ValueSignal signal;
    Journal::Record("jrn:/one.jrn");
    signal.trigger(4);
    Journal::Stop();

    Journal::Play("jrn:/one.jrn");
    // Capturing starts after the first Play, so the log covers just the two calls that must be
    // ignored.
    test::LogCapture log;
    Journal::Record("jrn:/other.jrn");
    Journal::Play("jrn:/other.jrn");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(Journal::IsPlaying());
    // Record must notice the active journal before it touches the file system, or it would have
    // created this file. Likewise, Play logs no error although the file does not exist.
    EXPECT_FALSE(fs::exists(mRoot / "other.jrn"));
}

TEST_F(JournalTest, FilesThatCannotBeOpenedAreReported)
{
    test::LogCapture log;
    Journal::Play("jrn:/missing.jrn");
    // No root of this name is mounted, so the file cannot be created. Both failures have to leave
    // the mode stopped, or a later start would be ignored.
    Journal::Record("nosuchroot:/x/y.jrn");
    EXPECT_EQ(Journal::getMode(), Journal::StopState);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "Journal: Could not open journal file 'jrn:/missing.jrn'"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "Journal: Could not create journal file 'nosuchroot:/x/y.jrn'"));
}

TEST_F(JournalTest, RegistrationKeepsOneIdPerMethodAndReusesReturnedIds)
{
    ValueSignal signal;
    // This id belongs to a registration the signal makes for itself. The test adds trigger of the
    // same object as a second one, which gets a different id.
    const std::uint32_t id = signal.getFunctionId();
    EXPECT_NE(id, 0u);
    // A second registration of the same object and method changes nothing.
    Journal::DeclareFunction(&signal, &ValueSignal::trigger);
    const std::uint32_t triggerId = Journal::findFunctionId(&signal, &ValueSignal::trigger);
    Journal::DeclareFunction(&signal, &ValueSignal::trigger);
    EXPECT_EQ(Journal::findFunctionId(&signal, &ValueSignal::trigger), triggerId);
    EXPECT_NE(triggerId, id);

    Journal::removeFunction(&signal, &ValueSignal::trigger);
    // Zero means "not registered", so it cannot serve as a real id.
    EXPECT_EQ(Journal::findFunctionId(&signal, &ValueSignal::trigger), 0u);
    // Removing a pair that is already gone changes nothing; the next registration still gets the
    // id returned the first time.
    Journal::removeFunction(&signal, &ValueSignal::trigger);
    Journal::DeclareFunction(&signal, &ValueSignal::trigger);
    EXPECT_EQ(Journal::findFunctionId(&signal, &ValueSignal::trigger), triggerId);
    // This registration was made by hand, so it is also removed by hand before the signal goes
    // away.
    Journal::removeFunction(&signal, &ValueSignal::trigger);

    // Kept outside the block because the signal returns its id when it is destroyed there. The
    // next signal must then receive the same one.
    std::uint32_t goneId = 0;
    {
        ValueSignal temporary;
        goneId = temporary.getFunctionId();
    }
    ValueSignal next;
    EXPECT_EQ(next.getFunctionId(), goneId);
}

TEST(IdGenerator, ReturnedIdsComeBackNewestFirstAndShrinkTheRange)
{
    // Hands out the ids 1 to 4.
    IdGenerator ids(1, 4);
    EXPECT_EQ(ids.alloc(), 1u);
    EXPECT_EQ(ids.alloc(), 2u);
    EXPECT_EQ(ids.alloc(), 3u);
    ids.free(1);
    ids.free(2);
    // Both wait in the list because 3, above them, is still in use and holds the range up. The
    // next alloc takes 2, the one returned last.
    EXPECT_EQ(ids.returnedCount(), 2u);
    EXPECT_EQ(ids.alloc(), 2u);
    // 3 was the top: giving it back lowers the range; giving back 2 then
    // lowers it past the listed 1 as well.
    ids.free(3);
    EXPECT_EQ(ids.getNextId(), 3u);
    ids.free(2);
    // With 3 gone, returning 2 lowers the next id to 2. The listed 1 is then the top as well, so
    // it leaves the list and the next id becomes 1.
    EXPECT_EQ(ids.getNextId(), 1u);
    EXPECT_EQ(ids.returnedCount(), 0u);
    EXPECT_EQ(ids.alloc(), 1u);
    EXPECT_EQ(ids.alloc(), 2u);
    EXPECT_EQ(ids.alloc(), 3u);
    EXPECT_EQ(ids.alloc(), 4u);
    // The range is used up.
    EXPECT_EQ(ids.alloc(), 0u);
}

TEST_F(JournalTest, PlaybackStopsAtWhatThisBuildCannotRead)
{
    ValueSignal values;
    BytesSignal blocks;
    Listener listener;
    values.subscribe(ValueSignal::DelegateSig::fromMethod<&Listener::onValue>(&listener));
    // The files are built around ids read at run time, since these depend on what else is
    // registered.
    const std::uint32_t valueId = values.getFunctionId();
    const std::uint32_t blockId = blocks.getFunctionId();

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> content;
        const char* error;
    };
    std::vector<std::uint8_t> unknown, cutArgs, hugeBlock, shortHead, noEvents;
    // Two events are announced. The first is valid and delivers 5; the second names an id that no
    // function has.
    putWord(unknown, 2);
    putWord(unknown, valueId);
    putWord(unknown, 5);
    putWord(unknown, 60000);
    putWord(unknown, 6);
    // The second event has just one of the four bytes its argument needs.
    putWord(cutArgs, 2);
    putWord(cutArgs, valueId);
    putWord(cutArgs, 5);
    putWord(cutArgs, valueId);
    cutArgs.push_back(1);
    // The block claims 4'294'967'280 bytes and none follow. The length has to be checked against
    // what is left in the file, not used for an allocation first.
    putWord(hugeBlock, 1);
    putWord(hugeBlock, blockId);
    putWord(hugeBlock, 0xFFFFFFF0u);
    // Three events are announced, but the file ends two bytes into the second id. One has been
    // delivered, so the message counts 2 remaining.
    putWord(shortHead, 3);
    putWord(shortHead, valueId);
    putWord(shortHead, 5);
    shortHead.push_back(0);
    shortHead.push_back(0);
    putWord(noEvents, 0);
    // These strings need names of their own: the cases keep just the pointer from c_str(), which
    // would dangle if it came from a temporary.
    const std::string cutText = "Journal::playNext - The arguments of an event of function " +
                                std::to_string(valueId) + " are cut short; playback stopped";
    const std::string blockText = "Journal::playNext - The arguments of an event of function " +
                                  std::to_string(blockId) + " are cut short; playback stopped";
    const Case cases[] = {
        {"unknown.jrn", unknown,
         "Journal::playNext - No journaled function has the id 60000; playback stopped"},
        {"cut.jrn", cutArgs, cutText.c_str()},
        {"huge.jrn", hugeBlock, blockText.c_str()},
        {"short.jrn", shortHead,
         "Journal::playNext - The journal ends before its 2 remaining events; playback "
         "stopped"},
        {"empty.jrn", noEvents, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        listener.values.clear();
        writeBytes(c.name, c.content);
        Journal::Play((std::string("jrn:/") + c.name).c_str());
        ASSERT_TRUE(Journal::IsPlaying());
        test::LogCapture log;
        std::uint32_t frames = 0;
        // Ends on bad data as well as at the normal end, because playNext returns false for both.
        // The log tells them apart.
        while (Journal::playNext())
            ++frames;
        EXPECT_EQ(Journal::getMode(), Journal::StopState);
        // Whatever is damaged, no event after the damage may arrive. The one value allowed is the
        // 5 from the intact first event.
        EXPECT_LE(listener.values.size(), 1u);
        if (!listener.values.empty())
        {
            EXPECT_EQ(listener.values[0], 5u);
        }
        // A null error marks the journal without events, which has to end without any message.
        if (c.error)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error));
        }
        else
        {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

namespace
{
// Disables journaling and checks both refusals; the exit code says whether they were right.
[[noreturn]] void disableAndTryBoth()
{
    test::LogCapture log;
    // Disable returns the mode it leaves behind, so the result shows whether it took effect.
    const bool disabled = Journal::Disable() == Journal::DisabledState;
    Journal::Record("a.jrn");
    Journal::Play("b.jrn");
    // The messages name the running program, so the expected text is built from the same source.
    const std::string program = Platform::getExecutableName().c_str();
    const std::vector<std::string> expected = {
        "//---------------------------------------------//",
        "Journal::Record() - Cannot record a journal after GuiCanvas or NetConnection creation!",
        "To record before canvas/netConnection creation, run " + program +
            " with the following arguments: -jSave a.jrn",
        "//---------------------------------------------//",
        "//---------------------------------------------//",
        "Journal::Play() - Cannot playback a journal after GuiCanvas or NetConnection creation!",
        "To playback before canvas/netConnection creation, run " + program +
            " with the following arguments: -jPlay b.jrn",
        "//---------------------------------------------//",
    };
    // The line counts are compared first, which keeps the index below inside both lists. The loop
    // stops at the first difference.
    bool same =
        disabled && log.lines().size() == expected.size() && Journal::getMode() == Journal::DisabledState;
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        same = log.lines()[i].text == expected[i] && log.lines()[i].level == ConsoleLogEntry::Error;
    // The capture exists in the child process alone, so the verdict has to travel in the exit
    // code. _Exit skips static destructors and exit handlers, which could otherwise interfere with
    // it.
    std::_Exit(same ? 0 : 1);
}
} // namespace

TEST(JournalDisabled, RecordAndPlayExplainWhyTheyCannotStart)
{
    // Disabling lasts for the process, so it happens in a child process.
    EXPECT_EXIT(disableAndTryBoth(), ::testing::ExitedWithCode(0), "");
}
