// What a run at the save screen reports besides the screens (with
// watch.cs): the party as a load would change it, the save list's groups,
// each time the unfolded groups' rows have stood still after moving their
// places and a picture of them ("rows SHOT|k x y w h|..."), and the open
// notice's texts.

$watchScreens = $watchScreens SPC "SaveLoadScreen";

// Each party member's id, hit points and tile, then what it carries of the
// crypt's items.
function savesWatchGame()
{
   %text = "";
   foreach$ (%id in getPcPartyCharIDs())
   {
      %unit = "sc" @ %id;
      %tile = isObject(%unit) ? worldToGridCoord(%unit.getPosition()) : "none";
      %text = %text SPC %id @ ":" @ dlgGetCharacterHP(%id) @ ":" @ strreplace(%tile, " ", ",");
   }
   foreach$ (%item in "1400 1401 2009 2011 2012 2013 2014 2015 2016")
      %text = %text SPC %item @ "x" @ dlgGetItemsCount(%item, 1);
   return trim(%text);
}

// "g first count expanded" of each group, "|" apart.
function savesWatchGroups()
{
   %text = "";
   %item = 0;
   for (%g = 0; isObject("SL_rollout_" @ %g); %g++)
   {
      %count = isObject("SL_stack_" @ %g) ? ("SL_stack_" @ %g).getCount() : 0;
      %text = %text @ "|" @ %g SPC %item SPC %count SPC ("SL_rollout_" @ %g).isExpanded();
      %item += %count;
   }
   return getSubStr(%text, 1, 1000);
}

// The rows of the unfolded groups, which are the ones drawn.
function savesWatchRows()
{
   %text = "";
   for (%k = 0; isObject("SL_item_" @ %k); %k++)
   {
      %row = "SL_item_" @ %k;
      if (%row.getParent().getParent().isExpanded())
         %text = %text @ "|" @ %k SPC %row.getGlobalPosition() SPC %row.getExtent();
   }
   return %text;
}

function watchValues()
{
   if (isObject(LocalClient) && isObject(sc1))
      watchValue("game", savesWatchGame());
   watchValue("loaded", $Qel::LoadedGame);
   if (isObject(SaveLoadScreen) && SaveLoadScreen.isAwake())
   {
      watchValue("groups", savesWatchGroups());
      %rows = savesWatchRows();
      if (%rows !$= $savesWatchRows)
      {
         $savesWatchRows = %rows;
         $savesWatchMovedAt = getRealTime();
         $savesWatchShot = 0;
      }
      else if (!$savesWatchShot && %rows !$= "" && getRealTime() - $savesWatchMovedAt > 600)
      {
         $savesWatchShot = 1;
         $savesWatchShots++;
         %shot = "saves" @ $savesWatchShots;
         watchSay("rows " @ %shot @ %rows);
         screenShot(%shot, "PNG");
         watchWhenWritten(%shot, 0);
      }
   }
   else
      $savesWatchRows = "";
   if (isObject(MessageBoxOKDlg) && MessageBoxOKDlg.isAwake())
      watchValue("box", MBOK_title.getValue() @ "|" @ MBOK_text.getText());
   else
      watchValue("box", "none");
}
