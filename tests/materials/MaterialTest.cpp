/*
 * Creates materials through script and checks them from both sides: the text that script reads
 * back and the members that C++ sees. Each test gets its own material world, whose manager holds
 * the texture mappings, the list of instances and the clock. A typical test declares a material
 * with eval, finds the object by name, then changes a field or moves the clock and compares.
 * Animation needs two steps in order, first updateTime on the manager and then advanceAnimation on
 * the material. Tests that check messages open their log capture before the action that logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/stream/memStream.h"
#include "materialTestSupport.h"
#include "materials/matInstance.h"
#include "materials/material.h"
#include "support/logCapture.h"

namespace
{
// The world is a member, so it stands before a test body runs and goes after it. eval is static
// and reaches the script side without it, but the mapping, clock and instance checks go through
// mWorld.manager.
class MaterialTest : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return test::MaterialWorld::eval(text); }
    test::MaterialWorld mWorld;
};
} // namespace

// The mapping key is the file name without its folders, and looking it up ignores case:
// "art/rock/granite.png" is found as "GRANITE.PNG".
TEST_F(MaterialTest, MapToComesFromTheFirstDiffuseMap)
{
    test::LogCapture log;
    eval("new Material(mtGranite) { diffuseMap[0] = \"art/rock/granite.png\"; };");
    EXPECT_EQ(eval("return mtGranite.mapTo;"), "granite.png");
    EXPECT_EQ(eval("return getMaterialMapping(\"GRANITE.PNG\");"), "mtGranite");

    // {declaration, mapping looked up, expected material}
    struct Case
    {
        const char* declaration;
        const char* texture;
        const char* material;
    };
    // A material without a diffuse map gets no mapping, not even under its own name. One without a
    // name is entered neither under its mapTo nor under its texture. An explicit mapTo wins over
    // the name taken from the diffuse map.
    const Case cases[] = {
        {"new Material(mtBare) { diffuseMap[0] = \"pebble.png\"; };", "pebble.png", "mtBare"},
        {"new Material(mtNothing);", "mtNothing", ""},
        {"new Material() { mapTo = \"mtNoName\"; diffuseMap[0] = \"a/noname.png\"; };", "mtNoName", ""},
        {"new Material() { mapTo = \"mtNoName\"; diffuseMap[0] = \"a/noname.png\"; };", "noname.png", ""},
        {"new Material(mtMapped) { mapTo = \"mtTex\"; diffuseMap[0] = \"a/other.png\"; };", "mtTex",
         "mtMapped"},
    };
    for (const Case& c : cases)
    {
        eval(c.declaration);
        EXPECT_EQ(mWorld.manager.getMapEntry(c.texture), String(c.material)) << c.declaration;
    }
    EXPECT_EQ(eval("return mtNothing.mapTo;"), "");
    // The capture has been open since the start, so this covers all the declarations above,
    // including the unnamed one that is evaluated twice with the same mapTo.
    EXPECT_FALSE(log.contains("Warning, overwriting material for:"));

    // A second material with the same mapTo takes the mapping over.
    eval("new Material(mtMapped2) { mapTo = \"mtTex\"; };");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Warning, overwriting material for: mtTex"));
    EXPECT_EQ(mWorld.manager.getMapEntry("mtTex"), String("mtMapped2"));

    // Every material joins the material set.
    auto* set = mWorld.manager.getMaterialSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(eval("return MaterialSet.isMember(mtGranite);"), "1");
}

TEST_F(MaterialTest, AliasesSetTheirFieldAndAreNeverSaved)
{
    eval("new Material(mtAlias) { diffuseMap[1] = \"keep.png\"; };");
    // An empty value through an alias is ignored, so the real field keeps "keep.png".
    eval("mtAlias.baseTex[1] = \"\";");
    EXPECT_EQ(eval("return mtAlias.diffuseMap[1];"), "keep.png");
    eval("mtAlias.baseTex[1] = \"changed.png\";");
    EXPECT_EQ(eval("return mtAlias.diffuseMap[1];"), "changed.png");
    eval("mtAlias.colorMultiply[2] = \"0.5 0.5 0.5 1\";");
    EXPECT_EQ(eval("return mtAlias.diffuseColor[2];"), "0.5 0.5 0.5 1");
    // The alias passes its index on: only element 2 changed, and its neighbour still has the
    // default.
    EXPECT_EQ(eval("return mtAlias.diffuseColor[1];"), "White");
    eval("mtAlias.bumpTex[0] = \"bump.png\";");
    EXPECT_EQ(eval("return mtAlias.normalMap[0];"), "bump.png");

    auto* material = test::MaterialWorld::find<Material>("mtAlias");
    ASSERT_NE(material, nullptr);
    MemStream stream(4096);
    material->write(stream, 0, 0);
    // The length is passed explicitly, so the text ends where the stream does and not at the end
    // of the 4096-byte buffer.
    const std::string saved(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
    EXPECT_NE(saved.find("diffuseMap[1] = \"changed.png\";"), std::string::npos) << saved;
    EXPECT_NE(saved.find("normalMap[0]"), std::string::npos) << saved;
    // The search runs over the whole saved text, so no file name used in this test may contain the
    // name of an alias.
    for (const char* alias : {"baseTex", "detailTex", "overlayTex", "bumpTex", "envTex", "colorMultiply"})
        EXPECT_EQ(saved.find(alias), std::string::npos) << alias;
}

TEST_F(MaterialTest, AnimationFlagsAsNumbersAndNames)
{
    eval("new Material(mtAnim);");
    // {"animFlags" text, read back, getAnimFlags(0)}
    struct Case
    {
        const char* set;
        const char* stored;
        const char* names;
    };
    // The prefix picks the base: "0x10" is 16, "010" is octal 8, and text that is no number gives
    // 0. The names stand for the bits 1, 2, 4, 8 and 16 in the order of the row for 31, so 5 = 1 +
    // 4 reads as scroll and wave.
    const Case cases[] = {
        {"5", "0x00000005", "$Scroll | $Wave"},
        {"0x10", "0x00000010", "$Sequence"},
        {"010", "0x00000008", "$Scale"},
        {"abc", "0x00000000", ""},
        {"31", "0x0000001f", "$Scroll | $Rotate | $Wave | $Scale | $Sequence"},
        {"2", "0x00000002", "$Rotate"},
    };
    for (const Case& c : cases)
    {
        eval(std::string("mtAnim.animFlags[0] = \"") + c.set + "\";");
        EXPECT_EQ(eval("return mtAnim.animFlags[0];"), c.stored) << c.set;
        EXPECT_EQ(eval("return mtAnim.getAnimFlags(0);"), c.names) << c.set;
    }
    // Stages outside the table answer nothing.
    eval("mtAnim.animFlags[3] = 1;");
    EXPECT_EQ(eval("return mtAnim.getAnimFlags(3);"), "$Scroll");
    // Stage 0 still holds 2 from the last row above. A bad stage that was taken for 0 would
    // therefore answer "$Rotate" and not the empty text.
    for (const char* stage : {"-1", "4", "1000000000", "99999999999999999999", "x"})
        EXPECT_EQ(eval(std::string("return mtAnim.getAnimFlags(\"") + stage + "\");"), "") << stage;
}

TEST_F(MaterialTest, DefaultsAndBlendOps)
{
    eval("new Material(mtDefaults);");
    auto* material = test::MaterialWorld::find<Material>("mtDefaults");
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->castsShadows());
    EXPECT_FALSE(material->castsDynamicShadows());
    EXPECT_TRUE(material->mShowFootprints);
    EXPECT_EQ(material->mAlphaRef, 1);
    EXPECT_EQ(material->mTranslucentBlendOp, Material::LerpAlpha);
    EXPECT_FALSE(material->isDoubleSided());
    EXPECT_FALSE(material->isLightmapped());
    // {field, expected text}
    const std::pair<const char*, const char*> fields[] = {
        {"translucentBlendOp", "LerpAlpha"},
        {"alphaRef", "1"},
        {"castShadows", "1"},
        {"castDynamicShadows", "0"},
        {"showFootprints", "1"},
        {"footstepSoundId", "-1"},
        {"diffuseColor[0]", "White"},
        {"detailScale[3]", "2 2"},
        {"accuStrength[0]", "0.6"},
        {"subSurfaceColor[1]", "1 0.2 0.2 1"},
        {"minnaertConstant[2]", "-1"},
        {"waveType[0]", "Sin"},
        {"specularPower[0]", "8"},
        {"mapTo", ""},
        {"customFootstepSound", ""},
    };
    for (const auto& [field, text] : fields)
        EXPECT_EQ(eval(std::string("return mtDefaults.") + field + ";"), text) << field;

    // {"translucentBlendOp" text, stored, translucent}
    struct Case
    {
        const char* set;
        std::int32_t stored;
        bool translucent;
    };
    // Names match without regard to case. Anything else, a number or an empty text included,
    // stores None and not the default LerpAlpha.
    const Case cases[] = {
        {"Add", Material::Add, true},        {"addalpha", Material::AddAlpha, true},
        {"NoSuchOp", Material::None, false}, {"7", Material::None, false},
        {"", Material::None, false},         {"LerpAlpha", Material::LerpAlpha, true},
    };
    // isTranslucent needs both this flag and a blend op other than None; without the flag the rows
    // expecting true would fail.
    eval("mtDefaults.translucent = true;");
    for (const Case& c : cases)
    {
        eval(std::string("mtDefaults.translucentBlendOp = \"") + c.set + "\";");
        EXPECT_EQ(material->mTranslucentBlendOp, c.stored) << c.set;
        EXPECT_EQ(material->isTranslucent(), c.translucent) << c.set;
    }
    eval("mtDefaults.translucentBlendOp = NoSuchOp;");
    EXPECT_EQ(eval("return mtDefaults.translucentBlendOp;"), "None");
    eval("mtDefaults.waveType[1] = Bumpy;");
    // Unlike the blend op, a wave type has no None to fall to, and an unknown name leaves Sin.
    EXPECT_EQ(eval("return mtDefaults.waveType[1];"), "Sin");
    // One stage is enough to make the whole material lightmapped, even the last.
    eval("mtDefaults.vertLit[3] = true;");
    EXPECT_TRUE(material->isLightmapped());
}

TEST_F(MaterialTest, BlendOpsPastTheTableAreReplacedOnRegistration)
{
    test::LogCapture log;
    // {stored before registration, after}
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {6, 6}, {7, Material::LerpAlpha}, {-1, Material::LerpAlpha}, {0, 0}};
    std::int32_t n = 0;
    for (const auto& [before, after] : cases)
    {
        auto* material = new Material;
        // Written straight to the member, because the script field turns an unknown op into None
        // and would never store 7 or -1. It has to happen before addToSim, where the check takes
        // place.
        material->mTranslucentBlendOp = before;
        // The capture is shared by all cases, so each material needs its own name for its error to
        // be told from the others.
        const std::string name = "mtBlendOp" + std::to_string(n++);
        ASSERT_TRUE(material->addToSim(name.c_str()));
        EXPECT_EQ(material->mTranslucentBlendOp, after) << before;
        // The error must appear exactly when the value was replaced, so the accepted values 0 and
        // 6 also prove that nothing is logged.
        EXPECT_EQ(log.contains(ConsoleLogEntry::Error, "Material - " + name + "(" + material->getIdString() +
                                                           ") - Invalid blend op in material: " + name),
                  before != after)
            << before;
        material->deleteObject();
    }
}

TEST_F(MaterialTest, ARotatingTextureTurnsEvenlyAcrossTheWrap)
{
    eval("new Material(mtTurning) { rotSpeed[0] = 100; };");
    auto* material = test::MaterialWorld::find<Material>("mtTurning");
    ASSERT_NE(material, nullptr);
    // 100 per second in 100 ms steps: every step turns the texture by the
    // same angle, those where the accumulator wraps too (it passes 360 on
    // the way, where a wrap of whole degrees would jump).
    const double step = std::remainder(10.0, 2.0 * std::numbers::pi);
    float previous = material->mRotPos[0];
    for (std::uint32_t ms = 100; ms <= 5000; ms += 100)
    {
        // The clock takes absolute milliseconds, not the length of the step.
        mWorld.manager.updateTime(ms);
        material->advanceAnimation();
        const float now = material->mRotPos[0];
        const double turned = std::remainder(static_cast<double>(now) - previous, 2.0 * std::numbers::pi);
        EXPECT_NEAR(turned, step, 1e-3) << ms;
        previous = now;
    }
}

TEST_F(MaterialTest, AnimationAdvancesOncePerClockStepAndWraps)
{
    eval("new Material(mtScroll) { scrollDir[0] = \"1 0.5\"; scrollSpeed[0] = 1; rotSpeed[1] = 400; "
         "waveFreq[2] = 3.5; };");
    auto* material = test::MaterialWorld::find<Material>("mtScroll");
    ASSERT_NE(material, nullptr);
    mWorld.manager.updateTime(2250);
    material->advanceAnimation();
    // The clock has not moved since the first call, so this one must add nothing. Counted twice,
    // the scroll in y would be 2.25 and wrap to 0.25 instead of 0.125.
    material->advanceAnimation();
    // 2.25 s: scroll 2.25 and 1.125 wrap to 0.25 and 0.125; a turn of 900
    // (radians, as the texture matrix takes it) keeps its angle; 7.875 wave
    // cycles to 0.875.
    EXPECT_NEAR(material->mScrollOffset[0].x, 0.25f, 1e-5f);
    EXPECT_NEAR(material->mScrollOffset[0].y, 0.125f, 1e-5f);
    // Cosine and sine together fix the angle whatever number of whole turns was removed; either
    // one alone would accept a second angle.
    EXPECT_NEAR(std::cos(material->mRotPos[1]), std::cos(900.0), 1e-3);
    EXPECT_NEAR(std::sin(material->mRotPos[1]), std::sin(900.0), 1e-3);
    EXPECT_NEAR(material->mWavePos[2], 0.875f, 1e-5f);
    EXPECT_EQ(material->mLastUpdateTime, 2250u);

    // Hours later the accumulators are still inside one period.
    mWorld.manager.updateTime(2250 + 36000000);
    material->advanceAnimation();
    EXPECT_GE(material->mScrollOffset[0].x, 0.0f);
    EXPECT_LT(material->mScrollOffset[0].x, 1.0f);
    EXPECT_GE(material->mRotPos[1], 0.0f);
    EXPECT_LT(material->mRotPos[1], 2.0f * std::numbers::pi_v<float>);
    EXPECT_LT(material->mWavePos[2], 1.0f);

    // Negative speeds wrap into the period too.
    eval("mtScroll.scrollSpeed[0] = -1;");
    mWorld.manager.updateTime(2250 + 36000000 + 500);
    material->advanceAnimation();
    EXPECT_GE(material->mScrollOffset[0].x, 0.0f);
    EXPECT_LT(material->mScrollOffset[0].x, 1.0f);
}

TEST_F(MaterialTest, InstancesJoinTheManagerAndScriptMethodsReachThem)
{
    eval("new Material(mtInst);");
    auto* material = test::MaterialWorld::find<Material>("mtInst");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(eval("return mtInst.isAutoGenerated();"), "0");
    eval("mtInst.setAutoGenerated(true);");
    EXPECT_TRUE(material->isAutoGenerated());

    // The caller owns the returned instance. Creating it enters it in the manager's list, and
    // destroying it takes it out again, as the end of the test checks.
    std::unique_ptr<BaseMatInstance> instance(material->createMatInstance());
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(mWorld.manager.getInstances().size(), 1u);
    EXPECT_EQ(mWorld.manager.getInstances()[0], instance.get());
    EXPECT_EQ(instance->getMaterial(), material);
    EXPECT_FALSE(static_cast<MatInstance*>(instance.get())->isCustomMaterial());

    test::LogCapture log;
    // The dump works on an instance that was never initialised: init is not called in this test.
    eval("mtInst.dumpInstances();");
    EXPECT_TRUE(log.contains("--------------------- mtInst MatInstances ---------------------"));
    EXPECT_TRUE(log.contains("Material Info for object mtInst - "));
    EXPECT_TRUE(log.contains("---------------------- Dump complete ----------------------"));
    instance.reset();
    EXPECT_TRUE(mWorld.manager.getInstances().empty());
}

TEST_F(MaterialTest, AccumulationFlagsParseAsBools)
{
    eval("new Material(mtAccu);");
    auto* material = test::MaterialWorld::find<Material>("mtAccu");
    ASSERT_NE(material, nullptr);
    // {value, stage, stored}
    const std::tuple<const char*, std::uint32_t, bool> cases[] = {{"true", 0, true}, {"TRUE", 1, true},
                                                                  {"2", 2, true},    {"0", 0, false},
                                                                  {"yes", 3, false}, {"", 1, false}};
    for (const auto& [value, stage, stored] : cases)
    {
        eval("mtAccu.accuEnabled[" + std::to_string(stage) + "] = \"" + value + "\";");
        EXPECT_EQ(material->mAccuEnabled[stage], stored) << value;
    }
    // An element past the stages is refused.
    eval("mtAccu.accuEnabled[9] = true;");
    // What the rows leave behind: stages 0 and 1 were cleared again, 2 was set by "2", and 3 got
    // "yes". The write to element 9 must not have changed any of them.
    const bool expected[Material::MaxStages] = {false, false, true, false};
    for (std::uint32_t stage = 0; stage < Material::MaxStages; ++stage)
        EXPECT_EQ(material->mAccuEnabled[stage], expected[stage]) << stage;
}
