/*
 * Checks a module definition mostly through its script fields and methods, where values go in and
 * come back as text. The tests follow the dependency list from text to entries and back, the lock
 * that stops field changes, and saving to a file. They look at the log as well as the result,
 * since a refused change shows up as a warning. The last test calls the exported engine functions
 * directly.
 */
#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <string>

#include "console/simTestSupport.h"
#include "module/moduleDefinition.h"
#include "module/moduleTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
// Sets up what a definition needs before it can be registered. Members are built from top to
// bottom and destroyed in reverse, so the simulation goes away before the script engine it was
// built after.
class ModuleDefinitionTest : public ::testing::Test
{
protected:
    test::NativeDrive mDrive;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;

    // The caller must delete the result with deleteObject. The check does not stop the test,
    // because a fatal one cannot be used in a function that returns a value.
    ModuleDefinition* make()
    {
        auto* definition = new ModuleDefinition;
        EXPECT_TRUE(definition->addToSim());
        return definition;
    }
};
} // namespace

TEST_F(ModuleDefinitionTest, NewDefinitionHasItsDefaults)
{
    ModuleDefinition* definition = make();
    EXPECT_EQ(test::field(definition, "Dependencies"), "");
    EXPECT_EQ(test::field(definition, "Enabled"), "1");
    EXPECT_EQ(test::field(definition, "VersionId"), "0");
    EXPECT_EQ(test::field(definition, "BuildId"), "0");
    EXPECT_EQ(test::field(definition, "ScopeSet"), "0");
    // Objects are returned to script as numbers, and 0 stands for no manager.
    EXPECT_EQ(test::callMethod(definition, {"getModuleManager"}), "0");
    definition->deleteObject();
}

TEST_F(ModuleDefinitionTest, DependencyTextParsesAndPrintsBack)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<std::string, std::uint32_t>> expected;
        const char* printed;
    };
    // A star, a missing version and text that is not a number all give version 0, which prints as
    // a star. Spaces stay part of the name, as in " B". An empty entry counts at the start or in
    // the middle but not after a last comma, and names may repeat.
    const Case cases[] = {
        {"A=2,B=*,C", {{"A", 2}, {"B", 0}, {"C", 0}}, "A=2,B=*,C=*"},
        {"", {}, ""},
        {"A, B=3", {{"A", 0}, {" B", 3}}, "A=*, B=3"},
        {",A", {{"", 0}, {"A", 0}}, "=*,A=*"},
        {"A,", {{"A", 0}}, "A=*"},
        {"A,,B", {{"A", 0}, {"", 0}, {"B", 0}}, "A=*,=*,B=*"},
        {"A=1,A=2", {{"A", 1}, {"A", 2}}, "A=1,A=2"},
        {"A=x,B=4=5", {{"A", 0}, {"B", 4}}, "A=*,B=4"},
    };
    for (const Case& item : cases)
    {
        ModuleDefinition* definition = make();
        test::setField(definition, "Dependencies", item.text);
        // Stops the test when the count is wrong, since the loop below would otherwise read past
        // the list.
        ASSERT_EQ(definition->getDependencyCount(), item.expected.size()) << item.text;
        for (std::uint32_t i = 0; i < item.expected.size(); ++i)
        {
            EXPECT_STREQ(definition->getDependencies()[i].mModuleId.c_str(), item.expected[i].first.c_str())
                << item.text;
            EXPECT_EQ(definition->getDependencies()[i].mVersionId, item.expected[i].second) << item.text;
        }
        EXPECT_EQ(test::field(definition, "Dependencies"), item.printed) << item.text;
        definition->deleteObject();
    }
}

// The field's setter sees the whole text: 400 entries are far over any fixed buffer.
TEST_F(ModuleDefinitionTest, LongDependencyListIsPrintedWhole)
{
    ModuleDefinition* definition = make();
    std::string text;
    // Versions start at 1 because 0 would print back as a star, and the text could then not match.
    for (int i = 0; i < 400; ++i)
        text += (i ? ",Module" : "Module") + std::to_string(i) + "=" + std::to_string(i + 1);
    ASSERT_GT(text.size(), 5000u);
    test::setField(definition, "Dependencies", text.c_str());
    EXPECT_EQ(definition->getDependencyCount(), 400u);
    EXPECT_EQ(test::field(definition, "Dependencies"), text);
    definition->deleteObject();
}

TEST_F(ModuleDefinitionTest, AddAndRemoveDependenciesIgnoreCase)
{
    ModuleDefinition* definition = make();
    test::LogCapture log;
    // The field accepts the same name twice, while addDependency below refuses a name that is
    // already there, whatever its case or version.
    test::setField(definition, "Dependencies", "Alpha=1,Alpha=2");
    EXPECT_EQ(test::callMethod(definition, {"addDependency", "ALPHA", "3"}), "0");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Could not add dependency of module Id 'Alpha' at version Id '3' as the module Id is "
                     "already a dependency."));
    EXPECT_EQ(test::callMethod(definition, {"addDependency", "Beta", "7"}), "1");
    // Positions count from 0, so the new entry after the two Alphas is at 2. Without an argument
    // the first entry is returned.
    EXPECT_EQ(test::callMethod(definition, {"getDependency", "2"}), "Beta 7");
    EXPECT_EQ(test::callMethod(definition, {"getDependency"}), "Alpha 1");
    // Only the first match is removed, so Alpha at version 2 stays.
    EXPECT_EQ(test::callMethod(definition, {"removeDependency", "alpha"}), "1");
    EXPECT_EQ(test::field(definition, "Dependencies"), "Alpha=2,Beta=7");
    EXPECT_EQ(test::callMethod(definition, {"removeDependency", "Gamma"}), "0");
    EXPECT_TRUE(log.contains(
        ConsoleLogEntry::Warning,
        "Could not remove dependency of module Id 'Gamma' as the module Id is not a dependency."));
    EXPECT_EQ(test::callMethod(definition, {"getDependency", "5"}), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Could not get module dependency '5' as it is out of range."));
    EXPECT_EQ(test::callMethod(definition, {"getDependencyCount"}), "2");
    definition->deleteObject();
}

TEST_F(ModuleDefinitionTest, LockedDefinitionKeepsItsValues)
{
    ModuleDefinition* definition = make();
    test::setField(definition, "Description", "descriptionBeforeTheLock");
    definition->setModuleLocked(true);
    test::LogCapture log;
    test::setField(definition, "Description", "descriptionAfterTheLock");
    EXPECT_EQ(test::field(definition, "Description"), "descriptionBeforeTheLock");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Ignoring changes for locked module definition."));
    // The log is emptied so that the check below sees only what this write produces. ModulePath
    // ignores script writes without a warning, unlike a field stopped by the lock.
    log.clear();
    test::setField(definition, "ModulePath", "/somewhere");
    EXPECT_EQ(test::field(definition, "ModulePath"), "");
    EXPECT_TRUE(log.lines().empty());
    // The lock covers writes to the fields; this direct call still adds the entry.
    EXPECT_TRUE(definition->addDependency("X", 1));
    definition->deleteObject();
}

TEST_F(ModuleDefinitionTest, FlagsAreSeparateAndReadAsNumbers)
{
    ModuleDefinition* definition = make();
    test::setField(definition, "CriticalMerge", "true");
    EXPECT_EQ(test::field(definition, "CriticalMerge"), "1");
    EXPECT_EQ(test::field(definition, "Deprecated"), "0");
    test::setField(definition, "Enabled", "0");
    EXPECT_FALSE(definition->getEnabled());
    // The number is read up to the first character that is not a digit, giving 12.
    test::setField(definition, "VersionId", "12abc");
    EXPECT_EQ(definition->getVersionId(), 12u);
    test::setField(definition, "ModuleId", "MyMod");
    // This compares pointers, not text. It holds because the string table returns one entry for
    // spellings that differ only in case.
    EXPECT_EQ(definition->getModuleId(), StringTable::get().insert("MYMOD"));
    definition->deleteObject();
}

TEST_F(ModuleDefinitionTest, SaveWritesOnlyFieldsAwayFromTheirDefaults)
{
    const auto folder = test::freshFolder("moduledefsave");
    ModuleDefinition* definition = make();
    test::LogCapture log;
    EXPECT_EQ(test::callMethod(definition, {"save"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Save() - Cannot save module definition '' as it does not have a file-path."));

    test::setField(definition, "ModuleId", "Saved");
    test::setField(definition, "CriticalMerge", "1");
    const std::string path = (folder / "module.vrix").string();
    // The path is what the first save lacked. It is set while the definition is still unlocked,
    // and the save then has to work with the lock on.
    definition->setModuleFilePath(path.c_str());
    definition->setModuleLocked(true);
    EXPECT_EQ(test::callMethod(definition, {"save"}), "1");
    const std::string text = test::readText(folder / "module.vrix");
    EXPECT_NE(text.find("ModuleId=\"Saved\""), std::string::npos) << text;
    // VersionId and Group are written even though they still have their default values, unlike the
    // fields checked for absence below.
    EXPECT_NE(text.find("VersionId=\"0\""), std::string::npos) << text;
    EXPECT_NE(text.find("Group=\"\""), std::string::npos) << text;
    // The file holds the flag as true, while reading the field from script gives 1.
    EXPECT_NE(text.find("CriticalMerge=\"true\""), std::string::npos) << text;
    // The equals sign is part of the search, so a name that only begins another or appears inside
    // a value is not mistaken for the field.
    for (const char* absent : {"Enabled", "BuildId", "Deprecated", "Dependencies", "Description", "ScopeSet",
                               "ModulePath", "ModuleFilePath", "Signature"})
        EXPECT_EQ(text.find(std::string(absent) + "="), std::string::npos) << absent << "\n" << text;

    // The lock has to come off first, or the two writes below would be ignored and the second file
    // would match the first.
    definition->setModuleLocked(false);
    test::setField(definition, "Enabled", "false");
    test::setField(definition, "Dependencies", "A=2");
    definition->setModuleLocked(true);
    EXPECT_EQ(test::callMethod(definition, {"save"}), "1");
    const std::string second = test::readText(folder / "module.vrix");
    // A field is written in the spelling its name was first interned with,
    // which another class's "enabled" field may have given; reading ignores
    // the case.
    std::string lowered = second;
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lowered.find("enabled=\"false\""), std::string::npos) << second;
    EXPECT_NE(second.find("Dependencies=\"A=2\""), std::string::npos) << second;
    definition->deleteObject();
    std::filesystem::remove_all(folder);
}

TEST_F(ModuleDefinitionTest, ExportsCreateAndRefuseBeforeStartUp)
{
    using Create = ModuleDefinition* (*)();
    using Save = bool (*)(ModuleDefinition*);
    // The functions are looked up by name and cast to the given type, so the signatures above must
    // match the exports exactly; the compiler cannot check them.
    auto create = test::exportedFunction<Create>("fnModuleDefinition_create");
    auto save = test::exportedFunction<Save>("fnModuleDefinition_save");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(save, nullptr);
    // Only the presence of this export is checked. It is never called, so its type here does not
    // matter.
    ASSERT_NE(test::exportedFunction<void*>("fnModuleDefinition_staticGetType"), nullptr);
    ModuleDefinition* definition = create();
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(definition->isProperlyAdded());
    test::LogCapture log;
    // Creating works before the engine is initialised, but save must refuse and log an error. The
    // definition therefore still exists and has to be deleted below.
    EXPECT_FALSE(save(definition));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "EngineAPI: Engine not initialized when calling "
                                                     "ModuleDefinition::save"));
    definition->deleteObject();
}
