// Watches a run played by hand without acting in it: every 100 ms of the
// wall clock it reports each screen that opened or closed ("open NAME",
// "closed NAME"), where the named controls of an opened screen lie on the
// canvas ("at NAME x y w h"), and the values the run's checks read, each
// time one changes ("value NAME TEXT"). A screen open for half a second
// is pictured once ("shot NAME" when written into the user data folder).

$watchScreens = "MessageBoxYesNoDlg MessageBoxOKDlg MainMenuGui CharCreationScreen PlayGui InventoryScreen LootScreen DialogueScreen CharScreen "
   @ "HealingScreen RepairDlg CraftScreen AlchemyScreen DecomposeDlg ReplacePartyMemberScreen OptionsDlg "
   @ "RightclickMenu CountPopup VirtualItemListDesigner CharPlacer GridEditorDlg MeshInspector AI_Analyzer "
   @ "ConsoleDlg";

function watchSay(%what)
{
   echo(%what);
}

// The named, visible controls under one, with their canvas rectangles.
function watchPlaces(%control)
{
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      // The console's log grows with every line, these reports' own too.
      if (!%child.isVisible() || %child.isMemberOfClass("GuiConsole"))
         continue;
      %name = %child.getName();
      if (%name $= "" && %child.internalName !$= "")
         %name = %control.getName() @ "/" @ %child.internalName;
      if (%name !$= "")
         watchSay("at " @ %name SPC %child.getGlobalPosition() SPC %child.getExtent());
      watchPlaces(%child);
   }
}

function watchOpen(%name)
{
   if (!isObject(%name))
      return false;
   if (Canvas.getContent() == %name.getId())
      return true;
   return %name.isAwake();
}

function watchTick()
{
   foreach$ (%name in $watchScreens)
   {
      %open = watchOpen(%name) ? 1 : 0;
      if (%open != $watchWasOpen[%name])
      {
         $watchWasOpen[%name] = %open;
         watchSay((%open ? "open " : "closed ") @ %name);
         if (%open)
         {
            $watchOpenedAt[%name] = getRealTime();
            $watchShotTaken[%name] = 0;
         }
      }
      if (%open)
      {
         // The places are given once the screen has laid itself out, and
         // again whenever they change (a list filled, a row chosen).
         %places = watchPlaceText(%name);
         if (%places !$= $watchPlaces[%name])
         {
            $watchPlaces[%name] = %places;
            watchPlaces(%name);
            watchSay("placed " @ %name);
         }
         // A screen opened from the console is pictured once the console
         // has closed over it.
         %covered = %name !$= "ConsoleDlg" && isObject(ConsoleDlg) && ConsoleDlg.isAwake();
         if (!$watchShotTaken[%name] && !%covered && getRealTime() - $watchOpenedAt[%name] > 500)
         {
            $watchShotTaken[%name] = 1;
            watchShot(%name);
         }
      }
   }
   if (isFunction("watchValues"))
      watchValues();
   scheduleRealTime(100, "watchTick();");
}

// A short text that changes when the screen's visible named controls move
// or come and go.
function watchPlaceText(%control)
{
   %text = "";
   for (%i = 0; %i < %control.getCount(); %i++)
   {
      %child = %control.getObject(%i);
      if (!%child.isVisible() || %child.isMemberOfClass("GuiConsole"))
         continue;
      %text = %text @ %child.getId() @ %child.getGlobalPosition() @ %child.getExtent() @ watchPlaceText(%child);
   }
   return getSubStr(%text, 0, 4000) @ strlen(%text);
}

// Pictures the canvas as the next frame draws it: "shot STEMn" once the
// file is written into the user data folder.
function watchShot(%stem)
{
   $watchShots++;
   %shot = %stem @ $watchShots;
   screenShot(%shot, "PNG");
   watchWhenWritten(%shot, 0);
}

function watchWhenWritten(%shot, %tries)
{
   if (fileSize(getUserPath() @ %shot @ ".png") > 0)
      return watchSay("shot " @ %shot);
   if (%tries < 200)
      scheduleRealTime(50, "watchWhenWritten(\"" @ %shot @ "\", " @ (%tries + 1) @ ");");
}

// A value of the run: reported when it differs from the last report.
function watchValue(%name, %value)
{
   if ($watchValue[%name] $= %value && $watchValueSet[%name])
      return;
   $watchValueSet[%name] = 1;
   $watchValue[%name] = %value;
   watchSay("value " @ %name SPC %value);
}

watchTick();
echo("ready");
