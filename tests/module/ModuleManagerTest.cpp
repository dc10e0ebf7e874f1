/*
 * Checks the life of module definitions in the manager: scanning and refusing them, finding them,
 * loading and unloading by group or by id, and telling listeners. Tests write small module
 * folders, scan them, and drive the manager mostly through its script methods. The modules'
 * scripts and the listeners leave traces in script variables, which show the order of events.
 * Several tests share one tree of modules A, B and two versions of C, where A needs C, so the
 * expected orders and load counts follow from that tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "module/moduleManager.h"
#include "module/moduleTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
namespace fs = std::filesystem;

/// Records the native notifications in order.
class RecordingListener : public SimObject, public ModuleCallbacks
{
public:
    // Besides the event, this adds "native " to a script variable that a script listener can add
    // to as well. The text then shows which of the two was called first.
    void onModulePreLoad(ModuleDefinition* definition) override
    {
        record("pre-load", definition);
        Con::setVariableText("$listenerOrder",
                             (std::string(Con::getVariableText("$listenerOrder")) + "native ").c_str());
    }
    void onModulePostLoad(ModuleDefinition* definition) override { record("post-load", definition); }
    void onModulePreUnload(ModuleDefinition* definition) override { record("pre-unload", definition); }
    void onModulePostUnload(ModuleDefinition* definition) override { record("post-unload", definition); }

    std::vector<std::string> mEvents;

private:
    // Writes an event as its name, the id and the version, for example "pre-load C/2", so a whole
    // sequence can be compared as one list.
    void record(const char* what, ModuleDefinition* definition)
    {
        mEvents.push_back(std::string(what) + " " + definition->getModuleId().c_str() + "/" +
                          std::to_string(definition->getVersionId()));
    }
};

// The members provide the drive, script engine and kernel before SetUp() runs and last until
// TearDown() is over, so the manager is created and deleted while they exist.
class ModuleManagerTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    fs::path mRoot = test::freshFolder("modulemanager");
    ModuleManager* mManager = nullptr;

    void SetUp() override
    {
        mManager = new ModuleManager;
        ASSERT_TRUE(mManager->addToSim());
        mManager->setEchoInfo(false);
    }
    void TearDown() override
    {
        // A test may delete the manager itself; it must then set the pointer to null, or the
        // object would be deleted twice.
        if (mManager)
            mManager->deleteObject();
        fs::remove_all(mRoot);
    }

    // The native path without a drive, as the file helpers and the scan take it.
    std::string root(const std::string& relative = "") const { return (mRoot / relative).string(); }
    /// The engine's spelling of a native path, with its drive.
    std::string full(const std::string& relative = "") const { return "c:" + root(relative); }

    /// A module folder with its definition and, when given, its script.
    void module(const std::string& folder, const std::string& attributes, const std::string& script = "")
    {
        std::string all = attributes;
        if (!script.empty())
        {
            // The attribute and the file go together: without a script neither is written, and the
            // module loads with nothing to run.
            all += " ScriptFile=\"main.cs\"";
            test::writeFile(mRoot / folder / "main.cs", script);
        }
        test::writeModule(mRoot / folder / "module.vrix", all);
    }

    // Goes through the script method, so the result is the text "1" or "0". The flag limits the
    // scan to the folder itself.
    std::string scan(const std::string& folder, bool rootOnly = false)
    {
        return test::callMethod(mManager, {"scanModules", root(folder), rootOnly ? "1" : "0"});
    }

    // The ids of the loaded modules, each followed by a blank; the text is empty when nothing is
    // loaded.
    std::string loadedIds() { return mManager->findModules(true).c_str(); }

    /// A, B in group G (A depends on C), C at versions 1 and 2 in group H.
    void standardTree()
    {
        // Each run adds the id and version to $order, so loading C at version 2 and then A at
        // version 1 gives "C2 A1 ".
        const std::string script = "$order = $order @ $CurrentModuleId @ $CurrentModuleVersion @ \" \";\n";
        // "C=*" accepts any version of C and normally resolves to the highest one, 2. A is the one
        // module with create and destroy functions, so $created and $destroyed tell about A alone.
        module("A",
               "ModuleId=\"A\" VersionId=\"1\" Group=\"G\" Dependencies=\"C=*\" CreateFunction=\"create\" "
               "DestroyFunction=\"destroy\"",
               script + "function A::create(%this) { $created = $created @ \"A\"; }\n"
                        "function A::destroy(%this) { $destroyed = $destroyed @ \"A\"; }\n");
        module("B", "ModuleId=\"B\" VersionId=\"1\" Group=\"G\"", script);
        // C is in group H, so loading group G brings it in solely as a dependency of A.
        module("C1", "ModuleId=\"C\" VersionId=\"1\" Group=\"H\"", script);
        module("C2", "ModuleId=\"C\" VersionId=\"2\" Group=\"H\"", script);
        // Separate scans fix the registration order.
        for (const char* folder : {"A", "B", "C1", "C2"})
            ASSERT_EQ(scan(folder), "1");
    }

    // Gives "?" for a definition that is not registered, so a comparison fails with readable text
    // instead of following a null pointer.
    std::string idOf(const char* moduleId, std::uint32_t version)
    {
        ModuleDefinition* definition = mManager->lookupModule(moduleId, version);
        return definition ? definition->getIdString() : "?";
    }
};
} // namespace

TEST_F(ModuleManagerTest, ScanFindsDefinitionFilesByTheirEnding)
{
    module("A", "ModuleId=\"A\" VersionId=\"1\"");
    test::writeModule(mRoot / "A" / "sub" / "Foo.MODULE.VRIX", "ModuleId=\"Foo\" VersionId=\"1\"");
    // The root-only scan must leave out the definition in "sub". The full scan below meets A a
    // second time and still succeeds.
    ASSERT_EQ(scan("A", true), "1");
    EXPECT_NE(mManager->lookupModule("A", 1), nullptr);
    EXPECT_EQ(mManager->lookupModule("Foo", 1), nullptr);
    ASSERT_EQ(scan("A"), "1");
    // Both the file ending and the module id are matched without regard to case, while the fields
    // keep the spelling that was written.
    ModuleDefinition* foo = mManager->lookupModule("foo", 1);
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(test::field(foo, "ModuleFile"), "Foo.MODULE.VRIX");
    // The signature joins id, version and build; no build is given here, so it ends in 0.
    EXPECT_EQ(test::field(foo, "Signature"), "Foo_1_0");
    EXPECT_EQ(test::field(foo, "ModulePath"), full("A/sub"));
    EXPECT_EQ(test::callMethod(foo, {"getModuleManager"}), mManager->getIdString());
}

TEST_F(ModuleManagerTest, ScanRefusesBadDefinitionsWithTheirWarningsAndGoesOn)
{
    struct Case
    {
        // The warning holds one '%' where the path of the scanned folder belongs. It is filled in
        // later, because the scratch folder is known only at run time.
        const char* folder;
        const char* content;
        const char* warning;
    };
    const std::string base = root();
    const Case cases[] = {
        {"disabled", "<ModuleDefinition ModuleId=\"D\" VersionId=\"1\" Enabled=\"false\" />",
         "Module Manager: Found module: '%/disabled/module.vrix' but it is disabled."},
        {"noid", "<ModuleDefinition VersionId=\"1\" />",
         "Module Manager: Found module: '%/noid/module.vrix' but it has an unspecified module Id."},
        {"version0", "<ModuleDefinition ModuleId=\"V\" />",
         "Module Manager: Found Manager: Registering module: '%/version0/module.vrix' but it has an invalid "
         "Version Id of '0'."},
        {"other", "<ScriptObject />",
         "Module Manager: Failed to read module definition in file "
         "'%/other/module.vrix'."},
        {"garbage", "not xml at all <<<",
         "Module Manager: Failed to read module definition in file "
         "'%/garbage/module.vrix'."},
    };
    for (const Case& item : cases)
        test::writeFile(mRoot / "bad" / item.folder / "module.vrix", item.content);
    // Both folders define Good at version 3, and an id and version pair can be registered once.
    // They share the tree with the bad files to show that a refusal does not end the scan.
    module("bad/good", "ModuleId=\"Good\" VersionId=\"3\"");
    module("bad/z_again", "ModuleId=\"Good\" VersionId=\"3\"");

    test::LogCapture log;
    ASSERT_EQ(scan("bad"), "1");
    for (const Case& item : cases)
    {
        std::string warning = item.warning;
        warning.replace(warning.find('%'), 1, full("bad"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, warning)) << warning;
    }
    // Exactly one definition is left, so neither the bad files nor the second copy got in.
    EXPECT_EQ(mManager->findModules(false), std::string(idOf("Good", 3) + " ").c_str());
    // One of the two copies of Good/3 was refused; which one depends on the listing order.
    bool duplicateWarned = false;
    // Searches for a part of the line, since the path at its start belongs to whichever copy was
    // refused.
    for (const auto& line : log.lines())
        duplicateWarned |=
            line.text.find("but it is already registered as module Id 'Good' at version Id '3'.") !=
            std::string::npos;
    EXPECT_TRUE(duplicateWarned);
}

TEST_F(ModuleManagerTest, ScanOfAMissingPathFailsAndAnEmptyTreeSucceeds)
{
    test::LogCapture log;
    // A path that does not exist is a failure, while a folder without any definitions is scanned
    // with success and registers nothing.
    EXPECT_EQ(scan("missing"), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Module Manager: Failed to scan module directories in path '" + full("missing") + "'."));
    fs::create_directories(mRoot / "empty");
    EXPECT_EQ(scan("empty"), "1");
    EXPECT_EQ(mManager->findModules(false), String());
}

TEST_F(ModuleManagerTest, ExtensionsWithAPeriodOrOver255CharactersAreRefused)
{
    test::LogCapture log;
    EXPECT_EQ(test::callMethod(mManager, {"setModuleExtension", ".vrix"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Module Manager: Failed to set extension as supplied "
                                                       "extension contains an initial period: '.vrix'."));
    // 255 characters is the longest ending allowed, so the two calls test both sides of the limit.
    // The long one is accepted and then replaced by the next call.
    EXPECT_EQ(test::callMethod(mManager, {"setModuleExtension", std::string(256, 'x')}), "0");
    EXPECT_EQ(test::callMethod(mManager, {"setModuleExtension", std::string(255, 'x')}), "1");
    EXPECT_EQ(test::callMethod(mManager, {"setModuleExtension", "mod.vrix"}), "1");
    module("A", "ModuleId=\"A\" VersionId=\"1\"");
    test::writeModule(mRoot / "A" / "x.mod.vrix", "ModuleId=\"X\" VersionId=\"1\"");
    ASSERT_EQ(scan("A"), "1");
    // "module.vrix" does not end in "mod.vrix", so A is no longer found, while "x.mod.vrix" is.
    EXPECT_EQ(mManager->lookupModule("A", 1), nullptr);
    EXPECT_NE(mManager->lookupModule("X", 1), nullptr);
}

TEST_F(ModuleManagerTest, FindModulesListsEveryVersionWithTrailingBlanks)
{
    standardTree();
    // Ids come in the order they were first registered, but versions of one id run from high to
    // low: C2 is listed before C1 although it was scanned later.
    const std::string all = idOf("A", 1) + " " + idOf("B", 1) + " " + idOf("C", 2) + " " + idOf("C", 1) + " ";
    EXPECT_EQ(test::callMethod(mManager, {"findModules"}), all);
    EXPECT_EQ(test::callMethod(mManager, {"findModules", "1"}), "");
    // Leaving out the version does not mean the newest one; nothing is found unless the version is
    // given.
    EXPECT_EQ(test::callMethod(mManager, {"findModule", "C"}), "");
    EXPECT_EQ(test::callMethod(mManager, {"findModule", "C", "1"}), idOf("C", 1));
    // None of these modules has a type, so the empty type matches all of them and "other" matches
    // none.
    EXPECT_EQ(test::callMethod(mManager, {"findModuleTypes", ""}), all);
    EXPECT_EQ(test::callMethod(mManager, {"findModuleTypes", "other"}), "");
}

TEST_F(ModuleManagerTest, LoadGroupLoadsDependenciesFirstAndUnloadsInReverse)
{
    standardTree();
    auto* listener = new RecordingListener;
    ASSERT_TRUE(listener->addToSim());
    // The listener is added twice on purpose of the check below, where each event appears once: a
    // repeated listener is not called twice.
    test::callMethod(mManager, {"addListener", listener->getIdString()});
    test::callMethod(mManager, {"addListener", listener->getIdString()});

    ASSERT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "1");
    // C/2 comes first because A needs it, although it is not in group G. Each module finishes its
    // post-load before the next one starts.
    EXPECT_EQ(listener->mEvents,
              (std::vector<std::string>{"pre-load C/2", "post-load C/2", "pre-load A/1", "post-load A/1",
                                        "pre-load B/1", "post-load B/1"}));
    EXPECT_STREQ(Con::getVariableText("$order"), "C2 A1 B1 ");
    EXPECT_STREQ(Con::getVariableText("$created"), "A");
    // The variable is set while a module's script runs and must not be left holding the last
    // module's id.
    EXPECT_STREQ(Con::getVariableText("$CurrentModuleId"), "");
    EXPECT_EQ(loadedIds(), idOf("A", 1) + " " + idOf("B", 1) + " " + idOf("C", 2) + " ");

    char expanded[1024];
    // While A is loaded its id stands for its folder in paths, so "^A/data" becomes the full path
    // of A followed by "/data".
    ASSERT_TRUE(expandPath(expanded, "^A/data"));
    EXPECT_EQ(std::string(expanded), full("A") + "/data");

    ModuleDefinition* a = mManager->lookupModule("A", 1);
    auto* scopeSet = dynamic_cast<SimSet*>(Sim::lookupObjectById(a->getScopeSet()));
    ASSERT_NE(scopeSet, nullptr);
    EXPECT_STREQ(scopeSet->getName().c_str(), "A");
    auto* member = new ScriptObject;
    ASSERT_TRUE(member->addToSim());
    // Only the id is kept, since the object is to be deleted by the unload and the pointer would
    // then dangle.
    const SimObjectId memberId = member->getId();
    scopeSet->addObject(member);

    // Drops the load events, so the next comparison sees the unload alone.
    listener->mEvents.clear();
    ASSERT_EQ(test::callMethod(mManager, {"unloadGroup", "G"}), "1");
    // The exact reverse of the load: B, then A, then C/2, which stays until the module that needs
    // it is gone.
    EXPECT_EQ(listener->mEvents,
              (std::vector<std::string>{"pre-unload B/1", "post-unload B/1", "pre-unload A/1",
                                        "post-unload A/1", "pre-unload C/2", "post-unload C/2"}));
    EXPECT_STREQ(Con::getVariableText("$destroyed"), "A");
    // Unloading deletes the scope set together with its members, resets the field to 0 and takes
    // away the path name.
    EXPECT_EQ(Sim::lookupObjectById(memberId), nullptr);
    EXPECT_EQ(test::field(a, "ScopeSet"), "0");
    EXPECT_EQ(Con::getPathExpando("A"), nullptr);
    EXPECT_EQ(loadedIds(), "");
    // The manager does not own its listeners, so the test deletes this one.
    listener->deleteObject();
}

TEST_F(ModuleManagerTest, ResolutionFailuresWarnAndLoadNothing)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> modules;
        const char* warning;
    };
    // In the first case X needs Y and Y needs X. In the last, "C=*" would accept any version, but
    // Y pins C to 1 and Z pins it to 2, and no single version satisfies both. A dependency without
    // a fixed version appears as '0' in the warnings.
    const Case cases[] = {
        {"cycle",
         {{"X", "ModuleId=\"X\" VersionId=\"1\" Group=\"Q\" Dependencies=\"Y\""},
          {"Y", "ModuleId=\"Y\" VersionId=\"1\" Group=\"Q\" Dependencies=\"X\""}},
         "Module Manager: A cyclic dependency was detected resolving module Id 'X' at version Id '0' in "
         "group 'Q'."},
        {"missing",
         {{"X", "ModuleId=\"X\" VersionId=\"1\" Group=\"Q\" Dependencies=\"Nowhere=*\""}},
         "Module Manager: A missing module dependency was detected loading module Id 'Nowhere' at version Id "
         "'0' "
         "in group 'Q'."},
        {"pinned",
         {{"X", "ModuleId=\"X\" VersionId=\"1\" Group=\"Q\" Dependencies=\"C=*,Y,Z\""},
          {"Y", "ModuleId=\"Y\" VersionId=\"1\" Group=\"R\" Dependencies=\"C=1\""},
          {"Z", "ModuleId=\"Z\" VersionId=\"1\" Group=\"R\" Dependencies=\"C=2\""},
          {"C1", "ModuleId=\"C\" VersionId=\"1\" Group=\"R\""},
          {"C2", "ModuleId=\"C\" VersionId=\"2\" Group=\"R\""}},
         "Module Manager: A module dependency was detected loading module Id 'C' at version Id '2' in group "
         "'Q' "
         "but an version Id '1' is also required."},
    };
    for (const Case& item : cases)
    {
        // Each case has its own manager, so definitions from one case cannot satisfy or upset the
        // next. Scanning the folders one at a time also fixes the order of registration.
        ModuleManager manager;
        manager.setEchoInfo(false);
        for (const auto& [folder, attributes] : item.modules)
        {
            module(std::string(item.name) + "/" + folder, attributes);
            ASSERT_TRUE(manager.scanModules(root(std::string(item.name) + "/" + folder).c_str()));
        }
        test::LogCapture log;
        EXPECT_FALSE(manager.loadGroup("Q")) << item.name;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, item.warning)) << item.name;
        // Resolution fails before anything is loaded, so there is no half-loaded group to undo,
        // and the group does not count as loaded.
        EXPECT_EQ(manager.findModules(true), String()) << item.name;
        // The group name is passed as a string table entry rather than plain text.
        EXPECT_FALSE(manager.isGroupLoaded(StringTable::get().insert("Q")));
        // Empties the manager before it goes out of scope at the end of this round.
        manager.clearRegistry();
    }
}

TEST_F(ModuleManagerTest, WithoutEnforcementAMissingDependencyIsSkipped)
{
    module("X", "ModuleId=\"X\" VersionId=\"1\" Group=\"Q\" Dependencies=\"Nowhere=*\"");
    ASSERT_EQ(scan("X"), "1");
    // By default a missing dependency stops the load, as the "missing" case above shows. With the
    // field off, X loads without it.
    test::setField(mManager, "EnforceDependencies", "0");
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "Q"}), "1");
    EXPECT_EQ(loadedIds(), idOf("X", 1) + " ");
}

TEST_F(ModuleManagerTest, GroupAndExplicitLoadsEachHoldTheModule)
{
    standardTree();
    ASSERT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "1");
    ModuleDefinition* a = mManager->lookupModule("A", 1);
    ASSERT_EQ(test::callMethod(mManager, {"loadExplicit", "A"}), "1");
    // One hold comes from the group and one from the explicit load. Dependencies are counted too,
    // so C/2 also stands at 2.
    EXPECT_EQ(a->getLoadCount(), 2u);
    EXPECT_EQ(mManager->lookupModule("C", 2)->getLoadCount(), 2u);
    ASSERT_EQ(test::callMethod(mManager, {"unloadGroup", "G"}), "1");
    // The group gives back its hold and 1 remains, so A and C/2 stay loaded until the explicit
    // unload takes the count to 0.
    EXPECT_EQ(a->getLoadCount(), 1u);
    EXPECT_EQ(loadedIds(), idOf("A", 1) + " " + idOf("C", 2) + " ");
    ASSERT_EQ(test::callMethod(mManager, {"unloadExplicit", "A"}), "1");
    EXPECT_EQ(loadedIds(), "");

    test::LogCapture log;
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "1");
    // Loading a group does not nest: the second call is refused and adds no hold.
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Module Manager: Cannot load group 'G' as it is already loaded."));
    // A loaded definition cannot be unregistered; it has to be unloaded first.
    EXPECT_EQ(test::callMethod(mManager, {"unregisterModule", "A", "1"}), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Cannot remove module definition 'A' as it is loaded."));
}

TEST_F(ModuleManagerTest, ExplicitLoadSetsTheAskedIdAndVersionOnly)
{
    standardTree();
    // The script is replaced after the scan and the new text still runs, because it is read at
    // load time. The last part of $seen is 0, as the path variable is not defined during an
    // explicit load.
    test::writeFile(mRoot / "C1" / "main.cs", "$seen = $CurrentModuleId @ \"/\" @ $CurrentModuleVersion @ "
                                              "\"/\" @ isDefined(\"$CurrentModulePath\");");
    ASSERT_EQ(test::callMethod(mManager, {"loadExplicit", "C", "1"}), "1");
    EXPECT_STREQ(Con::getVariableText("$seen"), "C/1/0");
    EXPECT_EQ(loadedIds(), idOf("C", 1) + " ");
    test::LogCapture log;
    // A in group G resolves "C=*" to version 2, but version 1 is loaded. Two versions of one id
    // cannot be loaded together, so the whole group is refused.
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Module Manager: Cannot load module group 'G' as the module Id 'C' at version Id '2' is "
                     "required but the module Id is already loaded but at version Id '1'."));
}

TEST_F(ModuleManagerTest, AFailedScriptStillLoadsWithoutItsCreateCall)
{
    // The text after the function does not parse, so the script fails as a whole and the function
    // in it is not available either.
    module("F", "ModuleId=\"F\" VersionId=\"1\" Group=\"Q\" CreateFunction=\"create\"",
           "function F::create(%this) { $fcreated = 1; }\n this is not a script (");
    ASSERT_EQ(scan("F"), "1");
    test::LogCapture log;
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "Q"}), "1");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Module Manager: Cannot load module group 'Q' as the module Id 'F' at version Id '1' as "
                     "it failed to have the script file '" +
                         full("F") + "/main.cs' loaded."));
    // The create call is skipped, yet the module counts as loaded, so it can be unloaded in the
    // usual way.
    EXPECT_STREQ(Con::getVariableText("$fcreated"), "");
    EXPECT_EQ(loadedIds(), idOf("F", 1) + " ");
}

TEST_F(ModuleManagerTest, ADefinitionDeletedElsewhereLeavesTheRegistry)
{
    standardTree();
    ModuleDefinition* c1 = mManager->lookupModule("C", 1);
    test::LogCapture log;
    // Deletes the definition behind the manager's back. The manager is notified and drops its
    // entry, so it holds no pointer to the deleted object; c1 must not be used after this line.
    c1->deleteObject();
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Module Manager::onDeleteNotify() - Notified of a module definition deletion for module "
                     "Id 'C' of version Id '1' however this should not happen and can cause module database "
                     "corruption."));
    EXPECT_EQ(mManager->lookupModule("C", 1), nullptr);
    // The other version of C and the other ids are still there, in the same order.
    EXPECT_EQ(mManager->findModules(false),
              String((idOf("A", 1) + " " + idOf("B", 1) + " " + idOf("C", 2) + " ").c_str()));
}

TEST_F(ModuleManagerTest, AScopeSetDeletedElsewhereIsNotTouchedAtUnload)
{
    standardTree();
    ASSERT_EQ(test::callMethod(mManager, {"loadExplicit", "B"}), "1");
    ModuleDefinition* b = mManager->lookupModule("B", 1);
    // The definition keeps the id of a set that no longer exists. Unloading has to cope with the
    // failed lookup and still set the id back to 0.
    Sim::lookupObjectById(b->getScopeSet())->deleteObject();
    EXPECT_EQ(test::callMethod(mManager, {"unloadExplicit", "B"}), "1");
    EXPECT_EQ(b->getScopeSet(), 0u);
    EXPECT_EQ(loadedIds(), "");
}

TEST_F(ModuleManagerTest, ClearingEndsWhenAnUnloadCannotResolve)
{
    standardTree();
    ASSERT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "1");
    // A higher version of A's dependency registered after the load makes the
    // group's unload resolve to a version that is not the loaded one.
    module("C3", "ModuleId=\"C\" VersionId=\"3\" Group=\"H\"");
    // Group H is not loaded as a group, so its new definition is accepted even though C/2 is in
    // use.
    ASSERT_EQ(scan("C3"), "1");
    test::LogCapture log;
    // "C=*" now resolves to version 3 while version 2 is loaded, so the unload is refused and
    // group G stays loaded.
    EXPECT_EQ(test::callMethod(mManager, {"unloadGroup", "G"}), "0");
    // Clearing must come to an end even though the group cannot be unloaded by the normal way; the
    // checks below show that definitions, path name and group state are gone all the same.
    mManager->clearRegistry();
    EXPECT_EQ(mManager->findModules(false), String());
    EXPECT_EQ(Con::getPathExpando("C"), nullptr);
    EXPECT_FALSE(mManager->isGroupLoaded(StringTable::get().insert("G")));
}

TEST_F(ModuleManagerTest, UnregisteringTheLastVersionDropsTheModuleId)
{
    standardTree();
    test::LogCapture log;
    // Without a version the call matches nothing, just as the lookup does, and B stays registered.
    EXPECT_EQ(test::callMethod(mManager, {"unregisterModule", "B"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Module Manager: Cannot unregister module Id 'B' as it is not "
                             "registered."));
    EXPECT_EQ(test::callMethod(mManager, {"unregisterModule", "B", "1"}), "1");
    // The entry for the id itself goes with its last version, rather than staying behind empty.
    EXPECT_EQ(mManager->lookupModuleIdEntry(StringTable::get().insert("B")), nullptr);
    ASSERT_EQ(test::callMethod(mManager, {"loadGroup", "G"}), "1");
    // Group G lost its only reference to B and still loads with A and what A needs.
    EXPECT_EQ(loadedIds(), idOf("A", 1) + " " + idOf("C", 2) + " ");
}

TEST_F(ModuleManagerTest, ListenersHearRegistrationsAndBothKindsOfLoadNotice)
{
    auto* listener = new RecordingListener;
    // The name links the object to the script functions declared below under
    // "ModuleNoticeListener::".
    listener->assignName("ModuleNoticeListener");
    ASSERT_TRUE(listener->addToSim());
    Con::evaluateText(
        "function ModuleNoticeListener::onModuleRegister(%this, %id) { $registered = $registered @ "
        "%id.ModuleId @ \" \"; }\n"
        "function ModuleNoticeListener::onModulePreLoad(%this, %id) { $listenerOrder = $listenerOrder "
        "@ \"script:\" @ %id.ModuleId @ \" \"; }\n");
    // Added before the tree is scanned, so the registrations are heard as well; C appears twice,
    // once for each version.
    test::callMethod(mManager, {"addListener", "ModuleNoticeListener"});
    standardTree();
    EXPECT_STREQ(Con::getVariableText("$registered"), "A B C C ");
    ASSERT_EQ(test::callMethod(mManager, {"loadExplicit", "B"}), "1");
    // The native callback of a listener runs before its script callback of the same name.
    EXPECT_STREQ(Con::getVariableText("$listenerOrder"), "native script:B ");

    test::LogCapture log;
    test::callMethod(mManager, {"removeListener", "ModuleNoticeListener"});
    test::callMethod(mManager, {"addListener", "NoSuchListener"});
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "ModuleManager::addNotifications() - Could not find the listener object 'NoSuchListener'."));
    ASSERT_EQ(test::callMethod(mManager, {"unloadExplicit", "B"}), "1");
    // Removed before the unload: only the load was heard.
    EXPECT_EQ(listener->mEvents, (std::vector<std::string>{"pre-load B/1", "post-load B/1"}));
    listener->deleteObject();
}

// A script may delete the manager from a listener or from a module's create
// function: the manager goes, the scan or load stops there, and nothing else
// is deleted.
TEST_F(ModuleManagerTest, AScriptMayDeleteTheManagerInItsCallbacks)
{
    // Each round below makes its own manager under a fixed name, so the one from SetUp() goes
    // first. The null pointer tells TearDown() that there is nothing left to delete.
    mManager->deleteObject();
    mManager = nullptr;
    // The script variable chooses where the deletion happens, so one module and one listener serve
    // all four rounds.
    module("LifeMod", "ModuleId=\"LifeMod\" VersionId=\"1\" Group=\"LifeGroup\" CreateFunction=\"create\"",
           "function LifeMod::create(%this) { if ($lifeDeleteIn $= \"create\") LifeModules.delete(); }");
    Con::evaluateText("function LifeModuleListener::onModuleRegister(%this, %id) {"
                      "  if ($lifeDeleteIn $= \"register\") LifeModules.delete(); }"
                      "function LifeModuleListener::onModulePreLoad(%this, %id) {"
                      "  if ($lifeDeleteIn $= \"preload\") LifeModules.delete(); }"
                      "function LifeModuleListener::onModulePostLoad(%this, %id) {"
                      "  if ($lifeDeleteIn $= \"postload\") LifeModules.delete(); }");
    auto* listener = new ScriptObject;
    listener->assignName("LifeModuleListener");
    ASSERT_TRUE(listener->addToSim());
    // This pointer turns null when its object is deleted, which makes it possible to ask about the
    // listener without touching freed memory.
    const SimObjectPtr<SimObject> listenerAlive(listener);
    for (const char* where : {"register", "preload", "create", "postload"})
    {
        SCOPED_TRACE(where);
        Con::setVariableText("$lifeDeleteIn", where);
        auto* manager = new ModuleManager;
        manager->assignName("LifeModules");
        ASSERT_TRUE(manager->addToSim());
        manager->setEchoInfo(false);
        // The raw pointer cannot show that the object is gone, so the steps below consult this one
        // before each call.
        const SimObjectPtr<ModuleManager> alive(manager);
        test::callMethod(manager, {"addListener", "LifeModuleListener"});
        // In the "register" round the manager goes during the scan, so the load is skipped. In the
        // other three the scan completes and the load is what ends it.
        const std::vector<std::vector<std::string>> steps = {{"scanModules", root()},
                                                             {"loadGroup", "LifeGroup"}};
        for (const std::vector<std::string>& step : steps)
            if (!alive.isNull())
                test::callMethod(manager, step);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(Sim::lookupObject("LifeModules"), nullptr);
        // Deleting the manager must not take its listener along; the same listener is used in the
        // next round.
        EXPECT_FALSE(listenerAlive.isNull());
        // Reached with an object only if the deletion did not happen. Cleaning up here frees the
        // name "LifeModules" for the next round.
        if (ModuleManager* left = alive)
            left->deleteObject();
    }
    listener->deleteObject();
}

TEST_F(ModuleManagerTest, GroupEdgesWarnOrReportWithoutLoading)
{
    module("Dep", "ModuleId=\"Dep\" VersionId=\"1\" Group=\"Old\" Deprecated=\"1\"");
    ASSERT_EQ(scan("Dep"), "1");
    // Echo is switched on, unlike in the other tests, because lines of normal level are checked
    // here too.
    mManager->setEchoInfo(true);
    test::LogCapture log;
    // A group without modules loads with success but is not recorded as loaded, so the unload that
    // follows is refused.
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "Nobody"}), "1");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Normal, "Module Manager: No modules found for module group 'Nobody'."));
    EXPECT_EQ(test::callMethod(mManager, {"unloadGroup", "Nobody"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Module Manager: Cannot unload group 'Nobody' as it is not "
                             "loaded."));
    // Being deprecated does not prevent the load; it only adds the warning.
    EXPECT_EQ(test::callMethod(mManager, {"loadGroup", "Old"}), "1");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Module Manager: Caution: module Id 'Dep' at version Id '1' in "
                             "group 'Old' is deprecated.  You should use a newer version!"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal,
                             "Module Manager: Finish loading '1' module(s) for group 'Old'."));

    // A new definition of a loaded group is refused until the group unloads.
    module("Dep2", "ModuleId=\"Dep\" VersionId=\"2\" Group=\"Old\"");
    // The scan reports success although the definition is refused, so the lookup is what shows the
    // refusal.
    EXPECT_EQ(scan("Dep2"), "1");
    EXPECT_EQ(mManager->lookupModule("Dep", 2), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Module Manager: Found module: '" + full("Dep2") +
                                 "/module.vrix' but it is in a module group 'Old' which has "
                                 "already been loaded."));
    EXPECT_EQ(test::callMethod(mManager, {"unloadGroup", "Old"}), "1");
    // The same scan registers the definition once the group is unloaded.
    EXPECT_EQ(scan("Dep2"), "1");
    EXPECT_NE(mManager->lookupModule("Dep", 2), nullptr);
    mManager->setEchoInfo(false);
}

TEST_F(ModuleManagerTest, ExportsCreateAndRefuseBeforeStartUp)
{
    using Create = ModuleManager* (*)();
    using LoadGroup = test::MethodExport<bool(ModuleManager*, const char16_t*)>;
    // Looks the functions up by their exported names, as a caller outside the engine would. The
    // method export takes its text as UTF-16.
    auto create = test::exportedFunction<Create>("fnModuleManager_create");
    auto loadGroup = LoadGroup("fnModuleManager_loadGroup");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(loadGroup, nullptr);
    for (const char* name :
         {"fnModuleManager_staticGetType", "fnModuleManager_scanModules", "fnModuleManager_copyModule",
          "fnModuleManager_mergeModules", "fnModuleManager_removeListener", "fnModuleMergeDefinition_create",
          "fnModuleMergeDefinition_staticGetType"})
        EXPECT_NE(test::exportedFunction<void*>(name), nullptr) << name;
    ModuleManager* manager = create();
    ASSERT_NE(manager, nullptr);
    // The exported create function returns an object that is already added, so no addToSim() call
    // is needed, only the deletion at the end.
    EXPECT_TRUE(manager->isProperlyAdded());
    test::LogCapture log;
    // The call stops at the start-up check: it returns false and logs an error instead of trying
    // to load the group.
    EXPECT_FALSE(loadGroup(manager, u"G"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling ModuleManager::loadGroup"));
    manager->deleteObject();
}
