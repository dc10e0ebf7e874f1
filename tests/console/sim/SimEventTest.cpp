/*
 * Drives the simulation's event queue by hand: a test posts events, moves the simulated time on,
 * and checks what ran, in which order and when. Events and the recordCall command leave their
 * traces in gRan, which outlives a test, so tests that read it clear it first. Console calls enter
 * as events built by callEvent, through the script functions schedule and cancel, or from a worker
 * thread. A worker's call is answered by the main thread, so those tests must advance the queue,
 * shut it down or refuse such calls before joining the worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Labels and call texts in the order they ran. It has no lock: the worker tests call echoTwice or
// a script function instead, so just the main thread writes here.
std::vector<std::string> gRan;

// Adds its label to gRan when it runs. Given an object to post on, it also queues a follow-up for
// the current time from inside process(). The follow-up gets no such object, so the chain ends
// after one step: "a" leads to "a+" and nothing more.
class RecordingEvent : public SimEvent
{
public:
    explicit RecordingEvent(std::string label, SimObject* postOnRun = nullptr)
        : mLabel(std::move(label)), mPostOnRun(postOnRun)
    {
    }
    void process(SimObject*) override
    {
        gRan.push_back(mLabel);
        if (mPostOnRun)
            Sim::queueEvent(mPostOnRun, new RecordingEvent(mLabel + "+"), Sim::CurrentTime);
    }

private:
    std::string mLabel;
    // Not owned; it must still be alive when the event runs.
    SimObject* mPostOnRun;
};

// Joins the name and the arguments with spaces, so {"simEventRecord", "1", "two"} is recorded as
// "simEventRecord 1 two". argv[0] is read unchecked, which the registered minimum of one argument
// covers.
void recordCall(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    std::string text = argv[0].getText();
    for (std::int32_t i = 1; i < argc; ++i)
        text += std::string(" ") + argv[i].getText();
    gRan.push_back(text);
}

// The result sits in a static string because the returned pointer has to outlive the call. The
// next call overwrites it.
const char* echoTwice(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    static std::string result;
    result = std::string(argv[1].getText()) + argv[1].getText();
    return result.c_str();
}

// Tests that use these commands call this themselves, so within one process the same names are
// registered repeatedly.
void registerTestFunctions()
{
    StringTable& names = StringTable::get();
    Namespace::global()->addCommand(names.insert("simEventRecord"), recordCall, "", 1, 0);
    Namespace::find(names.insert("SimEventSpace"))->addCommand(names.insert("inSpace"), recordCall, "", 1, 0);
    // The counts include the function name: exactly 2 means the name and one argument, which is
    // why echoTwice can read argv[1] without looking at the count.
    Namespace::global()->addCommand(names.insert("simEventEcho"), echoTwice, "", 2, 2);
}

// Builds a console call from plain texts. The cells and references are locals that die on return,
// so the event must have taken over what it needs by the end of its constructor.
SimConsoleEvent* callEvent(std::vector<const char*> texts)
{
    // Sized up front, because refs hold the addresses of the cells. Growing the vector inside the
    // loop would move the cells and leave earlier references dangling.
    std::vector<ScriptValue> cells(texts.size());
    std::vector<ScriptValueRef> refs;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        cells[i].setText(texts[i]);
        refs.emplace_back(&cells[i]);
    }
    return new SimConsoleEvent(static_cast<std::int32_t>(texts.size()), refs.data(), false);
}
} // namespace

// Events due at the same time run in posting order, and one posted while the queue is running
// joins the end of its time. "a" posts "a+" for time 10 when "b" and "c" are already waiting
// there, so "a+" comes last.
TEST(SimEvent, SameTimeEventsFireInPostingOrder)
{
    test::SimKernel kernel;
    gRan.clear();
    SimObject* root = Sim::getRootGroup();
    Sim::queueEvent(root, new RecordingEvent("late"), 20);
    Sim::queueEvent(root, new RecordingEvent("a", root), 10);
    Sim::queueEvent(root, new RecordingEvent("b"), 10);
    Sim::queueEvent(root, new RecordingEvent("c"), 10);
    // Takes an absolute time and includes it: events due at exactly 10 run. advanceTime below is
    // relative, so 10 more reaches 20 and "late".
    Sim::advanceToTime(10);
    EXPECT_EQ(gRan, (std::vector<std::string>{"a", "b", "c", "a+"}));
    EXPECT_EQ(Sim::getCurrentTime(), 10u);
    Sim::advanceTime(10);
    EXPECT_EQ(gRan.back(), "late");
    EXPECT_EQ(Sim::getTargetTime(), 20u);
}

// An id of 0 means nothing was queued. Callers can test for it, as no accepted event gets that id.
TEST(SimEvent, NullTargetIsRefused)
{
    test::SimKernel kernel;
    EXPECT_EQ(Sim::queueEvent(nullptr, new RecordingEvent("never"), 5), 0u);
    EXPECT_EQ(Sim::queueEvent(Sim::getRootGroup(), nullptr, 5), 0u);
}

TEST(SimEvent, TimeQueriesAndCancelling)
{
    test::SimKernel kernel;
    gRan.clear();
    Sim::advanceToTime(100);
    SimObject* root = Sim::getRootGroup();
    // The due time is absolute, not a delay: posted at 100 for 150. At time 120 this gives 150 -
    // 120 = 30 left, a duration of 150 - 100 = 50, and 120 - 100 = 20 since the start.
    const std::uint32_t id = Sim::queueEvent(root, new RecordingEvent("x"), 150);
    ASSERT_NE(id, 0u);
    Sim::advanceToTime(120);
    EXPECT_TRUE(Sim::isEventPending(id));
    EXPECT_EQ(Sim::getEventTimeLeft(id), 30);
    EXPECT_EQ(Sim::getScheduleDuration(id), 50);
    EXPECT_EQ(Sim::getTimeSinceStart(id), 20);

    Sim::cancelQueuedEvent(id);
    // Cancelling an id that is already gone must do no harm.
    Sim::cancelQueuedEvent(id);
    EXPECT_FALSE(Sim::isEventPending(id));
    // The time queries answer 0 for an unknown id, which reads the same as "due now".
    // isEventPending is the one that tells the two apart.
    EXPECT_EQ(Sim::getEventTimeLeft(id), 0);
    EXPECT_EQ(Sim::getScheduleDuration(id), 0);
    EXPECT_EQ(Sim::getTimeSinceStart(id), 0);
    // Goes past the due time of 150, so an event left in the queue would show up in gRan.
    Sim::advanceToTime(200);
    EXPECT_TRUE(gRan.empty());
}

// An event that has run is forgotten like a cancelled one: its id is no longer pending and has no
// time left.
TEST(SimEvent, RunEventIsNoLongerPending)
{
    test::SimKernel kernel;
    const std::uint32_t id = Sim::queueEvent(Sim::getRootGroup(), new RecordingEvent("x"), 5);
    Sim::advanceToTime(5);
    EXPECT_FALSE(Sim::isEventPending(id));
    EXPECT_EQ(Sim::getEventTimeLeft(id), 0);
}

// Deleting the target drops its events and nobody else's. "other" shares time 20 with "second" but
// has another target, so it stays.
TEST(SimEvent, DeletingAnObjectCancelsItsEvents)
{
    test::SimKernel kernel;
    gRan.clear();
    SimObject* object = test::newRegisteredObject();
    const std::uint32_t first = Sim::queueEvent(object, new RecordingEvent("first"), 10);
    const std::uint32_t second = Sim::queueEvent(object, new RecordingEvent("second"), 20);
    const std::uint32_t other = Sim::queueEvent(Sim::getRootGroup(), new RecordingEvent("other"), 20);
    // An object never scheduled for goes without touching the others'.
    SimObject* unscheduled = test::newRegisteredObject();
    unscheduled->deleteObject();
    EXPECT_TRUE(Sim::isEventPending(first));
    object->deleteObject();
    EXPECT_FALSE(Sim::isEventPending(first));
    EXPECT_FALSE(Sim::isEventPending(second));
    EXPECT_TRUE(Sim::isEventPending(other));

    SimObject* kept = test::newRegisteredObject();
    Sim::queueEvent(kept, new RecordingEvent("kept"), 30);
    // Cancels the events while the object lives on, the counterpart to the deletion above. Time 40
    // lies past the due times 10, 20 and 30, so whatever survived has run by the check.
    Sim::cancelPendingEvents(kept);
    Sim::advanceToTime(40);
    EXPECT_EQ(gRan, std::vector<std::string>{"other"});
    kept->deleteObject();
}

// A console event finds its function by name, either in the global namespace or in the one before
// "::". Names that lead nowhere leave no trace in gRan and do not stop the events queued around
// them.
TEST(SimEvent, ConsoleEventsCallGlobalAndNamespaceFunctions)
{
    test::SimKernel kernel;
    test::LogCapture log;
    registerTestFunctions();
    gRan.clear();
    SimObject* root = Sim::getRootGroup();
    Sim::queueEvent(root, callEvent({"simEventRecord", "1", "two"}), Sim::CurrentTime);
    Sim::queueEvent(root, callEvent({"SimEventSpace::inSpace", "x"}), Sim::CurrentTime);
    Sim::queueEvent(root, callEvent({"SimEventSpace::missing", "x"}), Sim::CurrentTime);
    Sim::queueEvent(root, callEvent({"simEventNoSuchFunction"}), Sim::CurrentTime);
    // Moves no time, yet runs what is due at the current time.
    Sim::advanceTime(0);
    EXPECT_EQ(gRan, (std::vector<std::string>{"simEventRecord 1 two", "SimEventSpace::inSpace x"}));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "simEventNoSuchFunction: Unknown command."));
}

// A call from another thread becomes an event, and the caller blocks until the main thread has run
// it and handed the result back.
TEST(SimEvent, WorkerCallWaitsForTheMainThread)
{
    test::SimKernel kernel;
    registerTestFunctions();
    std::atomic<bool> done{false};
    std::string result;
    std::thread worker(
        [&]
        {
            ScriptValue cells[2];
            cells[0].setText("simEventEcho");
            cells[1].setText("ab");
            ScriptValueRef argv[2] = {&cells[0], &cells[1]};
            result = Con::executeFunction(2, argv).getText();
            done = true;
        });
    // The worker cannot finish before the main thread processes its event.
    while (!done)
    {
        Sim::advanceTime(1);
        std::this_thread::yield();
    }
    // Joined after the loop, not instead of it: join blocks the main thread, the one that has to
    // run the event. It also makes the worker's write to result visible here.
    worker.join();
    EXPECT_EQ(result, "abab");
}

TEST(SimEvent, ShutdownReleasesAWaitingWorker)
{
    // Started and stopped by hand, since the shutdown is the step under test and has to fall while
    // the worker is waiting.
    Sim::init();
    registerTestFunctions();
    std::atomic<bool> posted{false};
    // Differs from the expected empty text, so a result the worker did not write fails the check.
    std::string result = "unset";
    std::thread worker(
        [&]
        {
            ScriptValue cells[2];
            cells[0].setText("simEventEcho");
            cells[1].setText("ab");
            ScriptValueRef argv[2] = {&cells[0], &cells[1]};
            posted = true;
            result = Con::executeFunction(2, argv).getText();
        });
    // The flag just says that the worker is about to call. The next loop waits for the event
    // itself by id 1, the first one given out after init, so nothing else may be queued before it.
    while (!posted)
        std::this_thread::yield();
    // Wait until the event is queued, without running it.
    while (!Sim::isEventPending(1))
        std::this_thread::yield();
    // Must come before the join: nothing here advances the queue, so the shutdown is what lets the
    // worker go, with an empty result.
    Sim::shutdown();
    worker.join();
    EXPECT_EQ(result, "");
}

TEST(SimEvent, WorkerCallAfterTheMainLoopEndedReturnsAtOnce)
{
    test::SimKernel kernel;
    registerTestFunctions();
    test::LogCapture log;
    // Set before the worker starts, so that its call is already refused and cannot be queued.
    Con::refuseCallsFromOtherThreads(true);
    std::string result = "unset";
    std::thread worker(
        [&]
        {
            ScriptValue cells[2];
            cells[0].setText("simEventEcho");
            cells[1].setText("ab");
            ScriptValueRef argv[2] = {&cells[0], &cells[1]};
            result = Con::executeFunction(2, argv).getText();
        });
    // Nothing runs the queue here: the worker must not wait for it.
    worker.join();
    // The setting is not tied to an object of this test, so it is turned back for the tests that
    // follow.
    Con::refuseCallsFromOtherThreads(false);
    EXPECT_EQ(result, "");
    EXPECT_FALSE(Sim::hasQueuedEvents());
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Con::execute - simEventEcho called from another thread after the main loop ended"));
}

TEST(SimEvent, ScheduleQueuesAGlobalCall)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    registerTestFunctions();
    gRan.clear();
    // Starts away from zero, so that a delay taken for an absolute time would show: 100 has to
    // mean 1100.
    Sim::advanceToTime(1000);

    // The fraction of the delay is cut, not rounded: "100.9" waits 100. Nothing may run after 99,
    // and the call comes with the next step of 1. The target "0" stands for no object in
    // particular.
    const std::string id = test::call({"schedule", "100.9", "0", "simEventRecord", "a", "b"});
    ASSERT_NE(id, "0");
    EXPECT_EQ(test::call({"getEventTimeLeft", id}), "100");
    EXPECT_EQ(test::call({"isEventPending", id}), "1");
    // A target name that finds no object gives id "0", unlike the literal target "0" above.
    EXPECT_EQ(test::call({"schedule", "10", "noSuchObject", "simEventRecord"}), "0");

    Sim::advanceTime(99);
    EXPECT_TRUE(gRan.empty());
    Sim::advanceTime(1);
    EXPECT_EQ(gRan, std::vector<std::string>{"simEventRecord a b"});
    EXPECT_EQ(test::call({"isEventPending", id}), "0");
    EXPECT_EQ(test::call({"getTimeSinceStart", id}), "0");
}

TEST(SimEvent, BothSchedulesConvertTheDelayAlike)
{
    // The engine first, so the object's class namespace has its methods.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    registerTestFunctions();
    SimObject* object = test::newRegisteredObject();
    Sim::advanceToTime(1000);
    struct Case
    {
        const char* delay;
        const char* timeLeft;
    };
    // Fractions are cut towards zero, negative delays and texts that are not numbers become 0, and
    // large ones stop at the highest signed 32-bit value: 2147483648 is one above it and yields
    // 2147483647.
    const Case cases[] = {
        {"100.9", "100"}, {"-5", "0"},
        {"-0.5", "0"},    {"nan", "0"},
        {"abc", "0"},     {"1e30", "2147483647"},
        {"-1e30", "0"},   {"2147483648", "2147483647"},
    };
    for (const Case& c : cases)
    {
        const std::string global = test::call({"schedule", c.delay, "0", "simEventRecord"});
        // The method form takes no target argument, as the object it is called on is the target.
        // Time stands still in this loop, so the time left equals the converted delay.
        const std::string method = test::callMethod(object, {"schedule", c.delay, "getId"});
        EXPECT_EQ(test::call({"getEventTimeLeft", global}), c.timeLeft) << c.delay;
        EXPECT_EQ(test::call({"getEventTimeLeft", method}), c.timeLeft) << c.delay;
        test::call({"cancel", global});
        test::call({"cancel", method});
    }
    object->deleteObject();
}

TEST(SimEvent, CancelAllOfAnObject)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    registerTestFunctions();
    SimObject* object = test::newRegisteredObject("Busy");
    const std::string first = test::call({"schedule", "10", "Busy", "simEventRecord"});
    const std::string second = test::call({"schedule", "20", "Busy", "simEventRecord"});
    test::call({"cancelAll", "Busy"});
    EXPECT_EQ(test::call({"isEventPending", first}), "0");
    EXPECT_EQ(test::call({"isEventPending", second}), "0");
    // cancelAll removes what is queued at that moment and does not bar the object: a later
    // schedule for it works and can be cancelled by its own id.
    const std::string third = test::call({"schedule", "10", "Busy", "simEventRecord"});
    test::call({"cancel", third});
    EXPECT_EQ(test::call({"isEventPending", third}), "0");
    object->deleteObject();
}

TEST(SimEvent, DestroyingAnUnregisteredTargetCancelsItsEvents)
{
    test::SimKernel kernel;
    gRan.clear();
    // Never registered, yet accepted as a target. Its events must go with it all the same, or the
    // queue would later run one on a deleted object.
    auto* loose = new SimObject;
    const std::uint32_t id = Sim::queueEvent(loose, new RecordingEvent("never"), 5);
    loose->deleteObject();
    EXPECT_FALSE(Sim::isEventPending(id));
    Sim::advanceToTime(10);
    EXPECT_TRUE(gRan.empty());
}

namespace
{
std::string globalText(const char* name)
{
    return Con::getVariableText(name);
}

// Looks up the text "%obj" as if it were an object name and gives the object's id, or -1 if
// nothing was found.
std::int32_t lookupPercentObj(SimObject*, std::int32_t, ScriptValueRef*)
{
    SimObject* object = Sim::lookupObject("%obj");
    return object ? static_cast<std::int32_t>(object->getId()) : -1;
}
} // namespace

TEST(SimEvent, ScheduledScriptFunctionsRunOnTime)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Con::evaluateText("function simSchedTarget(%a, %b) { $simSchedResult = %a @ %b; }");
    Con::evaluateText("$simSchedId = schedule(50, 0, \"simSchedTarget\", \"x\", \"y\");");
    // The id comes back as the text of a script global. An empty or non-numeric text makes stoul
    // throw, which fails the test as well.
    EXPECT_TRUE(Sim::isEventPending(static_cast<std::uint32_t>(std::stoul(globalText("$simSchedId")))));
    Sim::advanceTime(49);
    EXPECT_EQ(globalText("$simSchedResult"), "");
    Sim::advanceTime(1);
    EXPECT_EQ(globalText("$simSchedResult"), "xy");
}

TEST(SimEvent, PercentTextInsideAFunctionReadsTheLocal)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Namespace::global()->addCommand(StringTable::get().insert("simLookupPercentObj"), lookupPercentObj, "", 1,
                                    1);
    SimObject* object = test::newRegisteredObject();
    Con::evaluateText("function simFindLocal(%obj) { return simLookupPercentObj(); }");
    // The object's id goes into the script function as %obj. The native function it calls is given
    // no argument, so it can find the object just through the local of the calling script
    // function.
    EXPECT_EQ(test::call({"simFindLocal", object->getIdString()}), object->getIdString());
    object->deleteObject();
}

TEST(SimEvent, WorkerCallOfAScriptFunction)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    Con::evaluateText("function simWorkerTarget(%a) { return %a * 2; }");
    std::atomic<bool> done{false};
    std::string result;
    std::thread worker(
        [&]
        {
            ScriptValue cells[2];
            cells[0].setText("simWorkerTarget");
            cells[1].setText("21");
            ScriptValueRef argv[2] = {&cells[0], &cells[1]};
            result = Con::executeFunction(2, argv).getText();
            done = true;
        });
    // The script function runs inside advanceTime on this thread while the worker waits: "21" * 2
    // comes back as "42".
    while (!done)
    {
        Sim::advanceTime(1);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, "42");
}

// A refused spawn answers "-1". The class name is required, and the texts meant as names are
// checked before a statement is built from them.
TEST(SimEvent, SpawnObjectChecksItsPartsAndRunsItsScript)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    test::LogCapture log;
    EXPECT_EQ(test::call({"spawnObject", ""}), "-1");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Unable to spawn an object without a spawnClass"));

    // Names are pasted into a statement: anything else is refused unevaluated.
    EXPECT_EQ(test::call({"spawnObject", "SimObject", "", "bad name; $hacked = 1"}), "-1");
    EXPECT_EQ(test::call({"spawnObject", "SimObject", "x); $hacked = 1; //"}), "-1");
    // Still empty, so the assignment inside neither text was run.
    EXPECT_EQ(globalText("$hacked"), "");

    // The spawn script runs whether or not an object was made.
    test::call({"spawnObject", "SimObject", "None", "", "", "$spawnScriptRan = 1;"});
    EXPECT_EQ(globalText("$spawnScriptRan"), "1");
}
