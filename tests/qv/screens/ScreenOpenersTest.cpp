// The script openers of the workshop screens and the item-list editor
// while the player may not act (the enemies' turn holds the input), and
// the decomposing screen while the repair screen is open: each is refused
// and leaves the screens as usable as before.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "qv/screens/windowTable.h"
#include "workshopFixture.h"

namespace screen_openers_test
{
class ScreenOpeners : public test::WorkshopGame
{
protected:
    ScreenOpeners()
    {
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControlProfile(OpenersTestProfile); $CRS_items_profile = \"OpenersTestProfile\";"
            "$AS_items_profile = \"OpenersTestProfile\"; $VILD_items_profile = \"OpenersTestProfile\";"
            "$IS_items_profile = \"OpenersTestProfile\";"
            "new GuiControl(CraftScreen); new GuiControl(AlchemyScreen); new "
            "GuiControl(VirtualItemListDesigner);"
            "new GuiControl(DecomposeDlg); new GuiControl(RepairDlg);");
    }
    ~ScreenOpeners() override
    {
        CGC::get()->mInputState = CGC::InputFree;
        CWindowManager& windows = *CWindowManager::get();
        if (windows.getWindowState(WindowTable::CraftScreen))
            (void)Con::evaluateText("apmsToggleCraftScreen();");
        if (windows.getWindowState(WindowTable::AlchemyScreen))
            (void)Con::evaluateText("apmsToggleAlchemyScreen();");
        if (windows.getWindowState(WindowTable::VirtualItemListDesigner))
            windows.ToggleVirtualItemListScreen(false);
        windows.DecomposeScreenClose();
        windows.RepairScreenClose();
        for (const char* name : {"CraftScreen", "AlchemyScreen", "VirtualItemListDesigner", "DecomposeDlg",
                                 "RepairDlg", "OpenersTestProfile"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        for (const char* variable :
             {"$CRS_items_profile", "$AS_items_profile", "$VILD_items_profile", "$IS_items_profile"})
            Con::setVariable(variable, "");
    }
    static bool open(std::int32_t window) { return CWindowManager::get()->getWindowState(window); }
};

// While the enemies act the player's input is blocked: the workshops'
// and the item-list editor's openers do nothing, and once the player's
// turn comes the same call opens the screen and the next closes it.
TEST_F(ScreenOpeners, TheEnemiesTurnKeepsTheWorkshopsAndTheItemListEditorShut)
{
    struct Case
    {
        const char* opener;
        std::int32_t window;
    };
    const Case cases[] = {
        {"apmsToggleCraftScreen();", WindowTable::CraftScreen},
        {"apmsToggleAlchemyScreen();", WindowTable::AlchemyScreen},
        {"apmsToggleVILDScreen();", WindowTable::VirtualItemListDesigner},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opener);
        CGC::get()->mInputState = CGC::InputBlocked;
        (void)Con::evaluateText(c.opener);
        EXPECT_FALSE(open(c.window)) << "refused while the input is held";
        CGC::get()->mInputState = CGC::InputFree;
        (void)Con::evaluateText(c.opener);
        EXPECT_TRUE(open(c.window)) << "opens on the player's turn";
        (void)Con::evaluateText(c.opener);
        EXPECT_FALSE(open(c.window)) << "and closes again";
    }
}

// Taking apart waits while the repair screen is open; once it closes, the
// decomposing screen opens.
TEST_F(ScreenOpeners, DecomposingWaitsForTheRepairScreenToClose)
{
    CWindowManager& windows = *CWindowManager::get();
    windows.RepairScreenOpen();
    ASSERT_TRUE(open(WindowTable::RepairDlg));
    windows.DecomposeScreenOpen();
    EXPECT_FALSE(open(WindowTable::DecomposeDlg));
    EXPECT_TRUE(open(WindowTable::RepairDlg)) << "the repair screen stays";
    windows.RepairScreenClose();
    windows.DecomposeScreenOpen();
    EXPECT_TRUE(open(WindowTable::DecomposeDlg));
}
} // namespace screen_openers_test
