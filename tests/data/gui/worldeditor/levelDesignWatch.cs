// What a run of the level editor driven by hand reports besides the
// screens (with tests/data/screens/watch.cs): the open menu list, the
// editor chosen, the undo steps, the level shown, the brush, the terrain
// panel's list and the places of the editor's controls the drive presses,
// the screen points of the ground where the strokes and the nodes go, and
// a picture of the canvas at set moments ("shot NAME").

$watchScreens = $watchScreens SPC "LevelEditorNameDlg";

// The ground points of the new level (its terrain flat at 0): the pit
// sculpted, the rock painted, the river's and the road's nodes and three
// points on each, the water block's middle, where the crate is let go, and
// a point far off by the horizon.
$ldPoints = "sculpt -14 0 paint 14 0 river1 -30 13 river2 0 13 river3 30 13 " @
            "onRiver1 -22 13.5 onRiver2 0 13.5 onRiver3 8 13.5 road1 -22 -12 road2 0 -12 road3 22 -12 " @
            "onRoad1 -16 -12 onRoad2 -8 -12 onRoad3 0 -12 water 6 -20 crate 3 -4 far 0 400";

// A control's place, reported when it changes ("at NAME x y w h").
function ldPlace(%name)
{
   if (!isObject(%name) || !%name.isVisible())
      return;
   %place = %name.getGlobalPosition() SPC %name.getExtent();
   if ($ldPlace[%name] $= %place)
      return;
   $ldPlace[%name] = %place;
   watchSay("at " @ %name SPC %place);
}

// The menu list open over the editor: "x y width rowHeight", or "closed".
function ldMenu()
{
   %count = Canvas.getCount();
   if (%count >= 2 && Canvas.getObject(%count - 1).getCount() > 0)
   {
      %frame = Canvas.getObject(%count - 1).getObject(0);
      if (%frame.getCount() > 0 && %frame.getObject(0).isMemberOfClass("GuiTextListCtrl"))
      {
         %list = %frame.getObject(0);
         if (%list.rowCount() > 0)
            return %list.getGlobalPosition() SPC getWord(%list.getExtent(), 0) SPC
                   (getWord(%list.getExtent(), 1) / %list.rowCount());
      }
   }
   return "closed";
}

// The ground's height at a point in centimetres (the terrain's own height
// there, over its foot).
function ldGround(%point)
{
   %terrain = levelEditorFindOfClass(MissionGroup, "TerrainBlock");
   return getTerrainHeight(%point) + (isObject(%terrain) ? getWord(%terrain.position, 2) : 0);
}

function ldTerrainHeight(%point)
{
   return mFloor(ldGround(%point) * 100);
}

function watchValues()
{
   watchValue("menu", ldMenu());
   watchValue("level", $Server::MissionFile);
   watchValue("editor", isLevelEditorOpen() ? 1 : 0);
   if (!isLevelEditorOpen())
   {
      $ldOpen = false;
      %content = Canvas.getContent();
      watchValue("content", isObject(%content) ? %content.getName() : "");
      return;
   }
   watchValue("content", "LevelEditorGui");
   watchValue("tool", $LevelEditor::tool);
   watchValue("status", EWorldEditorStatusBarInfo.text);
   %undo = EUndoManager.getUndoCount();
   watchValue("undo", %undo SPC EUndoManager.getNextUndoName());
   foreach$ (%name in "LevelEditorTerrainList LevelEditorBrushSize LevelEditorBrushPressure " @
                       "LevelEditorBrushSoftness LevelEditorCreator LevelEditorObjectsTab")
      ldPlace(%name);
   watchValue("rows", LevelEditorTerrainList.rowCount());
   if (isObject(ETerrainEditor.getActiveTerrain()))
   {
      watchValue("brush", getWord(ETerrainEditor.getBrushSize(), 0) SPC
                 mFloatLength(ETerrainEditor.getBrushPressure(), 2) SPC
                 mFloatLength(ETerrainEditor.getBrushSoftness(), 2));
      watchValue("action", ETerrainEditor.getCurrentAction() SPC ETerrainEditor.paintIndex);
   }
   // Each undo step of the terrain, with the height it left at the pit.
   if (%undo != $ldUndo)
   {
      $ldUndo = %undo;
      if (EUndoManager.getNextUndoName() $= "Terrain Editor Action")
         watchSay("stroke " @ %undo SPC ETerrainEditor.getCurrentAction() SPC ldTerrainHeight("-14 0"));
   }
   // The selected object's rows of the inspector the drive types into.
   if (EWorldEditor.getSelectionSize() == 1)
   {
      %object = EWorldEditor.getSelectedObject(0);
      watchValue("selected", %object.getClassName() SPC %object.position SPC %object.scale);
      foreach$ (%field in "position scale")
         ldPlace("IE_GuiTextEditCtrl_" @ %object.getId() @ "_" @ %field @ "_Field");
   }
   ldWatchCrate();
   ldWatchSkies();
   // The creator's rows, once the editor shows: "entry ROW NAME" of every
   // item, each group closed but the last.
   if (!$ldCreatorTold)
   {
      $ldCreatorTold = true;
      for (%node = 1; LevelEditorCreator.getName(%node) !$= ""; %node++)
         watchSay((LevelEditorCreator.isGroup(%node) ? "group " : "entry ") @ (%node - 1) SPC
                  LevelEditorCreator.getName(%node));
   }
   ldLevelShown();
}

// Once the new level's view has drawn: its ground points, and its first
// picture; after a save under another name, the second.
function ldLevelShown()
{
   // The view draws from the editor's camera of this level a moment after
   // the editor opened on it.
   %level = $Server::MissionFile;
   if (%level !$= $ldLevel || !$ldOpen)
   {
      $ldLevel = %level;
      $ldOpen = true;
      $ldShownAt = getRealTime();
      $ldPointsTold = false;
   }
   if ($ldPointsTold || getRealTime() - $ldShownAt < 1500 || $LevelEditor::tool !$= "World" ||
       getWord(EWorldEditor.getWorldToScreenScale(), 0) == 0)
      return;
   $ldPointsTold = true;
   for (%i = 0; %i < getWordCount($ldPoints); %i += 3)
   {
      %at = getWord($ldPoints, %i + 1) SPC getWord($ldPoints, %i + 2);
      %p = EWorldEditor.project(%at SPC ldGround(%at));
      watchValue("pt " @ getWord($ldPoints, %i), mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1)));
   }
   watchSay("view " @ EWorldEditor.getGlobalPosition() SPC EWorldEditor.getExtent());
   watchSay("points of " @ %level);
   if (isFunction("ldShownShot"))
      ldShownShot(%level);
}

// A picture of the canvas: "shot NAME" once it is written.
function ldShot(%name)
{
   screenShot(%name, "PNG");
   watchWhenWritten(%name, 0);
}

// The gizmo's mode and, while a crate is selected, where it stands, turns
// and how it is scaled, with screen points up its middle and of the
// gizmo's handles: the front of its turning ring and a point along that
// ring's tangent; the box at the top of its vertical axis and a point a
// little higher up.
function ldWatchCrate()
{
   watchValue("mode", LevelEditorGizmos.mode);
   %object = EWorldEditor.getSelectionSize() == 1 ? EWorldEditor.getSelectedObject(0) : 0;
   if (!isObject(%object) || %object.getClassName() !$= "TSStatic")
      return;
   watchValue("crate", %object.position SPC %object.rotation SPC %object.scale);
   // The middle of its box at half a metre, 1.2 m and 1.7 m over the
   // ground (at 0 there): a crate as it comes is a metre high.
   %box = %object.getWorldBox();
   %middle = (getWord(%box, 0) + getWord(%box, 3)) / 2 SPC (getWord(%box, 1) + getWord(%box, 4)) / 2;
   foreach$ (%height in "0.5 1.2 1.7")
      ldHandle("crate" @ %height, %middle SPC %height);
   %centre = EWorldEditor.getSelectionCentroid();
   %camera = getWords(EditorCamera.getTransform(), 0, 2);
   %length = VectorDist(%centre, %camera) * LevelEditorGizmos.screenLength /
             getWord(EWorldEditor.getWorldToScreenScale(), 1);
   %r = %length * 0.5;
   ldHandle("ring", VectorAdd(%centre, %r * 0.707 SPC - %r * 0.707 SPC 0));
   ldHandle("ringto", VectorAdd(%centre, %r * 1.414 SPC "0 0"));
   ldHandle("zbox", VectorAdd(%centre, "0 0" SPC %length * 0.95));
   ldHandle("zboxto", VectorAdd(%centre, "0 0" SPC %length * 1.2));
}

function ldHandle(%name, %position)
{
   %p = EWorldEditor.project(%position);
   watchValue("pt " @ %name, mFloor(getWord(%p, 0)) SPC mFloor(getWord(%p, 1)));
}

// The level's skies ("skies N"), and, while the list of the level's
// objects shows, the row of the last of them once there are two ("pt
// skyrow x y", inside the list's view).
function ldWatchSkies()
{
   %count = 0;
   for (%i = 0; %i < MissionGroup.getCount(); %i++)
      if (MissionGroup.getObject(%i).getClassName() $= "ScatterSky")
      {
         %count++;
         %last = MissionGroup.getObject(%i).getId();
      }
   $ldSkies = %count;
   watchValue("skies", %count);
   watchValue("selection", EWorldEditorStatusBarSelection.text);
   if (%count < 2 || !LevelEditorObjectScroll.isVisible())
      return;
   %tree = LevelEditorObjectTree;
   %row = 0;
   for (%item = %tree.getChild(%tree.getFirstRootItem()); %item > 0; %item = %tree.getNextSibling(%item))
   {
      if (%tree.getItemValue(%item) == %last)
      {
         %y = getWord(%tree.getGlobalPosition(), 1) + %row * 20 + 10;
         %top = getWord(LevelEditorObjectScroll.getGlobalPosition(), 1);
         if (%y > %top + 4 && %y < %top + getWord(LevelEditorObjectScroll.getExtent(), 1) - 6)
            watchValue("pt skyrow", 100 SPC %y);
      }
      %row++;
   }
}
