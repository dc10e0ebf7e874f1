// The character edit form's 3D preview over a local game connection: the
// preview's server unit ghosted to the client, whose running animation the
// form restarts when the equipment changes.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "qv/units/unitGame.h"
#include "support/chargenDialogs.h"
#include "ts/tsShapeInstance.h"

namespace char_edit_form_preview_test
{
class CharEditFormPreview : public test::UnitGame
{
protected:
    CharEditFormPreview()
        : UnitGame("cgpreview", "CgPreviewBody", test::unitShapeBytes("obj_", {"anim_amb_00", "anim_amb_01"}))
    {
        mFolder.write("chargen.gui", test::chargenDialogsGui());
        (void)Con::evaluateFormatted("exec(\"%s\");", mFolder.path("chargen.gui").c_str());
    }
    ~CharEditFormPreview() override
    {
        mWindows.chargenChanged = false;
        mWindows.CharGenClose();
        mWindows.CharGenClearCharDb();
        for (const char* name : {"Chargen_Main", "Chargen_CharEdit", "Chargen_ItemProps", "MissionCleanup"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        Con::setVariable("$Qel::GameRunning", "");
    }

    /// The editor started while a level runs, which spawns its preview
    /// unit, and a record's copy on the form: the client's ghost of the
    /// preview unit, or null.
    RTSUnit* openWithPreview()
    {
        if (!mPair.connect())
            return nullptr;
        (void)Con::evaluateText("new SimGroup(MissionCleanup);");
        Con::setVariable("$Qel::GameRunning", "1");
        mWindows.CharGenStart();
        auto* server = dynamic_cast<RTSUnit*>(mWindows.chargenPreviewUnit.getPointer());
        if (!server)
            return nullptr;
        mWindows.chargenEditCopy.reset(new CCharacter());
        mWindows.chargenEditCopy->copyFrom(character(1, {4, 4, 0}));
        mPair.server->activateGhosting();
        return mPair.ghostOf<RTSUnit>(server);
    }

    test::GamePair mPair;
    CWindowManager& mWindows = *CWindowManager::get();
};

// A piece of equipment chosen on the form redraws the preview and restarts
// its animation with the blend the animation was started with, so a blend
// under way goes on rather than the body snapping to its pose.
TEST_F(CharEditFormPreview, AnEquipmentChangeRestartsThePreviewsAnimationWithItsStoredBlend)
{
    ASSERT_NE(mData, nullptr);
    RTSUnit* ghost = openWithPreview();
    ASSERT_NE(ghost, nullptr) << "the preview unit spawned and ghosted";
    EXPECT_EQ(ghost->getCharacter(), mWindows.chargenPreviewChar.get())
        << "the unit's character is the mirror";
    ASSERT_TRUE(ghost->playAnimation(0, 0, true, true, -1.0f));
    ASSERT_TRUE(ghost->playAnimation(0, 1, true, true, 0.5f));
    ASSERT_TRUE(ghost->getPrimaryThread()->isInTransition());

    mWindows.ChargenUpdateEqItem(0);
    ASSERT_EQ(mWindows.chargenPreviewChar->getClientUnit(false), ghost) << "the preview shows the ghost";
    EXPECT_STREQ(ghost->_getPrimarySeqName(), "anim_amb_01");
    EXPECT_TRUE(ghost->getPrimaryThread()->isInTransition());
    EXPECT_FLOAT_EQ(ghost->mPrimaryBlend, 0.5f);
}
} // namespace char_edit_form_preview_test
