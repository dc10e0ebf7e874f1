// The managed screens on a canvas: opening and closing them, closing them
// all, the in-game main menu, availability and the cached canvas.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "gui/guiScreenTest.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "support/logCapture.h"

namespace window_manager_screens_test
{
/// Notes what the HUD refresh saw of the healing and replacement screens.
class RecordingWindows : public CWindowManager
{
public:
    // Each call is stored as text holding both flags and the open state of ids 15 and 16 at that
    // moment, with every bool printed as 0 or 1. A test can therefore tell not only that a refresh
    // came, but which of the two screens had already closed when it did. The base version is not
    // called.
    void updateInterface(bool first, bool second) override
    {
        calls.push_back("interface " + std::to_string(first) + std::to_string(second) + " healing " +
                        std::to_string(getWindowState(15)) + " replace " + std::to_string(getWindowState(16)));
    }
    // Entries stay in call order and pile up until a test clears them.
    std::vector<std::string> calls;
};

// Fixture for a window manager that works on a live canvas. Tests create just the screens they
// need by name, so a screen left out stands for one whose GUI object is missing.
class WindowManagerScreens : public test::GuiScreenTest
{
protected:
    WindowManagerScreens()
    {
        Con::evaluateText("new ScriptObject(moveMap); $wmMoves = \"\";"
                          "function moveMap::push(%this) { $wmMoves = $wmMoves @ \"push \"; }"
                          "function moveMap::pop(%this) { $wmMoves = $wmMoves @ \"pop \"; }"
                          "new GuiControl(BlackOut); new GuiControl(BlackSplash);");
    }
    // Creates the control through script and looks it up again by name. It is registered but not
    // yet on the canvas, so a parent seen later comes from the code under test.
    GuiControl* screen(const char* name)
    {
        Con::evaluateText((std::string("new GuiControl(") + name + ");").c_str());
        return object<GuiControl>(name);
    }
    // Scans ids 0 to WindowCount - 1. The default of -1 equals no id, so nothing is skipped unless
    // the caller names a window.
    bool anyOpen(std::int32_t except = -1) const
    {
        for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
            if (id != except && mWindows->getWindowState(id))
                return true;
        return false;
    }

    // Declared before the manager, so it is destroyed after it and the systems outlive the windows
    // that use them.
    std::unique_ptr<CGameSystems> mSystems = std::make_unique<CGameSystems>();
    // Script functions reach this same instance: apmsToggleMainMenu() changes the state that is
    // read back through this pointer.
    std::unique_ptr<RecordingWindows> mWindows = std::make_unique<RecordingWindows>();
};

// The return value and the open state are separate results. The return tells whether the screen's
// object was found, while the state is set for every valid id, found or not.
TEST_F(WindowManagerScreens, OpeningPushesTheScreenAndMarksItEvenWhenTheScreenIsMissing)
{
    GuiControl* loot = screen("LootScreen");
    auto* view = new GuiRTSTSCtrl;
    // Registered under the name PlayGui so that opening a screen with a true second argument can
    // switch its mRenderWorld off.
    ASSERT_TRUE(view->addToSim("PlayGui"));
    test::LogCapture log;

    // 18 is the first id past the table, -1 lies just below it and INT_MAX is far outside, so both
    // ends of the range check are met.
    for (std::int32_t id : {18, -1, INT_MAX})
        EXPECT_FALSE(mWindows->ManagedScreenOpen(id, true)) << id;
    EXPECT_TRUE(log.contains("Warning: CWindowManager::ManagedScreenOpen - unknown screen."));
    EXPECT_FALSE(anyOpen());
    EXPECT_TRUE(view->mRenderWorld) << "an unknown id changes nothing";

    // No RepairDlg object was created, so the call returns false and warns, yet window 14 counts
    // as open from here on.
    EXPECT_FALSE(mWindows->ManagedScreenOpen(14, false));
    EXPECT_TRUE(log.contains("Warning: CWindowManager::ManagedScreenOpen - GUI screen not found: RepairDlg"));
    EXPECT_TRUE(mWindows->getWindowState(14));

    // Id 10 is LootScreen, which does exist: it becomes a child of the canvas, wakes, and the play
    // view stops drawing the world.
    EXPECT_TRUE(mWindows->ManagedScreenOpen(10, true));
    EXPECT_EQ(loot->getParent(), mCanvas);
    EXPECT_TRUE(loot->isAwake());
    EXPECT_FALSE(view->mRenderWorld);
    EXPECT_TRUE(mWindows->getWindowState(10));

    // Closing undoes each effect of the open: the screen loses its parent, the world is drawn
    // again and the state is cleared.
    mWindows->ManagedScreenClose(10, true);
    EXPECT_EQ(loot->getParent(), nullptr);
    EXPECT_TRUE(view->mRenderWorld);
    EXPECT_FALSE(mWindows->getWindowState(10));
    EXPECT_EQ(view->getCursorRefreshCountdown(), 2) << "the view looks under the cursor again";

    // The state is cleared even though there is no object to take off the canvas; otherwise a
    // missing screen would count as open for good.
    mWindows->ManagedScreenClose(14, false);
    EXPECT_TRUE(log.contains("Warning: CWindowManager::ManagedScreenClose - GUI screen not found: RepairDlg"));
    EXPECT_FALSE(mWindows->getWindowState(14));
    // Emptied so that the next check can't be met by a line logged earlier.
    log.clear();
    mWindows->ManagedScreenClose(18, false);
    EXPECT_TRUE(log.contains("Warning: CWindowManager::setWindowState() - wrong ID."));
    for (std::int32_t id : {18, -1})
    {
        // Cleared per id, so each of the two bad ids has to produce its own warning.
        log.clear();
        EXPECT_FALSE(mWindows->getWindowState(id));
        EXPECT_TRUE(log.contains("Warning: CWindowManager::getWindowState() - wrong ID.")) << id;
    }
}

// The cursor goes back to 0 on each path that marks a screen open, even when setWindowState
// refuses the id. Marking one closed does not touch it.
TEST_F(WindowManagerScreens, AScreenComingUpShowsTheDefaultCursor)
{
    CGC& controller = *CGC::get();
    const struct
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // manager as an argument.
        void (*open)(CWindowManager&);
    } cases[] = {
        {"open", [](CWindowManager& w) { (void)w.ManagedScreenOpen(10, false); }},
        {"state", [](CWindowManager& w) { w.setWindowState(10, true); }},
        {"wrong id", [](CWindowManager& w) { w.setWindowState(18, true); }},
    };
    for (const auto& c : cases)
    {
        // Set anew for each row, because the row before has left it at 0 and the check would then
        // pass without any reset.
        controller.mCurrentCursor = 5;
        c.open(*mWindows);
        EXPECT_EQ(controller.mCurrentCursor, 0) << c.what;
    }
    controller.mCurrentCursor = 5;
    mWindows->setWindowState(10, false);
    EXPECT_EQ(controller.mCurrentCursor, 5) << "closing leaves the cursor";
    controller.mCurrentCursor = 0;
}

// Ids 0, 3 and 13 survive closeAllScreens(), the other fifteen are closed. The recorded refreshes
// show the order in which the screens went.
TEST_F(WindowManagerScreens, ClosingAllUsesEachScreensCloseInOrderAndLeavesThreeOpen)
{
    // Only the states are set and none of these screens is created, so the closing has to work
    // from the states alone.
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
        mWindows->setWindowState(id, true);
    test::LogCapture log;
    mWindows->closeAllScreens();
    // The repair screen's close refreshes the HUD; the healing screen goes
    // next and its refresh follows it before the replacement screen closes.
    EXPECT_EQ(mWindows->calls, (std::vector<std::string>{"interface 00 healing 1 replace 1",
                                                         "interface 00 healing 0 replace 1"}));
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
        EXPECT_EQ(mWindows->getWindowState(id), id == 0 || id == 3 || id == 13) << id;

    // For the second run 0, 3 and 13 are still open from the first and 16 is added. With 14 and 15
    // already closed, no refresh is recorded, though 16 itself still closes.
    mWindows->calls.clear();
    mWindows->setWindowState(16, true);
    mWindows->closeAllScreens();
    EXPECT_TRUE(mWindows->calls.empty()) << "only an open healing screen refreshes the HUD";
    EXPECT_FALSE(mWindows->getWindowState(16));
}

// Toggling on puts the menu in place of the canvas content, and toggling off brings back the very
// control that was there before.
TEST_F(WindowManagerScreens, TheMainMenuReplacesTheContentAndTogglesBack)
{
    GuiControl* play = screen("WmPlayContent");
    GuiControl* menu = screen("MainMenuGui");
    mCanvas->setContent(play);
    Con::setVariable("$Qel::GameRunning", "1");
    // Starting from 0 makes the later "1" meaningful: opening the menu leaves the value alone,
    // closing it sets it to 1.
    Con::setVariable("$timeScale", "0");
    test::LogCapture log;

    mWindows->ToggleMainMenu();
    EXPECT_EQ(mCanvas->getContent(), menu);
    EXPECT_TRUE(mWindows->getWindowState(0));
    EXPECT_STREQ(Con::getVariableText("$timeScale"), "0");
    EXPECT_TRUE(log.contains("Test: Main menu toggled on."));

    mWindows->ToggleMainMenu();
    EXPECT_EQ(mCanvas->getContent(), play);
    EXPECT_FALSE(mWindows->getWindowState(0));
    EXPECT_STREQ(Con::getVariableText("$timeScale"), "1");
    // One full round trip gives exactly one pop followed by one push, so the moveMap ends up
    // pushed again.
    EXPECT_STREQ(Con::getVariableText("$wmMoves"), "pop push ");
    EXPECT_TRUE(log.contains("Test: Main menu toggled off."));

    // A dialogue keeps the menu shut.
    mWindows->setWindowState(WindowTable::DialogueScreen, true);
    // With the dialogue marked open the toggle changes neither the content nor state 0.
    mWindows->ToggleMainMenu();
    EXPECT_EQ(mCanvas->getContent(), play);
    EXPECT_FALSE(mWindows->getWindowState(0));
    Con::setVariable("$Qel::GameRunning", "");
    Con::setVariable("$timeScale", "");
}

// The script function checks mInputState before it toggles: with 2 the menu stays shut, with 0 the
// same call opens it.
TEST_F(WindowManagerScreens, TheScriptToggleIsRefusedWhileInputIsHeld)
{
    GuiControl* play = screen("WmHeldContent");
    screen("MainMenuGui");
    mCanvas->setContent(play);
    CGC::get()->mInputState = 2;
    Con::evaluateText("apmsToggleMainMenu();");
    EXPECT_FALSE(mWindows->getWindowState(0));
    CGC::get()->mInputState = 0;
    Con::evaluateText("apmsToggleMainMenu();");
    EXPECT_TRUE(mWindows->getWindowState(0));

    // Without its screen the menu is reported and stays shut.
    mWindows->setWindowState(0, false);
    // State 0 was cleared just before, so the next toggle takes the opening path, the one that has
    // to find the menu object.
    object<GuiControl>("MainMenuGui")->deleteObject();
    test::LogCapture log;
    mWindows->ToggleMainMenu();
    EXPECT_TRUE(log.contains("Warning: CWindowManager::ToggleMainMenu - couldn't find main menu GUI."));
    EXPECT_FALSE(mWindows->getWindowState(0));
}

// Availability depends on which window is asked for as well as on what is open, so the same
// conditions are tried with several ids.
TEST_F(WindowManagerScreens, AvailabilityFollowsTheDialogueTheBlackScreenAndTheMenus)
{
    EXPECT_TRUE(mWindows->isWindowAvailable(13)) << "nothing open";
    // An open main menu does not block window 13, whereas the inventory screen, id 1, does.
    mWindows->setWindowState(0, true);
    EXPECT_TRUE(mWindows->isWindowAvailable(13));
    mWindows->setWindowState(0, false);
    mWindows->setWindowState(1, true);
    EXPECT_FALSE(mWindows->isWindowAvailable(13));
    EXPECT_TRUE(mWindows->isAnyWindowOpen());
    // Window 1 is the only one open. Excluding it leaves nothing, so the answer is false;
    // excluding 0 and 2 still leaves it, so the answer is true.
    EXPECT_FALSE(mWindows->isAnyWindowOpenExcept({1}));
    EXPECT_TRUE(mWindows->isAnyWindowOpenExcept({0, 2}));
    mWindows->setWindowState(1, false);

    mWindows->setWindowState(WindowTable::DialogueScreen, true);
    // These ids are refused during a dialogue, the dialogue screen's own id 5 among them; the ids
    // in the loop below stay available.
    for (std::int32_t id : {0, 1, 2, 4, 5, 9})
        EXPECT_FALSE(mWindows->isWindowAvailable(id)) << id;
    for (std::int32_t id : {3, 6, 7, 8, 10, 11, 12, 16})
        EXPECT_TRUE(mWindows->isWindowAvailable(id)) << id;
    mWindows->setWindowState(WindowTable::DialogueScreen, false);

    EXPECT_TRUE(mWindows->isWindowAvailable(0));
    // Putting BlackSplash on the canvas wakes it, and that alone makes window 0 unavailable
    // although no window state is set.
    mCanvas->addObject(object<GuiControl>("BlackSplash"));
    EXPECT_TRUE(mWindows->isBlackScreenAwake());
    EXPECT_FALSE(mWindows->isWindowAvailable(0));

    test::LogCapture log;
    // 14, 15 and 17 are valid table ids with states of their own, but this query answers false for
    // them just as it does for ids outside the table.
    for (std::int32_t id : {14, 15, 17, -1, 18, INT_MAX})
        EXPECT_FALSE(mWindows->isWindowAvailable(id)) << id;
    EXPECT_TRUE(log.contains("Warning: CWindowManager::isWindowAvailable - unknown window 14"));
    EXPECT_TRUE(log.contains("Warning: CWindowManager::isWindowAvailable - unknown window 2147483647"));
}

// Opening, closing and toggling must get by without a canvas, and the cached pointer must not
// outlive the canvas it points to.
TEST_F(WindowManagerScreens, WithoutACanvasEveryCallerSurvives)
{
    screen("LootScreen");
    screen("MainMenuGui");
    mCanvas->deleteObject();
    // Cleared because the object is gone; the fixture's pointer would otherwise dangle.
    mCanvas = nullptr;
    test::LogCapture log;
    EXPECT_EQ(mWindows->getCanvas(), nullptr);
    EXPECT_TRUE(log.contains("Error: CWindowManager::getCanvas - Canvas not found."));
    EXPECT_TRUE(mWindows->ManagedScreenOpen(10, false)) << "the screen exists, only the canvas is missing";
    mWindows->ManagedScreenClose(10, false);
    // MainMenuGui exists here, so it is the missing canvas alone that keeps state 0 false.
    mWindows->ToggleMainMenu();
    EXPECT_FALSE(mWindows->getWindowState(0));

    // A canvas made later is found; the cached one going is noticed.
    auto* canvas = new test::GuiScreenCanvas;
    ASSERT_TRUE(canvas->addToSim("Canvas"));
    // The earlier failed lookup is not remembered: a new object named Canvas is found on the next
    // call.
    EXPECT_EQ(mWindows->getCanvas(), canvas);
    canvas->deleteObject();
    EXPECT_EQ(mWindows->getCanvas(), nullptr);
}

// The start values are present as soon as the fixture is built, and a script may overwrite them
// like any other global.
TEST_F(WindowManagerScreens, TheActionLabelsAreScriptGlobalsThatStartInCapitals)
{
    EXPECT_STREQ(Con::getVariableText("$usage_string_reload"), "RELOAD");
    EXPECT_STREQ(Con::getVariableText("$usage_string_drink"), "DRINK");
    Con::evaluateText("$usage_string_reload = \"Reload\"; $usage_string_drink = \"Drink\";");
    EXPECT_STREQ(Con::getVariableText("$usage_string_reload"), "Reload");
    EXPECT_STREQ(Con::getVariableText("$usage_string_drink"), "Drink");
    // The labels are game-wide: the next test meets the start values again.
    Con::evaluateText("$usage_string_reload = \"RELOAD\"; $usage_string_drink = \"DRINK\";");
}
} // namespace window_manager_screens_test
