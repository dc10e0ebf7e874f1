// Attack definitions and combat profiles as a game's scripts make them, in
// the built program: "vorlith run.cs".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Runs a script that makes two attack constructors, names a wrong weapon class and loads one
// combat profile twice, then checks the lines it prints. The constructors exist right after their
// declaration but are gone when finish() runs 10 ms later, so the script has to leave the program
// running until then: quit() is called only in finish().
TEST(VorlithAttackDefinitions, ScriptsDefineAttacksAndRefuseBadNames)
{
    const fs::path folder = test::freshFolder("vorlith_attack_definitions");
    test::writeFile(folder / "scripts" / "run.cs",
                    "new AttackConstructor(FirstAttack) { nameIndex = 1; tags = \"fast\"; };\n"
                    "new AttackConstructor(SecondAttack) { nameIndex = 2; effects = \"knockdown(1)\"; };\n"
                    "echo(\"constructors \" @ isObject(FirstAttack) SPC isObject(SecondAttack));\n"
                    "setWeaponPassiveEffects(\"dodge\", \"\");\n"
                    "$combat_profile_minRangedDistance = 3;\n"
                    "loadCombatProfile(\"default\");\n"
                    "loadCombatProfile(\"default\");\n"
                    "schedule(10, 0, \"finish\");\n"
                    "function finish() { echo(\"gone \" @ isObject(FirstAttack) SPC isObject(SecondAttack)); "
                    "quit(); }\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // Only the presence of each line is checked, not its order. The second load of "default" is
    // the one that brings the already initialized warning.
    for (const char* line :
         {"constructors 1 1", "gone 0 0", "Warning: csetWeaponPassiveEffects - incorrect weapon class dodge.",
          "Warning: CGC::loadCombatProfile - combat profile default is already initialized"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
