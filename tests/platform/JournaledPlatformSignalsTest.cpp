// The five journaled platform signals: their journal form and their replay.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/fileSystemFunctions.h"
#include "core/process.h"
#include "platform/platformNet.h"
#include "platform/posixVolume.h"
#include "platform/timeManager.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
// Mounts a fresh folder as "jps", so that the journal can write through the mount system while
// bytes() reads the same file by its native path.
class JournaledSignals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = test::freshFolder("journaled_signals");
        ASSERT_TRUE(Quenor::FS::mount(
            String("jps"),
            Quenor::FS::FileSystemRef(new Quenor::Posix::PosixFileSystem(String(mRoot.string().c_str())))));
    }
    void TearDown() override
    {
        // The journal is stopped before its volume is unmounted and the folder deleted, so no
        // journal file is still in use. Tests that already stopped it simply stop it a second
        // time.
        Journal::Stop();
        Quenor::FS::unmount(String("jps"));
        fs::remove_all(mRoot);
    }
    // Call this after Journal::Stop(), when the file is complete. A file that cannot be opened
    // gives an empty vector, which then fails the comparison.
    std::vector<std::uint8_t> bytes(const char* name) const
    {
        std::ifstream in(mRoot / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path mRoot;
};

// Sets the four ip bytes and the port; every other member keeps what NetAddress's constructor gave
// it.
NetAddress address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port)
{
    NetAddress result;
    result.ip[0] = a;
    result.ip[1] = b;
    result.ip[2] = c;
    result.ip[3] = d;
    result.port = port;
    return result;
}

// Writes down every event of the five signals as text.
struct Recorder
{
    // In order of delivery. Tests compare the whole list, so a missing, extra or reordered event
    // fails them.
    std::vector<std::string> events;

    static std::string text(const NetAddress& from)
    {
        return std::to_string(from.ip[0]) + "." + std::to_string(from.ip[1]) + "." +
               std::to_string(from.ip[2]) + "." + std::to_string(from.ip[3]) + ":" +
               std::to_string(from.port);
    }
    void packet(const NetAddress& from, const RawData& data)
    {
        // The size has to be passed on, because the payload is counted and need not end in a zero.
        events.push_back("packet " + text(from) + " " + std::string(data.data, data.size));
    }
    void received(NetSocket socket, const RawData& data)
    {
        events.push_back("received " + std::to_string(socket) + " " + std::string(data.data, data.size));
    }
    void accepted(NetSocket listening, NetSocket socket, const NetAddress& peer)
    {
        events.push_back("accepted " + std::to_string(listening) + " " + std::to_string(socket) + " " +
                         text(peer));
    }
    void notify(NetSocket socket, ConnectionEvent state)
    {
        events.push_back("notify " + std::to_string(socket) + " " + std::to_string(std::uint32_t(state)));
    }
    void time(std::int32_t elapsed) { events.push_back("time " + std::to_string(elapsed)); }

    // The delegates hold a pointer to this recorder, and the Net signals outlive the test. Each
    // call therefore needs a matching unsubscribeAll() with the same manager before the recorder
    // goes out of scope.
    void subscribeAll(TimeManager& timeManager)
    {
        Net::packetReceived.subscribe(PacketReceiveEvent::DelegateSig::fromMethod<&Recorder::packet>(this));
        Net::connectionReceived.subscribe(
            ConnectionReceiveEvent::DelegateSig::fromMethod<&Recorder::received>(this));
        Net::connectionAccepted.subscribe(
            ConnectionAcceptedEvent::DelegateSig::fromMethod<&Recorder::accepted>(this));
        Net::connectionNotify.subscribe(
            ConnectionNotifyEvent::DelegateSig::fromMethod<&Recorder::notify>(this));
        timeManager.timeEvent.subscribe(TimeManagerEvent::DelegateSig::fromMethod<&Recorder::time>(this));
    }
    void unsubscribeAll(TimeManager& timeManager)
    {
        // A subscription is found again by building an equal delegate from the same method and
        // object, so this list has to mirror subscribeAll().
        timeManager.timeEvent.removeDelegate(
            TimeManagerEvent::DelegateSig::fromMethod<&Recorder::time>(this));
        Net::packetReceived.removeDelegate(
            PacketReceiveEvent::DelegateSig::fromMethod<&Recorder::packet>(this));
        Net::connectionReceived.removeDelegate(
            ConnectionReceiveEvent::DelegateSig::fromMethod<&Recorder::received>(this));
        Net::connectionAccepted.removeDelegate(
            ConnectionAcceptedEvent::DelegateSig::fromMethod<&Recorder::accepted>(this));
        Net::connectionNotify.removeDelegate(
            ConnectionNotifyEvent::DelegateSig::fromMethod<&Recorder::notify>(this));
    }
};

// Raises six events: one for each Net signal and two for time. The order here is the order of the
// expected list in the playback test.
void raiseAll(TimeManager& timeManager)
{
    char datagram[] = "hello";
    char stream[] = "tcp";
    // The sizes 5 and 3 leave out the arrays' terminating zeros.
    Net::packetReceived.trigger(address(10, 0, 0, 1, 28000), RawData(datagram, 5));
    Net::connectionReceived.trigger(7, RawData(stream, 3));
    Net::connectionAccepted.trigger(3, 9, address(127, 0, 0, 1, 4000));
    Net::connectionNotify.trigger(9, ConnectionEvent::EvDisconnected);
    // A negative elapsed time reaches listeners as INT_MAX, so -5 is expected back as "time
    // 2147483647".
    timeManager.raiseTimeEvent(-5);
    timeManager.raiseTimeEvent(16);
}
} // namespace

TEST_F(JournaledSignals, ADatagramIsRecordedInItsStreamForm)
{
    // Canvases of other tests lock the journal of the run.
    Journal::undoDisableForTests();
    Journal::Record("jps:/udp.jrn");
    char payload[12] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b'};
    Net::packetReceived.trigger(address(1, 2, 3, 4, 28000), RawData(payload, 12));
    Journal::Stop();

    // The id is asked for at run time rather than written into the expected bytes, so the test
    // does not depend on which number the signal was given.
    const std::uint32_t id = Net::packetReceived.getFunctionId();
    std::vector<std::uint8_t> expected = {1, 0, 0, 0};
    // Low byte first, like the leading count of 1: an id of 0x0102 would give 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        expected.push_back(std::uint8_t(id >> (8 * i)));
    // Sixteen bytes of address followed by the 32-bit payload size, 12. The port goes low byte
    // first: 28000 is 0x6D60, stored as 0x60, 0x6D. With count, id and payload the file comes to 4
    // + 4 + 20 + 12 = 40 bytes.
    const std::uint8_t rest[] = {0, 0, 0, 0, 28000 & 0xFF, 28000 >> 8, 1, 2, 3, 4, 0, 0,
                                 0, 0, 0, 0, 12,           0,          0, 0};
    expected.insert(expected.end(), std::begin(rest), std::end(rest));
    expected.insert(expected.end(), std::begin(payload), std::end(payload));
    EXPECT_EQ(bytes("udp.jrn"), expected);
}

TEST_F(JournaledSignals, PlaybackRaisesTheRecordedEventsInsteadOfLiveOnes)
{
    TimeManager timeManager;
    Recorder live;
    live.subscribeAll(timeManager);
    // Canvases of other tests lock the journal of the run.
    Journal::undoDisableForTests();
    Journal::Record("jps:/all.jrn");
    raiseAll(timeManager);
    Journal::Stop();
    // Taken off before playback; otherwise the replayed events would be added to this list as
    // well.
    live.unsubscribeAll(timeManager);
    const std::vector<std::string> expected = {
        "packet 10.0.0.1:28000 hello",     "received 7 tcp", "accepted 3 9 127.0.0.1:4000", "notify 9 4",
        "time " + std::to_string(INT_MAX), "time 16",
    };
    // Recording must not hold events back: the live listeners get the same six that go into the
    // journal.
    EXPECT_EQ(live.events, expected);

    Recorder replay;
    replay.subscribeAll(timeManager);
    Journal::Play("jps:/all.jrn");
    std::uint32_t frames = 0;
    while (Process::processEvents())
    {
        // A live datagram during playback is not delivered.
        char stray[] = "stray";
        Net::packetReceived.trigger(address(9, 9, 9, 9, 1), RawData(stray, 5));
        ++frames;
    }
    replay.unsubscribeAll(timeManager);
    // The processEvents() call that returns false ends the loop uncounted, so six recorded events
    // leave frames at 5.
    EXPECT_EQ(frames + 1, expected.size());
    EXPECT_EQ(replay.events, expected);
}

namespace
{
// Raises a datagram from inside the time signal's delivery.
struct Echo
{
    std::uint32_t packets = 0;
    void time(std::int32_t)
    {
        char bytes[] = "x";
        // This trigger runs while the time signal is still calling its listeners, which is the
        // nesting under test.
        Net::packetReceived.trigger(NetAddress(), RawData(bytes, 1));
    }
    void packet(const NetAddress&, const RawData&) { ++packets; }
};
} // namespace

// An event raised during another's delivery is neither passed to listeners nor written to the
// journal. The packet counter proves the first, the file size the second: 4 bytes each for count,
// id and elapsed time, with no room for a datagram.
TEST_F(JournaledSignals, AnEventRaisedByAListenerIsDropped)
{
    TimeManager timeManager;
    Echo echo;
    timeManager.timeEvent.subscribe(TimeManagerEvent::DelegateSig::fromMethod<&Echo::time>(&echo));
    Net::packetReceived.subscribe(PacketReceiveEvent::DelegateSig::fromMethod<&Echo::packet>(&echo));
    // Canvases of other tests lock the journal of the run.
    Journal::undoDisableForTests();
    Journal::Record("jps:/echo.jrn");
    timeManager.raiseTimeEvent(10);
    Journal::Stop();
    // packetReceived is global and would keep a pointer to the dead echo. The time subscription
    // needs no removal, because its signal belongs to the local timeManager.
    Net::packetReceived.removeDelegate(PacketReceiveEvent::DelegateSig::fromMethod<&Echo::packet>(&echo));
    EXPECT_EQ(echo.packets, 0u);
    // One event: the count, the id and the elapsed time.
    EXPECT_EQ(bytes("echo.jrn").size(), 12u);
}

TEST_F(JournaledSignals, TheTimeSignalLeavesTheJournalWithItsManager)
{
    // The inner block ends the first manager's life before the second is built. Getting the same
    // id again shows that the first one gave it back; without that, each new manager would take a
    // further id.
    std::uint32_t id = 0;
    {
        TimeManager timeManager;
        id = timeManager.timeEvent.getFunctionId();
        EXPECT_NE(id, 0u);
    }
    TimeManager next;
    EXPECT_EQ(next.timeEvent.getFunctionId(), id);
    EXPECT_NE(Net::packetReceived.getFunctionId(), 0u);
    EXPECT_NE(Net::connectionNotify.getFunctionId(), Net::packetReceived.getFunctionId());
}
