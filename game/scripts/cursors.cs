// The mouse cursors, one per kind the game's code asks for, in the order of
// its cursor kinds: default, highlighted, aim, loading, eye, lockpick, steal,
// chest, dialogue, climb, door, gear, map, stairs, traps, bomb, crafting,
// pickaxe, sneak.

function makeGameCursor(%index, %name, %bitmap)
{
   new GuiCursor(%name) { bitmapName = %bitmap; hotSpot = "1 1"; };
   $krnCursor[%index] = %name;
}

makeGameCursor(0, "KrnCursorDefault", "art/gui/cursors/default.png");
makeGameCursor(1, "KrnCursorDefaultHighlighted", "art/gui/cursors/interact.png");
makeGameCursor(2, "KrnCursorAim", "art/gui/cursors/attack.png");
makeGameCursor(3, "KrnCursorLoading", "art/gui/cursors/default.png");
makeGameCursor(4, "KrnCursorEye", "art/gui/cursors/interact.png");
makeGameCursor(5, "KrnCursorLockpick", "art/gui/cursors/interact.png");
makeGameCursor(6, "KrnCursorSteal", "art/gui/cursors/interact.png");
makeGameCursor(7, "KrnCursorChest", "art/gui/cursors/interact.png");
makeGameCursor(8, "KrnCursorDialogue", "art/gui/cursors/interact.png");
makeGameCursor(9, "KrnCursorClimb", "art/gui/cursors/interact.png");
makeGameCursor(10, "KrnCursorDoor", "art/gui/cursors/interact.png");
makeGameCursor(11, "KrnCursorGear", "art/gui/cursors/interact.png");
makeGameCursor(12, "KrnCursorMap", "art/gui/cursors/interact.png");
makeGameCursor(13, "KrnCursorStairs", "art/gui/cursors/interact.png");
makeGameCursor(14, "KrnCursorTraps", "art/gui/cursors/interact.png");
makeGameCursor(15, "KrnCursorBomb", "art/gui/cursors/attack.png");
makeGameCursor(16, "KrnCursorCrafting", "art/gui/cursors/interact.png");
makeGameCursor(17, "KrnCursorPickaxe", "art/gui/cursors/interact.png");
makeGameCursor(18, "KrnCursorSneak", "art/gui/cursors/default.png");
