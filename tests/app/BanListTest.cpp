/*
 * Drives the ban list through its C++ interface, its script functions and its exported functions.
 * A fixture makes a new list for each test and puts it on a clock the tests move by hand, so end
 * times are exact numbers and expiry needs no waiting. The export tests write the list as script
 * calls, run that script into an empty list, and check that a failed write leaves the earlier file
 * alone.
 */
#include "app/banList.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../console/simTestSupport.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "support/exportedFunction.h"
#include "support/fullDisk.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The current time in seconds as the list sees it. It outlives a test, so SetUp puts it back
// before every one.
std::int32_t gNow = 1'000'000;
std::int32_t testClock()
{
    return gNow;
}

// The list of the module, on the test clock, for the length of one test.
class BanListTest : public ::testing::Test
{
protected:
    // The list must exist before list() is used, because list() dereferences the pointer from
    // get(). The clock belongs to the list object, so a list created later in a test needs it set
    // again.
    void SetUp() override
    {
        gNow = 1'000'000;
        BanList::create();
        list().setClock(&testClock);
    }
    void TearDown() override { BanList::destroy(); }
    static BanList& list() { return *BanList::get(); }
};

TEST_F(BanListTest, AddStoresEveryPortOfTheAddressUntilTheEnd)
{
    // The port after the second colon becomes a wildcard, so the ban covers each port of that
    // address. An address with a single colon, such as "LOCAL:1" below, is stored as it is.
    list().add(1, "IP:10.0.0.2:28000", 60);
    ASSERT_EQ(list().getList().size(), 1u);
    EXPECT_STREQ(list().getList()[0].transportAddress, "IP:10.0.0.2:*");
    EXPECT_EQ(list().getList()[0].bannedUntil, gNow + 60);

    list().add(2, "ip:10.0.0.3", -1);
    list().add(3, "LOCAL:1", 10);
    EXPECT_STREQ(list().getList()[1].transportAddress, "ip:10.0.0.3");
    EXPECT_EQ(list().getList()[1].bannedUntil, 0) << "-1 bans for ever";
    EXPECT_STREQ(list().getList()[2].transportAddress, "LOCAL:1");

    // A second ban of the same id keeps one entry, its address and the new time.
    list().add(1, "IP:10.9.9.9:1", 500);
    ASSERT_EQ(list().getList().size(), 3u);
    EXPECT_STREQ(list().getList()[0].transportAddress, "IP:10.0.0.2:*");
    EXPECT_EQ(list().getList()[0].bannedUntil, gNow + 500);

    // A time already past changes nothing.
    list().addAbsolute(1, "", gNow - 1);
    EXPECT_EQ(list().getList()[0].bannedUntil, gNow + 500);
    list().addAbsolute(9, "", gNow - 1);
    EXPECT_EQ(list().getList().size(), 3u);
}

// A check walks the list in order and stops at its match, dropping expired entries on the way.
// After 10 seconds, the search for 2 drops 1 and stops, leaving the expired 3 behind; the search
// for 7 matches nothing, reaches the end and drops 3, so one entry is left.
TEST_F(BanListTest, ChecksDropExpiredEntriesTheyPass)
{
    list().add(1, "a", 0); // ends this second
    list().add(2, "b", 100);
    list().add(3, "c", 5);
    // The end second still counts as banned: bannedUntil equals the current time here.
    EXPECT_TRUE(list().isBanned(1, ""));

    gNow += 10;
    EXPECT_TRUE(list().isBanned(2, ""));
    ASSERT_EQ(list().getList().size(), 2u) << "only the expired entry before the match goes";
    EXPECT_EQ(list().getList()[1].uniqueId, 3);
    EXPECT_FALSE(list().isBanned(7, ""));
    EXPECT_EQ(list().getList().size(), 1u);

    // The id alone finds the entry: an address that differs from the stored one does not prevent
    // removal, and an unknown id is ignored.
    list().removeBan(2, "ignored");
    list().removeBan(42, "");
    EXPECT_TRUE(list().getList().empty());
}

// The sum of INT_MAX - 10 and INT_MAX does not fit 32 bits. The end time stops at INT_MAX, where a
// wrapped sum would be negative and read as long past.
TEST_F(BanListTest, LengthsPastTheClockRangeBanUntilTheLatestTime)
{
    gNow = INT_MAX - 10;
    list().add(1, "a", INT_MAX);
    EXPECT_EQ(list().getList()[0].bannedUntil, INT_MAX);
    EXPECT_TRUE(list().isBanned(1, ""));
}

TEST_F(BanListTest, LongAddressesAreCutAtTheField)
{
    const std::string address(300, 'x');
    list().add(1, address.c_str(), -1);
    EXPECT_EQ(std::string(list().getList()[0].transportAddress),
              address.substr(0, BanList::MaxAddressLength));
}

// With "ip:" in front, a host of 122 letters puts the second colon at index 125, and ":*" fills
// the field to 127 characters. At 123 only the colon still fits, and at 124 even that is cut off.
TEST_F(BanListTest, APortWildcardStaysInsideTheField)
{
    struct Case
    {
        std::size_t hostLength; // "ip:" + host + ":80"
        const char* tail;       // what the stored text ends with
    };
    // Colons at 125, 126 and 127 (the last is cut away with the port).
    const Case cases[] = {{122, ":*"}, {123, ":"}, {124, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostLength);
        // A repeated ban of an id keeps its first address, so without this removal the later
        // rounds would test the address of the first one.
        list().removeBan(1, "");
        const std::string address = "ip:" + std::string(c.hostLength, 'h') + ":80";
        list().add(1, address.c_str(), 1000);
        const BanList::BanInfo& entry = list().getList()[0];
        EXPECT_EQ(entry.bannedUntil, gNow + 1000);
        const std::string stored(entry.transportAddress);
        EXPECT_LE(stored.size(), BanList::MaxAddressLength);
        EXPECT_EQ(stored.substr(0, 3 + c.hostLength), address.substr(0, 3 + c.hostLength));
        // substr throws when its start lies past the end; the minimum turns a text that is too
        // short into an empty tail and a plain test failure.
        EXPECT_EQ(stored.substr(std::min(stored.size(), 3 + c.hostLength)), c.tail);
    }
}

TEST_F(BanListTest, ExportedFileRecreatesTheList)
{
    test::ScriptEngine engine;
    test::MountedFolder folder("banlist");
    const std::string file = folder.path("bans.cs");

    list().add(1, "IP:10.0.0.2:28000", 60);
    // The text after the second colon holds a quote and a script call. The wildcard replaces all
    // of it, so the exported line remains a single call when exec runs it.
    list().add(2, "IP:1.2.3.4:5\");quit();//", -1);
    list().add(3, "gone", 1);
    list().exportToFile(file.c_str());

    // The first line is exactly 52 characters long, counting the carriage return and line feed.
    EXPECT_EQ(folder.read("bans.cs").substr(0, 52),
              "BanList::addAbsolute(1, \"IP:10.0.0.2:*\", 1000060);\r\n");

    // A new, empty list makes sure that the entries checked below come from the file alone.
    BanList::destroy();
    BanList::create();
    list().setClock(&testClock);
    gNow += 5; // entry 3 has expired meanwhile
    Con::evaluateText(("exec(\"" + file + "\");").c_str());
    ASSERT_EQ(list().getList().size(), 2u);
    EXPECT_EQ(list().getList()[0].bannedUntil, 1'000'060);
    EXPECT_STREQ(list().getList()[1].transportAddress, "IP:1.2.3.4:*");
    // Zero means for ever, so addAbsolute accepts it although it is smaller than the current time.
    EXPECT_EQ(list().getList()[1].bannedUntil, 0);
}

// A disk without room keeps the exported list that was there, byte for
// byte, and says so: a list cut short would lift every ban after the cut.
TEST_F(BanListTest, AFullDiskKeepsTheOldListWhole)
{
    test::FullDisk disk("banlistfull");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    test::ScriptEngine engine;
    const Quenor::FS::FileSystemRef volume = Platform::createNativeFS(String(disk.folder().c_str()));
    ASSERT_TRUE(Quenor::FS::getMountSystem().mount(String("banfull"), volume));
    list().add(1, "IP:10.0.0.2:28000", 60);
    list().exportToFile("banfull:/bans.cs");
    const std::string old = test::fileBytes(disk.folder() / "bans.cs");
    // The comparison at the end proves something only if the first export really wrote a file.
    ASSERT_FALSE(old.empty());
    ASSERT_TRUE(disk.fill());
    // These 898 further bans make the second export far larger than the single line already on the
    // disk.
    for (std::int32_t id = 2; id < 900; ++id)
        list().add(id, "IP:10.1.2.3:28000", -1);
    {
        test::LogCapture log;
        list().exportToFile("banfull:/bans.cs");
        // Named as the system names the file.
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "BanList::export - the bans were not written to " +
                                                             (disk.folder() / "bans.cs").string() +
                                                             " (the disk is full); the file there is kept as it was"));
    }
    EXPECT_EQ(test::fileBytes(disk.folder() / "bans.cs"), old);
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}

TEST_F(BanListTest, ScriptFunctionsLiveInTheBanListNamespace)
{
    test::ScriptEngine engine;
    Con::evaluateText("BanList::add(5, \"IP:127.0.0.1:1\", -1);");
    ASSERT_EQ(list().getList().size(), 1u);
    EXPECT_STREQ(Con::evaluateText("return BanList::isBanned(5, \"\");").getText(), "1");
    Con::evaluateText("BanList::removeBan(5, \"\");");
    EXPECT_STREQ(Con::evaluateText("return BanList::isBanned(5, \"\");").getText(), "0");
}
} // namespace

namespace
{
using AddFn = test::FunctionExport<void(std::int32_t, const char16_t*, std::int32_t)>;
using IsBannedFn = test::FunctionExport<bool(std::int32_t, const char16_t*)>;

// Until the engine is marked as initialized, the exports log an error and leave the list
// untouched, and isBanned answers false, even though the script engine is already running.
TEST_F(BanListTest, ExportsRefuseBeforeStartUpThenRunTheList)
{
    test::ScriptEngine engine;
    const AddFn add("fnBanList_add");
    const IsBannedFn isBanned("fnBanList_isBanned");
    ASSERT_TRUE(add && isBanned);
    // Only the presence of this export is checked; it is not called.
    ASSERT_NE(test::exportedFunction<void*>("fnBanList_export"), nullptr);

    {
        test::LogCapture log;
        add(4, u"IP:10.1.1.1:99", -1);
        EXPECT_FALSE(isBanned(4, u""));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling BanList::add"));
        EXPECT_TRUE(list().getList().empty());
    }
    EngineAPI::setEngineInitialized(true);
    add(4, u"IP:10.1.1.1:99", -1);
    EXPECT_TRUE(isBanned(4, u""));
    EXPECT_STREQ(list().getList()[0].transportAddress, "IP:10.1.1.1:*");
    // The flag belongs to the whole process, so it is cleared again for the tests that follow.
    EngineAPI::setEngineInitialized(false);
}
} // namespace
