// Two bodies fallen on one tile of the west room, clicked in the play view:
// the menu of bodies names both as they are spelt, an apostrophe, quotes and
// a backslash kept, and choosing an entry opens that body's pack. Each step
// prints a "pile ..." line the test reads.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;
// The play screen, as a level entered from the title screen shows it.
showPlayScreen();

/// Moves the mouse to the point of the canvas.
function cryptPileMouseTo(%point)
{
   %at = Canvas.getRealCursorPos();
   Canvas.cursorNudge(mFloor(getWord(%point, 0)) - getWord(%at, 0), mFloor(getWord(%point, 1)) - getWord(%at, 1));
}

// The leader steps into the west room, the camera and the party along.
function cryptPileAim()
{
   dlgTeleportTo(10, 18, 0, "s");
   schedule(1000, 0, cryptPileFall);
}

// Tam falls on the tile north of the leader; a stranger whose name holds
// quotes and a backslash falls on the same tile. Map tile (x, y) lies at
// world (x - 15.5, y - 15.5).
function cryptPileFall()
{
   // Maera, who followed onto that tile, leaves the party and steps aside,
   // so that she does not walk back onto it.
   removeCharFromParty(102);
   dlgTeleportTo(11, 13, 0, "s", 102);
   dlgTeleportTo(10, 19, 0, "s", 103);
   dlgKillCharacter(103);
   dlgCreateCharacter("Brother \"Ash\" \\ Kell", 3, 120, 10, 19, 0, "s");
   dlgKillCharacter(120);
   echo("pile bodies " @ dlgGetCharacterHP(103) SPC dlgGetCharacterHP(120));
   schedule(500, 0, cryptPileClick);
}

// The click lands on the bodies over the tile's middle.
function cryptPileClick()
{
   cryptPileMouseTo(PlayGui.project("-5.5 3.5 0.8"));
   Canvas.cursorClick(0, true);
   Canvas.cursorClick(0, false);
   cryptPileWhenMenu(0);
}

// The menu of bodies, once it shows (looked at every frame, for at most
// 20 s of the level's time).
function cryptPileWhenMenu(%tries)
{
   if (RightclickMenu.isAwake() || %tries >= 1000)
      return cryptPileChoose();
   schedule(20, 0, cryptPileWhenMenu, %tries + 1);
}

function cryptPileChoose()
{
   echo("pile menu " @ RightclickMenu.isAwake() SPC RM_item1.isVisible() SPC RM_item2.isVisible()
        SPC RM_item3.isVisible());
   echo("pile item1 " @ RM_item1.getText());
   echo("pile item2 " @ RM_item2.getText());
   // The stranger's entry chosen as a player chooses it: the loot screen
   // shows what he carries.
   %entry = strstr(RM_item1.getText(), "Brother") == 0 ? RM_item1 : RM_item2;
   %p = %entry.getGlobalPosition();
   %e = %entry.getExtent();
   cryptPileMouseTo(getWord(%p, 0) + getWord(%e, 0) / 2 SPC getWord(%p, 1) + getWord(%e, 1) / 2);
   Canvas.cursorClick(0, true);
   Canvas.cursorClick(0, false);
   for (%i = 0; isObject("LS_right_item_" @ %i); %i++)
      %listed = %listed SPC fileBase(("LS_right_item_" @ %i).bitmap);
   echo("pile chosen " @ apmsGetWindowState("LootScreen") SPC RightclickMenu.isAwake() @ " lists" @ %listed);
   quitWithStatus(0);
}
// The first step once the level has reached the game's own client (its
// connection has the control object the level gives it), looked at every
// frame for at most 20 s of the level's time.
function cryptPileWhenShown(%tries)
{
   if ((isObject(LocalClient) && isObject(LocalClient.getControlObject())) || %tries >= 1000)
      return cryptPileAim();
   schedule(20, 0, cryptPileWhenShown, %tries + 1);
}
cryptPileWhenShown(0);
