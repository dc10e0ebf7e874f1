/*
 * Tests Signal, which keeps delegates sorted by an order value and calls them in turn on notify,
 * and the Delegate type that wraps functions, methods and callables. Each subscriber appends a
 * letter or digit to a string, so the expected text shows who ran and in what order. The harder
 * tests change the subscriptions or notify again from inside a running notify, where the signal
 * must keep its position valid. A signal returning bool stops at the first false.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/util/tSignal.h"

namespace
{
// Shared by the plain functions below, which have no object to write to. Tests clear it before
// each notify they check, since it keeps text from earlier ones.
std::string gSignalCalls;

// Logs its name into a string given by the test, so several recorders can share one log and show
// their relative order.
struct SignalRecorder
{
    char name;
    std::string* calls;
    void onEvent(int value)
    {
        calls->push_back(name);
        calls->append(std::to_string(value));
    }
    bool onQuery()
    {
        *calls += name;
        // Only the recorder named 'b' refuses, which lets a test place the refusal in the middle
        // of the chain.
        return name != 'b';
    }
};

void plainA()
{
    gSignalCalls += 'A';
}
void plainB()
{
    gSignalCalls += 'B';
}
void plainC()
{
    gSignalCalls += 'C';
}
} // namespace

TEST(Signal, CallsInAscendingOrderEqualOrdersInSubscriptionOrder)
{
    struct Case
    {
        float orderA, orderB, orderC;
        const char* expected;
    };
    // Lower orders run first and ties keep the order of subscription. With 0.5, 0.4 and 0.5, B
    // goes first, then A before C, giving "BAC".
    const Case cases[] = {
        {0.5f, 0.4f, 0.5f, "BAC"}, {0.5f, 0.5f, 0.5f, "ABC"}, {1.0f, 0.75f, 0.35f, "CBA"},
        {0.4f, 0.4f, 0.3f, "CAB"}, {0.6f, 0.5f, 0.6f, "BAC"}, {0.5f, 0.6f, 0.4f, "CAB"},
        {0.3f, 0.5f, 0.4f, "ACB"}, {0.2f, 0.3f, 0.3f, "ABC"}, {0.7f, 0.2f, 0.9f, "BAC"},
    };
    for (const Case& c : cases)
    {
        Signal<void()> signal;
        signal.subscribe(&plainA, c.orderA);
        signal.subscribe(&plainB, c.orderB);
        signal.subscribe(&plainC, c.orderC);
        gSignalCalls.clear();
        signal.notify();
        EXPECT_EQ(gSignalCalls, c.expected) << c.orderA << " " << c.orderB << " " << c.orderC;
    }
}

TEST(Signal, PassesArgumentsToMemberDelegates)
{
    std::string calls;
    SignalRecorder a{'a', &calls}, b{'b', &calls};
    Signal<void(int)> signal;
    signal.subscribe(Delegate<void(int)>::fromMethod<&SignalRecorder::onEvent>(&a));
    // The order 0.1 puts b ahead of a, which was subscribed earlier with the default order.
    signal.subscribe(Delegate<void(int)>::fromMethod<&SignalRecorder::onEvent>(&b), 0.1f);
    signal.notify(7);
    EXPECT_EQ(calls, "b7a7");

    // A delegate built anew from the same method and object equals the subscribed one, so no copy
    // of the original has to be kept.
    signal.removeDelegate(Delegate<void(int)>::fromMethod<&SignalRecorder::onEvent>(&b));
    calls.clear();
    signal.notify(1);
    EXPECT_EQ(calls, "a1");
    // Removing what is not subscribed changes nothing.
    signal.removeDelegate(Delegate<void(int)>::fromMethod<&SignalRecorder::onEvent>(&b));
    signal.removeDelegate(Delegate<void(int)>());
    calls.clear();
    signal.notify(2);
    EXPECT_EQ(calls, "a2");
}

TEST(Signal, RemovalsDuringNotify)
{
    // Each case: the delegate at position `remover` removes the subscription
    // at position `removed` when it runs, by its delegate or by the link
    // subscribe returned.
    struct Case
    {
        int remover, removed;
        // The calls made by the notify in which the removal happens; secondNotify holds those of
        // the next one, when the removed subscription is gone.
        const char* firstNotify;
        const char* secondNotify;
    };
    const Case cases[] = {
        {1, 1, "012", "02"}, // removes itself: the following ones still run once
        {1, 2, "01", "01"},  // removes the next one: it is not called
        {2, 0, "012", "12"}, // removes one already called
        {0, 0, "012", "12"}, // the first removes itself
        {2, 2, "012", "01"}, // the last removes itself
    };
    // Both ways of removing must give the same results, so each case runs once with each.
    for (const bool byLink : {false, true})
        for (const Case& c : cases)
        {
            Signal<void()> signal;
            std::string calls;
            // A local struct cannot use the variables of the function around it, so each step
            // carries pointers to what it needs.
            struct Step
            {
                int index;
                const Case* test;
                Signal<void()>* signal;
                std::string* calls;
                // Points to the test's arrays, so a step can reach the delegates and links of the
                // others as well as its own.
                Delegate<void()>* all;
                SignalBase::DelegateLink** links;
                bool byLink;
                void operator()()
                {
                    *calls += char('0' + index);
                    if (index != test->remover)
                        return;
                    if (!byLink)
                        signal->removeDelegate(all[test->removed]);
                    else if (links[test->removed])
                    {
                        signal->removeLink(links[test->removed]);
                        // The link is gone after its removal, and the remover runs again in the
                        // second notify unless it removed itself. Clearing the entry keeps it from
                        // passing the old link a second time.
                        links[test->removed] = nullptr;
                    }
                }
            };
            Delegate<void()> all[3];
            SignalBase::DelegateLink* links[3] = {};
            // The steps store only the addresses of all and links, so they can be built before the
            // loop below fills those arrays.
            Step steps[3] = {{0, &c, &signal, &calls, all, links, byLink},
                             {1, &c, &signal, &calls, all, links, byLink},
                             {2, &c, &signal, &calls, all, links, byLink}};
            for (int i = 0; i < 3; ++i)
            {
                all[i] = Delegate<void()>::fromCallable(&steps[i]);
                links[i] = signal.subscribe(all[i]);
            }
            // In the case {1, 2}, step 0 runs, step 1 removes step 2, and the notify must go on
            // from the repaired chain and not from a next link saved earlier. That gives "01".
            signal.notify();
            EXPECT_EQ(calls, c.firstNotify) << c.remover << " removes " << c.removed << " by link " << byLink;
            calls.clear();
            // The remover runs again; its target is gone or it removes nothing.
            signal.notify();
            EXPECT_EQ(calls, c.secondNotify)
                << c.remover << " removes " << c.removed << " by link " << byLink;
        }
}

TEST(Signal, NestedNotifyCallsEveryoneThenOuterContinues)
{
    Signal<void()> signal;
    std::string calls;
    int depth = 0;
    // Capital letters mark calls from the outer notify and small letters those from the nested
    // one.
    auto first = [&] { calls += depth ? "a" : "A"; };
    auto second = [&]
    {
        calls += depth ? "b" : "B";
        // The test reads depth before raising it, so just the outer call notifies again; the
        // nested call sees 1 and the recursion ends.
        if (depth++ == 0)
            signal.notify();
        --depth;
    };
    auto third = [&] { calls += depth ? "c" : "C"; };
    signal.subscribe(Delegate<void()>::fromCallable(&first));
    signal.subscribe(Delegate<void()>::fromCallable(&second));
    signal.subscribe(Delegate<void()>::fromCallable(&third));
    signal.notify();
    // The outer notify logs A and B, the nested one runs through a, b and c, and then the outer
    // one resumes with C.
    EXPECT_EQ(calls, "ABabcC");
}

TEST(Signal, RemovalInsideNestedNotifyRepairsTheOuterOne)
{
    Signal<void()> signal;
    std::string calls;
    bool nested = false;
    auto third = [&] { calls += 'C'; };
    Delegate<void()> thirdDelegate = Delegate<void()>::fromCallable(&third);
    auto first = [&] { calls += 'A'; };
    auto second = [&]
    {
        calls += 'B';
        // The first call of second starts the nested notify; the call inside it removes third. At
        // that moment the outer notify is still paused at second with third ahead of it.
        if (!nested)
        {
            nested = true;
            signal.notify();
        }
        else
            signal.removeDelegate(thirdDelegate);
    };
    signal.subscribe(Delegate<void()>::fromCallable(&first));
    signal.subscribe(Delegate<void()>::fromCallable(&second));
    signal.subscribe(thirdDelegate);
    signal.notify();
    // Neither notify reaches third: the nested one gives "AB" after the outer "AB", and on
    // returning the outer one must not follow its way to the removed subscription.
    EXPECT_EQ(calls, "ABAB");
}

TEST(Signal, RemoveAllDuringNotifyEndsIt)
{
    Signal<void()> signal;
    std::string calls;
    auto clearing = [&]
    {
        calls += 'A';
        // This also removes the subscription being called. The callable is a local of the test, so
        // it can still finish its own call.
        signal.removeAll();
    };
    signal.subscribe(Delegate<void()>::fromCallable(&clearing));
    signal.subscribe(&plainB);
    gSignalCalls.clear();
    signal.notify();
    EXPECT_EQ(calls, "A");
    // plainB was next in line and must not run once everything is removed.
    EXPECT_EQ(gSignalCalls, "");
    EXPECT_TRUE(signal.isEmpty());
}

TEST(Signal, BoolSignalStopsAtFirstFalse)
{
    std::string calls;
    SignalRecorder a{'a', &calls}, b{'b', &calls}, c{'c', &calls};
    Signal<bool()> signal;
    // With nobody subscribed, no one refuses, so the answer is true.
    EXPECT_TRUE(signal.notify());
    signal.subscribe(Delegate<bool()>::fromMethod<&SignalRecorder::onQuery>(&a));
    signal.subscribe(Delegate<bool()>::fromMethod<&SignalRecorder::onQuery>(&b));
    signal.subscribe(Delegate<bool()>::fromMethod<&SignalRecorder::onQuery>(&c));
    EXPECT_FALSE(signal.notify());
    // The false from b ends the notify, so c is not asked.
    EXPECT_EQ(calls, "ab");
    signal.removeDelegate(Delegate<bool()>::fromMethod<&SignalRecorder::onQuery>(&b));
    calls.clear();
    EXPECT_TRUE(signal.notify());
    EXPECT_EQ(calls, "ac");
}

TEST(Signal, SameFunctionTwiceIsTwoSubscriptionsRemovedOneAtATime)
{
    Signal<void()> signal;
    signal.subscribe(&plainA);
    signal.subscribe(&plainA);
    gSignalCalls.clear();
    signal.notify();
    EXPECT_EQ(gSignalCalls, "AA");
    // Both subscriptions match this delegate, but one call removes just one of them.
    signal.removeDelegate(&plainA);
    gSignalCalls.clear();
    signal.notify();
    EXPECT_EQ(gSignalCalls, "A");

    // By link, the very subscription named goes, whatever its place.
    Signal<void()> linked;
    // The subscriptions stand in the order A, B, A with equal order values. Removing the last link
    // must leave "AB"; a removal by matching delegate could take the first A and leave "BA".
    SignalBase::DelegateLink* first = linked.subscribe(&plainA, 0.5f);
    linked.subscribe(&plainB, 0.5f);
    SignalBase::DelegateLink* last = linked.subscribe(&plainA, 0.5f);
    linked.removeLink(last);
    gSignalCalls.clear();
    linked.notify();
    EXPECT_EQ(gSignalCalls, "AB");
    linked.removeLink(first);
    gSignalCalls.clear();
    linked.notify();
    EXPECT_EQ(gSignalCalls, "B");
}

TEST(Delegate, IsSetWhenEitherPartIs)
{
    EXPECT_FALSE(Delegate<void()>().isSet());
    EXPECT_TRUE(Delegate<void()>(&plainA).isSet());
    // The cast gives the null a function pointer type. A delegate holding neither a function nor
    // an object counts as not set.
    EXPECT_FALSE(Delegate<void()>(static_cast<void (*)()>(nullptr)).isSet());
    // The log pointer may be null because onQuery is wrapped but not called here.
    SignalRecorder r{'r', nullptr};
    EXPECT_TRUE(Delegate<bool()>::fromMethod<&SignalRecorder::onQuery>(&r).isSet());
    EXPECT_FALSE(Delegate<void()>(&plainA) == Delegate<void()>(&plainB));
}
