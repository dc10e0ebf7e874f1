// What a run at the play screen's hand slots reports besides the screens
// (with watch.cs): the pop-up menu's state as the window table and the
// canvas see it, pictured each time it changes ("shot RmOpenN" and "shot
// RmShutN"), where the item tooltip lives and whether it shows, and the
// play screen pictured a second after the inventory closed ("shot HandsN").

function handWatchTick()
{
   if (isObject(PlayGui) && PlayGui.isAwake())
   {
      %open = apmsGetWindowState("RightclickMenu") SPC RightclickMenu.isAwake();
      if (%open !$= $handWatchMenu)
      {
         $handWatchMenu = %open;
         watchValue("hand menu", %open);
         watchShot(%open $= "0 0" ? "RmShut" : "RmOpen");
      }
      watchValue("hand tooltip", PG_ItemTooltip.isVisible() SPC PG_ItemTooltip.getGroup().getName());
   }
   %inventory = isObject(InventoryScreen) && InventoryScreen.isAwake();
   if ($handWatchInventory && !%inventory)
      schedule(1000, 0, watchShot, "Hands");
   $handWatchInventory = %inventory;
   scheduleRealTime(100, "handWatchTick();");
}

handWatchTick();
