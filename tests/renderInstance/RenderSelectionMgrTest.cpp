// The selection bin: its record and hook kind, and what it takes and draws
// into "selection" by the state of the "SelectionPostFx" effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "materials/matInstanceHook.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderSelectionMgr.h"

TEST(RenderSelectionMgr, IsABinOfTheTargetFamilyWithTheSelectionHookKind)
{
    EXPECT_STREQ(RenderSelectionMgr::sClassRep.getClassName(), "RenderSelectionMgr");
    EXPECT_EQ(RenderSelectionMgr::sClassRep.getParentClass(), &RenderTexTargetBinManager::sClassRep);
    EXPECT_EQ(RenderSelectionMgr::sClassRep.getClassKind(), AbstractClassRep::NotNetworked);
    EXPECT_STREQ(RenderSelectionMgr::SelectionMaterialHook::Type.getName(), "Selection");
    RenderSelectionMgr::SelectionMaterialHook hook;
    EXPECT_EQ(&hook.getHookType(), &RenderSelectionMgr::SelectionMaterialHook::Type);
    // Hook kinds are identified by name without regard to case: "selection" gets the index of
    // "Selection". A new kind therefore needs a name that differs by more than case, or it would
    // share this slot.
    const MatInstanceHookKind same("selection");
    EXPECT_EQ(same.getIndex(), RenderSelectionMgr::SelectionMaterialHook::Type.getIndex());
}

namespace
{
class RenderSelectionTest : public ::testing::Test
{
protected:
    RenderSelectionTest()
    {
        mBin = new RenderSelectionMgr();
        mWorld.pass->addManager(mBin);
        // Defined before a test creates the effect, so the callback is there to answer true when
        // the effect is switched on.
        eval("function SelectionPostFx::onEnabled(%this) { return true; }");
    }

    static void eval(const std::string& text) { (void)Con::evaluateText(text.c_str()); }
    // Reads the field back as script text: "1" or "0" once it holds a flag, and an empty string on
    // an object where it was never set.
    static std::string skipField() { return Con::evaluateText("return SelectionPostFx.skip;").getText(); }

    void submit(BaseMatInstance* mat, float x = 0.0f) { mWorld.pass->addInst(mWorld.mesh(mat, x)); }
    // Counts whole log entries, so "selected buffers" does not match. The log runs on across
    // frames until a test clears it.
    std::size_t passesOf(const std::string& name) const
    {
        return std::size_t(std::count(mWorld.log.begin(), mWorld.log.end(), name + " pass"));
    }

    test::RenderBinWorld mWorld;
    RenderSelectionMgr* mBin = nullptr;
};
} // namespace

TEST_F(RenderSelectionTest, ConstructionNamesTheTargetAndFollowsTheWindow)
{
    EXPECT_STREQ(mBin->getBinType(), "Mesh");
    EXPECT_EQ(mBin->getRenderOrder(), 1.0f);
    EXPECT_EQ(mBin->getTargetSizeType(), RenderTexTargetBinManager::WindowSize);
    // Comparing addresses shows that the name leads to this bin's own target.
    EXPECT_EQ(NamedTexTarget::lookup("selection"), &mBin->getNamedTarget());
}

TEST_F(RenderSelectionTest, OnlyFlaggedMeshesAreDrawnAfterABlackClear)
{
    test::LoggingMatInstance plain(mWorld.log, "plain");
    test::LoggingMatInstance selected(mWorld.log, "selected");
    selected.setSelectionHighlighting(true);

    // Without the effect, or with an object that is no PostEffect, nothing is
    // taken and nothing is marked.
    submit(&selected);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    // An object with the right name but the wrong class: the lookup has to check the type, and the
    // empty skip field below shows that the bin did not write to it.
    eval("new ScriptObject(SelectionPostFx) { isEnabled = true; };");
    EXPECT_EQ(mBin->findSelectionEffect(), nullptr);
    submit(&selected);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "");
    // Frees the name, so that the real effect created next is the object the bin finds.
    eval("SelectionPostFx.delete();");

    eval("new PostEffect(SelectionPostFx) { isEnabled = true; skip = false; };");
    // Nothing flagged: the effect skips the frame.
    submit(&plain);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "1");

    // A flagged mesh is drawn into the target over a cleared colour.
    mWorld.device.clears.clear();
    submit(&plain);
    submit(&selected);
    EXPECT_EQ(mBin->getElementCount(), 1u);
    EXPECT_GE(mWorld.renderPass(), 1u);
    ASSERT_FALSE(mWorld.device.clears.empty());
    EXPECT_EQ(mWorld.device.clears.front().color, ColorI(0, 0, 0, 255));
    EXPECT_EQ(mWorld.device.clears.front().flags, 1u) << "colour only";
    EXPECT_EQ(passesOf("selected"), 1u);
    EXPECT_EQ(passesOf("plain"), 0u);
    // The bin also takes the mark back: the empty frame before left "1" here, and a frame with
    // something to draw resets it.
    EXPECT_EQ(skipField(), "0");
    ASSERT_FALSE(mWorld.device.draws.empty());
    EXPECT_NE(mWorld.device.draws.back().target, mWorld.device.screen.getPointer()) << "into the bin's target";
    eval("SelectionPostFx.delete();");
}

TEST_F(RenderSelectionTest, AReflectionPassAndADisabledEffectSkip)
{
    test::LoggingMatInstance selected(mWorld.log, "selected");
    selected.setSelectionHighlighting(true);
    eval("new PostEffect(SelectionPostFx) { isEnabled = true; skip = false; };");
    submit(&selected);
    // Reflection is known from the state handed to renderBins(), so this skip is decided at
    // drawing time and not when the mesh is submitted.
    test::RenderState reflect(SPT_Reflect, mWorld.pass);
    mWorld.device.draws.clear();
    mWorld.pass->renderBins(&reflect.state);
    EXPECT_TRUE(mWorld.device.draws.empty());
    EXPECT_EQ(skipField(), "1");

    // Skip is set back to false, so the "1" read below must come from the disabled effect and not
    // from the reflection pass.
    eval("SelectionPostFx.isEnabled = false; SelectionPostFx.skip = false;");
    submit(&selected);
    EXPECT_EQ(mBin->getElementCount(), 0u);
    mWorld.renderPass();
    EXPECT_EQ(skipField(), "1");
    eval("SelectionPostFx.delete();");
}

TEST_F(RenderSelectionTest, EqualInstancesShareOnePassAndAnUnusableTargetDrawsNothing)
{
    test::LoggingMatInstance selected(mWorld.log, "selected");
    selected.setSelectionHighlighting(true);
    eval("new PostEffect(SelectionPostFx) { isEnabled = true; skip = false; };");
    submit(&selected, 1.0f);
    submit(&selected, 2.0f);
    mWorld.renderPass();
    // Two meshes with one material cost a single pass setup, with the buffers bound once for each
    // mesh.
    EXPECT_EQ(passesOf("selected"), 1u);
    EXPECT_EQ(std::count(mWorld.log.begin(), mWorld.log.end(), std::string("selected buffers")), 2);

    // A window of no size leaves no target: nothing cleared, nothing drawn.
    mWorld.log.clear();
    mWorld.device.clears.clear();
    eval("SelectionPostFx.skip = false;");
    // The first frame already made a target of usable size. Taking the chain down to 0 and back to
    // 1 drops it, and the scale of 0 then gives the next one no size.
    mBin->setTargetChainLength(0);
    mBin->setTargetChainLength(1);
    mBin->setTargetSizeType(RenderTexTargetBinManager::WindowSizeScaled);
    mBin->setTargetScale(0.0f, 0.0f);
    submit(&selected);
    EXPECT_EQ(mWorld.renderPass(), 0u);
    EXPECT_TRUE(mWorld.device.clears.empty());
    EXPECT_EQ(passesOf("selected"), 0u);
    EXPECT_EQ(skipField(), "1");
    eval("SelectionPostFx.delete();");
}
