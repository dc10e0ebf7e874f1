// Dragging items on the inventory screen: what a pick takes, what a drop
// does to the working copies and queues for the real character, the drop
// sounds and the drag cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../character/combatDoubles.h"
#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/stream/memStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCursor.h"
#include "gui/guiScreenTest.h"
#include "qv/gameSystems.h"
#include "qv/partySystem.h"
#include "qv/screens/invManager.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"
#include "support/mountedFolder.h"

namespace item_drag_test
{
using namespace test;

// The player character alone in its party, in control, with the screen's
// drop layer as the first of two children.
class ItemDrag : public CombatGame
{
protected:
    // mPc already refers to the character that add() returned, because default member initialisers
    // run before this body. That is what makes the calls on it here valid.
    ItemDrag()
    {
        // Membership is recorded on both sides: the character stores the party's id, and the party
        // system is told of the member. The control check goes by character id, so
        // mControlledCharId has to name the same character.
        const std::int32_t party = CPartySystem::get()->addParty("ItemDragParty", 0);
        mPc.setPartyID(party);
        CPartySystem::get()->addMemberToParty(mPc.getID(), party, 0);
        mPc.setAP(10);
        CGC::get()->mControlledCharId = mPc.getID();
        (void)Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiControl(ItemDragScreen) { new GuiControl(IS_drop_layer);"
            " new GuiControl(ItemDragPanel); };");
    }
    // ToggleInventory opens a closed screen, so the window state is asked first. Without that
    // check, a test that had already closed the screen would have it opened again here.
    ~ItemDrag() override
    {
        if (windows().getWindowState(1))
            inventory().ToggleInventory();
        // Several tests switch combat on and leave it on; this line undoes that for them.
        CGC::get()->mInCombat = false;
        // A name that finds nothing is skipped. The cursor fixture relies on this, because its
        // destructor runs first and has already deleted both profiles.
        for (const char* name : {"ItemDragScreen", "GuiDefaultProfile", "GuiTooltipProfile"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
    }

    static CWindowManager& windows() { return *CWindowManager::get(); }
    static CInvManager& inventory() { return *CInvManager::get(); }
    // This is the screen's copy of the character, not mPc. In combat the two can differ: after a
    // drop the copy may hold a sword while mPc still holds the axe.
    CCharacter& working() { return *inventory().getWorkingCharacter(); }
    CInvItem& slot(std::int32_t index) { return working().getEquipment()[std::size_t(index)]; }
    ItemList& list() { return inventory().getWorkingInventory(); }
    void open() { inventory().ToggleInventory(); }
    static void run(const std::string& script) { (void)Con::evaluateText(script.c_str()); }
    // Later siblings are drawn over earlier ones, so the last child lies on top. The constructor
    // puts the layer first of two, so true means that something has moved it to the end. A missing
    // layer gives false, as the cast of a null pointer is null.
    static bool layerOnTop()
    {
        auto* layer = dynamic_cast<GuiControl*>(Sim::lookupObject("IS_drop_layer"));
        return layer && layer->getParent()->last() == layer;
    }
    // Turns the queued moves into strings of type and item id in queue order, so that one
    // comparison checks the kind, the item and the sequence. A queued action of type 1 on item 209
    // becomes "1 209".
    std::vector<std::string> journalTypes() const
    {
        std::vector<std::string> types;
        for (const InvAction& action : inventory().getJournal())
            types.push_back(std::to_string(action.type) + " " + std::to_string(action.item.id));
        return types;
    }

    CCharacter& mPc = add(1, true);
    AudioDouble mAudio;
};

TEST_F(ItemDrag, ArrowsOnABowHandReloadAndOnAnEmptyHandEquipOne)
{
    // loaded is the number of arrows expected inside the item in slot 6, inHand the count of that
    // slot itself, and left what stays in the carried list.
    struct Case
    {
        bool bow;
        std::int32_t loaded, inHand, left;
    };
    // Both cases start with five arrows. The bow takes all five as its load, so the slot still
    // counts one bow and the list is left with none. The empty hand takes one arrow as the item
    // itself, so four stay in the list.
    for (const Case c : {Case{true, 5, 1, 0}, Case{false, 0, 1, 4}})
    {
        SCOPED_TRACE(c.bow ? "bow" : "empty hand");
        // The real character is set up afresh before the screen opens, so the second case starts
        // without the bow and the arrows of the first.
        mPc.getEquipment()[6] = c.bow ? CInvItem(CombatBow, 1) : CInvItem();
        mPc.getInventory() = ItemList();
        mPc.getInventory().add(CInvItem(CombatArrow, 5));
        open();
        // The first argument names the place, 1 for the carried list and 0 for the equipment, and
        // the second is the index in it. This picks list entry 0, and the drop below aims at
        // equipment slot 6.
        run("apmsDragInvItem(1, 0);");
        ASSERT_TRUE(windows().isItemPicked());
        EXPECT_TRUE(layerOnTop());
        run("apmsDropInvItem(0, 6);");
        EXPECT_FALSE(windows().isItemPicked());
        EXPECT_FALSE(layerOnTop());
        EXPECT_EQ(slot(6).id, std::uint32_t(c.bow ? CombatBow : CombatArrow));
        EXPECT_EQ(slot(6).count, c.inHand);
        EXPECT_EQ(slot(6).getLoadedAmmo().count, c.loaded);
        EXPECT_EQ(list().getItemCount(CInvItem(CombatArrow, 1)), c.left);
        // Outside combat the real character follows at once, and the same way.
        EXPECT_EQ(mPc.getEquipment()[6].id, slot(6).id);
        EXPECT_EQ(mPc.getEquipment()[6].getLoadedAmmo().count, c.loaded);
        // The screen has to be closed again here, because open() is a toggle and would otherwise
        // close it in the next round.
        inventory().ToggleInventory();
    }
}

TEST_F(ItemDrag, AnArmourSlotInCombatRefusesButEndsTheDragWithItsSound)
{
    mPc.getInventory().add(CInvItem(CombatArmour, 1));
    // Combat is switched on before the screen opens, so both the pick and the drop happen under
    // its rules. Picking armour from the carried list is still allowed; it is the drop into slot 3
    // that is refused.
    CGC::get()->mInCombat = true;
    open();
    run("apmsDragInvItem(1, 0);");
    ASSERT_TRUE(windows().isItemPicked());
    // Picking may make a sound of its own. Clearing the record here means that the single call
    // counted below belongs to the drop.
    mAudio.mCalls.clear();
    run("apmsDropInvItem(0, 3);");
    EXPECT_FALSE(windows().isItemPicked());
    EXPECT_TRUE(slot(3).isEmpty());
    EXPECT_TRUE(inventory().getJournal().empty());
    // A refused drop must also forget where the drag began, or the next drop could still act on
    // the old source.
    EXPECT_EQ(inventory().getDragSource(), CInvManager::NoDragSource);
    ASSERT_EQ(mAudio.mCalls.size(), 1u);
    EXPECT_EQ(mAudio.mCalls[0], "audio 8 {2 0 0}  0");

    // Nor can worn armour be picked up in combat.
    mPc.getEquipment()[3] = CInvItem(CombatArmour, 1);
    // The open screen works on its own copy, so armour put on the real character is seen after
    // closing and opening again.
    inventory().ToggleInventory();
    open();
    run("apmsDragInvItem(0, 3);");
    EXPECT_FALSE(windows().isItemPicked());
}

TEST_F(ItemDrag, TheDropSoundFollowsTheItemsKind)
{
    // Kinds may share a key: shield and bow both expect 4, and helmet and ring both expect 6. The
    // table therefore fixes a mapping and not a distinct sound per item.
    const std::pair<CombatItem, std::int32_t> cases[] = {
        {CombatSword, 3},   {CombatShield, 4}, {CombatBow, 4}, {CombatArmour, 2},
        {CombatHealing, 5}, {CombatHelmet, 6}, {CombatRing, 6}};
    // The key is asked from a static function, so no screen has to be open. EXPECT lets the loop
    // go on after a mismatch, and the item id in the message tells which kind failed.
    for (const auto& [id, key] : cases)
        EXPECT_EQ(CWindowManager::dropSoundKey(CInvItem(id, 1)), key) << id;
}

TEST_F(ItemDrag, IndicesOutsideTheirListPickNothingAndAWrongSlotKeepsTheItem)
{
    mPc.getInventory().add(CInvItem(CombatSword, 1));
    // Slot 1 is a valid index with an item in it, so the last call of the loop below is refused
    // because of the item and not because of the number.
    mPc.getEquipment()[1] = CInvItem(CombatLockedHelmet, 1);
    open();
    // The calls cover a list index far past the end, negative indices, slot 10, the empty slot 7
    // and the locked helmet. None of them may start a drag or leave a drag source behind.
    for (const char* call :
         {"apmsDragInvItem(1, 9999);", "apmsDragInvItem(1, -1);", "apmsDragInvItem(0, 10);",
          "apmsDragInvItem(0, -1);", "apmsDragInvItem(0, 7);", "apmsDragInvItem(0, 1);"})
    {
        run(call);
        EXPECT_FALSE(windows().isItemPicked()) << call;
        EXPECT_EQ(inventory().getDragSource(), -1) << call;
    }
    run("apmsDropInvItem(1, 0);");
    EXPECT_TRUE(inventory().getJournal().empty()) << "no drag, no move";

    // One drag spans both wrong drops and the good one after them. A bad slot index leaves the
    // item on the cursor, so the player can try again without a new pick.
    run("apmsDragInvItem(1, 0);");
    for (const char* call : {"apmsDropInvItem(0, 10);", "apmsDropInvItem(0, -1);"})
    {
        // The log is emptied before each drop, so the second warning cannot be mistaken for the
        // first.
        mLog.clear();
        run(call);
        EXPECT_TRUE(mLog.contains("Warning: CWinManager::DropItem() - wrong equipment slot index.")) << call;
        EXPECT_TRUE(windows().isItemPicked()) << call;
        // Here 0 is a real source, the list entry that was picked, while -1 above stood for no
        // drag at all.
        EXPECT_EQ(inventory().getDragSource(), 0) << call;
    }
    run("apmsDropInvItem(0, 7);");
    EXPECT_EQ(slot(7).id, std::uint32_t(CombatSword));
}

TEST_F(ItemDrag, DroppingBackOnItsOwnPlaceQueuesNothing)
{
    mPc.getInventory().add(CInvItem(CombatSword, 1));
    mPc.getEquipment()[7] = CInvItem(CombatSword, 1);
    // In combat a move stays in the journal while the real character waits. An empty journal here
    // therefore means that nothing was queued, not that a move has already been carried out.
    CGC::get()->mInCombat = true;
    open();
    // The same rule is checked for an equipment slot and for a list entry. Each string picks and
    // drops in one go, and the second round needs the first to have ended its drag.
    for (const char* pair :
         {"apmsDragInvItem(0, 7); apmsDropInvItem(0, 7);", "apmsDragInvItem(1, 0); apmsDropInvItem(1, 0);"})
    {
        run(pair);
        EXPECT_TRUE(inventory().getJournal().empty()) << pair;
        EXPECT_FALSE(windows().isItemPicked()) << pair;
    }
    EXPECT_EQ(slot(7).id, std::uint32_t(CombatSword));
}

// A release that finds no slot or item puts the dragged item back where it
// came from, list entry or slot, and ends the drag; a second one, or one
// without a drag, does nothing.
TEST_F(ItemDrag, ADragWithNowhereToGoEndsWithTheItemBackInItsPlace)
{
    mPc.getInventory().add(CInvItem(CombatSword, 1));
    mPc.getEquipment()[7] = CInvItem(CombatAxe, 1);
    CGC::get()->mInCombat = true;
    open();
    // The two picks cover both kinds of source. Since the first drag must restore everything, the
    // second can start from the same sword and axe without a new setup.
    for (const char* pick : {"apmsDragInvItem(1, 0);", "apmsDragInvItem(0, 7);"})
    {
        run(pick);
        ASSERT_TRUE(windows().isItemPicked()) << pick;
        ASSERT_TRUE(layerOnTop()) << pick;
        mAudio.mCalls.clear();
        // This call takes no target: the place to return to comes from the source remembered at
        // the pick.
        run("apmsDropInvItemBack();");
        EXPECT_FALSE(windows().isItemPicked()) << pick;
        EXPECT_FALSE(layerOnTop()) << pick;
        EXPECT_EQ(inventory().getDragSource(), CInvManager::NoDragSource) << pick;
        EXPECT_TRUE(inventory().getJournal().empty()) << pick;
        EXPECT_EQ(mAudio.mCalls.size(), 1u) << "the drop's sound, " << pick;
        // Both places are checked after either pick, so an item that went to the wrong one, or was
        // doubled in the list, would show up.
        EXPECT_EQ(slot(7).id, std::uint32_t(CombatAxe)) << pick;
        EXPECT_EQ(list().getItemCount(CInvItem(CombatSword, 1)), 1) << pick;
    }
    mAudio.mCalls.clear();
    run("apmsDropInvItemBack();");
    EXPECT_TRUE(mAudio.mCalls.empty()) << "no drag, nothing to end";
}

TEST_F(ItemDrag, ASwordOntoAHandHoldingAnAxeQueuesTheAxesRemovalFirst)
{
    mPc.getInventory().add(CInvItem(CombatSword, 1));
    mPc.getEquipment()[7] = CInvItem(CombatAxe, 1);
    CGC::get()->mInCombat = true;
    open();
    run("apmsDragInvItem(1, 0); apmsDropInvItem(0, 7);");
    // Type 1 with id 209 is the axe leaving the hand, and type 0 with id 200 the sword going in.
    // Comparing the vectors checks the order too: the same two entries the other way round would
    // fail.
    EXPECT_EQ(journalTypes(), (std::vector<std::string>{"1 209", "0 200"}));
    EXPECT_EQ(slot(7).id, std::uint32_t(CombatSword));
    // The working copies change at once, so the axe is already in the screen's list although the
    // real character still holds it.
    EXPECT_EQ(list().getItemCount(CInvItem(CombatAxe, 1)), 1);
    EXPECT_EQ(mPc.getEquipment()[7].id, std::uint32_t(CombatAxe)) << "the real character waits for Apply";
}

TEST_F(ItemDrag, ClosingDuringADragLeavesTheItemWhereItWas)
{
    mPc.getEquipment()[7] = CInvItem(CombatSword, 1);
    open();
    run("apmsDragInvItem(0, 7);");
    ASSERT_TRUE(windows().isItemPicked());
    // The toggle closes the screen while the sword is on the cursor. Closing must end the drag as
    // well, or the picked state and the raised layer would outlive the screen.
    inventory().ToggleInventory();
    EXPECT_FALSE(windows().isItemPicked());
    EXPECT_FALSE(layerOnTop());
    EXPECT_EQ(inventory().getDragSource(), CInvManager::NoDragSource);
    // Together with the count of 0 below, this shows that the sword was neither lost nor doubled:
    // it is in its slot and not in the carried list.
    EXPECT_EQ(mPc.getEquipment()[7].id, std::uint32_t(CombatSword));
    EXPECT_EQ(mPc.getInventory().getItemCount(CInvItem(CombatSword, 1)), 0);
}

// The drag cursor on a headless canvas, with the missing-picture mark as
// the only picture there is (the items have none).
class ItemDragCursor : public ItemDrag
{
protected:
    // The base constructor has built the character and the test screen by now, and mAdapters and
    // mFolder exist too. The picture is written to the folder before the device and the canvas are
    // made.
    ItemDragCursor()
    {
        // The width of 64 and the height of 48 differ, so swapped axes would show in the expected
        // cursor sizes.
        GBitmap bitmap(64, 48, false, GFXFormatR8G8B8A8);
        bitmap.fill(ColorI(9, 9, 9, 255));
        MemStream stream(1 << 16);
        EXPECT_TRUE(bitmap.writeBitmap("png", stream));
        // PNG data contains zero bytes, so the string is built with an explicit length. Without it
        // the picture would end at the first zero.
        mFolder.write("art/gui/panels/exclamation_red.png",
                      std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()));
        mDevice = new GFXRecordingDevice;
        mCanvas = new GuiScreenCanvas;
        EXPECT_TRUE(mCanvas->addToSim("Canvas"));
        run("new GuiCursor(QelInvCursor);");
        mPc.getInventory().add(CInvItem(CombatSword, 1));
    }
    // The base destructor would close the screen too, but it runs after this one, when the canvas
    // and the device are gone. The closing therefore has to happen here first.
    ~ItemDragCursor() override
    {
        if (windows().getWindowState(1))
            inventory().ToggleInventory();
        for (const char* name :
             {"QelInvCursor", "InventoryScreen", "Canvas", "GuiDefaultProfile", "GuiTooltipProfile"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        // The device goes after the canvas, the cursor and the screen, so that those are torn down
        // while it still exists.
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
    }

    HeadlessAdapters mAdapters;
    MountedFolder mFolder{"itemdragicons"};
    GFXRecordingDevice* mDevice = nullptr;
    GuiCanvas* mCanvas = nullptr;
};

TEST_F(ItemDragCursor, TheCursorTakesThePictureScaledToTheScreen)
{
    struct Case
    {
        const char* screen;
        Point2I size;
    };
    // Full size belongs to a width of 1600. At 800 the scale is 800 / 1600 = 0.5, which turns 64
    // by 48 into 32 by 24. The 800 by 1200 case gives the same half, so height alone cannot set
    // the scale. Without a screen the picture keeps its full size.
    for (const Case c : {Case{"1600 1200", {64, 48}}, Case{"800 600", {32, 24}}, Case{"800 1200", {32, 24}},
                         Case{nullptr, {64, 48}}})
    {
        SCOPED_TRACE(c.screen ? c.screen : "no screen");
        // The screen of the round before is deleted, so the name finds the new one, and in the
        // last case finds nothing.
        if (SimObject* old = Sim::lookupObject("InventoryScreen"))
            old->deleteObject();
        if (c.screen)
            run(std::string("new GuiControl(InventoryScreen) { extent = \"") + c.screen + "\"; };");
        open();
        run("apmsInitInvCursor(); apmsDragInvItem(1, 0);");
        auto* cursor = dynamic_cast<GuiCursor*>(Sim::lookupObject("QelInvCursor"));
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(mCanvas->getCursor(), cursor);
        EXPECT_EQ(cursor->getExtent(), c.size);
        // The hot spot is the middle of the scaled picture: 32 and 24 at full size, 16 and 12 at
        // half.
        EXPECT_EQ(cursor->getHotSpot(), Point2I(c.size.x / 2, c.size.y / 2));
        // Dropping the sword back on its own entry ends the drag without moving it, so list entry
        // 0 is there again for the next case.
        run("apmsDropInvItem(1, 0);");
        EXPECT_NE(mCanvas->getCursor(), cursor);
        inventory().ToggleInventory();
    }
}

TEST_F(ItemDragCursor, WithoutTheCursorObjectADragStillWorks)
{
    // The object is deleted before the setup call, so the setup finds no cursor by that name and
    // has to leave dragCursor() null.
    run("QelInvCursor.delete(); apmsInitInvCursor();");
    EXPECT_EQ(windows().dragCursor(), nullptr);
    open();
    run("apmsDragInvItem(1, 0);");
    EXPECT_TRUE(windows().isItemPicked());
    // The cursor is only the picture of a drag. The pick and the drop must not depend on it, so
    // the sword still reaches slot 7.
    run("apmsDropInvItem(0, 7);");
    EXPECT_EQ(slot(7).id, std::uint32_t(CombatSword));
}
} // namespace item_drag_test
