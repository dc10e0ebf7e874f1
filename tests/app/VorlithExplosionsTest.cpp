// Explosion, emitter node and ribbon datablocks, an emitter node and the
// explosion coverage as a script reaches them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

// Most values in the script are out of range or of the wrong kind on purpose. The test checks both
// the warning each one brings and the value read back afterwards, so an input and its expected
// line must change together.
TEST(VorlithExplosions, AScriptDefinesExplosionsNodesAndRibbons)
{
    const fs::path folder = test::freshFolder("vorlith_explosions");
    // RunNodeData is passed to setEmitterDataBlock although it is node data, not emitter data, to
    // show that a refused call keeps the emitter set at creation. The id 999999 stands for an
    // object that does not exist.
    test::writeFile(
        folder / "scripts" / "run.cs",
        "datablock ExplosionData(RunBlast) { debrisThetaMin = 120; debrisThetaMax = 80; delayMS = -5; "
        "delayVariance = 3; };\n"
        "echo(\"theta \" @ RunBlast.debrisThetaMin @ \" delay \" @ RunBlast.delayMS SPC "
        "RunBlast.delayVariance);\n"
        "datablock ParticleData(RunNodeSpark) { lifetimeMS = 500; };\n"
        "datablock ParticleEmitterData(RunNodeEmitter) { particles = \"RunNodeSpark\"; };\n"
        "datablock ParticleEmitterNodeData(RunNodeData) { timeMultiple = 500; };\n"
        "echo(\"multiple \" @ RunNodeData.timeMultiple);\n"
        "%node = new ParticleEmitterNode() { dataBlock = RunNodeData; emitter = RunNodeEmitter; };\n"
        "echo(\"node \" @ %node.getClassName() @ \" active \" @ %node.active);\n"
        "%node.setActive(false);\n"
        "%node.setEmitterDataBlock(RunNodeData);\n"
        "echo(\"node active \" @ %node.active @ \" emitter \" @ %node.emitter.getName());\n"
        "datablock RibbonData(RunTrail) { ribbonLength = 10; };\n"
        "datablock RibbonNodeData(RunTrailNode) {};\n"
        "%trail = new RibbonNode() { dataBlock = RunTrailNode; ribbon = RunTrail; };\n"
        "echo(\"trail \" @ %trail.getClassName() @ \" ribbon \" @ %trail.ribbon.getName());\n"
        "echo(\"coverage \" @ calcExplosionCoverage(\"0 0 0\", 999999, 0));\n"
        "%blast = new Explosion() { dataBlock = RunBlast; position = \"0 0 1\"; };\n"
        "echo(\"blast made \" @ isObject(%blast));\n"
        "echo(\"done\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "scripts/run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    // Each line is looked for on its own, so their order is not checked. The minimum theta of 120
    // comes down to the maximum, 80; the delay of -5 rises to 0 and its variance of 3 ends at 0 as
    // well; the time multiple of 500 is cut to 100. Coverage for the unknown object is 1, and
    // isObject gives 0 for the explosion made with new.
    for (const char* line :
         {"ExplosionData(RunBlast) debrisThetaMin > debrisThetaMax", "ExplosionData(RunBlast) delayMS < 0",
          "theta 80 delay 0 0",
          "ParticleEmitterNodeData::onAdd(RunNodeData): timeMultiple must be between 0.01 and 100",
          "multiple 100", "node ParticleEmitterNode active 1",
          "ParticleEmitterData datablock could not be found when calling setEmitterDataBlock in "
          "particleEmitterNode.",
          "node active 0 emitter RunNodeEmitter", "trail RibbonNode ribbon RunTrail",
          "calcExplosionCoverage: couldn't find object: 999999", "coverage 1", "blast made 0", "done"})
        EXPECT_TRUE(test::hasLine(output, line)) << line << "\n" << output;
    fs::remove_all(folder);
}
