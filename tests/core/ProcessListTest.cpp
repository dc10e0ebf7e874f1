/*
 * Checks how a process list turns elapsed milliseconds into fixed 32 ms ticks, and in what order
 * it ticks its objects. Test objects append their names to a shared string as they tick, so
 * comparing that string checks order, count and skipped objects at once. Adding an object only
 * places it roughly and marks the list dirty; the next advance sorts it properly. Floating-point
 * state and the order id counter are shared by the whole process, so a fixture and a scope object
 * put them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/processList.h"
#include "platform/platformFpu.h"

namespace
{
/// A ticking test object that records its ticks in a shared log.
class Ticker : public ProcessObject
{
public:
    // Ticking is switched on here so that a new object takes part at once; a test that wants an
    // idle one calls enableTicking(false).
    Ticker(std::string name, std::string* log) : mName(std::move(name)), mLog(log) { mTicking = true; }

    void processTick(const Move* move) override
    {
        EXPECT_EQ(move, nullptr);
        *mLog += mName;
        // Runs in the middle of the list's walk, which lets a test add or destroy objects while a
        // tick is under way.
        if (mOnTick)
            mOnTick();
    }
    void interpolateTick(float delta) override { mLastInterpolate = delta; }
    void advanceTime(float seconds) override { mLastAdvance = seconds; }
    ProcessObject* getTickAfterObject() override { return mAfter; }
    std::uint32_t getProcessNetFlags() const override { return mNetFlags; }

    std::string mName;
    std::string* mLog;
    std::function<void()> mOnTick;
    ProcessObject* mAfter = nullptr;
    std::uint32_t mNetFlags = 0;
    // No real value is negative, so -1 still standing after an advance means that the call was
    // never made.
    float mLastInterpolate = -1.0f;
    float mLastAdvance = -1.0f;
};

/// A list whose objects tick with a null move, as the game's lists do for
/// uncontrolled objects.
class TickingList : public ProcessList
{
protected:
    void onTickObject(ProcessObject* object) override
    {
        if (object->isTicking())
            object->processTick(nullptr);
    }
};

// The cast is unchecked, so the list may hold only Ticker objects.
std::string order(ProcessList& list)
{
    std::string names;
    for (ProcessObject* object = list.first(); object != list.end(); object = object->getProcessNext())
        names += static_cast<Ticker*>(object)->mName;
    return names;
}

/// Advancing leaves denormal flushing on; later tests must not inherit it.
class ProcessListTest : public testing::Test
{
protected:
    void TearDown() override { Platform::setKnownFpuState(); }
};

/// Restores the shared order id counter so tests do not depend on each other.
struct OrderGuidScope
{
    // Member initializers run before the constructor body, so the old value is saved before the
    // counter is set to 0.
    std::uint32_t mSaved = ProcessList::smOrderGuidCounter;
    OrderGuidScope() { ProcessList::smOrderGuidCounter = 0; }
    ~OrderGuidScope() { ProcessList::smOrderGuidCounter = mSaved; }
};
} // namespace

TEST_F(ProcessListTest, AdvanceRunsWholeTicksAndSignals)
{
    ProcessList list;
    std::int32_t pre = 0;
    std::vector<std::uint32_t> post;
    auto onPre = [&] { ++pre; };
    auto onPost = [&](std::uint32_t ms) { post.push_back(ms); };
    list.getPreTickSignal().subscribe(Delegate<void()>::fromCallable(&onPre));
    list.getPostTickSignal().subscribe(Delegate<void(std::uint32_t)>::fromCallable(&onPost));

    // 31 ms is one short of a tick: the time is kept, but neither signal fires. The next single
    // millisecond completes the tick.
    EXPECT_FALSE(list.advanceTime(31));
    EXPECT_EQ(list.getTotalTicks(), 0u);
    EXPECT_EQ(list.getLastDelta(), 0.0f);
    EXPECT_EQ(pre, 0);
    EXPECT_TRUE(post.empty());

    EXPECT_TRUE(list.advanceTime(1));
    EXPECT_EQ(list.getTotalTicks(), 1u);
    EXPECT_EQ(pre, 1);
    ASSERT_EQ(post.size(), 1u);
    EXPECT_EQ(post[0], 32u);
    // The delta is (31 - time % 32) / 32, the share of the tick still to come: 31/32 just after a
    // tick and 0 at its last millisecond.
    EXPECT_EQ(list.getLastDelta(), 31.0f / 32.0f);

    // No time: only the delta is recomputed.
    EXPECT_FALSE(list.advanceTime(0));
    EXPECT_EQ(list.getLastTime(), 32u);
    EXPECT_EQ(pre, 1);
}

TEST_F(ProcessListTest, AdvanceTable)
{
    struct Case
    {
        std::uint32_t start;
        std::uint32_t ms;
        bool ticked;
        std::uint32_t lastTick;
        std::uint32_t lastTime;
        float lastDelta;
        std::uint32_t ticks;
    };
    // For 0 + 100, three whole ticks reach 96 and 4 ms are left over, so the delta is (31 - 4) /
    // 32 = 27/32. The rows with start 10 show that the remainder carries over: 10 + 21 = 31 does
    // not tick, while 10 + 22 = 32 does.
    const Case cases[] = {
        {0, 100, true, 96, 100, 27.0f / 32.0f, 3},
        {0, 0, false, 0, 0, 31.0f / 32.0f, 0},
        {0, 63, true, 32, 63, 0.0f, 1},
        {0, 64, true, 64, 64, 31.0f / 32.0f, 2},
        {10, 21, false, 0, 31, 0.0f, 0},
        {10, 22, true, 32, 32, 31.0f / 32.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.ms);
        ProcessList list;
        std::uint32_t ticked = 0;
        auto onPost = [&](std::uint32_t ms) { ticked = ms; };
        list.getPostTickSignal().subscribe(Delegate<void(std::uint32_t)>::fromCallable(&onPost));
        // The start must stay below 32, or this first advance would already tick.
        ASSERT_FALSE(list.advanceTime(c.start));
        EXPECT_EQ(list.advanceTime(c.ms), c.ticked);
        EXPECT_EQ(list.getLastTick(), c.lastTick);
        EXPECT_EQ(list.getLastTime(), c.lastTime);
        EXPECT_EQ(list.getLastDelta(), c.lastDelta);
        EXPECT_EQ(list.getTotalTicks(), c.ticks);
        // The signal passes the time of the tick, not the time advanced: 32 for 10 + 22.
        EXPECT_EQ(ticked, c.ticked ? c.lastTick : 0u);
    }
}

TEST_F(ProcessListTest, PlacementAndOrdering)
{
    OrderGuidScope guids;
    std::string log;
    std::vector<std::unique_ptr<Ticker>> objects;
    auto make = [&](const char* name, std::uint32_t netFlags, bool isGameBase = true)
    {
        objects.push_back(std::make_unique<Ticker>(name, &log));
        objects.back()->mNetFlags = netFlags;
        objects.back()->mIsGameBase = isGameBase;
        return objects.back().get();
    };

    ServerProcessList list;
    Ticker* last = make("L", ProcessObject::TickLastNetFlag);
    Ticker* ordered1 = make("1", ProcessObject::OrderedNetFlag);
    Ticker* plainA = make("a", 0);
    Ticker* ordered2 = make("2", ProcessObject::OrderedNetFlag);
    Ticker* plainB = make("b", ProcessObject::OrderedNetFlag, false);
    for (Ticker* object : {last, ordered1, plainA, ordered2, plainB})
        list.addObject(object);

    EXPECT_EQ(ordered1->mOrderGuid, 1u);
    EXPECT_EQ(ordered2->mOrderGuid, 2u);
    EXPECT_EQ(last->mOrderGuid, ProcessObject::kTickLastOrderGuid);
    EXPECT_EQ(plainB->mOrderGuid, 0u) << "only game objects are placed by their flags";
    EXPECT_TRUE(list.isDirty());
    // Ordered objects go to the back and the others to the front, so "b" and "a" lead and "1" and
    // "2" trail. "L" came first into an empty list and is overtaken only by the ordered ones added
    // later.
    EXPECT_EQ(order(list), "baL12");

    // An advance of no time runs no tick but still sorts a dirty list, which moves "L" behind the
    // ordered objects.
    list.advanceTime(0);
    EXPECT_FALSE(list.isDirty());
    EXPECT_EQ(order(list), "ba12L");
    EXPECT_EQ(list.getCurrentTag(), 1u);
}

TEST_F(ProcessListTest, OrderGuidSkipsZeroWhenItWraps)
{
    OrderGuidScope guids;
    // An order id is the low 16 bits of the counter: 0x1FFFF gives 0xFFFF. The next value,
    // 0x20000, would give 0, which marks an object without an order, so it is passed over and b
    // gets 1.
    ProcessList::smOrderGuidCounter = 0x1FFFFu;
    std::string log;
    Ticker a("a", &log), b("b", &log);
    a.mIsGameBase = b.mIsGameBase = true;
    a.mNetFlags = b.mNetFlags = ProcessObject::OrderedNetFlag;
    ClientProcessList list;
    list.addObject(&a);
    list.addObject(&b);
    EXPECT_EQ(a.mOrderGuid, 0xFFFFu);
    EXPECT_EQ(b.mOrderGuid, 1u);
}

TEST_F(ProcessListTest, TickAfterChainsAndCycles)
{
    struct Case
    {
        const char* name;
        // For each of a..e: the index of the object it ticks after, or -1.
        std::int32_t after[5];
        const char* expected;
    };
    // Objects are added a..e to the front, so without links they run "edcba".
    const Case cases[] = {
        {"no links", {-1, -1, -1, -1, -1}, "edcba"},
        {"e after a", {-1, -1, -1, -1, 0}, "aedcb"},
        {"chain d after c after b", {-1, -1, 1, 2, -1}, "ebcda"},
        {"two-object cycle", {1, 0, -1, -1, -1}, "edcab"},
    };
    // For "chain d after c after b", the walk keeps "e", then meets "d", which needs "c", which
    // needs "b", so those three come out as "bcd" before "a". In the cycle, "b" is met first and
    // pulls "a" ahead of it; the link from "a" back to "b" is not followed again, so the sort ends
    // with each object listed once.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string log;
        std::vector<std::unique_ptr<Ticker>> objects;
        TickingList list;
        for (std::int32_t i = 0; i < 5; ++i)
        {
            objects.push_back(std::make_unique<Ticker>(std::string(1, static_cast<char>('a' + i)), &log));
            list.addObject(objects.back().get());
        }
        for (std::int32_t i = 0; i < 5; ++i)
            objects[i]->mAfter = c.after[i] < 0 ? nullptr : objects[c.after[i]].get();
        // The links are set after the objects were added, without the list's knowledge, so it must
        // be told to sort again.
        list.markDirty();
        // Exactly one tick, so each name enters the log once and the log can be compared with the
        // list order.
        EXPECT_TRUE(list.advanceTime(32));
        EXPECT_EQ(order(list), c.expected);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ProcessListTest, ObjectsRemovedWhileTickingAreSkippedAndAddedOnesWait)
{
    std::string log;
    TickingList list;
    auto a = std::make_unique<Ticker>("a", &log);
    auto b = std::make_unique<Ticker>("b", &log);
    auto c = std::make_unique<Ticker>("c", &log);
    Ticker late("n", &log);
    list.addObject(c.get());
    list.addObject(b.get());
    list.addObject(a.get());
    // Destroying "b" takes it out of the list before its turn, and the walk must go on to "c"
    // without touching it. "n" joins the front but first ticks in the next advance.
    a->mOnTick = [&]
    {
        b.reset();
        list.addObject(&late);
    };
    EXPECT_TRUE(list.advanceTime(32));
    EXPECT_EQ(log, "ac");
    a->mOnTick = nullptr;
    log.clear();
    EXPECT_TRUE(list.advanceTime(32));
    EXPECT_EQ(log, "nac");
}

// 100 ms makes three ticks, then one interpolation at 27/32 and one time advance of 0.1 s. The
// idle object gets only the time advance.
TEST_F(ProcessListTest, ClientListInterpolatesAndAdvancesEveryFrame)
{
    std::string log;
    Ticker ticking("t", &log);
    Ticker idle("i", &log);
    idle.enableTicking(false);
    StdClientProcessList list;
    list.addObject(&ticking);
    list.addObject(&idle);
    EXPECT_TRUE(list.advanceTime(100));
    EXPECT_EQ(log, "ttt");
    EXPECT_EQ(ticking.mLastInterpolate, 27.0f / 32.0f);
    EXPECT_EQ(idle.mLastInterpolate, -1.0f);
    EXPECT_EQ(ticking.mLastAdvance, 0.1f);
    EXPECT_EQ(idle.mLastAdvance, 0.1f);
}

// The object outlives the list here, so the list's destructor must unlink it; otherwise it would
// stay linked into a ring that is gone.
TEST_F(ProcessListTest, DestroyingTheListFreesItsObjects)
{
    std::string log;
    Ticker a("a", &log);
    {
        ProcessList list;
        list.addObject(&a);
        EXPECT_TRUE(a.isInRing());
    }
    EXPECT_FALSE(a.isInRing());
}
