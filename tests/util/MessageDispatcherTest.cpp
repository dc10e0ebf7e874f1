/*
 * Pins the delivery rules of Dispatcher, which hands string messages and Message objects to the
 * listeners registered on a named queue. Most tests register RecordingListener objects that write
 * to the fixture's log, so one comparison checks who was called, in which order and with what.
 * Others go through the script functions or dispatch from a second thread. Queues outlive their
 * listeners, so the tests that create one unregister it by name, or have a listener do so during
 * delivery.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "util/message.h"
#include "util/messageDispatcher.h"

namespace
{
/// Records what it is offered into a shared log and answers with mAnswer.
class RecordingListener : public Dispatcher::IMessageListener
{
public:
    // The log is borrowed, not owned, and must outlive the listener. The fixture's mLog does, as
    // the listeners are locals of the test bodies.
    RecordingListener(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}

    bool onMessageReceived(const char* queue, const char* event, const char* data) override
    {
        mLog->push_back(mName + ":" + queue + ":" + event + ":" + data);
        // Runs after the call is logged and before the answer is given, so a test can change the
        // queue in the middle of a delivery. Message objects do not trigger it.
        if (mOnReceive)
            mOnReceive();
        return mAnswer;
    }
    bool onMessageObjectReceived(const char* queue, Message* msg) override
    {
        // The id is read during delivery, so the entry shows which id the message had by then.
        mLog->push_back(mName + ":" + queue + ":#" + std::to_string(msg->getId()));
        return mAnswer;
    }

    std::string mName;
    std::vector<std::string>* mLog;
    bool mAnswer = true;
    std::function<void()> mOnReceive;
};

// Members are destroyed in reverse order, so the kernel goes before the script engine it was
// created after.
class MessageDispatcher : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::vector<std::string> mLog;
};
} // namespace

TEST_F(MessageDispatcher, NewestListenerFirstAndFalseStopsDelivery)
{
    RecordingListener a("A", &mLog), b("B", &mLog), c("C", &mLog);
    for (auto* listener : {&a, &b, &c})
        EXPECT_TRUE(Dispatcher::registerMessageListener("DispOrder", listener));
    EXPECT_TRUE(Dispatcher::dispatchMessage("DispOrder", "ev", "d"));
    // Registered as A, B, C and called as C, B, A.
    EXPECT_EQ(mLog, (std::vector<std::string>{"C:DispOrder:ev:d", "B:DispOrder:ev:d", "A:DispOrder:ev:d"}));

    mLog.clear();
    // B sits in the middle: C has already been called when B refuses, A is no longer reached, and
    // the refusal becomes the result of the dispatch.
    b.mAnswer = false;
    EXPECT_FALSE(Dispatcher::dispatchMessage("DispOrder", "ev", "d"));
    EXPECT_EQ(mLog, (std::vector<std::string>{"C:DispOrder:ev:d", "B:DispOrder:ev:d"}));
    Dispatcher::unregisterMessageQueue("DispOrder");
}

TEST_F(MessageDispatcher, QueueNamesAreCaseSensitiveAndListenersLeaveOnDestruction)
{
    {
        RecordingListener upper("U", &mLog);
        // Held by pointer so that it can be destroyed while its queues and the other listener live
        // on.
        auto lower = std::make_unique<RecordingListener>("L", &mLog);
        EXPECT_TRUE(Dispatcher::registerMessageListener("DispFoo", &upper));
        EXPECT_TRUE(Dispatcher::registerMessageListener("dispfoo", lower.get()));
        EXPECT_TRUE(Dispatcher::registerMessageListener("DispFoo", lower.get()));
        EXPECT_TRUE(Dispatcher::registerMessageListener("DispThird", lower.get()));
        EXPECT_FALSE(Dispatcher::registerMessageListener("DispFoo", lower.get())) << "twice on one queue";
        // The refused second registration leaves no extra entry: three queues, listed in the order
        // of registration.
        ASSERT_EQ(lower->getQueues().size(), 3u);
        EXPECT_STREQ(lower->getQueues()[0], "dispfoo");
        EXPECT_STREQ(lower->getQueues()[1], "DispFoo");

        Dispatcher::dispatchMessage("dispfoo", "e", "");
        EXPECT_EQ(mLog, (std::vector<std::string>{"L:dispfoo:e:"}));
        // Destroying the listener must take it off all three queues, without a call to
        // unregisterMessageListener.
        lower.reset();
        mLog.clear();
        // Nothing dangling is called on any of the three queues.
        Dispatcher::dispatchMessage("DispFoo", "e", "");
        Dispatcher::dispatchMessage("dispfoo", "e", "");
        Dispatcher::dispatchMessage("DispThird", "e", "");
        EXPECT_EQ(mLog, (std::vector<std::string>{"U:DispFoo:e:"}));
    }
    // Both listeners are gone by now, yet the queues still exist: an empty queue stays registered
    // until it is unregistered by name.
    for (const char* queue : {"DispFoo", "dispfoo", "DispThird"})
    {
        EXPECT_TRUE(Dispatcher::isQueueRegistered(queue));
        Dispatcher::unregisterMessageQueue(queue);
        EXPECT_FALSE(Dispatcher::isQueueRegistered(queue));
    }
}

TEST_F(MessageDispatcher, UnknownQueueIsAnErrorAndTrue)
{
    test::LogCapture log;
    // A queue nobody registered counts as not refused, so a caller can't tell it from a delivered
    // message by the result; the log entry is what shows it.
    EXPECT_TRUE(Dispatcher::dispatchMessage("DispNobody", "e", "d"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Dispatcher::dispatchMessage - Attempting to dispatch to unknown queue 'DispNobody'"));
}

TEST_F(MessageDispatcher, UnregisteringAQueueTellsItsListeners)
{
    RecordingListener a("A", &mLog), b("B", &mLog);
    ASSERT_TRUE(Dispatcher::registerMessageListener("DispGone", &a));
    ASSERT_TRUE(Dispatcher::registerMessageListener("DispGone", &b));
    Dispatcher::unregisterMessageQueue("DispGone");
    // The listeners' own lists must be emptied as well, or they would still name a queue that is
    // gone.
    EXPECT_TRUE(a.getQueues().empty());
    EXPECT_TRUE(b.getQueues().empty());
}

TEST_F(MessageDispatcher, ListenersMayChangeTheQueueWhileReceiving)
{
    RecordingListener a("A", &mLog), b("B", &mLog), c("C", &mLog), late("Late", &mLog);
    for (auto* listener : {&a, &b, &c})
        ASSERT_TRUE(Dispatcher::registerMessageListener("DispChange", listener));
    // C leaves and Late joins while C is being called. The running delivery still goes on to B and
    // A and does not offer the message to Late, which is first in line from the next dispatch on.
    c.mOnReceive = [&]
    {
        Dispatcher::unregisterMessageListener("DispChange", &c);
        Dispatcher::registerMessageListener("DispChange", &late);
    };
    EXPECT_TRUE(Dispatcher::dispatchMessage("DispChange", "e", ""));
    EXPECT_EQ(mLog, (std::vector<std::string>{"C:DispChange:e:", "B:DispChange:e:", "A:DispChange:e:"}));

    mLog.clear();
    // Now the queue itself disappears during B's call. A, next in line, is not called, and the
    // result is still true because Late and B both accepted.
    b.mOnReceive = [] { Dispatcher::unregisterMessageQueue("DispChange"); };
    EXPECT_TRUE(Dispatcher::dispatchMessage("DispChange", "e", ""));
    EXPECT_EQ(mLog, (std::vector<std::string>{"Late:DispChange:e:", "B:DispChange:e:"}));
    EXPECT_FALSE(Dispatcher::isQueueRegistered("DispChange"));
}

TEST_F(MessageDispatcher, UnregisteredMessageGetsFirstMessageIdAndKeepsItsCount)
{
    RecordingListener a("A", &mLog);
    ASSERT_TRUE(Dispatcher::registerMessageListener("DispObjects", &a));
    auto* msg = new Message;
    // Takes one reference before the dispatch, so the count checked below shows that delivery
    // leaves the caller's reference in place and adds none.
    msg->addReference();
    EXPECT_TRUE(Dispatcher::dispatchMessageObject("DispObjects", msg));
    // The message came in without an id; the dispatch registered it and it keeps the id
    // afterwards.
    EXPECT_EQ(msg->getId(), Message::FirstMessageId);
    EXPECT_EQ(msg->getRefCount(), 1u);
    EXPECT_EQ(mLog, (std::vector<std::string>{"A:DispObjects:#16387"}));

    // With the whole range taken the message is refused, undelivered.
    std::vector<SimObject*> fillers;
    // Starts one past the first id because msg still holds that one. With the range 16387 to 16449
    // this makes 62 fillers.
    for (SimObjectId id = Message::FirstMessageId + 1; id <= Message::LastMessageId; ++id)
    {
        auto* filler = new SimObject;
        ASSERT_TRUE(filler->addToSim(id));
        fillers.push_back(filler);
    }
    auto* second = new Message;
    test::LogCapture log;
    mLog.clear();
    EXPECT_FALSE(Dispatcher::dispatchMessageObject("DispObjects", second));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "dispatchMessageObject: Message was not registered and no "
                             "more object IDs are available for messages"));
    // A refused message must come back as it went in: not delivered, no reference left on it, not
    // registered. It therefore still belongs to the test, which frees it with a plain delete,
    // while the registered objects go through deleteObject.
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(second->getRefCount(), 0u);
    EXPECT_FALSE(second->isProperlyAdded());
    delete second;
    for (SimObject* filler : fillers)
        filler->deleteObject();
    msg->deleteObject();
    Dispatcher::unregisterMessageQueue("DispObjects");
}

TEST_F(MessageDispatcher, ScriptFunctions)
{
    test::LogCapture log;
    // Called without an argument, the function finds no object, logs an error and yields 0.
    Con::evaluateText("$r = dispatchMessageObject();");
    EXPECT_EQ(std::string(Con::getVariableText("$r")), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "dispatchMessageObject - Unable to find message object"));

    Con::evaluateText("$r = registerMessageListener(\"DispScript\", 999999);");
    EXPECT_EQ(std::string(Con::getVariableText("$r")), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "registerMessageListener - Unable to find listener object, not an IMessageListener ?!"));

    Con::evaluateText("registerMessageQueue(\"DispScript\");"
                      "$a = isQueueRegistered(\"DispScript\") @ isQueueRegistered(\"dispscript\");"
                      "unregisterMessageQueue(\"DispScript\");"
                      "$b = isQueueRegistered(\"DispScript\");");
    // The two answers are joined as text: "1" for the exact name, "0" for the one in lower case.
    EXPECT_EQ(std::string(Con::getVariableText("$a")), "10");
    EXPECT_EQ(std::string(Con::getVariableText("$b")), "0");
}

TEST_F(MessageDispatcher, WorkerDispatchToScriptListenerDoesNotDeadlock)
{
    // The worker's delivery runs on the main thread, which meanwhile keeps
    // calling the dispatcher itself.
    Con::evaluateText(
        "function DispWorker::onMessageReceived(%this, %queue, %event, %data)"
        "{ $dispWorkerGot = %event @ \"/\" @ %data @ \"/\" @ isQueueRegistered(%queue); return true; }"
        "$dispWorker = new ScriptMsgListener() { class = DispWorker; };"
        "registerMessageListener(\"DispThreads\", $dispWorker);");
    // Only the flag needs to be atomic. The result is written before it and read after the join,
    // which orders the two threads.
    std::atomic<bool> done = false;
    bool result = false;
    std::thread worker(
        [&]
        {
            result = Dispatcher::dispatchMessage("DispThreads", "fromWorker", "42");
            done = true;
        });
    // Advancing the simulation is what lets the worker's message be delivered here. The loop ends
    // once the worker is done, or after 2000 rounds.
    for (int i = 0; i < 2000 && !done; ++i)
    {
        EXPECT_TRUE(Dispatcher::isQueueRegistered("DispThreads"));
        Sim::advanceTime(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_TRUE(result);
    // The trailing 1 is the handler's own isQueueRegistered call, so the dispatcher can also be
    // entered from inside a delivery.
    EXPECT_EQ(std::string(Con::getVariableText("$dispWorkerGot")), "fromWorker/42/1");
    Con::evaluateText("$dispWorker.delete();");
    Dispatcher::unregisterMessageQueue("DispThreads");
}
