// What a run of the level editor driven by hand reports besides the
// screens (with tests/data/screens/watch.cs): the open menu list, the
// editor chosen, the undo steps, the level shown, the brush, the terrain
// panel's list and the places of the editor's controls the drive presses,
// the screen points of the ground where the strokes and the nodes go, and
// a picture of the canvas at set moments ("shot NAME").

$watchScreens = $watchScreens SPC "LevelEditorNameDlg";

// The ground points of the new level (its terrain flat at 0): the pit
// sculpted, the rock painted, the river's and the road's nodes and three
// points on each, the water block's middle.
$ldPoints = "sculpt -14 0 paint 14 0 river1 -30 13 river2 0 13 river3 30 13 " @
            "onRiver1 -22 13 onRiver2 0 13 onRiver3 8 13 road1 -22 -12 road2 0 -12 road3 22 -12 " @
            "onRoad1 -16 -12 onRoad2 -8 -12 onRoad3 0 -12 water 6 -20";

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
                       "LevelEditorBrushSoftness LevelEditorCreator")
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
