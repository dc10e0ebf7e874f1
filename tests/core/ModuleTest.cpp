/*
 * Tests how EngineModuleManager finds, orders, replaces, starts and stops modules. The modules are
 * globals that join the process-wide list and declare their constraints through Dependency and
 * Override members. They stay registered for the whole run, so computeOrder and initializeSystem
 * meet the missing dependency and the cycles in each test that calls them, and stderr is captured
 * there. Small cases use insertInOrder on a list of their own. Hooks write to gEvents, which shows
 * what really ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module.h"
#include "core/process.h"

namespace
{
// Shared by the test modules and not reset by itself; a test must clear it before the phase it
// wants to measure.
std::vector<std::string> gEvents;

// A module for these tests; it records its hooks in gEvents.
struct TestModule : Module
{
    // Stores the pointer without copying, so the name must live as long as the module; the
    // literals used here do.
    explicit TestModule(const char* name) : mName(name) {}
    const char* getName() const override { return mName; }
    void initialize() override { gEvents.push_back(std::string("init ") + mName); }
    void shutdown() override { gEvents.push_back(std::string("shutdown ") + mName); }
    const char* mName;
};

// A declared after B, declared first; D after C, declared last.
struct AfterB : TestModule
{
    AfterB() : TestModule("OrderA") {}
    // Written in lower case on purpose of the lookup rule: names match without regard to case, so
    // this finds OrderB.
    Dependency mAfterB{this, ModeInitialize, Dependency::DependencyAfter, "orderb"};
} gOrderA;
TestModule gOrderB("OrderB");
TestModule gOrderC("OrderC");
struct AfterC : TestModule
{
    AfterC() : TestModule("OrderD") {}
    Dependency mAfterC{this, ModeInitialize, Dependency::DependencyAfter, "OrderC"};
    // Shut down before C as well.
    Dependency mShutBeforeC{this, ModeShutdown, Dependency::DependencyBefore, "OrderC"};
} gOrderD;

// For insertInOrder on a list of its own.
TestModule gInsA("InsA");
TestModule gInsD("InsD");
struct BeforeInsA : TestModule
{
    BeforeInsA() : TestModule("InsC") {}
    Dependency mBeforeA{this, ModeInitialize, Dependency::DependencyBefore, "InsA"};
} gInsC;
TestModule gFreeP("FreeP");
TestModule gFreeQ("FreeQ");
struct BeforeBoth : TestModule
{
    BeforeBoth() : TestModule("TwoBefore") {}
    Dependency mBeforeP{this, ModeInitialize, Dependency::DependencyBefore, "FreeP"};
    Dependency mBeforeQ{this, ModeInitialize, Dependency::DependencyBefore, "FreeQ"};
} gTwoBefore;

// Replacer takes Replaced's place.
TestModule gReplaced("Replaced");
struct Replacer : TestModule
{
    Replacer() : TestModule("Replacer") {}
    // While this is declared, Replaced is kept out of the computed orders, and Replacer runs in
    // its stead.
    Override mReplaces{this, "Replaced"};
} gReplacer;

// No module is called "Missing". Both directions are declared, so neither an "after" nor a
// "before" on an absent module may stop the ordering.
struct NeedsMissing : TestModule
{
    NeedsMissing() : TestModule("NeedsMissing") {}
    Dependency mAfterMissing{this, ModeInitialize, Dependency::DependencyAfter, "Missing"};
    Dependency mBeforeMissing{this, ModeInitialize, Dependency::DependencyBefore, "Missing"};
} gNeedsMissing;

// Declarations that contradict each other: one cycle of "after", one of "before".
struct CycleA : TestModule
{
    CycleA() : TestModule("CycleA") {}
    Dependency mAfterB{this, ModeInitialize, Dependency::DependencyAfter, "CycleB"};
} gCycleA;
struct CycleB : TestModule
{
    CycleB() : TestModule("CycleB") {}
    Dependency mAfterA{this, ModeInitialize, Dependency::DependencyAfter, "CycleA"};
} gCycleB;
struct LoopX : TestModule
{
    LoopX() : TestModule("LoopX") {}
    // The cycle of LoopX and LoopY applies to shutdown, that of CycleA and CycleB to
    // initialization, so each order has one to break.
    Dependency mBeforeY{this, ModeShutdown, Dependency::DependencyBefore, "LoopY"};
} gLoopX;
struct LoopY : TestModule
{
    LoopY() : TestModule("LoopY") {}
    Dependency mBeforeX{this, ModeShutdown, Dependency::DependencyBefore, "LoopX"};
} gLoopY;

std::int32_t indexOf(const Vector<Module*>& order, const char* name)
{
    // The comparison is exact, unlike findModule. A module that is not in the order gives -1,
    // which is what the checks against 0 look for.
    for (std::uint32_t i = 0; i < order.size(); ++i)
        if (std::string(order[i]->getName()) == name)
            return std::int32_t(i);
    return -1;
}

std::int32_t eventIndex(const std::string& event)
{
    for (std::size_t i = 0; i < gEvents.size(); ++i)
        if (gEvents[i] == event)
            return std::int32_t(i);
    return -1;
}

std::int32_t eventCount(const std::string& event)
{
    std::int32_t count = 0;
    for (const std::string& e : gEvents)
        count += e == event;
    return count;
}

bool gProcessInitCalled = false;
bool onProcessInit()
{
    gProcessInitCalled = true;
    return true;
}
} // namespace

TEST(EngineModuleManager, FindsModulesIgnoringCase)
{
    EXPECT_EQ(EngineModuleManager::findModule("orderA"), &gOrderA);
    // No module of this name is declared here, so the list also holds modules of the engine code
    // linked in.
    EXPECT_NE(EngineModuleManager::findModule("PROCESS"), nullptr);
    EXPECT_EQ(EngineModuleManager::findModule("Nope"), nullptr);
    EXPECT_EQ(EngineModuleManager::findOverrider(&gReplaced), &gReplacer);
    // The lookup goes from the replaced module to its replacement; asking about the replacement
    // itself gives null.
    EXPECT_EQ(EngineModuleManager::findOverrider(&gReplacer), nullptr);
}

TEST(EngineModuleManager, AfterDeclarationsHoldInEitherDeclarationOrder)
{
    // Ordering reports the missing module and the cycles declared above. That text is collected
    // and dropped here because other tests check it.
    testing::internal::CaptureStderr();
    Vector<Module*> order = EngineModuleManager::computeOrder(Module::ModeInitialize);
    testing::internal::GetCapturedStderr();
    EXPECT_LT(indexOf(order, "OrderB"), indexOf(order, "OrderA"));
    EXPECT_LT(indexOf(order, "OrderC"), indexOf(order, "OrderD"));
    EXPECT_TRUE(gOrderA.mustRunAfter(&gOrderB, Module::ModeInitialize));
    EXPECT_FALSE(gOrderB.mustRunAfter(&gOrderA, Module::ModeInitialize));
    // A declaration holds for its own mode only: being initialized after OrderB says nothing about
    // shutdown.
    EXPECT_FALSE(gOrderA.mustRunAfter(&gOrderB, Module::ModeShutdown));
}

TEST(EngineModuleManager, BeforeDeclarationMovesUnconstrainedEntriesBack)
{
    Vector<Module*> order;
    order.push_back(&gInsA);
    order.push_back(&gInsD);
    EngineModuleManager::insertInOrder(Module::ModeInitialize, order, &gInsC);
    ASSERT_EQ(order.size(), 3u);
    // Starting from InsA, InsD, the new InsC must precede InsA. InsA therefore moves to the back,
    // and InsD, which has no constraint, ends up in front of both.
    EXPECT_EQ(order[0], &gInsD);
    EXPECT_EQ(order[1], &gInsC);
    EXPECT_EQ(order[2], &gInsA);
}

TEST(EngineModuleManager, BeforeSeveralUnconstrainedModulesEnds)
{
    Vector<Module*> order;
    order.push_back(&gFreeP);
    order.push_back(&gFreeQ);
    EngineModuleManager::insertInOrder(Module::ModeInitialize, order, &gTwoBefore);
    ASSERT_EQ(order.size(), 3u);
    // Both entries have to move behind the new module, and the insertion must finish rather than
    // keep shifting them. Their order relative to each other is left open.
    EXPECT_EQ(order[0], &gTwoBefore);
}

TEST(EngineModuleManager, OverriddenModuleIsReplacedOnce)
{
    Vector<Module*> order;
    EngineModuleManager::insertInOrder(Module::ModeInitialize, order, &gReplaced);
    // Replaced is already in the list when its overrider arrives. The list must end with one
    // entry, not two.
    EngineModuleManager::insertInOrder(Module::ModeInitialize, order, &gReplacer);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], &gReplacer);
}

TEST(EngineModuleManager, MissingDependencyIsReportedAndOrderingGoesOn)
{
    testing::internal::CaptureStderr();
    Vector<Module*> order = EngineModuleManager::computeOrder(Module::ModeInitialize);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("[EngineModuleManager] Module init of 'NeedsMissing' depends on module 'Missing' which "
                 "does not exist\n"),
        std::string::npos);
    EXPECT_GE(indexOf(order, "NeedsMissing"), 0);
}

TEST(EngineModuleManager, CyclesAreReportedAndBroken)
{
    testing::internal::CaptureStderr();
    Vector<Module*> initOrder = EngineModuleManager::computeOrder(Module::ModeInitialize);
    Vector<Module*> shutdownOrder = EngineModuleManager::computeOrder(Module::ModeShutdown);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[EngineModuleManager] Module 'CycleB' must come before itself in the init order (a "
                       "dependency cycle through 'CycleA')\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("must come before itself in the shutdown order"), std::string::npos) << err;
    EXPECT_GE(indexOf(initOrder, "CycleA"), 0);
    EXPECT_GE(indexOf(initOrder, "CycleB"), 0);
    EXPECT_GE(indexOf(shutdownOrder, "LoopX"), 0);
    EXPECT_GE(indexOf(shutdownOrder, "LoopY"), 0);
    // Every module appears exactly once.
    std::uint32_t count = 0;
    for (Module* module = Module::getFirst(); module; module = module->getNext())
        ++count;
    // The count runs over the whole list, engine modules included. The 1 stands for Replaced, so a
    // further Override on another registered module would change this number.
    EXPECT_EQ(initOrder.size(), count - 1); // the replaced module never enters
    // LoopY declares that it comes before LoopX, yet this is false: the question is answered from
    // LoopX's own declarations, and those contain just a "before".
    EXPECT_FALSE(gLoopX.mustRunAfter(&gLoopY, Module::ModeShutdown));
    EXPECT_TRUE(gLoopX.mustRunBefore(&gLoopY, Module::ModeShutdown));
}

TEST(EngineModuleManager, InitializesAndShutsDownEachModuleOnce)
{
    gEvents.clear();
    gProcessInitCalled = false;
    // Registered before the start, so that the callback is in place when the modules are
    // initialized.
    Process::notifyInit(&onProcessInit);
    testing::internal::CaptureStderr();
    EngineModuleManager::initializeSystem();
    // The second call must do nothing; the counts of 1 below would otherwise be 2.
    EngineModuleManager::initializeSystem();
    testing::internal::GetCapturedStderr();
    // Process signals outlive the test, so the callback is taken off again.
    Process::initSignal().removeDelegate(&onProcessInit);

    EXPECT_TRUE(gProcessInitCalled);
    EXPECT_EQ(eventCount("init Replacer"), 1);
    EXPECT_EQ(eventCount("init Replaced"), 0);
    EXPECT_EQ(eventCount("init OrderA"), 1);
    EXPECT_LT(eventIndex("init OrderB"), eventIndex("init OrderA"));
    EXPECT_TRUE(gOrderA.isInitialized());
    EXPECT_FALSE(gReplaced.isInitialized());

    // Drops the init entries, so the indices and counts below refer to shutdown alone.
    gEvents.clear();
    testing::internal::CaptureStderr();
    EngineModuleManager::shutdownSystem();
    EngineModuleManager::shutdownSystem();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(eventCount("shutdown OrderD"), 1);
    EXPECT_EQ(eventCount("shutdown Replaced"), 0);
    // Holds because OrderD declares a shutdown "before" on OrderC, separate from its "after" for
    // initialization.
    EXPECT_LT(eventIndex("shutdown OrderD"), eventIndex("shutdown OrderC"));
    EXPECT_FALSE(gOrderA.isInitialized());
}
