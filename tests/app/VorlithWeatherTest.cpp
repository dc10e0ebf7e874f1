// Lightning, precipitation and splash datablocks and objects as a script
// defines and makes them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Writes a script into a fresh folder, runs the program on it and judges the run by its exit
// status and printed text alone. The script makes each datablock before the object that names it,
// calls the methods of the storm and the rain, then deletes both objects. The echoes between the
// steps mark how far the script came, so a lost line points at the step that failed.
TEST(VorlithWeather, AScriptMakesAStormRainAndASplashDatablock)
{
    const fs::path folder = test::freshFolder("vorlith_weather");
    test::writeFile(
        folder / "scripts" / "run.cs",
        "datablock LightningData(RunStorm) { strikeTextures[0] = \"art/bolt.png\"; };\n"
        "%storm = new Lightning(RunLightning) { dataBlock = RunStorm; strikesPerMinute = 6; };\n"
        "echo(\"lightning \" @ %storm.getClassName() @ \" strikes \" @ %storm.strikesPerMinute);\n"
        "%storm.warningFlashes();\n"
        "%storm.strikeRandomPoint();\n"
        "echo(\"strikes sent\");\n"
        "datablock PrecipitationData(RunRain) { dropsPerSide = 4; };\n"
        "%rain = new Precipitation(RunPrecipitation) { dataBlock = RunRain; numDrops = 300000; };\n"
        "echo(\"drops \" @ %rain.numDrops);\n"
        "%rain.modifyStorm(0.5, 1);\n"
        "%rain.setTurbulence(0.5, 1, 0);\n"
        "%rain.setPercentage(0.25);\n"
        "datablock SplashData(RunSplash) { numSegments = 6; };\n"
        "echo(\"splash \" @ RunSplash.numSegments @ \" \" @ RunSplash.ringLifetime);\n"
        "%storm.delete();\n"
        "%rain.delete();\n"
        "echo(\"done\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // The script asks for 300000 drops and reads back 100000, the top of the allowed range. It
    // leaves ringLifetime unset, so the 1 after the 6 segments is its default.
    for (const char* line :
         {"lightning Lightning strikes 6", "strikes sent", "drops 100000", "splash 6 1", "done"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    // The count out of range is reported as well as cut.
    EXPECT_NE(output.find("invalid value for numDrops: Must be between 1 and 100000"), std::string::npos)
        << output;
    fs::remove_all(folder);
}
