// State tokens and their bins, and the format token's switch into targets
// of its own format on the recording device.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderFormatToken.h"
#include "renderInstance/renderPassStateToken.h"

namespace
{
// The evaluation result is a temporary, so its text is copied into a string before the statement
// ends.
std::string fmtTokEval(const char* text)
{
    return std::string(Con::evaluateText(text).getText());
}

// The field name is interned in the string table before the call. The null argument is the array
// index, which these fields do not have.
void fmtTokSetField(SimObject* object, const char* field, const char* value)
{
    object->setDataField(StringTable::get().insert(field), nullptr, value);
}

std::string fmtTokGetField(SimObject* object, const char* field)
{
    return object->getDataField(StringTable::get().insert(field), nullptr);
}

/// A base token that logs what reaches it.
class LoggingStateToken : public RenderPassStateToken
{
public:
    // The trailing space separates entries, so one string comparison checks both which calls came
    // and in what order.
    void process(const SceneRenderState*, RenderPassStateBin*) override { log += "process "; }
    void reset() override { log += "reset "; }
    // Records the call and does not pass it to the base class, so the log shows what was asked for
    // and the token's own enabled state is left alone.
    void setEnabled(bool enabled) override { log += enabled ? "on " : "off "; }
    std::string log;
};

class RenderFormatTokenTest : public ::testing::Test
{
protected:
    /// A registered token of that name with a colour format.
    RenderFormatToken* colorToken(const char* name)
    {
        // Leaves the depth format unset, so tests that need a depth texture write that field
        // themselves. The caller deletes the token; no bin or pass does it.
        auto* token = new RenderFormatToken;
        token->setFormat(GFXFormatR8G8B8A8);
        EXPECT_TRUE(token->addToSim(name));
        token->setEnabled(true);
        return token;
    }

    /// A state bin of the test's pass, which owns it.
    RenderPassStateBin* passBin()
    {
        auto* bin = new RenderPassStateBin;
        EXPECT_TRUE(bin->addToSim());
        mWorld.pass->addManager(bin);
        return bin;
    }

    /// Runs the token's switch in and out through a state bin of the pass.
    void runFrame(RenderFormatToken* token, RenderPassStateBin* bin)
    {
        // One whole cycle: the first call goes from TS_Waiting to TS_Active, the second to
        // TS_Complete, and reset returns the token to TS_Waiting for the next frame.
        token->process(nullptr, bin);
        token->process(nullptr, bin);
        token->reset();
    }

    // Holds the recording device and the pass. It outlives the test body, so tokens deleted at the
    // end of a test still find both.
    test::RenderBinWorld mWorld;
};
} // namespace

TEST_F(RenderFormatTokenTest, EnabledFieldReadsTextsAsTheEngineDoes)
{
    auto* token = new RenderFormatToken;
    ASSERT_TRUE(token->addToSim());
    // The word true counts in capitals too, and so does a number other than zero, such as 2.5.
    // Other text, "yes" and the empty string included, means off.
    const struct
    {
        const char* text;
        bool enabled;
    } cases[] = {{"TRUE", true}, {"1", true},    {"2.5", true}, {"false", false},
                 {"0", false},   {"yes", false}, {"", false}};
    for (const auto& c : cases)
    {
        // Starts from the opposite value, so a write that had no effect would fail. For "yes" the
        // token is first turned on and the field write must turn it off.
        token->setEnabled(!c.enabled);
        fmtTokSetField(token, "enabled", c.text);
        EXPECT_EQ(token->isEnabled(), c.enabled) << c.text;
        // The field reads back as the word true or false, not as the text that was written: "2.5"
        // comes back as "true".
        EXPECT_EQ(fmtTokGetField(token, "enabled"), c.enabled ? "true" : "false") << c.text;
    }
    token->deleteObject();
}

TEST_F(RenderFormatTokenTest, BaseTokenToggleAlwaysEnablesAndScriptMethodsReachIt)
{
    auto* token = new LoggingStateToken;
    ASSERT_TRUE(token->addToSim("FmtTokTestBaseToken"));
    // The four script calls arrive as four setEnabled calls: both toggles log "on ", disable logs
    // "off " and enable logs "on ".
    EXPECT_EQ(fmtTokEval("FmtTokTestBaseToken.toggle(); FmtTokTestBaseToken.toggle(); "
                         "FmtTokTestBaseToken.disable(); FmtTokTestBaseToken.enable(); return 1;"),
              "1");
    EXPECT_EQ(token->log, "on on off on ");
    token->deleteObject();
}

TEST_F(RenderFormatTokenTest, StateBinHoldsItsTokenWeakly)
{
    auto* bin = new RenderPassStateBin;
    ASSERT_TRUE(bin->addToSim());
    EXPECT_EQ(fmtTokGetField(bin, "stateToken"), "0");
    // A bin without a token renders and clears without effect.
    bin->render(nullptr);
    bin->clear();

    auto* other = new RenderPassStateBin;
    ASSERT_TRUE(other->addToSim("FmtTokTestNotAToken"));
    // The name finds a registered object, but one that is no state token, so the reference stays
    // empty and reads "0".
    fmtTokSetField(bin, "stateToken", "FmtTokTestNotAToken");
    EXPECT_EQ(fmtTokGetField(bin, "stateToken"), "0");

    auto* token = new LoggingStateToken;
    ASSERT_TRUE(token->addToSim("FmtTokTestWeakToken"));
    fmtTokSetField(bin, "stateToken", "FmtTokTestWeakToken");
    EXPECT_EQ(fmtTokGetField(bin, "stateToken"), token->getIdString());
    // Sorting leaves no entry in the log. Rendering the bin becomes the token's process and
    // clearing it becomes the token's reset.
    bin->sort();
    bin->render(nullptr);
    bin->clear();
    EXPECT_EQ(token->log, "process reset ");

    // Deleting the token empties the bin's reference. The render and clear that follow must do
    // nothing, not call into a deleted object.
    token->deleteObject();
    EXPECT_EQ(fmtTokGetField(bin, "stateToken"), "0");
    bin->render(nullptr);
    bin->clear();
    // Neither bin was added to a pass, so the test deletes both itself.
    other->deleteObject();
    bin->deleteObject();
}

TEST_F(RenderFormatTokenTest, PassCallsTheTokenAtItsOrderAndResetsItAtClear)
{
    auto* token = new LoggingStateToken;
    ASSERT_TRUE(token->addToSim());
    // Render orders of 0.5 and 2.0 put these two on either side of the state bin at 1.0.
    auto* before = new test::LoggingBin(mWorld.log, "before", RenderPassManager::RIT_Mesh, 0.5f, 1.0f);
    auto* after = new test::LoggingBin(mWorld.log, "after", RenderPassManager::RIT_Mesh, 2.0f, 1.0f);
    auto* bin = new RenderPassStateBin;
    bin->setRenderOrder(1.0f);
    bin->setStateToken(token);
    // The casts give the list one element type. The state bin is added last although its order
    // lies in the middle, so the order of adding differs from the render order.
    for (RenderBinManager* b : {static_cast<RenderBinManager*>(before), static_cast<RenderBinManager*>(after),
                                static_cast<RenderBinManager*>(bin)})
    {
        ASSERT_TRUE(b->addToSim());
        mWorld.pass->addManager(b);
    }
    mWorld.pass->renderBins(nullptr);
    // The two logging bins drew one entry each here; the state bin writes to the token's own log
    // instead.
    EXPECT_EQ(mWorld.log.size(), 2u);
    // The pass empties its bins when it has drawn them.
    EXPECT_EQ(token->log, "process reset ");
    // Clearing the frame clears the bins once more, even though they are already empty, so reset
    // must be harmless on a token that is already waiting.
    mWorld.pass->clearFrame();
    EXPECT_EQ(token->log, "process reset reset ");
    token->deleteObject();
}

TEST_F(RenderFormatTokenTest, SwitchClearsPublishesAndRestoresTheTarget)
{
    RenderFormatToken* token = colorToken("FmtTokTestPublish");
    // A token whose script never set an antialiasing level reports -1.
    EXPECT_EQ(fmtTokEval("return FmtTokTestPublish.format @ \"|\" @ FmtTokTestPublish.aaLevel;"),
              "GFXFormatR8G8B8A8|-1");
    RenderPassStateBin* bin = passBin();
    // Held as a handle and not a bare pointer, so the texture stays alive and its address can't be
    // reused before the comparison below.
    const GFXTexHandle passDepth = mWorld.pass->getDepthTargetTexture();
    // Drops whatever was recorded during setup, so the count of one below belongs to the token
    // alone.
    mWorld.device.clears.clear();

    token->process(nullptr, bin);
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Active);
    EXPECT_EQ(mWorld.device.getActiveRenderTarget(), token->getRenderTarget());
    ASSERT_EQ(mWorld.device.clears.size(), 1u);
    EXPECT_EQ(mWorld.device.clears[0].flags, 7u);
    EXPECT_EQ(mWorld.device.clears[0].color, ColorI(255, 0, 255, 255));
    EXPECT_EQ(mWorld.device.clears[0].z, 1.0f);
    // A colour format alone: a colour texture, the pass depth left alone.
    ASSERT_NE(token->getColorTexture(), nullptr);
    EXPECT_EQ(token->getDepthTexture(), nullptr);
    EXPECT_EQ(mWorld.pass->getDepthTargetTexture().getPointer(), passDepth.getPointer());

    // The second call is the way out: the screen target is active again and the colour texture can
    // be found by the token's name.
    token->process(nullptr, bin);
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Complete);
    EXPECT_EQ(mWorld.device.getActiveRenderTarget(), mWorld.device.screen.getPointer());
    NamedTexTarget* named = NamedTexTarget::lookup("FmtTokTestPublish");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getTexture(0), token->getColorTexture());
    // Point filtering with clamped addressing means a reader of the published target gets
    // unblended texels and no wrapping at the edges.
    EXPECT_EQ(named->getSamplerState().magFilter, GFXTextureFilterPoint);
    EXPECT_EQ(named->getSamplerState().addressModeU, GFXAddressClamp);

    // Complete does nothing more until the pass resets the token.
    token->process(nullptr, bin);
    EXPECT_EQ(mWorld.device.clears.size(), 1u);
    token->reset();
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Waiting);
    // The published name goes with the token, so a later lookup finds nothing rather than a dead
    // target.
    token->deleteObject();
    EXPECT_EQ(NamedTexTarget::lookup("FmtTokTestPublish"), nullptr);
}

TEST_F(RenderFormatTokenTest, DepthFormatReplacesThePassDepthWhileActive)
{
    RenderFormatToken* token = colorToken("FmtTokTestDepth");
    fmtTokSetField(token, "depthFormat", "GFXFormatD24S8");
    RenderPassStateBin* bin = passBin();
    const GFXTexHandle passDepth = mWorld.pass->getDepthTargetTexture();

    // While the token is active, the pass hands out the token's depth texture to whoever asks for
    // its depth target. The second call puts the earlier texture back, which is checked by
    // address.
    token->process(nullptr, bin);
    ASSERT_NE(token->getDepthTexture(), nullptr);
    EXPECT_EQ(mWorld.pass->getDepthTargetTexture().getPointer(), token->getDepthTexture());
    token->process(nullptr, bin);
    EXPECT_EQ(mWorld.pass->getDepthTargetTexture().getPointer(), passDepth.getPointer());
    token->deleteObject();
}

TEST_F(RenderFormatTokenTest, TargetsOnlyGrowAndARebuildFollowsZombify)
{
    // The null device's textures are all of this format, which the token
    // compares against.
    RenderFormatToken* token = colorToken("FmtTokTestGrow");
    token->setFormat(GFXFormatR8G8B8);
    RenderPassStateBin* bin = passBin();

    // The token sizes its target from the render target that is active when it switches in, so
    // changing the screen changes what the next frame asks for.
    mWorld.device.screen->mSize = Point2I(800, 600);
    runFrame(token, bin);
    EXPECT_EQ(token->getTargetSize(), Point2I(800, 600));
    EXPECT_EQ(token->getColorTexture()->getWidth(), 800);

    mWorld.device.screen->mSize = Point2I(1024, 768);
    runFrame(token, bin);
    EXPECT_EQ(token->getTargetSize(), Point2I(1024, 768));
    // Kept to compare addresses later: equal pointers show that the texture was reused, which
    // equal sizes alone would not.
    GFXTextureObject* grown = token->getColorTexture();
    EXPECT_EQ(grown->getHeight(), 768);

    // The smaller screen leaves the target at 1024 by 768. Without this rule, views of alternating
    // sizes would rebuild the textures at every switch.
    mWorld.device.screen->mSize = Point2I(800, 600);
    runFrame(token, bin);
    EXPECT_EQ(token->getTargetSize(), Point2I(1024, 768));
    EXPECT_EQ(token->getColorTexture(), grown);

    // Writing the same format asks for a check that keeps matching textures.
    fmtTokSetField(token, "format", "GFXFormatR8G8B8");
    mWorld.device.screen->mSize = Point2I(1024, 768);
    runFrame(token, bin);
    EXPECT_EQ(token->getColorTexture(), grown);

    // The event makes the token let go of its textures and its render target at once. The next
    // frame builds them again at the screen's current size, 1024 by 768.
    GFXTextureManager::getEventSignal().notify(GFXTextureManager::GFXZombify);
    EXPECT_EQ(token->getColorTexture(), nullptr);
    EXPECT_EQ(token->getRenderTarget(), nullptr);
    runFrame(token, bin);
    ASSERT_NE(token->getColorTexture(), nullptr);
    EXPECT_EQ(token->getColorTexture()->getWidth(), 1024);
    token->deleteObject();
}

TEST_F(RenderFormatTokenTest, ResetSwitchesBackATokenStillActive)
{
    RenderFormatToken* token = colorToken("FmtTokTestReset");
    fmtTokSetField(token, "depthFormat", "GFXFormatD24S8");
    RenderPassStateBin* bin = passBin();
    const GFXTexHandle passDepth = mWorld.pass->getDepthTargetTexture();

    // Processed once only, so the token is left in TS_Active, as when the second bin of a frame
    // never runs.
    token->process(nullptr, bin);
    ASSERT_EQ(mWorld.device.getActiveRenderTarget(), token->getRenderTarget());
    // Reset has to do the switch back itself here, for both the render target and the pass depth;
    // otherwise the next frame would begin in the token's target.
    token->reset();
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Waiting);
    EXPECT_EQ(mWorld.device.getActiveRenderTarget(), mWorld.device.screen.getPointer());
    EXPECT_EQ(mWorld.pass->getDepthTargetTexture().getPointer(), passDepth.getPointer());

    // Disabled: nothing happens at either bin.
    token->setEnabled(false);
    token->process(nullptr, bin);
    EXPECT_EQ(mWorld.device.getActiveRenderTarget(), mWorld.device.screen.getPointer());
    token->reset();
    // Reset returns a disabled token to TS_Disabled and not to TS_Waiting, so clearing the bins
    // does not turn it on again.
    EXPECT_EQ(token->getState(), RenderFormatToken::TS_Disabled);
    token->deleteObject();
}
