// The physics script functions and objects as a script run by the program
// sees them: the program has no physics back-end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

// Calls the physics functions, then makes a force, a shape and a shape datablock, all in one
// script run, and checks the echoed answers and two error messages. Calls that return nothing are
// covered indirectly: the echoes after them appear only if the script got past them.
TEST(VorlithPhysics, ScriptSeesNoBackEnd)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_physics");
    // physicsInit is called with and without its argument, and RadialImpulseEvent::send with none
    // and with three, so both forms must be accepted. The force is attached and then asked,
    // because without a back-end attach must leave it unattached.
    test::writeFile(folder / "physics.cs",
                    "echo(\"present \" @ physicsPluginPresent());\n"
                    "echo(\"init \" @ physicsInit());\n"
                    "echo(\"initx \" @ physicsInit(\"x\"));\n"
                    "echo(\"world \" @ physicsInitWorld(\"server\"));\n"
                    "echo(\"enabled \" @ physicsSimulationEnabled());\n"
                    "echo(\"scale \" @ physicsGetTimeScale());\n"
                    "physicsStoreState();\n"
                    "physicsRestoreState();\n"
                    "physicsDebugDraw(true);\n"
                    "physicsDestroy();\n"
                    "echo(\"single \" @ $Physics::isSinglePlayer);\n"
                    "echo(\"threads \" @ $pref::Physics::threadCount);\n"
                    "%force = new PhysicsForce();\n"
                    "%force.attach(\"0 0 0\", \"0 0 1\", 10);\n"
                    "echo(\"attached \" @ %force.isAttached());\n"
                    "%force.detach(\"1 0 0\");\n"
                    "%force.delete();\n"
                    "RadialImpulseEvent::send();\n"
                    "RadialImpulseEvent::send(\"0 0 0\", -5, 2);\n"
                    "echo(\"pushed\");\n"
                    "%shape = new PhysicsShape();\n"
                    "echo(\"shape \" @ isObject(%shape));\n"
                    "datablock PhysicsShapeData(VorlithPhysicsCrate) { shapeName = \"crate.dts\"; };\n"
                    "echo(\"crate \" @ isObject(VorlithPhysicsCrate));\n");
    // The script never calls quit(): a run without windows ends by itself once nothing is left to
    // wait for.
    const test::ProgramRun run = test::runProgram(folder, "physics.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // "threads 2" is a default, as the script never sets that preference. "shape 0" means the new
    // PhysicsShape did not stay registered, so its id names no object.
    for (const char* line : {"present 0", "init 0", "initx 0", "world 0", "enabled 0", "scale 0", "single 0",
                             "threads 2", "attached 0", "pushed", "shape 0"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // Refusing the shape must also be explained on the console, not just leave a dead id behind.
    EXPECT_NE(run.output.find("PhysicsShape::onAdd - No physics plugin is active!"), std::string::npos)
        << run.output;
    // This message comes from the datablock's preload, a separate path from the shape object's
    // onAdd.
    EXPECT_NE(run.output.find("PhysicsShapeData::preload - No physics plugin is active!"), std::string::npos)
        << run.output;
    std::filesystem::remove_all(folder);
}
