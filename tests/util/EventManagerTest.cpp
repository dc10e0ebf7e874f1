/*
 * Runs EventManager from script text, the way game scripts use it, and checks what comes back.
 * Each test evaluates a script that stores its results in script globals, which var() then reads
 * as text; several flags joined with @ are compared as one string such as "101". Where script
 * can't see the inner state, manager() turns the global's object id into the C++ object so its
 * event and subscriber lists can be read directly. The tests cover callback dispatch, the order
 * lists take after a removal, callbacks that alter the manager while it is posting, and the
 * messages logged on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "util/eventManager.h"
#include "util/messageDispatcher.h"

namespace
{
class EventManagers : public ::testing::Test
{
protected:
    static std::string var(const char* name) { return Con::getVariableText(name); }
    // The script variable holds an object id as text. The result is null if that id finds no
    // object or one of another class.
    static EventManager* manager(const char* variable)
    {
        return dynamic_cast<EventManager*>(Sim::lookupObject(var(variable).c_str()));
    }
    // Joins the names in list order, so the result shows the order as well as the members; a
    // listener that no longer exists counts as "?". The event must be registered, as the list is
    // used without a null check.
    static std::string subscriberNames(EventManager* em, const char* event)
    {
        std::string names;
        for (const auto& record : em->getListener().findList(event)->subscribers)
            names += record.listener.getPointer() ? record.listener.getPointer()->getName().c_str() : "?";
        return names;
    }

    // The engine is declared before the kernel, so it is built first and destroyed last.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(EventManagers, DefaultCallbackGetsTheData)
{
    Con::evaluateText(
        "function EmTestListener::onHit(%this, %data) { $hit = %data; }"
        "$em = new EventManager() { queue = \"EmHitQueue\"; };"
        "$l = new ScriptMsgListener() { class = EmTestListener; };"
        "$reg = $em.registerEvent(\"Hit\") @ $em.registerEvent(\"HIT\") @ $em.isRegisteredEvent(\"HIT\");"
        "$sub = $em.subscribe($l, \"Hit\");"
        "$post = $em.postEvent(\"Hit\", \"12 34\");");
    // The first registration succeeds, the second fails because "HIT" and "Hit" are the same
    // event, and the lookup ignores case too: 1, 0, 1.
    EXPECT_EQ(var("$reg"), "101");
    EXPECT_EQ(var("$sub"), "1");
    // No callback was named in subscribe, so the event name with "on" in front is called. Data
    // with a space in it arrives whole, as one argument.
    EXPECT_EQ(var("$hit"), "12 34");
    EXPECT_EQ(var("$post"), "1");
    Con::evaluateText("$em.delete(); $l.delete();");
    // Deleting the manager also takes its queue out of the dispatcher.
    EXPECT_FALSE(Dispatcher::isQueueRegistered("EmHitQueue"));
}

TEST_F(EventManagers, RemovalMovesTheLastIntoPlace)
{
    Con::evaluateText("$em = new EventManager() { queue = \"EmOrder\"; };"
                      "new SimObject(EmA); new SimObject(EmB); new SimObject(EmC);"
                      "$em.registerEvent(\"e1\"); $em.registerEvent(\"e2\"); $em.registerEvent(\"e3\");"
                      "$em.subscribe(EmA, \"e1\"); $em.subscribe(EmB, \"e1\"); $em.subscribe(EmC, \"e1\");"
                      "$em.remove(EmA, \"e1\");");
    EventManager* em = manager("$em");
    ASSERT_NE(em, nullptr);
    // Removing EmA from A, B, C puts the last entry in the gap, giving C, B. Subscribers are
    // therefore not kept in the order they subscribed once one has left.
    EXPECT_EQ(subscriberNames(em, "e1"), "EmCEmB");

    em->unregisterEvent("e1");
    ASSERT_EQ(em->getEvents().size(), 2u);
    // The event list closes its gaps the same way: e1, e2, e3 becomes e3, e2.
    EXPECT_STREQ(em->getEvents()[0].c_str(), "e3");
    EXPECT_STREQ(em->getEvents()[1].c_str(), "e2");
    Con::evaluateText("$em.delete(); EmA.delete(); EmB.delete(); EmC.delete();");
}

TEST_F(EventManagers, SelfRemovingCallbackIsNotCalledAgain)
{
    Con::evaluateText(
        "function EmTestOnce::onPing(%this, %data) { $pings++; $em.remove(%this, \"Ping\"); }"
        "function EmTestTwice::onPing(%this, %data) { $twice++; }"
        "$pings = 0; $twice = 0;"
        "$em = new EventManager() { queue = \"EmOnce\"; };"
        "$em.registerEvent(\"Ping\");"
        "$once = new ScriptObject() { class = EmTestOnce; };"
        "$two = new ScriptObject() { class = EmTestTwice; };"
        "$em.subscribe($once, \"Ping\"); $em.subscribe($two, \"Ping\"); $em.subscribe($two, \"Ping\");"
        "$em.postEvent(\"Ping\"); $em.postEvent(\"Ping\");");
    // The list starts as once, two, two. The first call removes its own entry while the list is
    // being walked, and the last entry moves into its place.
    EXPECT_EQ(var("$pings"), "1");
    // Both entries of $two must still be called exactly once in each of the two posts, 2 + 2 = 4.
    // A skipped entry would give 3 and a repeated one 5.
    EXPECT_EQ(var("$twice"), "4");
    EventManager* em = manager("$em");
    EXPECT_EQ(em->getListener().findList("Ping")->subscribers.size(), 2u);
    // One remove drops one of the two entries of the same listener, so the next post adds 1 and
    // not 2.
    Con::evaluateText("$em.remove($two, \"Ping\"); $em.postEvent(\"Ping\");");
    EXPECT_EQ(var("$twice"), "5");
    Con::evaluateText("$em.delete(); $once.delete(); $two.delete();");
}

TEST_F(EventManagers, CallbacksMayUnregisterTheirEventOrChangeTheQueue)
{
    // Run under the address sanitizer: the walked list must stay alive.
    Con::evaluateText("function EmTestDrop::onBoom(%this, %data) { $booms++; $em.unregisterEvent(\"Boom\"); }"
                      "function EmTestMove::onBoom(%this, %data) { $moves++; $em.queue = \"EmMoved\"; }"
                      "function EmTestKill::onBoom(%this, %data) { $kills++; $em.delete(); }"
                      "$booms = 0; $moves = 0; $kills = 0;"
                      "$em = new EventManager() { queue = \"EmDrop\"; };"
                      "$em.registerEvent(\"Boom\");"
                      "$a = new ScriptObject() { class = EmTestDrop; };"
                      "$em.subscribe($a, \"Boom\"); $em.subscribe($a, \"Boom\");"
                      "$em.postEvent(\"Boom\");"
                      "$em.registerEvent(\"Boom\");"
                      "$b = new ScriptObject() { class = EmTestMove; };"
                      "$em.subscribe($b, \"Boom\");"
                      "$em.postEvent(\"Boom\");"
                      "$q = $em.queue @ \"/\" @ $em.isRegisteredEvent(\"Boom\");"
                      "$em.registerEvent(\"Boom\");"
                      "$c = new ScriptObject() { class = EmTestKill; };"
                      "$em.subscribe($c, \"Boom\"); $em.subscribe($c, \"Boom\");"
                      "$em.postEvent(\"Boom\");"
                      "$a.delete(); $b.delete(); $c.delete();");
    // $a is subscribed twice, but its first call unregisters the event, so the second entry must
    // not be called.
    EXPECT_EQ(var("$booms"), "1");
    EXPECT_EQ(var("$moves"), "1");
    // Changing the queue name inside a callback takes effect at once and drops the events
    // registered so far, hence the 0. Boom has to be registered again before $c can subscribe.
    EXPECT_EQ(var("$q"), "EmMoved/0");
    // The first call deletes the manager during its own post; the post must stop there and not
    // reach the second entry.
    EXPECT_EQ(var("$kills"), "1");
    EXPECT_FALSE(Dispatcher::isQueueRegistered("EmMoved"));
    EXPECT_FALSE(Dispatcher::isQueueRegistered("EmDrop"));
}

TEST_F(EventManagers, QueueChangesAndFailures)
{
    test::LogCapture log;
    Con::evaluateText(
        "$em = new EventManager();"
        "$p = $em.postEvent(\"X\");"
        "$em.queue = \"EmFirst\";"
        "$em.registerEvent(\"X\");"
        "$s = $em.subscribe(999999, \"X\") @ $em.subscribe($em, \"Y\");"
        "$em.queue = \"\";"
        "$after = $em.queue @ \"/\" @ $em.isRegisteredEvent(\"X\") @ isQueueRegistered(\"EmFirst\");"
        "$em.delete();");
    EXPECT_EQ(var("$p"), "0");
    // The two zeros have different causes: 999999 is no listener, and Y was never registered. Each
    // has its own warning below.
    EXPECT_EQ(var("$s"), "00");
    // Read as three parts: the queue field still says EmFirst, X is no longer registered, and the
    // dispatcher no longer knows the queue.
    EXPECT_EQ(var("$after"), "EmFirst/00");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "EventManager::postEvent - No queue name set on EventManager"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "EventManager::subscribe - Invalid listener."));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "EventManager::subscribe - Y is not a registered event."));
}

TEST_F(EventManagers, DumpsAndDeletedSubscribers)
{
    test::LogCapture log;
    Con::evaluateText("$em = new EventManager() { queue = \"EmDump\"; };"
                      "$em.registerEvent(\"E\");"
                      "$l = new ScriptMsgListener() { class = EmTestDumped; };"
                      "$gone = new ScriptObject();"
                      "$em.subscribe($l, \"E\"); $em.subscribe($gone, \"E\");"
                      "$gone.delete();"
                      "$em.postEvent(\"E\");");
    // Drops what the set-up logged, so that the indices below count from the first line of the
    // dump.
    log.clear();
    Con::evaluateText("$em.dumpSubscribers(); $em.dumpSubscribers(\"Nope\");");
    ASSERT_GE(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0].text, "EmDump Events");
    EXPECT_EQ(log.lines()[1].text, "E Subscribers");
    EXPECT_EQ(log.lines()[2].text, "   EmTestDumped -> onE");
    // This message directly follows the one subscriber line, which shows that the deleted $gone
    // gets no line of its own. The post before the dump also has to cope with that dead entry.
    EXPECT_EQ(log.lines()[3].text, "EventManager::dumpSubscriber - Nope is not a valid event.");
    Con::evaluateText("$em.delete(); $l.delete();");
}
