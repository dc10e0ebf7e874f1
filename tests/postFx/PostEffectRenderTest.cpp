// A post effect's render on the recorded Direct3D 9 device: the engine
// constants, target sizes, script-set constants and macros, input textures
// and the dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "materials/namedTexTarget.h"
#include "postFxTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Runs effects against a device that records its calls, then checks the pixel constants, draw
// counts and target sizes that came out. The tests create their effects by script in mWorld,
// render them with no scene state and read the results through reg() or the recorded arguments.
// Where a test counts draws it clears the recorded calls first, so that only the render in
// question is counted. Several tests depend on state left by an earlier render, such as a clean
// flag or a built shader, so their steps must stay in order.
class PostEffectRenderTest : public ::testing::Test
{
protected:
    // The image is 256 x 128 so that a swap of width and height shows. The checks here are EXPECT,
    // because a fatal assertion cannot be used in a constructor.
    PostEffectRenderTest()
    {
        EXPECT_TRUE(test::writePng(mWorld.pass.folder.path("t256.png"), 256, 128, ColorI(9, 9, 9, 255)));
        mWorld.shader("PfxConstShader", "pfxConstP.hlsl");
    }

    /// Renders the effect without a render state.
    void render(PostEffect* effect)
    {
        // The handle starts empty and is dropped on return, so a test that needs the output has to
        // call renderEffect itself.
        GFXTexHandle chain;
        effect->renderEffect(nullptr, chain);
    }

    // Reads one four-float pixel shader register as the device last received it; a register that
    // was not set reads as NaN. The tests find the elements of "$arr" in 2 to 4, "$strength" in 5,
    // "$eyePosWorld" in 6 and "$accumTime" in 7.
    std::array<float, 4> reg(std::uint32_t index) const
    {
        return test::pixelRegister(mWorld.pass.device, index);
    }

    test::PostFxWorld mWorld{"pfxrtest"};
};
} // namespace

TEST_F(PostEffectRenderTest, RtParamsMeetDirect3DPixelCentresAndEmptySlotsReadOnes)
{
    mWorld.eval("new PostEffect(PfxRt) { shader = PfxConstShader; texture[0] = \"" +
                mWorld.pass.folder.path("t256.png") + "\"; };");
    PostEffect* effect = test::PostFxWorld::effect("PfxRt");
    mWorld.pass.device.api.clearCalls();
    render(effect);
    ASSERT_TRUE(effect->isValid());
    // One quad, two triangles of a fan.
    EXPECT_EQ(mWorld.pass.device.argsOf("DrawPrimitive").size(), 1u);
    // The offset is half a texel of the input: 0.5 / 256 = 0.001953125 and 0.5 / 128 = 0.00390625.
    // The scale stays 1.
    EXPECT_EQ(reg(0), (std::array<float, 4>{0.001953125f, 0.00390625f, 1.0f, 1.0f}));
    // This register belongs to a slot without a texture. It gets ones and not zeros, so a shader
    // that multiplies by it still works.
    EXPECT_EQ(reg(8), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    // The recorded screen is 64 x 48.
    EXPECT_EQ(reg(1)[0], 64.0f);
    EXPECT_EQ(reg(1)[1], 48.0f);
}

TEST_F(PostEffectRenderTest, WithoutARenderStateOnlyTheAlwaysConstantsAreSet)
{
    // 7 is a marker: a render without a scene state must not overwrite this variable, so the same
    // text is expected at the end.
    Con::setVariableText("$Param::NearDist", "7");
    // The time is given in milliseconds and reaches the shader in seconds: 1500 becomes 1.5.
    mWorld.pass.world.manager.updateTime(1500);
    mWorld.eval("new PostEffect(PfxNoState) { shader = PfxConstShader; };");
    render(test::PostFxWorld::effect("PfxNoState"));
    // "$eyePosWorld" needs a render state; "$accumTime" is always set.
    EXPECT_TRUE(std::isnan(reg(6)[0]));
    EXPECT_EQ(reg(7)[0], 1.5f);
    EXPECT_EQ(std::string(Con::getVariableText("$Param::NearDist")), "7");
}

TEST_F(PostEffectRenderTest, TargetSizeFromScaleAndSizeFields)
{
    // The scale applies to the first input, or to the 64 x 48 screen when there is none: 0.5 gives
    // 32 x 24 for the screen and 128 x 64 for the image. A zero scale still gives one pixel each
    // way, and targetSize is taken as it stands.
    const struct
    {
        const char* fields;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {
        {"targetScale = \"0 0\";", 1, 1},
        {"targetScale = \"0.5 0.5\";", 32, 24},
        {"targetScale = \"0.5 0.5\"; texture[0] = \"T256\";", 128, 64},
        {"targetSize = \"10 3\";", 10, 3},
    };
    std::int32_t n = 0;
    for (const auto& c : cases)
    {
        std::string fields = c.fields;
        // T256 marks where the image path goes, as the path is only known at run time. Cases
        // without the mark are left alone.
        const std::size_t at = fields.find("T256");
        if (at != std::string::npos)
            fields.replace(at, 4, mWorld.pass.folder.path("t256.png"));
        // A name of its own for each case makes the lookup below find this case's effect and not
        // an earlier one.
        const std::string name = "PfxSize" + std::to_string(n++);
        // The spelling "$OutTex" differs in case from the "$outTex" used elsewhere and must work
        // the same.
        mWorld.eval("new PostEffect(" + name + ") { shader = PfxConstShader; target = \"$OutTex\"; " +
                    fields + " };");
        PostEffect* effect = test::PostFxWorld::effect(name.c_str());
        GFXTexHandle chain;
        effect->renderEffect(nullptr, chain);
        ASSERT_FALSE(chain.isNull()) << c.fields;
        EXPECT_EQ(chain->getWidth(), c.width) << c.fields;
        EXPECT_EQ(chain->getHeight(), c.height) << c.fields;
        // An unnamed output lives in the chain only.
        EXPECT_EQ(effect->getTargetTexture(), nullptr);
    }
}

TEST_F(PostEffectRenderTest, AHugeTargetSizeDrawsNothing)
{
    mWorld.eval("new PostEffect(PfxHuge) { shader = PfxConstShader; target = \"$outTex\"; "
                "targetSize = \"100000 100000\"; };");
    // Capturing starts after the effect is created, so an error found here comes from the render.
    test::LogCapture log;
    mWorld.pass.device.api.clearCalls();
    GFXTexHandle chain;
    test::PostFxWorld::effect("PfxHuge")->renderEffect(nullptr, chain);
    EXPECT_TRUE(chain.isNull());
    EXPECT_TRUE(mWorld.pass.device.argsOf("DrawPrimitive").empty());
    bool reported = false;
    // Only the level is checked, not the wording: the failure must be reported as an error and not
    // pass silently.
    for (const test::LoggedLine& line : log.lines())
        reported |= line.level == ConsoleLogEntry::Error;
    EXPECT_TRUE(reported);
}

TEST_F(PostEffectRenderTest, ScriptConstantsParseOnceAfterEachChange)
{
    mWorld.eval("new PostEffect(PfxConsts) { shader = PfxConstShader; };");
    PostEffect* effect = test::PostFxWorld::effect("PfxConsts");
    // Looks the entry up at each call, so it shows the flag as it stands. It may only be called
    // once "$strength" has been set.
    auto dirty = [&] { return effect->getScriptConsts().at("$strength").dirty; };
    mWorld.eval("PfxConsts.setShaderConst(\"$strength\", \"3.0\");");
    render(effect);
    EXPECT_EQ(reg(5)[0], 3.0f);
    EXPECT_FALSE(dirty());
    // The same text again leaves the constant clean, so there is nothing to parse at the next
    // draw.
    mWorld.eval("PfxConsts.setShaderConst(\"$strength\", \"3.0\");");
    EXPECT_FALSE(dirty());
    // The comparison is by text, not by value: "3" equals "3.0" as a number but still marks the
    // constant as changed.
    mWorld.eval("PfxConsts.setShaderConst(\"$strength\", \"3\");");
    EXPECT_TRUE(dirty());
    render(effect);
    EXPECT_FALSE(dirty());

    // Array elements from tab-separated groups; missing or bad units are zeros.
    const struct
    {
        std::string text;
        std::array<float, 4> second;
        std::array<float, 4> third;
    } cases[] = {
        {"1 2 3 4\t5 6 7 8\t9 10 11 12", {5, 6, 7, 8}, {9, 10, 11, 12}},
        {"1 2 3 4\t5 6 7 8", {5, 6, 7, 8}, {0, 0, 0, 0}},
        {"1 2 3 4\tx y z w\t1 2", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"1 2 3 4\t" + std::string(5000, '7') + "\t1 1 1 1", {0, 0, 0, 0}, {1, 1, 1, 1}},
    };
    // One effect and one constant serve all the cases, so leftovers would show: after 9 10 11 12
    // in the third element, the next text has only two groups and must bring that element back to
    // zeros.
    for (const auto& c : cases)
    {
        effect->setShaderConst("$arr", c.text.c_str());
        render(effect);
        EXPECT_EQ(reg(2), (std::array<float, 4>{1, 2, 3, 4})) << c.text.substr(0, 40);
        EXPECT_EQ(reg(3), c.second) << c.text.substr(0, 40);
        // A bad or overlong group costs only its own element: after the 5000 digits the third
        // group is still read in its place.
        EXPECT_EQ(reg(4), c.third) << c.text.substr(0, 40);
    }
}

TEST_F(PostEffectRenderTest, MacrosRebuildOnlyOnChangeAndCompareWithCase)
{
    mWorld.eval("new PostEffect(PfxMacros) { shader = PfxConstShader; };");
    PostEffect* effect = test::PostFxWorld::effect("PfxMacros");
    // The first render builds the shader and clears the flag, which gives the later checks a known
    // start.
    render(effect);
    EXPECT_FALSE(effect->needsShaderRebuild());
    mWorld.eval("PfxMacros.setShaderMacro(\"QUALITY\", \"2\");");
    EXPECT_TRUE(effect->needsShaderRebuild());
    render(effect);
    mWorld.eval("PfxMacros.setShaderMacro(\"QUALITY\", \"2\");");
    EXPECT_FALSE(effect->needsShaderRebuild());
    // Names differ by case, so "quality" becomes a second macro, here with an empty value.
    // Removing a name that is not there leaves the list as it is.
    mWorld.eval("PfxMacros.setShaderMacro(\"quality\"); PfxMacros.removeShaderMacro(\"none\");");
    ASSERT_EQ(effect->getShaderMacros().size(), 2u);
    EXPECT_EQ(effect->getShaderMacros()[1].value, String());
    // Builds with both macros and clears the flag, so the rebuild asked for next is due to the
    // removal alone.
    render(effect);
    mWorld.eval("PfxMacros.removeShaderMacro(\"QUALITY\");");
    EXPECT_TRUE(effect->needsShaderRebuild());
    ASSERT_EQ(effect->getShaderMacros().size(), 1u);
    // Removing the first entry moves the later one down to index 0.
    EXPECT_EQ(effect->getShaderMacros()[0].name, String("quality"));
    render(effect);
    mWorld.eval("PfxMacros.clearShaderMacros();");
    EXPECT_TRUE(effect->needsShaderRebuild());
    EXPECT_TRUE(effect->isValid() || effect->needsShaderRebuild());
}

TEST_F(PostEffectRenderTest, SetTextureOutsideTheSlotsChangesNothing)
{
    // "$inTex" stands for a texture supplied at render time, so slot 0 starts with nothing loaded
    // and a non-null slot can only come from setTexture.
    mWorld.eval("new PostEffect(PfxSetTex) { texture[0] = \"$inTex\"; };");
    PostEffect* effect = test::PostFxWorld::effect("PfxSetTex");
    const std::string path = mWorld.pass.folder.path("t256.png");
    // 8 is the first index past the slots and -1 lies before them.
    for (const char* index : {"8", "-1"})
        mWorld.eval(std::string("PfxSetTex.setTexture(") + index + ", \"" + path + "\");");
    for (std::uint32_t slot = 0; slot < PostEffect::NumTextures; ++slot)
        EXPECT_EQ(effect->getLoadedTexture(slot), nullptr) << slot;
    EXPECT_EQ(mWorld.eval("return PfxSetTex.texture[0];"), "$inTex");
    mWorld.eval("PfxSetTex.setTexture(7, \"" + path + "\");");
    ASSERT_NE(effect->getLoadedTexture(7), nullptr);
    // A path that cannot be loaded empties the slot; the earlier texture does not stay behind.
    mWorld.eval("PfxSetTex.setTexture(7, \"" + mWorld.pass.folder.path("none.png") + "\");");
    EXPECT_EQ(effect->getLoadedTexture(7), nullptr);
}

TEST_F(PostEffectRenderTest, WithoutADisassemblyNothingIsDumped)
{
    mWorld.eval("new PostEffect(PfxDumps) { shader = PfxConstShader; };");
    // No shader yet: nothing to dump.
    EXPECT_EQ(mWorld.eval("return PfxDumps.dumpShaderDisassembly();"), "");
    render(test::PostFxWorld::effect("PfxDumps"));

    // The device's shaders give no disassembly: no file, and the empty answer.
    const Quenor::Path cwd = Quenor::FS::getCwd();
    // Points the working folder at the test's own folder, so a dump would land where the next
    // check looks for it.
    ASSERT_TRUE(Quenor::FS::setCwd(Quenor::Path(String(mWorld.pass.folder.path("").c_str()))));
    EXPECT_EQ(mWorld.eval("return PfxDumps.dumpShaderDisassembly();"), "");
    EXPECT_FALSE(std::filesystem::exists(mWorld.pass.folder.native("ShaderDisassembly.txt")));
    (void)Quenor::FS::setCwd(cwd);
}

TEST_F(PostEffectRenderTest, BadRenderTimesAndMissingNamedInputsDrawNothing)
{
    // Both onEnabled functions must exist before their effects are created, because isEnabled =
    // true asks them during creation.
    mWorld.eval("function PfxBadTime::onEnabled(%this) { return true; }"
                "new PostEffect(PfxBadTime) { renderTime = \"Bogus\"; isEnabled = true; };"
                "function PfxNumberTime::onEnabled(%this) { return true; }"
                "new PostEffect(PfxNumberTime) { renderTime = 7; isEnabled = true; };"
                "new PostEffect(PfxNoInput) { shader = PfxConstShader; texture[0] = \"#pfxNothingHere\"; };");
    // Unknown render times read as the first one: bound to a bin of no name,
    // which no bin has.
    for (const char* name : {"PfxBadTime", "PfxNumberTime"})
    {
        EXPECT_EQ(mWorld.eval(std::string("return ") + name + ".renderTime;"), "PFXBeforeBin") << name;
        EXPECT_TRUE(test::PostFxWorld::effect(name)->isEnabled()) << name;
    }
    // Both effects sit in the list for the empty bin name, which shows that a bad render time
    // still registers an effect.
    EXPECT_EQ(PostEffectManager::get()->findBinEffects(PFXBeforeBin, "")->size(), 2u);

    mWorld.pass.device.api.clearCalls();
    PostEffect* effect = test::PostFxWorld::effect("PfxNoInput");
    render(effect);
    // A named input that nobody provides cancels the draw, unlike a slot left empty, which only
    // reads as ones.
    EXPECT_FALSE(effect->isValid());
    EXPECT_TRUE(mWorld.pass.device.argsOf("DrawPrimitive").empty());
}

TEST_F(PostEffectRenderTest, OnDemandEffectsRenderWhenAskedAndNeverRecurse)
{
    // The effect's own output is its input: asked for it while rendering, it
    // answers the texture it has.
    mWorld.eval(
        "new PostEffect(PfxOnDemandSelf) { shader = PfxConstShader; renderTime = \"PFXTexGenOnDemand\"; "
        "target = \"#pfxOnDemandSelf\"; texture[0] = \"#pfxOnDemandSelf\"; targetSize = \"8 4\"; };");
    NamedTexTarget* named = NamedTexTarget::lookup("pfxOnDemandSelf");
    ASSERT_NE(named, nullptr);
    mWorld.pass.device.api.clearCalls();
    // Asking the named target for its texture is what starts the render. During it the effect asks
    // for its own target again; the single draw counted below shows that this inner request did
    // not start another.
    GFXTextureObject* texture = named->getTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 8);
    EXPECT_EQ(mWorld.pass.device.argsOf("DrawPrimitive").size(), 1u);
    // Until a rebuild the texture it made answers without drawing again.
    EXPECT_EQ(named->getTexture(0), texture);
    EXPECT_EQ(mWorld.pass.device.argsOf("DrawPrimitive").size(), 1u);
}

TEST_F(PostEffectRenderTest, ReloadRecompilesAKeptShaderAndRebuildsAMissingOne)
{
    // The macro is set on the parent only, so the check after the reload can tell that it was
    // kept.
    mWorld.eval("new PostEffect(PfxReload) { shader = PfxConstShader; "
                "  new PostEffect(PfxReloadChild) { shader = PfxConstShader; }; };"
                "PfxReload.setShaderMacro(\"QUALITY\", \"2\");");
    PostEffect* parent = test::PostFxWorld::effect("PfxReload");
    PostEffect* child = test::PostFxWorld::effect("PfxReloadChild");

    // Neither has drawn yet: a reload only asks for the build.
    mWorld.eval("PfxReload.reload();");
    EXPECT_TRUE(parent->needsShaderRebuild());
    EXPECT_TRUE(child->needsShaderRebuild());
    EXPECT_EQ(parent->getShader(), nullptr);

    render(parent);
    ASSERT_TRUE(parent->isValid());
    ASSERT_TRUE(child->isValid());
    // The raw pointers are kept to compare identity: a reload must keep the same shader objects
    // and raise only their reload keys.
    GFXShader* parentShader = parent->getShader();
    GFXShader* childShader = child->getShader();
    const std::uint32_t parentKey = parentShader->getReloadKey();
    const std::uint32_t childKey = childShader->getReloadKey();
    // Without a block here, the null found after the reload would prove nothing.
    ASSERT_NE(parent->getStateBlock(), nullptr);

    // A compiled shader is recompiled in place, for the members too, and the
    // macros stay.
    mWorld.eval("PfxReload.reload();");
    EXPECT_FALSE(parent->needsShaderRebuild());
    EXPECT_FALSE(child->needsShaderRebuild());
    EXPECT_EQ(parent->getShader(), parentShader);
    EXPECT_GT(parentShader->getReloadKey(), parentKey);
    EXPECT_GT(childShader->getReloadKey(), childKey);
    ASSERT_EQ(parent->getShaderMacros().size(), 1u);
    EXPECT_EQ(parent->getShaderMacros()[0].name, String("QUALITY"));
    EXPECT_EQ(parent->getStateBlock(), nullptr);
    EXPECT_EQ(child->getStateBlock(), nullptr);

    // The state blocks are made again from their data at the next draw.
    render(parent);
    EXPECT_TRUE(parent->isValid());
    EXPECT_EQ(parent->getShader(), parentShader);
    EXPECT_NE(parent->getStateBlock(), nullptr);
}
