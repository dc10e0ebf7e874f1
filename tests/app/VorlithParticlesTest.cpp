// The particle datablocks and an emitter as a script defines and makes them
// in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Runs one script in the built program under SDL's dummy video driver, so no display is needed,
// and judges the run by its exit status and console text alone. The script sets out-of-range
// values on purpose, then reads the fields back to see what the datablocks kept.
TEST(VorlithParticles, AScriptDefinesParticlesAndMakesAnEmitter)
{
    const fs::path folder = test::freshFolder("vorlith_particles");
    // lifetimeMS 0 is raised to 1, times[2] 0.2 is raised to the 0.5 of times[1], and thetaMax 200
    // is cut to 180. blendStyle is never set, so the script reads its default.
    test::writeFile(
        folder / "scripts" / "run.cs",
        "datablock ParticleData(RunSpark) { lifetimeMS = 0; times[1] = 0.5; times[2] = 0.2; };\n"
        "echo(\"lifetime \" @ RunSpark.lifetimeMS @ \" times \" @ RunSpark.times[2]);\n"
        "datablock ParticleEmitterData(RunSparkEmitter) { thetaMax = 200; particles = \"RunSpark\"; };\n"
        "echo(\"theta \" @ RunSparkEmitter.thetaMax @ \" blend \" @ RunSparkEmitter.blendStyle);\n"
        "%emitter = new ParticleEmitter() { dataBlock = RunSparkEmitter; };\n"
        "echo(\"emitter \" @ %emitter.getClassName() @ \" in cleanup \" @ "
        "ClientMissionCleanup.isMember(%emitter));\n"
        "RunSpark.reload();\n"
        "RunSparkEmitter.reload();\n"
        "resetGlobalParticleWind();\n"
        "echo(\"done\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // "done" shows that both reload() calls and the wind reset without arguments returned.
    for (const char* line :
         {"ParticleData(RunSpark) lifetime < 1 ms", "ParticleData(RunSpark) times[2] < times[1]",
          "lifetime 1 times 0.5", "theta 180 blend ADDITIVE", "emitter ParticleEmitter in cleanup 1", "done"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
