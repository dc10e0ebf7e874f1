/*
 * Exercises Message, ScriptMsgListener and MessageForwarder as scripts use them. A test evaluates
 * script text that declares objects, registers them on queues and dispatches, then reads the
 * outcome back from global script variables or looks the objects up in the simulation. Because the
 * newest listener is asked first and a refusal stops delivery, the order of the registrations in
 * the script text often decides what a test proves. Queue names differ from test to test, and each
 * queue is unregistered at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "util/message.h"
#include "util/messageDispatcher.h"

namespace
{
// The engine is declared first, so it is ready before the simulation kernel and destroyed after
// it.
class Messages : public ::testing::Test
{
protected:
    // Gives a std::string of its own, so values can be compared and joined by content rather than
    // by pointer. Numbers and booleans come back as text, such as "1" and "0".
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(Messages, TypeAndReferences)
{
    // The type is the script class where one is set, and otherwise the name of the C++ class.
    Con::evaluateText("$typed = new Message() { class = MsgTestTyped; };"
                      "$plain = new Message();"
                      "$t = $typed.getType() @ \"/\" @ $plain.getType();");
    EXPECT_EQ(var("$t"), "MsgTestTyped/Message");

    auto* plain = dynamic_cast<Message*>(Sim::lookupObject(var("$plain").c_str()));
    ASSERT_NE(plain, nullptr);
    // The starting count is read rather than assumed; the pair of calls has to bring it back to
    // the same value.
    const std::uint32_t before = plain->getRefCount();
    Con::evaluateText("$plain.addReference(); $plain.freeReference();");
    EXPECT_EQ(plain->getRefCount(), before);
    // Down to zero and below: nothing is deleted.
    Con::evaluateText("$plain.freeReference(); $plain.freeReference(); $alive = isObject($plain);");
    EXPECT_EQ(var("$alive"), "1");
    Con::evaluateText("$typed.delete(); $plain.delete();");
}

TEST_F(Messages, ScriptListenerWithoutHandlerRefusesEverything)
{
    // $n has no script class and is registered last, so it is asked first. Its refusal must keep
    // the message from $o, whose handler would accept and count it. Registered the other way
    // round, $older would become 1.
    Con::evaluateText(
        "function MsgTestOlder::onMessageReceived(%this, %q, %e, %d) { $older = $older + 1; return true; }"
        "$older = 0;"
        "$o = new ScriptMsgListener() { class = MsgTestOlder; };"
        "$n = new ScriptMsgListener();"
        "registerMessageListener(\"MsgRefuse\", $o);"
        "registerMessageListener(\"MsgRefuse\", $n);"
        "$r = dispatchMessage(\"MsgRefuse\", \"e\", \"d\");"
        "$m = new Message();"
        "$ro = dispatchMessageObject(\"MsgRefuse\", $m);");
    EXPECT_EQ(var("$r"), "0");
    // The same holds for message objects: without a handler the answer is a refusal.
    EXPECT_EQ(var("$ro"), "0");
    EXPECT_EQ(var("$older"), "0");
    Con::evaluateText("$o.delete(); $n.delete(); $m.delete();");
    Dispatcher::unregisterMessageQueue("MsgRefuse");
}

TEST_F(Messages, QueueCallbacksTrackTheQueues)
{
    // Both callbacks append to one string, so it shows their order and number as well as their
    // arguments. A callback that came twice would show up as a repeated "+MsgTrackQ".
    Con::evaluateText("function MsgTestTrack::onAddToQueue(%this, %q) { $track = $track @ \"+\" @ %q; }"
                      "function MsgTestTrack::onRemoveFromQueue(%this, %q) { $track = $track @ \"-\" @ %q; }"
                      "$track = \"\";"
                      "$l = new ScriptMsgListener() { class = MsgTestTrack; };"
                      "registerMessageListener(\"MsgTrackQ\", $l);");
    EXPECT_EQ(var("$track"), "+MsgTrackQ");
    auto* listener = dynamic_cast<ScriptMsgListener*>(Sim::lookupObject(var("$l").c_str()));
    ASSERT_NE(listener, nullptr);
    ASSERT_EQ(listener->getQueues().size(), 1u);
    // The C++ list has to agree with what the script was told, here and after the removal.
    EXPECT_STREQ(listener->getQueues()[0], "MsgTrackQ");
    Con::evaluateText("unregisterMessageListener(\"MsgTrackQ\", $l);");
    EXPECT_EQ(var("$track"), "+MsgTrackQ-MsgTrackQ");
    EXPECT_TRUE(listener->getQueues().empty());
    Con::evaluateText("$l.delete();");
    Dispatcher::unregisterMessageQueue("MsgTrackQ");
}

TEST_F(Messages, ForwarderHandsOnTheSameEventDataAndObject)
{
    // The message enters at MsgFwdA, where the forwarder listens, and is passed on to the sink on
    // MsgFwdB. Both have an onMessageReceived handler, but only the sink has one for objects,
    // which is why the two dispatches end differently.
    Con::evaluateText(
        "function MsgTestSink::onMessageReceived(%this, %q, %e, %d) { $sink = %q @ \":\" @ %e @ \":\" @ %d; "
        "return true; }"
        "function MsgTestSink::onMessageObjectReceived(%this, %q, %m) { $sinkObj = %q @ \":\" @ %m; return "
        "true; }"
        "function MsgTestFwd::onMessageReceived(%this, %q, %e, %d) { $fwd = %q; return true; }"
        "$sink = new ScriptMsgListener() { class = MsgTestSink; };"
        "registerMessageListener(\"MsgFwdB\", $sink);"
        "$fwd = new MessageForwarder() { class = MsgTestFwd; toQueue = \"MsgFwdB\"; };"
        "registerMessageListener(\"MsgFwdA\", $fwd);"
        "$r = dispatchMessage(\"MsgFwdA\", \"hit\", \"7 8\");"
        "$m = new Message();"
        "$ro = dispatchMessageObject(\"MsgFwdA\", $m);"
        "$same = ($sinkObj $= (\"MsgFwdB:\" @ $m));");
    // The sink sees the name of the queue it listens on, with event and data unchanged; the
    // forwarder's own handler sees the queue the message came in on.
    EXPECT_EQ(var("$sink"), "MsgFwdB:hit:7 8");
    EXPECT_EQ(var("$fwd"), "MsgFwdA");
    EXPECT_EQ(var("$r"), "1");
    // The sink was handed the very object that was dispatched, not a copy, since its id matches.
    EXPECT_EQ(var("$same"), "1");
    // No onMessageObjectReceived in its class: forwarded, then refused.
    EXPECT_EQ(var("$ro"), "0");
    Con::evaluateText("$sink.delete(); $fwd.delete(); $m.delete();");
    Dispatcher::unregisterMessageQueue("MsgFwdA");
    Dispatcher::unregisterMessageQueue("MsgFwdB");
}

TEST_F(Messages, ForwardingLoopEndsWithAnError)
{
    test::LogCapture log;
    // The forwarder listens on the queue it forwards to, so each delivery starts another one
    // inside it.
    Con::evaluateText("function MsgTestLoop::onMessageReceived(%this, %q, %e, %d) { $loops++; return true; }"
                      "$loops = 0;"
                      "$f = new MessageForwarder() { class = MsgTestLoop; toQueue = \"MsgLoop\"; };"
                      "registerMessageListener(\"MsgLoop\", $f);"
                      "$r = dispatchMessage(\"MsgLoop\", \"e\", \"\");");
    // Stopping the loop is not a refusal: the handlers accept, and the dispatch reports success.
    EXPECT_EQ(var("$r"), "1");
    // The handler runs once for the outer dispatch and once for each forward allowed. With the
    // depth of 32 named in the log entry that makes 33.
    EXPECT_EQ(var("$loops"), std::to_string(MessageForwarder::MaxForwardDepth + 1));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "MessageForwarder::onMessageReceived - forwarding to queue "
                             "'MsgLoop' nested 32 deep; stopped a forwarding loop"));
    Con::evaluateText("$f.delete();");
    Dispatcher::unregisterMessageQueue("MsgLoop");
}

TEST_F(Messages, EmptyToQueueForwardsNothing)
{
    // No toQueue is set. The forwarder then acts as a plain listener: its handler runs, and its
    // answer is the result.
    Con::evaluateText(
        "function MsgTestQuiet::onMessageReceived(%this, %q, %e, %d) { $quiet = %e; return true; }"
        "$f = new MessageForwarder() { class = MsgTestQuiet; };"
        "registerMessageListener(\"MsgQuiet\", $f);"
        "$r = dispatchMessage(\"MsgQuiet\", \"only\", \"\");");
    EXPECT_EQ(var("$quiet"), "only");
    EXPECT_EQ(var("$r"), "1");
    Con::evaluateText("$f.delete();");
    Dispatcher::unregisterMessageQueue("MsgQuiet");
}

TEST_F(Messages, DeclaredMessagesTakeIdsOfTheirOwnRangeAndJoinTheRootGroup)
{
    // Both objects are declared while $instantGroup names a group. The script object joins that
    // group; the message goes to the root group regardless. The variable is cleared afterwards so
    // that later declarations are not affected.
    Con::evaluateText("new SimGroup(MsgTestInstant);"
                      "$instantGroup = MsgTestInstant;"
                      "$first = new Message();"
                      "$other = new ScriptObject();"
                      "$instantGroup = \"\";");
    EXPECT_EQ(var("$first"), "16387");
    SimObject* first = Sim::lookupObject("16387");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getGroup(), Sim::getRootGroup());
    SimObject* other = Sim::lookupObject(var("$other").c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getGroup(), dynamic_cast<SimGroup*>(Sim::lookupObject("MsgTestInstant")));

    // Every id of the range taken: the declaration says so and makes nothing.
    Con::evaluateText("for (%i = 16388; %i <= 16449; %i++) $msgs[%i] = new Message();");
    EXPECT_EQ(var("$msgs16449"), "16449");
    {
        test::LogCapture log;
        Con::evaluateText("$late = new Message();");
        EXPECT_EQ(var("$late"), "0");
        // Matches the end of a line, since the log puts text of its own before these messages. A
        // line must be longer than the tail, which also keeps the unsigned subtraction from
        // wrapping round.
        const auto ends = [&](ConsoleLogEntry::Level level, const std::string& tail)
        {
            for (const test::LoggedLine& line : log.lines())
                if (line.level == level && line.text.size() > tail.size() &&
                    line.text.compare(line.text.size() - tail.size(), tail.size(), tail) == 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(ends(ConsoleLogEntry::Error, ": No more object IDs available for messages"));
        EXPECT_TRUE(ends(ConsoleLogEntry::Warning, ": Register object failed for object  of class Message."));
    }
    // Frees the whole range by id, the first message included.
    Con::evaluateText("for (%i = 16387; %i <= 16449; %i++) %i.delete();"
                      "MsgTestInstant.delete();");
}

TEST_F(Messages, ListenerTakenOutOfTheSimulationStaysQueuedButRunsNoScript)
{
    // $g is registered last and so comes first in line; whatever it answers decides whether $b
    // hears the message.
    Con::evaluateText(
        "function MsgTestGone::onMessageReceived(%this, %q, %e, %d) { $gone = $gone + 1; return true; }"
        "function MsgTestBefore::onMessageReceived(%this, %q, %e, %d) { $before = $before + 1; return true; }"
        "$gone = 0; $before = 0;"
        "$b = new ScriptMsgListener() { class = MsgTestBefore; };"
        "$g = new ScriptMsgListener() { class = MsgTestGone; };"
        "registerMessageListener(\"MsgGone\", $b);"
        "registerMessageListener(\"MsgGone\", $g);"
        "$r1 = dispatchMessage(\"MsgGone\", \"e\", \"d\");");
    EXPECT_EQ(var("$r1"), "1");
    // The two counters are joined as text, so "11" means one call each, not eleven.
    EXPECT_EQ(var("$gone") + var("$before"), "11");
    auto* gone = dynamic_cast<ScriptMsgListener*>(Sim::lookupObject(var("$g").c_str()));
    // The pointer has to be fetched while the object is still registered, because the lookup goes
    // through the simulation.
    ASSERT_NE(gone, nullptr);
    gone->removeFromSim();
    // Still offered every message, it answers false without running script,
    // so the listener registered before it hears nothing more.
    EXPECT_FALSE(Dispatcher::dispatchMessage("MsgGone", "e", "d"));
    EXPECT_EQ(var("$gone") + var("$before"), "11");
    // Its destruction takes it out of the queue.
    delete gone;
    EXPECT_TRUE(Dispatcher::dispatchMessage("MsgGone", "e", "d"));
    // With $g gone the message reaches $b again, for its second call.
    EXPECT_EQ(var("$before"), "2");
    Con::evaluateText("$b.delete();");
    Dispatcher::unregisterMessageQueue("MsgGone");
}
