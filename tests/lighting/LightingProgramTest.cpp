// The lighting script functions and light datablocks from a script run by
// the game program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/programRun.h"
#include "support/tempFolder.h"

// Runs the game program on small scripts and reads the answers from its printed output. Each test
// writes one script into a folder of its own, runs it to its quit(), checks the exit status and
// looks for the echoed lines; the brackets in them make an empty answer visible as []. Tests that
// need a canvas run on a virtual display and skip when there is a reason it cannot be used. Each
// run is a separate process, so script variables and objects do not carry over to the next test.
TEST(LightingProgram, DatablocksAndTheLightManagerFunctions)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_lighting");
    test::writeFile(folder / "lights.cs",
                    "datablock LightAnimData(PulseAnim) { brightnessA = 0; brightnessZ = 1;\n"
                    "   brightnessPeriod = 1; brightnessKeys = \"aza\"; brightnessSmooth = true; };\n"
                    "datablock LightFlareData(SunFlare) { overallScale = 2; elementDist[0] = 0;\n"
                    "   elementDist[1] = 0.5; };\n"
                    "datablock LightDescription(TorchLight) { color = \"1 0.5 0 1\"; range = 8;\n"
                    "   animationType = PulseAnim; flareType = SunFlare; };\n"
                    "echo(\"desc [\" @ TorchLight.animationType.getName() @ \" \" @ "
                    "TorchLight.flareType.getName() @ \" \" @ TorchLight.range @ \"]\");\n"
                    "TorchLight.apply();\n"
                    "echo(\"active [\" @ getActiveLightManager() @ \"]\");\n"
                    "echo(\"set [\" @ setLightManager(\"nope\") @ \"]\");\n"
                    "echo(\"light [\" @ lightScene() @ \"]\");\n"
                    "resetLightManager();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "lights.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "desc [PulseAnim SunFlare 8]")) << run.output;
    // No light manager has been chosen in this run, so the name is empty. The unknown name tried
    // next is answered with 0, and so is the request to light the scene.
    EXPECT_TRUE(test::hasLine(run.output, "active []")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set [0]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "light [0]")) << run.output;
    // Reached after failed checks too, because EXPECT does not end the test.
    std::filesystem::remove_all(folder);
}

TEST(LightingProgram, PlacedLightsAnimateAndRefuseUnknownAnimations)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_light_objects");
    // Nope names no datablock and is tried first, so FlickerAnim shows that a refused animation
    // does not keep the next one from being taken.
    test::writeFile(
        folder / "placed.cs",
        "datablock LightAnimData(FlickerAnim) { brightnessA = 0; brightnessZ = 1;\n"
        "   brightnessPeriod = 1; brightnessKeys = \"az\"; };\n"
        "new PointLight(Lamp) { radius = 7; color = \"1 0.5 0 1\"; };\n"
        "new SpotLight(Beam) { range = 0; outerAngle = 0; innerAngle = 60; };\n"
        "echo(\"lamp [\" @ Lamp.getClassName() @ \" \" @ Lamp.radius @ \" \" @ Lamp.isEnabled @ \"]\");\n"
        "echo(\"beam [\" @ Beam.range @ \" \" @ Beam.outerAngle @ \" \" @ Beam.innerAngle @ \"]\");\n"
        "Lamp.setLightEnabled(false);\n"
        "echo(\"enabled [\" @ Lamp.isEnabled @ \"]\");\n"
        "Lamp.playAnimation(\"Nope\");\n"
        "Lamp.playAnimation(FlickerAnim);\n"
        "echo(\"anim [\" @ Lamp.animationType.getName() @ \"]\");\n"
        "Lamp.pauseAnimation();\n"
        "echo(\"animate [\" @ Lamp.animate @ \"]\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "placed.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "lamp [PointLight 7 1]")) << run.output;
    // Values out of range are adjusted, not refused: a range of 0 becomes 0.05 and an outer angle
    // of 0 becomes 0.01. The inner angle of 60 is held to the outer one, so it ends at 0.01 as
    // well.
    EXPECT_TRUE(test::hasLine(run.output, "beam [0.05 0.01 0.01]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "enabled [0]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "LightBase::playAnimation() - Invalid LightAnimData 'Nope'."))
        << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "anim [FlickerAnim]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "animate [0]")) << run.output;
    std::filesystem::remove_all(folder);
}

TEST(LightingProgram, BasicLightingIsChosenAndSceneLightingNeedsAConnection)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_basic_lighting");
    // onLit is handed to lightScene() as its callback; the echo in it would show if the refused
    // run called it.
    test::writeFile(folder / "basic.cs",
                    "new GuiControlProfile(GuiDefaultProfile);\n"
                    "new GuiControlProfile(GuiTooltipProfile);\n"
                    "new GuiCanvas(Canvas);\n"
                    "new RenderPassManager(DiffuseRenderPassManager);\n"
                    "echo(\"names [\" @ getLightManagerNames() @ \"]\");\n"
                    "echo(\"set [\" @ setLightManager(\"Basic Lighting\") @ \"]\");\n"
                    "echo(\"active [\" @ getActiveLightManager() @ \"]\");\n"
                    "echo(\"fade [\" @ $pref::ProjectedShadow::fadeStartPixelSize @ \"]\");\n"
                    "function onLit() { echo(\"lit\"); }\n"
                    "echo(\"light [\" @ lightScene(\"onLit\", \"loadOnly\") @ \"]\");\n"
                    "quit();\n");
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, "basic.cs");
    // Comes before the status check, so that a machine without a usable display skips the test
    // instead of failing it.
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    // The order of the managers is left open, but a tab follows each name, the last one too.
    EXPECT_TRUE(test::hasLine(run.output, "names [Advanced Lighting\tBasic Lighting\t]") ||
                test::hasLine(run.output, "names [Basic Lighting\tAdvanced Lighting\t]"))
        << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "set [1]")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "active [Basic Lighting]")) << run.output;
    // The script does not set this preference itself; the value is there once Basic Lighting has
    // been chosen.
    EXPECT_TRUE(test::hasLine(run.output, "fade [200]")) << run.output;
    // Choosing a manager is not enough to light the scene: without a connection the call logs this
    // line, answers 0 and leaves the callback uncalled.
    EXPECT_TRUE(test::hasLine(run.output, "SceneLighting:: no GameConnection")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "light [0]")) << run.output;
    EXPECT_FALSE(test::hasLine(run.output, "lit")) << run.output;
    std::filesystem::remove_all(folder);
}

TEST(LightingProgram, AdvancedLightingIsChosenWithItsBinsAndShadowSettings)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_advanced_lighting");
    // The order of these lines matters: the two bin objects are asked for while Advanced Lighting
    // is active, and again after the switch to Basic Lighting, by which time they are gone.
    test::writeFile(
        folder / "advanced.cs",
        "new GuiControlProfile(GuiDefaultProfile);\n"
        "new GuiControlProfile(GuiTooltipProfile);\n"
        "new GuiCanvas(Canvas);\n"
        "new RenderPassManager(DiffuseRenderPassManager);\n"
        "new PointLight(Lamp) { radius = 5; color = \"1 0 0 1\"; };\n"
        "echo(\"set [\" @ setLightManager(\"Advanced Lighting\") @ \"]\");\n"
        "echo(\"active [\" @ getActiveLightManager() @ \"]\");\n"
        "echo(\"bins [\" @ AL_LightBinMgr.getClassName() @ \" \" @ AL_PrePassBin.getClassName() @ "
        "\"]\");\n"
        "echo(\"filter [\" @ $pref::shadows::filterMode @ \"]\");\n"
        "$pref::shadows::filterMode = \"Bogus\";\n"
        "echo(\"bogus [\" @ $pref::shadows::filterMode @ \"]\");\n"
        "echo(\"viz [\" @ setShadowVizLight(\"Lamp\") @ \"]\");\n"
        "echo(\"shadows [\" @ setShadowManager(\"whatever\") @ \"]\");\n"
        "echo(\"basic [\" @ setLightManager(\"Basic Lighting\") @ \"]\");\n"
        "echo(\"gone [\" @ isObject(AL_LightBinMgr) @ isObject(AL_PrePassBin) @ \"]\");\n"
        "quit();\n");
    const test::ProgramRun run = test::runOnVirtualDisplay(folder, "advanced.cs");
    if (const std::string reason = test::virtualDisplaySkipReason(run); !reason.empty())
        GTEST_SKIP() << reason;
    EXPECT_EQ(run.status, 0) << run.output;
    // An unknown filter mode becomes None rather than staying as written. setShadowVizLight()
    // gives nothing to print, and setShadowManager() answers 1 even for a made-up name. The 00 is
    // two isObject() answers joined without a space, one for each bin.
    for (const char* line :
         {"set [1]", "active [Advanced Lighting]", "bins [AdvancedLightBinManager RenderPrePassMgr]",
          "filter [SoftShadowHighQuality]", "bogus [None]", "viz []", "shadows [1]", "basic [1]",
          "gone [00]"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    std::filesystem::remove_all(folder);
}

TEST(LightingProgram, AdvancedLightFieldsOfAPlacedLight)
{
    const std::filesystem::path folder = test::freshFolder("vorlith_light_fields");
    // The fields are read back after the changes, because what is stored can differ from what was
    // written.
    test::writeFile(folder / "fields.cs",
                    "new PointLight(FieldLamp) { radius = 5; shadowType = \"CubeMap\"; };\n"
                    "echo(\"made [\" @ FieldLamp.shadowType @ \" \" @ FieldLamp.texSize @ \"]\");\n"
                    "FieldLamp.shadowType = \"PSSM\";\n"
                    "FieldLamp.texSize = 300;\n"
                    "echo(\"set [\" @ FieldLamp.shadowType @ \" \" @ FieldLamp.texSize @ \"]\");\n"
                    "FieldLamp.texSize = 9000;\n"
                    "echo(\"cap [\" @ FieldLamp.texSize @ \" \" @ FieldLamp.numSplits @ \"]\");\n"
                    "datablock LightDescription(FieldTorch) { range = 3; };\n"
                    "FieldTorch.texSize = 256;\n"
                    "echo(\"desc [\" @ FieldTorch.texSize @ \"]\");\n"
                    "FieldLamp.delete();\n"
                    "quit();\n");
    const test::ProgramRun run = test::runProgram(folder, "fields.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // 512 is the size of a light that was given none. PSSM on a point light turns into
    // DualParaboloidSinglePass, 300 goes up to 512 although 256 is nearer, and 9000 is held at
    // 4096. The 256 written to the LightDescription reads back empty.
    for (const char* line :
         {"made [CubeMap 512]", "set [DualParaboloidSinglePass 512]", "cap [4096 1]", "desc []"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    std::filesystem::remove_all(folder);
}
