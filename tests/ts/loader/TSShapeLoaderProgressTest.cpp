// The shape format list and load progress: the texts script sees, and
// reports from a loading thread waiting for the main loop.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "support/logCapture.h"
#include "support/shapeLoaderScene.h"
#include "ts/tsMaterialList.h"

namespace
{
// One call of the script command, kept in the form script received it: both arguments as text, so
// the tests compare the formatted fraction and not a float.
struct ProgressCall
{
    std::string value;
    std::string message;
    bool onMainThread;
};

// Held by recordProgress while it appends and by calls() while it copies, so a copy never sees a
// half-grown vector.
std::mutex gProgressLock;
std::vector<ProgressCall> gProgress;

// The callback bound to the command. argv[0] is the command's own name, so the value sits at 1 and
// the message at 2; a missing argument is recorded as an empty text. The thread is noted here, at
// the moment the command runs, and not where the report was made.
void recordProgress(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    const std::lock_guard<std::mutex> hold(gProgressLock);
    gProgress.push_back(ProgressCall{argc > 1 ? argv[1].getText() : "", argc > 2 ? argv[2].getText() : "",
                                     Con::isMainThread()});
}

/// Records every "updateTSShapeLoadProgress" call for the length of a test.
class ProgressRecorder
{
public:
    // The command goes into the global namespace of the running script engine, so each test
    // creates its ScriptEngine before the recorder. Clearing first keeps calls of an earlier test
    // out of the counts.
    ProgressRecorder()
    {
        gProgress.clear();
        Namespace::global()->addCommand(StringTable::get().insert("updateTSShapeLoadProgress"),
                                        recordProgress, "", 3, 3);
    }
    ~ProgressRecorder() { gProgress.clear(); }
    // Returns a copy made under the lock, so a test can walk the calls without holding it.
    std::vector<ProgressCall> calls() const
    {
        const std::lock_guard<std::mutex> hold(gProgressLock);
        return gProgress;
    }
};

/// The formats registered while it lives, the list as it was afterwards.
class FormatList
{
public:
    // The format list is static and shared by the whole test program, so it is emptied here to
    // make the expected texts exact. The destructor puts the saved list back even when a failed
    // ASSERT leaves the test early.
    FormatList() : mSaved(TSShapeLoader::formats) { TSShapeLoader::formats.clear(); }
    ~FormatList() { TSShapeLoader::formats = mSaved; }

private:
    std::vector<TSShapeLoader::ShapeFormat> mSaved;
};

// Three meshes with different names on one node become three objects of the shape, which gives the
// "of 3" in the step texts and the object count of 3 in the thread tests.
void threeBoxes(test::SceneLoader& loader)
{
    auto* root = loader.top(new test::SceneNode("root"));
    for (const char* name : {"A", "B", "C"})
    {
        auto* mesh = root->mesh(new test::SceneMesh(name));
        test::makeBox(*mesh);
    }
}
/// A thread that builds three boxes with a loader of its own (the material
/// table is the thread's), then sets done.
std::thread loadOnWorker(std::size_t& objects, std::atomic<bool>& done)
{
    // The thread writes through references to the caller's variables, so the caller must join it
    // before they go out of scope. objects is a plain integer: it is written before done is set,
    // and may be read only once done was seen true or the thread was joined.
    return std::thread(
        [&objects, &done]
        {
            test::SceneLoader loader;
            threeBoxes(loader);
            const std::unique_ptr<TSShape> shape = loader.build();
            // A failed build leaves 0 here, so it shows up as a wrong count in the caller and not
            // as a crash on the worker.
            objects = shape ? shape->objects.size() : 0;
            done = true;
        });
}
} // namespace

TEST(TSShapeLoader, FormatListsNameEveryRegisteredFormatInOrder)
{
    test::ScriptEngine engine;
    const FormatList list;
    EXPECT_EQ(test::call({"getFormatExtensions"}), "");
    TSShapeLoader::registerFormat(String("Quenor DTS"), String("dts"));
    TSShapeLoader::registerFormat(String("Quenor DSQ"), String("dsq"));
    // Each entry carries its own closing separator, a tab for extensions and a bar for filters, so
    // the last entry ends in one too.
    EXPECT_EQ(test::call({"getFormatExtensions"}), "*.dts\t*.dsq\t");
    EXPECT_EQ(test::call({"getFormatFilters"}), "Quenor DTS|*.dts|Quenor DSQ|*.dsq|");
    EXPECT_EQ(TSShapeLoader::getFormatFilterList(), String("Quenor DTS|*.dts|Quenor DSQ|*.dsq|"));
    // Registering the same format again is not filtered out: a second "*.dts" follows at the end
    // of the list.
    TSShapeLoader::registerFormat(String("Quenor DTS"), String("dts"));
    EXPECT_EQ(TSShapeLoader::getFormatExtensionList(), String("*.dts\t*.dsq\t*.dts\t"));
}

TEST(TSShapeLoader, ProgressReportsAFractionAndTheStep)
{
    test::ScriptEngine engine;
    const ProgressRecorder recorder;
    struct Case
    {
        std::int32_t phase;
        const char* message;
        std::int32_t count, index;
        const char* value;
        const char* text;
    };
    // The value is (phase + index / count) / 11. Phase 4 with index 0 of 1 gives 4 / 11 =
    // 0.363636, and phase 11 gives exactly "1". With a count of 0 the index is ignored, so phase 3
    // with index 5 stays at 3 / 11 = 0.272727 and gets no "(n of m)" ending. The ending counts
    // from one, so index 0 reads "1 of 1".
    const Case cases[] = {
        {4, "Generating subshapes...", 1, 0, "0.363636", "Generating subshapes... (1 of 1)"},
        {3, "Enumerating scene...", 0, 5, "0.272727", "Enumerating scene..."},
        {10, "Initialising shape...", 0, 0, "0.909091", "Initialising shape..."},
        {11, "Load complete", 0, 0, "1", "Load complete"},
    };
    for (const Case& c : cases)
        TSShapeLoader::reportProgress(c.phase, c.message, c.count, c.index);
    const std::vector<ProgressCall> calls = recorder.calls();
    // Must stop the test on a mismatch, as the loop below indexes cases by the position in calls.
    ASSERT_EQ(calls.size(), std::size(cases));
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        EXPECT_EQ(calls[i].value, cases[i].value);
        EXPECT_EQ(calls[i].message, cases[i].text);
    }
}

TEST(TSShapeLoader, ObjectStatesReportOneStepPerObject)
{
    test::ScriptEngine engine;
    const ProgressRecorder recorder;
    test::SceneLoader loader;
    threeBoxes(loader);
    ASSERT_TRUE(loader.build());
    // Picked out by the start of the message, since the ending changes with each object.
    std::vector<std::pair<std::string, std::string>> phase6;
    for (const ProgressCall& call : recorder.calls())
        if (call.message.rfind("Generating initial mesh and node states...", 0) == 0)
            phase6.emplace_back(call.value, call.message);
    // The three objects share the one step between 6 / 11 and 7 / 11: (6 + 0/3) / 11 = 0.545455,
    // (6 + 1/3) / 11 = 0.575758 and (6 + 2/3) / 11 = 0.606061.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0.545455", "Generating initial mesh and node states... (1 of 3)"},
        {"0.575758", "Generating initial mesh and node states... (2 of 3)"},
        {"0.606061", "Generating initial mesh and node states... (3 of 3)"},
    };
    EXPECT_EQ(phase6, expected);
    // Every phase of the loader reports, in order.
    const std::vector<ProgressCall> calls = recorder.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().message, "Enumerating scene...");
    // build() itself stops at this phase; "Load complete" is not among its reports.
    EXPECT_EQ(calls.back().message, "Initialising shape...");
}

TEST(TSShapeLoader, ALoadOnAnotherThreadWaitsForTheMainLoop)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const ProgressRecorder recorder;
    std::atomic<bool> done{false};
    std::size_t objects = 0;
    std::thread worker = loadOnWorker(objects, done);
    // The first report is posted and waits: nothing has run yet.
    while (!Sim::hasQueuedEvents())
        std::this_thread::yield();
    EXPECT_FALSE(done);
    EXPECT_TRUE(recorder.calls().empty());
    // The worker blocks again at each further report, so simulation time has to be advanced until
    // done is set. Joining before that would leave both threads waiting for each other.
    while (!done)
    {
        Sim::advanceTime(1);
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(objects, 3u);
    const std::vector<ProgressCall> calls = recorder.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, "Enumerating scene...");
    EXPECT_EQ(calls[1].value, "0.363636");
    EXPECT_EQ(calls[1].message, "Generating subshapes... (1 of 1)");
    // The load ran on the worker, yet the command must run on the main thread, where advanceTime
    // takes the posted reports from the queue.
    for (const ProgressCall& call : calls)
        EXPECT_TRUE(call.onMainThread) << call.message;
}

TEST(TSShapeLoader, ALoadWaitingWhenTheMainLoopEndsIsReleasedAndFinishes)
{
    test::ScriptEngine engine;
    // Started by hand and not through a SimKernel, because the shutdown is a step of this test.
    Sim::init();
    const ProgressRecorder recorder;
    test::LogCapture log;
    std::size_t objects = 0;
    std::atomic<bool> done{false};
    std::thread worker = loadOnWorker(objects, done);
    while (!Sim::hasQueuedEvents())
        std::this_thread::yield();
    // The main loop ends without running the report.
    Con::refuseCallsFromOtherThreads(true);
    // Calls are refused before the shutdown, so that a report made after the worker is released is
    // turned away and does not wait for a loop that no longer runs.
    Sim::shutdown();
    worker.join();
    // The switch is global, so it is set back for later tests, and only after the join, when the
    // worker can no longer report.
    Con::refuseCallsFromOtherThreads(false);
    EXPECT_EQ(objects, 3u);
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Con::execute - updateTSShapeLoadProgress called from "
                                                     "another thread after the main loop ended"));
}

TEST(TSShapeLoader, LoadsOnTwoThreadsKeepTheirPathsAndMaterialsApart)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const ProgressRecorder recorder;
    // Everything one worker reads or writes. The threads keep references to these, so the objects
    // stay in a fixed array; the atomic could not be moved anyway. done is set last, after the
    // results are in place.
    struct Load
    {
        const char* path;
        std::vector<const char*> materials;
        std::string seenPath;
        std::vector<std::string> listed;
        std::atomic<bool> done{false};
    };
    Load loads[2] = {{"art/first.dae", {"firstStone"}, {}, {}, {}},
                     {"art/second.dae", {"secondWood", "secondMetal"}, {}, {}, {}}};
    // A third path, set on the main thread. Finding it unchanged at the end shows that neither
    // load wrote to the main thread's value.
    TSShapeLoader::sourcePath = Quenor::Path("art/main.dae");
    std::vector<std::thread> workers;
    for (Load& load : loads)
        workers.emplace_back(
            [&load]
            {
                test::SceneLoader loader;
                loader.top(new test::SceneNode("root"))->mesh(test::newBox("Box"));
                for (const char* name : load.materials)
                    loader.material(new test::SceneMaterial(name));
                const std::unique_ptr<TSShape> shape = loader.build(load.path);
                load.seenPath = loader.seenSourcePath;
                for (std::size_t i = 0; shape && i < shape->materialList->size(); ++i)
                    load.listed.push_back(test::lowered(shape->getMaterialName(std::int32_t(i))));
                load.done = true;
            });
    // Both workers depend on this one loop for their reports, so it runs until the slower one is
    // done.
    while (!loads[0].done || !loads[1].done)
    {
        Sim::advanceTime(1);
        std::this_thread::yield();
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(loads[0].seenPath, "art/first.dae");
    EXPECT_EQ(loads[1].seenPath, "art/second.dae");
    EXPECT_EQ(loads[0].listed, std::vector<std::string>{"firststone"});
    EXPECT_EQ(loads[1].listed, (std::vector<std::string>{"secondwood", "secondmetal"}));
    EXPECT_EQ(TSShapeLoader::sourcePath.getFullPath(), String("art/main.dae"));
    // Cleared again because later tests run on this same thread.
    TSShapeLoader::sourcePath = Quenor::Path();
}
