// A MenuBar carries its membership over to a canvas's native bar only while
// it is attached, and only to the first canvas it was attached to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "platform/menus/menuBar.h"
#include "platform/menus/popupMenu.h"
#include "shim/menus/nativeMenu.h"

namespace
{
class MenuBarTest : public ::testing::Test
{
protected:
    // The script engine starts first, then Sim, then the objects registered with it. EXPECT is
    // used because gtest's ASSERT macros return from the function, which a constructor does not
    // allow.
    MenuBarTest()
    {
        Con::initScriptEngine();
        Sim::init();
        for (Canvas& canvas : mCanvases)
        {
            canvas.canvas = new GuiCanvas;
            EXPECT_TRUE(canvas.canvas->addToSim());
            // The canvas receives a pointer to the host beside it in mCanvases. The fixture's
            // members outlive the destructor body, so each host is still there when its canvas is
            // deleted.
            canvas.canvas->setMenuHost(&canvas.host);
        }
        mBar = new MenuBar;
        EXPECT_TRUE(mBar->addToSim());
        for (PopupMenu*& menu : mMenus)
            menu = makeMenu();
    }
    ~MenuBarTest() override
    {
        // The bar goes first, while its members and the canvas it may be attached to still exist;
        // Sim and the script engine stop once no object of the fixture is left.
        mBar->deleteObject();
        for (PopupMenu* menu : mMenus)
            menu->deleteObject();
        for (Canvas& canvas : mCanvases)
            canvas.canvas->deleteObject();
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static PopupMenu* makeMenu()
    {
        auto* menu = new PopupMenu;
        EXPECT_TRUE(menu->addToSim());
        return menu;
    }

    // The menus shown on a canvas's native bar, left to right.
    std::vector<PopupMenu*> shown(std::size_t canvas) const
    {
        // A host without a native bar gives an empty list, the same as a bar without items. Each
        // item's itemData is read back as the PopupMenu it stands for, so the tests compare
        // pointers and order.
        std::vector<PopupMenu*> menus;
        const NativeMenu* bar = mCanvases[canvas].host.getMenuBar();
        for (std::uint32_t i = 0; bar && i < bar->getItemCount(); ++i)
            menus.push_back(static_cast<PopupMenu*>(bar->itemAt(static_cast<std::int32_t>(i))->itemData));
        return menus;
    }

    struct Canvas
    {
        GuiCanvas* canvas = nullptr;
        NativeMenuHost host;
    };
    Canvas mCanvases[2];
    MenuBar* mBar = nullptr;
    PopupMenu* mMenus[3] = {};
};
} // namespace

TEST_F(MenuBarTest, ADetachedBarOnlyChangesTheSet)
{
    // The set goes from {0} to {1, 0}, since position 0 is in front, and then to {1}.
    mBar->addObject(mMenus[0]);
    mBar->insertObject(mMenus[1], 0);
    mBar->removeObject(mMenus[0]);
    EXPECT_EQ(mBar->size(), 1u);
    EXPECT_EQ(mBar->first(), mMenus[1]);
    EXPECT_EQ(mCanvases[0].host.getMenuBar(), nullptr);
    EXPECT_FALSE(mMenus[1]->isAttached());
}

TEST_F(MenuBarTest, AttachingTwiceKeepsTheFirstCanvas)
{
    mBar->addObject(mMenus[0]);
    // The ids are pasted into script text, so both attach calls take the script route, while
    // RemovingMembersFromAnAttachedBar calls attachToMenuBar directly. The second call names the
    // other canvas.
    Con::evaluateText(("%bar = " + std::to_string(mBar->getId()) + "; %bar.attachToCanvas(" +
                       std::to_string(mCanvases[0].canvas->getId()) + ", 0); %bar.attachToCanvas(" +
                       std::to_string(mCanvases[1].canvas->getId()) + ", 0);")
                          .c_str());
    EXPECT_EQ(mBar->getCanvas(), mCanvases[0].canvas);
    EXPECT_EQ(shown(0), std::vector<PopupMenu*>{mMenus[0]});
    EXPECT_EQ(mCanvases[1].host.getMenuBar(), nullptr);
}

TEST_F(MenuBarTest, RemovingMembersFromAnAttachedBar)
{
    for (PopupMenu* menu : mMenus)
        mBar->addObject(menu);
    // The members were added beforehand, so this one call has to put all three on the native bar
    // in set order.
    mBar->attachToMenuBar(mCanvases[0].canvas, 0);
    ASSERT_EQ(shown(0), (std::vector<PopupMenu*>{mMenus[0], mMenus[1], mMenus[2]}));

    // One member leaves by itself.
    mBar->removeObject(mMenus[1]);
    EXPECT_EQ(shown(0), (std::vector<PopupMenu*>{mMenus[0], mMenus[2]}));
    EXPECT_FALSE(mMenus[1]->isAttached());

    // The last one leaves the rebuilt bar too, which starts where its first
    // member stood.
    mBar->removeLastObject();
    // The set was {0, 2} before this removal, so the last member is mMenus[2]. The bar stays
    // attached to its canvas with one menu left, at position 0.
    EXPECT_EQ(shown(0), std::vector<PopupMenu*>{mMenus[0]});
    EXPECT_FALSE(mMenus[2]->isAttached());
    EXPECT_EQ(mMenus[0]->getPosOnMenuBar(), 0);
    EXPECT_EQ(mBar->getCanvas(), mCanvases[0].canvas);
}
