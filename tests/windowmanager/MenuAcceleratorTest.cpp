#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "console/consoleEval.h"
#include "console/consoleInit.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "platform/menus/popupMenu.h"
#include "shim/menus/nativeMenu.h"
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
