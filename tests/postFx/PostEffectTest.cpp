// Post effects as objects: enabling through their callback, registration
// (textures, named targets, the effect set), members, and the manager's
// lists, signals, back-buffer copy and frame pair, on the recorded
// Direct3D 9 device.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "postFxTestSupport.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
/// The names of the effects rendered, in order.
std::vector<std::string>& renderLog()
{
    // One list for the whole process, created empty at the first call. It outlives each test,
    // which is why the fixture clears it on both sides.
    static std::vector<std::string> sLog;
    return sLog;
}

// Puts a log entry in place of drawing, so the manager's choice and order of effects can be
// checked without shaders or targets.
class LoggingEffect : public PostEffect
{
public:
    void renderEffect(const SceneRenderState*, GFXTexHandle&, const RectI*) override
    {
        renderLog().push_back(getName().c_str());
    }
};

/// A scene render state of the pass type.
struct RenderState
{
    // The state is built from the address of scene, so scene has to stay declared before it:
    // members are initialised in the order of their declaration.
    explicit RenderState(std::int32_t passType) : state(&scene, passType, view()) {}
    static SceneCameraView view()
    {
        // A perspective view of 90 degrees with a square aspect and identity transforms. The tests
        // only need it to be valid, since what they vary is the pass type.
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 250.0f, MatrixF(true));
        return SceneCameraView(RectI(0, 0, 64, 48), frustum, MatrixF(true), MatrixF(true));
    }
    SceneManager scene{true};
    SceneRenderState state;
};

class PostEffectTest : public ::testing::Test
{
protected:
    PostEffectTest() { renderLog().clear(); }
    ~PostEffectTest() override { renderLog().clear(); }

    /// A logging effect of the render time, bin and priority, enabled.
    LoggingEffect* logged(const char* name, PFXRenderTime time, const char* bin, float priority)
    {
        auto* effect = new LoggingEffect;
        // Time, bin and priority are set before enable(), which places the effect in the manager's
        // lists by these values.
        effect->mRenderTime = time;
        effect->mRenderBin = bin;
        effect->mRenderPriority = priority;
        EXPECT_TRUE(effect->addToSim(name));
        // The root group takes the effect, so callers get a borrowed pointer and must not delete
        // it.
        Sim::getRootGroup()->addObject(effect);
        // Defined before enable() is called, because an effect without an onEnabled that answers
        // true stays disabled.
        mWorld.eval(std::string("function ") + name + "::onEnabled(%this) { return true; }");
        effect->enable();
        EXPECT_TRUE(effect->isEnabled()) << name;
        return effect;
    }

    test::PostFxWorld mWorld{"pfxtest"};
};

// Has the signature of the host callback and agrees to every effect, whatever the script says.
bool hostAllows(PostEffect*)
{
    return true;
}
bool hostRefuses(PostEffect*)
{
    return false;
}
} // namespace

// Declared by hand to call the exported C function directly. Passing null removes the host
// callback, so the script is asked again.
extern "C" void set_cbPostEffect_onEnabled(bool (*)(PostEffect*));

TEST_F(PostEffectTest, IsEnabledTextsEnableOrDisable)
{
    mWorld.eval("new PostEffect(PfxEnTexts) {}; function PfxEnTexts::onEnabled(%this) { return true; }");
    PostEffect* effect = test::PostFxWorld::effect("PfxEnTexts");
    ASSERT_NE(effect, nullptr);
    // "true" counts in any case, as do numbers other than zero; "yes" and the empty text do not.
    // The expected values alternate, so each case has to change the state the case before it left.
    const struct
    {
        const char* text;
        bool enabled;
    } cases[] = {{"TRUE", true}, {"false", false}, {"1", true},    {"0", false},
                 {"2.5", true},  {"yes", false},   {"True", true}, {"", false}};
    for (const auto& c : cases)
    {
        mWorld.eval(std::string("PfxEnTexts.isEnabled = \"") + c.text + "\";");
        EXPECT_EQ(effect->isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(mWorld.eval("return PfxEnTexts.isEnabled;"), c.enabled ? "1" : "0") << c.text;
    }
}

TEST_F(PostEffectTest, EnablingNeedsAnOnEnabledThatAnswersTrue)
{
    // isEnabled = true is handled while the object is created, so the two functions come before
    // their effects. PfxNoCallback has none and must stay off.
    mWorld.eval("new PostEffect(PfxNoCallback) { isEnabled = true; };"
                "function PfxYesCallback::onEnabled(%this) { return true; }"
                "new PostEffect(PfxYesCallback) { isEnabled = true; };"
                "function PfxOnDemand::onEnabled(%this) { return true; }"
                "new PostEffect(PfxOnDemand) { renderTime = \"PFXTexGenOnDemand\"; isEnabled = true; };");
    EXPECT_FALSE(test::PostFxWorld::effect("PfxNoCallback")->isEnabled());
    // A toggle tries to enable the effect, meets the same missing callback and answers the state
    // that results.
    EXPECT_EQ(mWorld.eval("return PfxNoCallback.toggle();"), "0");
    EXPECT_TRUE(test::PostFxWorld::effect("PfxYesCallback")->isEnabled());
    // Only PfxYesCallback is listed. It names no render time, so this is also the list an effect
    // joins by default.
    EXPECT_EQ(PostEffectManager::get()->getAfterDiffuseEffects().size(), 1u);
    PostEffect* onDemand = test::PostFxWorld::effect("PfxOnDemand");
    // An on-demand effect refuses to be enabled even though its callback answers true; it renders
    // when its target is asked for.
    onDemand->enable();
    EXPECT_FALSE(onDemand->isEnabled());

    // A host's answer is the only one asked.
    set_cbPostEffect_onEnabled(&hostRefuses);
    // The disable comes first so that the enable has to ask again. The script function would still
    // say true, so the refusal can only be the host's.
    mWorld.eval("PfxYesCallback.disable(); PfxYesCallback.enable();");
    EXPECT_FALSE(test::PostFxWorld::effect("PfxYesCallback")->isEnabled());
    set_cbPostEffect_onEnabled(&hostAllows);
    // This effect has no script callback at all, so the host's yes is enough by itself.
    mWorld.eval("PfxNoCallback.enable();");
    EXPECT_TRUE(test::PostFxWorld::effect("PfxNoCallback")->isEnabled());
    // The callback is not part of the fixture and would go on answering for later tests if it
    // stayed set.
    set_cbPostEffect_onEnabled(nullptr);
}

TEST_F(PostEffectTest, RegistrationLoadsTexturesBesideTheScriptAndJoinsThePfxSet)
{
    // The image is written before the script runs, because textures are loaded while the effect is
    // being registered.
    ASSERT_TRUE(test::writePng(mWorld.pass.folder.path("fx/noise.png"), 4, 4, ColorI(1, 2, 3, 255)));
    mWorld.pass.folder.write(
        "fx/pfx.cs", "new PostEffect(PfxRelTex) { texture[0] = \"noise.png\"; texture[1] = \"$inTex\"; "
                     "texture[2] = \"#pfxNowhere\"; texture[3] = \"missing.png\"; };");
    // Capturing has to start before exec, as the missing file is reported during registration.
    test::LogCapture log;
    mWorld.eval("exec(\"" + mWorld.pass.folder.path("fx/pfx.cs") + "\");");
    PostEffect* effect = test::PostFxWorld::effect("PfxRelTex");
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->getLoadedTexture(0), nullptr);
    EXPECT_EQ(effect->getLoadedTexture(0)->getWidth(), 4);
    // The field keeps the text from the script; only the loading used the path resolved beside the
    // script file.
    EXPECT_EQ(mWorld.eval("return PfxRelTex.texture[0];"), "noise.png");
    // None of these has a texture at registration: slot 1 is filled at render time, slot 2 names a
    // target that does not exist, and the file for slot 3 is missing.
    for (std::uint32_t slot : {1u, 2u, 3u})
        EXPECT_EQ(effect->getLoadedTexture(slot), nullptr) << slot;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "Invalid Texture for PostEffect (PfxRelTex), The Texture '" +
                                 mWorld.pass.folder.path("fx/missing.png") + "' does not exist!"));
    EXPECT_EQ(mWorld.eval("return PFXSet.isMember(PfxRelTex);"), "1");
}

TEST_F(PostEffectTest, MembersMustBePostEffectsAndATakenTargetNameIsAnError)
{
    mWorld.eval(
        "new PostEffect(PfxParentOnly) { new PostEffect(PfxChildOk); new ScriptObject(PfxChildBad); };");
    PostEffect* parent = test::PostFxWorld::effect("PfxParentOnly");
    ASSERT_NE(parent, nullptr);
    // The ScriptObject was refused, which leaves one member. The order in the script does not
    // matter for that: the bad object came last and the good one stayed.
    ASSERT_EQ(parent->size(), 1u);
    EXPECT_EQ(std::string(parent->at(0)->getName().c_str()), "PfxChildOk");

    test::LogCapture log;
    mWorld.eval("new PostEffect(PfxTargetA) { target = \"#pfxShared\"; };"
                "new PostEffect(PfxTargetB) { target = \"#pfxShared\"; };");
    // The first effect keeps the name; the second one exists, but its target is not registered.
    EXPECT_TRUE(test::PostFxWorld::effect("PfxTargetA")->getNamedTarget().isRegistered());
    EXPECT_FALSE(test::PostFxWorld::effect("PfxTargetB")->getNamedTarget().isRegistered());
    bool reported = false;
    // One line must name both the effect and the target, so the message tells which effect lost
    // which name.
    for (const test::LoggedLine& line : log.lines())
        reported |= line.text.find("PfxTargetB") != std::string::npos &&
                    line.text.find("#pfxShared") != std::string::npos;
    EXPECT_TRUE(reported);
}

// ---- The manager ---------------------------------------------------------------------------------

TEST_F(PostEffectTest, BinListsIgnoreCaseRunByPriorityAndFollowTheBinObjectName)
{
    // Added in the order 0.1, 5.0, 1.0 and with the bin spelled in different cases, so neither the
    // order of adding nor an exact comparison could give the expected result.
    logged("PfxLow", PFXAfterBin, "pfxMeshBin", 0.1f);
    logged("PfxHigh", PFXAfterBin, "PFXMESHBIN", 5.0f);
    logged("PfxMid", PFXAfterBin, "PfxMeshBin", 1.0f);
    logged("PfxBefore", PFXBeforeBin, "pfxmeshbin", 1.0f);
    // No bin object here has this name, so the effect must not appear in any log below.
    logged("PfxByType", PFXAfterBin, "pfxTypeName", 1.0f);

    auto* bin = new RenderBinManager;
    ASSERT_TRUE(bin->addToSim("PfxMeshBin"));
    // A bin without a name must not bring in effects bound to other bins.
    RenderBinManager unnamed;
    RenderState diffuse(SPT_Diffuse);
    // The last argument tells the moment: true before the bin is drawn, false after it. It selects
    // between the before-bin and after-bin lists.
    RenderPassManager::binSignal().notify(bin, &diffuse.state, true);
    RenderPassManager::binSignal().notify(bin, &diffuse.state, false);
    RenderPassManager::binSignal().notify(&unnamed, &diffuse.state, false);
    // The before-bin effect comes from the first signal; the others follow from the highest
    // priority to the lowest, 5.0, 1.0, 0.1.
    EXPECT_EQ(renderLog(), (std::vector<std::string>{"PfxBefore", "PfxHigh", "PfxMid", "PfxLow"}));

    renderLog().clear();
    // The same bin signals in a shadow pass run no effects, neither before nor after.
    RenderState shadow(SPT_Shadow);
    RenderPassManager::binSignal().notify(bin, &shadow.state, true);
    RenderPassManager::binSignal().notify(bin, &shadow.state, false);
    EXPECT_TRUE(renderLog().empty());

    // Disabling leaves the list; the others keep their order.
    test::PostFxWorld::effect("PfxHigh")->disable();
    RenderPassManager::binSignal().notify(bin, &diffuse.state, false);
    EXPECT_EQ(renderLog(), (std::vector<std::string>{"PfxMid", "PfxLow"}));
    // The bin was allocated and registered here, so the test also removes it.
    bin->deleteObject();
}

TEST_F(PostEffectTest, AfterDiffuseRunsForDiffusePassesAndThePrefStopsEveryList)
{
    logged("PfxAfterDiffuse", PFXAfterDiffuse, "", 1.0f);
    logged("PfxEndFrame", PFXEndOfFrame, "", 1.0f);
    RenderState diffuse(SPT_Diffuse);
    RenderState reflect(SPT_Reflect);
    // The reflect pass is signalled first. As PfxAfterDiffuse is logged only once, just the
    // diffuse pass ran it.
    SceneManager::getPostRenderSignal().notify(&diffuse.scene, &reflect.state);
    SceneManager::getPostRenderSignal().notify(&diffuse.scene, &diffuse.state);
    (void)GFXDevice::raiseDeviceEvent(GFXDevice::deEndOfFrame);
    EXPECT_EQ(renderLog(), (std::vector<std::string>{"PfxAfterDiffuse", "PfxEndFrame"}));

    renderLog().clear();
    PostEffectManager* manager = PostEffectManager::get();
    Con::setVariableText("$pref::enablePostEffects", "0");
    // Taken with effects switched off: the end of a frame must still advance the frame, although
    // nothing is drawn.
    const std::uint32_t frame = manager->getCurrentFrame();
    SceneManager::getPostRenderSignal().notify(&diffuse.scene, &diffuse.state);
    (void)GFXDevice::raiseDeviceEvent(GFXDevice::deEndOfFrame);
    EXPECT_TRUE(renderLog().empty());
    EXPECT_NE(manager->getCurrentFrame(), frame);
    Con::setVariableText("$pref::enablePostEffects", "1");
}

TEST_F(PostEffectTest, EffectsShareOneBackBufferCopyUntilOneDrawsIntoTheTarget)
{
    PostEffectManager* manager = PostEffectManager::get();
    GFXTextureObject* first = manager->backBufferCopy();
    ASSERT_NE(first, nullptr);
    // A second request returns the same texture, so several effects in a row pay for one copy.
    EXPECT_EQ(manager->backBufferCopy(), first);
    EXPECT_EQ(first->getWidth(), 64);
    EXPECT_EQ(first->getHeight(), 48);

    // A new target gets its own copy, even at the address of a freed one.
    StrongRef<test::RecordingTarget> other(new test::RecordingTarget(Point2I(32, 16)));
    mWorld.pass.device.setActiveRenderTarget(other);
    GFXTextureObject* second = manager->backBufferCopy();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getWidth(), 32);
    // The screen becomes active again before the last local reference to the other target is
    // dropped.
    mWorld.pass.device.setActiveRenderTarget(mWorld.pass.device.screen);
    other = nullptr;
    EXPECT_EQ(manager->backBufferCopy()->getWidth(), 64);

    // An effect drawing into the current target discards the copy.
    mWorld.shader("PfxBackShader", "pfxInvertP.hlsl");
    // With no target field the effect draws into the current target, which is what makes the
    // earlier copy stale.
    mWorld.eval("new PostEffect(PfxDrawsBack) { shader = PfxBackShader; texture[0] = \"$backBuffer\"; };");
    PostEffect* effect = test::PostFxWorld::effect("PfxDrawsBack");
    GFXTexHandle chain;
    effect->renderEffect(nullptr, chain);
    ASSERT_TRUE(effect->isValid());
    GFXTextureObject* used = effect->getActiveTexture(0);
    EXPECT_NE(used, nullptr);
    // Keeps the used texture alive. If it were freed, the next copy could be made at the same
    // address and the comparison would fail without cause.
    GFXTexHandle held(used);
    EXPECT_NE(manager->backBufferCopy(), used);
}

TEST_F(PostEffectTest, DisablingAParentReleasesItsMembersTargets)
{
    mWorld.shader("PfxChainShader", "pfxCopyP.hlsl");
    // Only the root is enabled. The member has no onEnabled and is reached solely through its
    // parent.
    mWorld.eval("function PfxChainRoot::onEnabled(%this) { return true; }"
                "new PostEffect(PfxChainRoot) { shader = PfxChainShader; target = \"#pfxChainRoot\"; "
                "texture[0] = \"$backBuffer\"; new PostEffect(PfxChainKid) { shader = PfxChainShader; "
                "target = \"#pfxChainKid\"; texture[0] = \"$inTex\"; }; };"
                "PfxChainRoot.enable();");
    PostEffect* root = test::PostFxWorld::effect("PfxChainRoot");
    PostEffect* kid = test::PostFxWorld::effect("PfxChainKid");
    ASSERT_TRUE(root->isEnabled());
    GFXTexHandle chain;
    root->renderEffect(nullptr, chain);
    ASSERT_NE(root->getTargetTexture(), nullptr);
    ASSERT_NE(kid->getTargetTexture(), nullptr);
    // The member took its parent's output as "$inTex", and left its own.
    EXPECT_EQ(kid->getActiveTexture(0), root->getTargetTexture());
    // The chain ends with the output of the last effect drawn, here the member's named target.
    EXPECT_EQ(chain.getPointer(), kid->getTargetTexture());
    // Gives up the chain's reference to the member's texture before the effects are asked to
    // release theirs.
    chain.free();
    // The member was never enabled itself, yet disabling the root must release its target too.
    root->disable();
    EXPECT_EQ(root->getTargetTexture(), nullptr);
    EXPECT_EQ(kid->getTargetTexture(), nullptr);
}

TEST_F(PostEffectTest, ExportsRefuseBeforeTheEngineRuns)
{
    // The shared function type serves only to look for each name; nothing is called through it.
    // The two functions that are called are fetched again below with their own signatures.
    for (const char* name : {"fnPostEffect_create",
                             "fnPostEffect_staticGetType",
                             "fnPostEffect_reload",
                             "fnPostEffect_enable",
                             "fnPostEffect_disable",
                             "fnPostEffect_toggle",
                             "fnPostEffect_isEnabled",
                             "fnPostEffect_setTexture",
                             "fnPostEffect_setShaderConst",
                             "fnPostEffect_getAspectRatio",
                             "fnPostEffect_dumpShaderDisassembly",
                             "fnPostEffect_setShaderMacro",
                             "fnPostEffect_removeShaderMacro",
                             "fnPostEffect_clearShaderMacros",
                             "fndumpRandomNormalMap",
                             "set_cbPostEffect_onAdd",
                             "set_cbPostEffect_preProcess",
                             "set_cbPostEffect_setShaderConsts",
                             "set_cbPostEffect_onEnabled",
                             "set_cbPostEffect_onDisabled"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const auto create = test::exportedFunction<PostEffect* (*)()>("fnPostEffect_create");
    const auto toggle = test::exportedFunction<bool (*)(PostEffect*)>("fnPostEffect_toggle");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(toggle, nullptr);
    PostEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    // Creating works without the engine running and gives an object that is already registered, so
    // this test has to delete it.
    EXPECT_TRUE(effect->isProperlyAdded());
    {
        // The capture covers just this call, which must answer false and log the refusal with the
        // name of the method.
        test::LogCapture log;
        EXPECT_FALSE(toggle(effect));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling PostEffect::toggle"));
    }
    effect->deleteObject();
}
