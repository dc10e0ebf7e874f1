#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "platform/menus/popupMenu.h"
#include "shim/menus/nativeMenu.h"
#include "shim/sdlHeaders.h"
#include "shim/win32/win32Window.h"
#include "shim/win32/win32WindowManager.h"

namespace
{
// A window with a menu bar whose "File" menu has "Quit" on control-Q.
class MenuAccelerator : public testing::Test
{
protected:
    MenuAccelerator()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("function PopupMenu::onSelectItem(%this, %pos, %text)"
                          "{ $menuAccelSelected = %pos @ \"|\" @ %text; return true; }");
        Con::setVariableText("menuAccelSelected", "");
        mManager = static_cast<Win32WindowManager*>(PlatformWindowManager::get());
        mWindow = static_cast<Win32Window*>(mManager->createWindow(nullptr, GFXVideoMode()));
    }
    ~MenuAccelerator() override
    {
        PlatformWindowManager::destroy();
        Sim::shutdown();
        // A registered canvas makes the headless device.
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }

    void pressControlQ()
    {
        const std::uint32_t sdlId = SDL_GetWindowID(mWindow->getHwnd());
        for (const auto& [scancode, down] :
             {std::pair{SDL_SCANCODE_LCTRL, true}, std::pair{SDL_SCANCODE_Q, true},
              std::pair{SDL_SCANCODE_Q, false}, std::pair{SDL_SCANCODE_LCTRL, false}})
        {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = sdlId;
            event.key.keysym.scancode = scancode;
            SDL_PushEvent(&event);
        }
        mManager->pumpMessages();
    }

    Win32WindowManager* mManager = nullptr;
    Win32Window* mWindow = nullptr;
};
} // namespace

TEST_F(MenuAccelerator, KeyPressReachesTheMenuItem)
{
    ASSERT_NE(mWindow, nullptr);
    // The menus need no drawing: the canvas takes the null device rather
    // than bringing up OpenGL on the offscreen driver.
    GFXInit::createNullDevice();
    ASSERT_NE(GFXDevice::get(), nullptr);
    auto* canvas = new GuiCanvas;
    ASSERT_TRUE(canvas->addToSim());
    NativeMenuHost host;
    canvas->setMenuHost(&host);
    auto* menu = new PopupMenu;
    ASSERT_TRUE(menu->addToSim());
    ASSERT_GE(menu->insertItem(-1, "Quit", "ctrl q"), 0);
    menu->attachToMenuBar(canvas, 0, "File");
    ASSERT_NE(host.getMenuBar(), nullptr);
    mWindow->setMenuBar(host.getMenuBar());
    mWindow->addAccelerators(host.getAccelerators());

    pressControlQ();
    EXPECT_STREQ(Con::getVariableText("menuAccelSelected"), "0|Quit\tctrl q");

    // With the accelerators off the press is an ordinary key.
    Con::setVariableText("menuAccelSelected", "");
    mWindow->enableAccelerators(false);
    pressControlQ();
    EXPECT_STREQ(Con::getVariableText("menuAccelSelected"), "");

    mWindow->setMenuBar(nullptr);
    menu->removeFromMenuBar();
    menu->deleteObject();
    canvas->deleteObject();
}

// In the program no one hands the canvas a host: its window hosts the menus.
TEST_F(MenuAccelerator, TheCanvasWindowHostsItsMenus)
{
    ASSERT_NE(mWindow, nullptr);
    GFXInit::createNullDevice();
    auto* canvas = new GuiCanvas;
    ASSERT_TRUE(canvas->addToSim());
    canvas->adoptPlatformWindow(mWindow);
    ASSERT_EQ(canvas->getMenuHost(), mWindow->getMenuHost());

    Con::evaluateText("new PopupMenu(menuAccelFile) { barTitle = \"File\"; };"
                      "menuAccelFile.insertItem(0, \"Open\", \"ctrl o\");"
                      "menuAccelFile.insertItem(1, \"Quit\", \"ctrl q\");"
                      "new PopupMenu(menuAccelRecent);"
                      "menuAccelRecent.insertItem(0, \"a.mis\", \"\");");
    auto* file = dynamic_cast<PopupMenu*>(Sim::lookupObject("menuAccelFile"));
    ASSERT_NE(file, nullptr);
    file->attachToMenuBar(canvas, 0, "File");
    ASSERT_NE(mWindow->getMenuBar(), nullptr);
    EXPECT_EQ(mWindow->getMenuBar()->getItemCount(), 1u);

    pressControlQ();
    EXPECT_STREQ(Con::getVariableText("menuAccelSelected"), "1|Quit\tctrl q");

    // A submenu inserted into the attached menu reaches the window's bar too.
    Con::evaluateText("menuAccelFile.insertSubMenu(2, \"Recent\", menuAccelRecent);");
    EXPECT_EQ(file->getItemCount(), 3);

    // A pop-up over the canvas opens at the cursor of its window.
    NativeMenu::setChooser([](const NativeMenu& menu, std::int32_t, std::int32_t)
                           { return menu.itemAt(0) ? menu.itemAt(0)->commandId : 0u; });
    Con::setVariableText("menuAccelSelected", "");
    auto* recent = dynamic_cast<PopupMenu*>(Sim::lookupObject("menuAccelRecent"));
    ASSERT_NE(recent, nullptr);
    recent->showPopup(canvas);
    EXPECT_STREQ(Con::getVariableText("menuAccelSelected"), "0|a.mis");
    NativeMenu::setChooser({});

    // Detached, the keys are plain keys again.
    file->removeFromMenuBar();
    Con::setVariableText("menuAccelSelected", "");
    pressControlQ();
    EXPECT_STREQ(Con::getVariableText("menuAccelSelected"), "");
    file->deleteObject();
    // The canvas deletes the window it adopted.
    canvas->deleteObject();
    mWindow = nullptr;
}
