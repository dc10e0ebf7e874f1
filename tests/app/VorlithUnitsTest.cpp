// Animation schemes, dodge variations and the unit datablock as a script
// reaches them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/tsShapeFixture.h"

namespace fs = std::filesystem;

// Covers three script entry points in one run: loading animation schemes, registering dodge
// variations and reading back a unit datablock. Two of the calls are meant to fail with a warning,
// and the run must still reach quit() and exit with status 0.
TEST(VorlithUnits, AScriptLoadsSchemesRegistersDodgesAndDefinesAUnitDatablock)
{
    const fs::path folder = test::freshFolder("vorlith_units");
    const fs::path scripts = folder / "scripts";
    // The datablock's "./art/body.dts" is relative to the script, so the shape has to sit under
    // scripts/ beside run.cs. ASSERT ends the test here if the shape cannot be written, before the
    // program is started.
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    // The scheme "default" has a matching function AnimScheme_default, while "nowhere" has none
    // and so draws the warning expected below. Only runSpeed is set on the datablock.
    test::writeFile(
        scripts / "run.cs",
        "function AnimScheme_default(%state) { return \"v\" @ %state; }\n"
        "loadAnimScheme(\"default\");\n"
        "loadAnimScheme(\"nowhere\");\n"
        "addDodgeAnimVariations(\"anim_sword\", \"1 2\", \"\", \"3\", \"4\");\n"
        "datablock RTSUnitData(RunUnitData) { shapeFile = \"./art/body.dts\"; runSpeed = 4.25; };\n"
        "echo(\"class \" @ RunUnitData.getClassName());\n"
        "echo(\"speeds \" @ RunUnitData.walkSpeed SPC RunUnitData.runSpeed SPC RunUnitData.sneakSpeed "
        "SPC RunUnitData.flySpeed SPC RunUnitData.pushedSpeed SPC RunUnitData.rotSpeed);\n"
        "echo(\"speed \" @ $pref::Video::animationSpeed SPC $pref::Video::combatAnimationSpeed);\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"class RTSUnitData", "speeds 2 4.25 1.5 5 2.5 0.261799", "speed 1 1",
          "Warning: CAnimationSystem::loadScheme - failed to load anim scheme for nowhere.",
          "Warning: caddDodgeAnimVariations::parseList - parsing error: no variations found for "
          "[anim_sword]."})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}

// A unit made by script alone has no character behind it. Its methods must then warn or return an
// empty answer, and the script must carry on to the next call.
TEST(VorlithUnits, AScriptCallsTheUnitsMethodsOnAUnitWithoutACharacter)
{
    const fs::path folder = test::freshFolder("vorlith_unit_methods");
    const fs::path scripts = folder / "scripts";
    ASSERT_TRUE(test::writeSampleShapeFile((scripts / "art/body.dts").string()));
    // Results are echoed inside square brackets so that an empty one still gives a definite line
    // to look for, such as "picked []".
    test::writeFile(
        scripts / "run.cs",
        "datablock RTSUnitData(MethodUnitData) { shapeFile = \"./art/body.dts\"; };\n"
        "%unit = new RTSUnit(Lonely) { dataBlock = MethodUnitData; };\n"
        "Lonely.addAiCommand(\"TypeIdle\");\n"
        "Lonely.addAiSignal(\"go\");\n"
        "echo(\"civil ai \" @ Lonely.getCivilAi());\n"
        "echo(\"near [\" @ Lonely.getCharsWithinDist(5) @ \"] \" @ Lonely.isAnyCharWithinDist(5));\n"
        "echo(\"closest [\" @ Lonely.findClosestInteractiveObject(\"well\") @ \"]\");\n"
        "Lonely.pickUpObject(\"jug\");\n"
        "echo(\"picked [\" @ Lonely.getPickedObject() @ \"]\");\n"
        "Lonely.delete();\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // Without a character the queries answer -1, an empty list, 0 or an empty name.
    for (const char* line :
         {"Warning: cRTSUnitaddAiCommand - can't get a character.",
          "Warning: cRTSUnitaddAiSignal - can't get a character.", "civil ai -1",
          "Warning: cRTSUnitgetCharsWithinDist - can't get a character.", "near [] 0", "closest []",
          "Warning: cRTSUnitpickUpObject - couldn't find a client unit.", "picked []"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
