// Opening and closing the level editor, its menu bar, the choice of the
// editor that fills its view, saving the level, and undo and redo.

// The editors the menu bar chooses from: the name each goes by, the view it
// draws in and its caption. The terrain editor serves both sculpting and
// painting.
$LevelEditor::toolCount = 0;
function levelEditorAddTool(%name, %view, %caption)
{
   $LevelEditor::toolName[$LevelEditor::toolCount] = %name;
   $LevelEditor::toolView[%name] = %view;
   $LevelEditor::toolCaption[%name] = %caption;
   $LevelEditor::toolCount++;
}
levelEditorAddTool("World", "EWorldEditor", "World Editor");
levelEditorAddTool("TerrainSculpt", "ETerrainEditor", "Terrain Sculpt");
levelEditorAddTool("TerrainPaint", "ETerrainEditor", "Terrain Paint");
levelEditorAddTool("Decal", "EDecalEditor", "Decal Editor");
levelEditorAddTool("DecalRoad", "ERoadEditor", "Decal Road Editor");
levelEditorAddTool("MeshRoad", "EMeshRoadEditor", "Mesh Road Editor");
levelEditorAddTool("River", "ERiverEditor", "River Editor");
levelEditorAddTool("Forest", "EForestEditor", "Forest Editor");
levelEditorAddTool("Convex", "EConvexEditor", "Convex Shape Editor");
levelEditorAddTool("MissionArea", "EMissionAreaEditor", "Mission Area Editor");

function isLevelEditorOpen()
{
   return isObject(LevelEditorGui) && LevelEditorGui.isAwake();
}

function toggleLevelEditor()
{
   if (isLevelEditorOpen())
      closeLevelEditor();
   else
      openLevelEditor();
}

// The objects the editor keeps between its openings, made the first time.
// False, naming the views that could not be made, when the editor's screen
// is not whole (a view refuses to be made without its images, which it
// names); the next opening tries again.
function levelEditorMakeOnce()
{
   if (isObject(LevelEditorGui))
      return true;
   // What the editor keeps outlives the level shown: none of it goes into
   // the level's groups (which a level left deletes).
   %group = $instantGroup;
   $instantGroup = "";
   %made = levelEditorMake();
   $instantGroup = %group;
   return %made;
}

function levelEditorMake()
{
   if (!isObject(EUndoManager))
      new UndoManager(EUndoManager) { numLevels = 200; };
   if (!isObject(LevelEditorGizmos))
      new GizmoProfile(LevelEditorGizmos);
   if (!isObject(EWorldEditorSelection))
      new WorldEditorSelection(EWorldEditorSelection);
   if (!isObject(LevelEditorManager))
      new EditManager(LevelEditorManager);
   exec("./levelEditor.gui");
   %missing = "";
   for (%i = 0; %i < $LevelEditor::toolCount; %i++)
   {
      %view = $LevelEditor::toolView[$LevelEditor::toolName[%i]];
      if (!isObject(%view) && strstr(" " @ %missing @ " ", " " @ %view @ " ") < 0)
         %missing = trim(%missing SPC %view);
   }
   if (%missing !$= "" || !isObject(LevelEditorGui))
   {
      levelEditorCannotOpen((%missing $= "" ? "LevelEditorGui" : %missing) @ " could not be made");
      if (isObject(LevelEditorGui))
         LevelEditorGui.delete();
      return false;
   }
   EWorldEditor.setActiveSelection(EWorldEditorSelection);
   // New objects stand on the ground (the creator puts them there; a paste
   // drops its copies onto the terrain below them), and the gizmo's moves
   // snap, when asked, to whole metres.
   EWorldEditor.dropType = "toTerrain";
   EWorldEditor.dropAtBounds = true;
   EWorldEditor.gridSize = 1;
   LevelEditorGizmos.gridSize = "1 1 1";
   LevelEditorObjectTree.open(MissionGroup, true);
   $LevelEditor::list = "LevelEditorCreatorScroll";
   levelEditorBuildMenus();
   levelEditorBuildCreator();
   levelEditorMakeToolObjects();
   return true;
}

// Why the editor stays closed, in the log and in a box on the screen.
function levelEditorCannotOpen(%why)
{
   error("Level editor - cannot open: " @ %why);
   MessageBoxOK("Level editor", "The level editor cannot open: " @ %why @ ".");
}

// Opens the editor over the level that is shown: false, with a line, when
// there is none.
function openLevelEditor()
{
   if (!isObject(MissionGroup) || !isObject(LocalClient))
   {
      levelEditorCannotOpen("no level is loaded (start one with -level NAME)");
      return false;
   }
   if (isLevelEditorOpen())
      return true;
   if (!levelEditorMakeOnce())
      return false;
   $LevelEditor::lastContent = Canvas.getContent();
   $LevelEditor::lastControl = LocalClient.getControlObject();
   levelEditorPlaceCamera();
   Canvas.setContent(LevelEditorGui);
   LevelEditorManager.editorEnabled();
   levelEditorHoldClocks(MissionGroup, true);
   VorlithKeys.pop();
   LevelEditorKeys.push();
   EditorCameraKeys.push();
   levelEditorChoose($LevelEditor::tool $= "" ? "World" : $LevelEditor::tool);
   echo("Level editor - editing " @ $Server::MissionFile);
   // In red: the level lacks what its setup script would have made.
   if ($Game::missingSetup !$= "")
   {
      EWorldEditorStatusBarInfo.setProfile(EditorErrorTextProfile);
      EWorldEditorStatusBarInfo.setText("No setup script " @ $Game::missingSetup);
   }
   return true;
}

// Opens the editor once the level has reached the program's own client
// (its control object is set when the datablocks are through, or its
// objects have all arrived): the views look through the editor's camera,
// which starts at the client's. Gives up after a minute.
function openLevelEditorWhenShown(%tries)
{
   %control = isObject(LocalClient) ? LocalClient.getControlObject() : 0;
   // A level whose camera could not be made (its setup script missing)
   // never gets one: the editor opens once its objects have arrived.
   if (isObject(%control) || (isObject(LocalClientConnection) && LocalClientConnection.levelArrived))
      return openLevelEditor();
   if (%tries >= 1200)
   {
      levelEditorCannotOpen("the level did not reach the client");
      return false;
   }
   schedule(50, 0, openLevelEditorWhenShown, %tries + 1);
   return true;
}

function closeLevelEditor()
{
   if (!isLevelEditorOpen())
      return;
   levelEditorLeaveTool();
   LevelEditorKeys.pop();
   EditorCameraKeys.pop();
   VorlithKeys.push();
   LevelEditorManager.editorDisabled();
   levelEditorHoldClocks(MissionGroup, false);
   if (isObject($LevelEditor::lastControl))
      LocalClient.setControlObject($LevelEditor::lastControl);
   if (isObject($LevelEditor::lastContent))
      Canvas.setContent($LevelEditor::lastContent);
   else
      Canvas.setContent(PlayView);
   echo("Level editor - closed");
}

// While the level is edited its days stand still at the hour it was opened
// at; they go on as they went when it is played again. Saved, each keeps
// whether it runs.
function levelEditorHoldClocks(%group, %hold)
{
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.isMemberOfClass("SimGroup"))
         levelEditorHoldClocks(%object, %hold);
      else if (%object.isMemberOfClass("TimeOfDay"))
      {
         %id = %object.getId();
         if (%hold && !$LevelEditor::clockHeld[%id])
         {
            $LevelEditor::clockHeld[%id] = true;
            $LevelEditor::clockPlayed[%id] = %object.play;
            %object.setPlay(false);
         }
         else if (!%hold && $LevelEditor::clockHeld[%id])
         {
            $LevelEditor::clockHeld[%id] = false;
            %object.setPlay($LevelEditor::clockPlayed[%id]);
         }
      }
   }
}

// The views look through a free camera that starts where the level was
// seen from.
function levelEditorPlaceCamera()
{
   if (!isObject(EditorCamera))
   {
      new Camera(EditorCamera) { dataBlock = LevelEditorCameraData; };
      MissionCleanup.add(EditorCamera);
   }
   %from = LocalClient.getControlObject();
   if (isObject(%from) && %from != EditorCamera.getId())
      EditorCamera.setTransform(%from.getTransform());
   else if (!isObject(%from))
      EditorCamera.setTransform(levelEditorFirstView());
   EditorCamera.setFlyMode();
   LocalClient.setControlObject(EditorCamera);
}

// Without a camera of the level's own the editor's starts south of the
// terrain's middle (the origin without one), looking down at it.
function levelEditorFirstView()
{
   %centre = "0 0 0";
   %terrain = levelEditorFindOfClass(MissionGroup, "TerrainBlock");
   if (isObject(%terrain))
   {
      %box = %terrain.getWorldBox();
      %x = (getWord(%box, 0) + getWord(%box, 3)) / 2;
      %y = (getWord(%box, 1) + getWord(%box, 4)) / 2;
      // The height over the terrain's foot.
      %centre = %x SPC %y SPC (getTerrainHeight(%x SPC %y) + getWord(%terrain.position, 2));
   }
   return VectorAdd(%centre, "0 -40 25") SPC "1 0 0 0.55";
}

// ---- Choosing an editor -----------------------------------------------------

function levelEditorChoose(%name)
{
   %view = $LevelEditor::toolView[%name];
   if (%view $= "")
   {
      error("Level editor - no editor \"" @ %name @ "\"");
      return false;
   }
   levelEditorLeaveTool();
   $LevelEditor::tool = %name;
   for (%i = 0; %i < LevelEditorViewFrame.getCount(); %i++)
   {
      %other = LevelEditorViewFrame.getObject(%i);
      %other.setVisible(%other.getName() $= %view);
   }
   LevelEditorToolCaption.setText($LevelEditor::toolCaption[%name]);
   EWorldEditorStatusBarInfo.setProfile(EditorTextProfile);
   // The caption until the editor entered says more.
   EWorldEditorStatusBarInfo.setText($LevelEditor::toolCaption[%name]);
   call("levelEditorEnter" @ %name);
   %view.makeFirstResponder(true);
   return true;
}

function levelEditorLeaveTool()
{
   if ($LevelEditor::tool !$= "")
      call("levelEditorLeave" @ $LevelEditor::tool);
}

// Which of the panel's lists shows above the inspector. The creator and the
// list of the level's objects take turns by their two buttons; a tool with
// a list of its own hides both.
function levelEditorShowList(%list)
{
   foreach$ (%name in "LevelEditorCreatorScroll LevelEditorObjectScroll LevelEditorBrushScroll " @
                      "LevelEditorMissionAreaMap LevelEditorTerrainPanel")
      %name.setVisible(%name $= %list);
   %tabs = %list $= "LevelEditorCreatorScroll" || %list $= "LevelEditorObjectScroll";
   LevelEditorCreatorTab.setVisible(%tabs);
   LevelEditorObjectsTab.setVisible(%tabs);
}

// The creator or the object list, as the designer last chose.
function levelEditorShowWorldList(%list)
{
   $LevelEditor::list = %list;
   levelEditorShowList(%list);
}

// ---- Menus ------------------------------------------------------------------

// One menu item of an editor's menu bar: a click on it or its accelerator
// (pressed anywhere) calls the function with the argument. An item of a
// group of choices (a check group above -1) is ticked while it is the one
// in force.
function editorMenuItem(%bar, %menu, %text, %id, %accelerator, %function, %argument, %checkGroup)
{
   %command = %function @ "(" @ (%argument $= "" ? "" : "\"" @ %argument @ "\"") @ ");";
   %bar.addMenuItem(%menu, %text, %id, %accelerator, %checkGroup $= "" ? -1 : %checkGroup, %command);
   $EditorMenu::function[%bar.getName(), %menu, %text] = %function;
   $EditorMenu::argument[%bar.getName(), %menu, %text] = %argument;
}

// A chosen item calls its function; separators and unknown items nothing.
function editorMenuChosen(%bar, %menu, %text)
{
   %function = $EditorMenu::function[%bar.getName(), %menu, %text];
   if (%function $= "")
      return;
   %argument = $EditorMenu::argument[%bar.getName(), %menu, %text];
   if (%argument $= "")
      call(%function);
   else
      call(%function, %argument);
}

function LevelEditorMenuBar::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   editorMenuChosen(%this, %menuText, %itemText);
}

function levelEditorBuildMenus()
{
   %bar = LevelEditorMenuBar;
   // The rows of the choices in force carry the check mark.
   %bar.setCheckmarkBitmapIndex(0);
   %bar.addMenu("File", 1);
   editorMenuItem(%bar, "File", "New Level", 1, "", "levelEditorNewLevel");
   editorMenuItem(%bar, "File", "Save Level", 2, "ctrl s", "levelEditorSave");
   editorMenuItem(%bar, "File", "Save Level As", 3, "", "levelEditorSaveAs");
   %bar.addMenuItem("File", "-", 4);
   editorMenuItem(%bar, "File", "Play Level", 5, "", "closeLevelEditor");
   editorMenuItem(%bar, "File", "Quit", 6, "", "quit");
   %bar.addMenu("Edit", 2);
   editorMenuItem(%bar, "Edit", "Undo", 1, "ctrl z", "levelEditorUndo");
   editorMenuItem(%bar, "Edit", "Redo", 2, "ctrl y", "levelEditorRedo");
   %bar.addMenuItem("Edit", "-", 3);
   editorMenuItem(%bar, "Edit", "Cut", 4, "", "levelEditorCut");
   editorMenuItem(%bar, "Edit", "Copy", 5, "", "levelEditorCopy");
   editorMenuItem(%bar, "Edit", "Paste", 6, "", "levelEditorPaste");
   editorMenuItem(%bar, "Edit", "Delete", 7, "", "levelEditorDelete");
   // The gizmo's ways, each with its key; the moves in the world's axes or
   // the object's own (a scale is always in the object's), and snapped to
   // whole metres, the turns to 15 degrees while Shift is held.
   %bar.addMenuItem("Edit", "-", 8);
   editorMenuItem(%bar, "Edit", "Move", 9, "1", "levelEditorSetGizmoMode", "Move", 1);
   editorMenuItem(%bar, "Edit", "Rotate", 10, "2", "levelEditorSetGizmoMode", "Rotate", 1);
   editorMenuItem(%bar, "Edit", "Scale", 11, "3", "levelEditorSetGizmoMode", "Scale", 1);
   %bar.addMenuItem("Edit", "-", 12);
   editorMenuItem(%bar, "Edit", "World Space", 13, "", "levelEditorSetGizmoSpace", "World", 2);
   editorMenuItem(%bar, "Edit", "Object Space", 14, "", "levelEditorSetGizmoSpace", "Object", 2);
   %bar.addMenuItem("Edit", "-", 15);
   editorMenuItem(%bar, "Edit", "Snap to Grid", 16, "", "levelEditorToggleGridSnap");
   editorMenuItem(%bar, "Edit", "Snap Rotations", 17, "", "levelEditorToggleRotationSnap");
   levelEditorShowGizmoChoices();
   %bar.addMenu("Editors", 3);
   for (%i = 0; %i < $LevelEditor::toolCount; %i++)
   {
      %name = $LevelEditor::toolName[%i];
      editorMenuItem(%bar, "Editors", $LevelEditor::toolCaption[%name], %i + 1, "", "levelEditorChoose", %name);
   }
   %bar.addMenu("Window", 4);
   editorMenuItem(%bar, "Window", "GUI Editor", 1, "", "openGuiEditorScreen");
   editorMenuItem(%bar, "Window", "Shape Preview", 2, "", "openShapePreview");
   editorMenuItem(%bar, "Window", "Console", 3, "", "levelEditorOpenConsole");
   %bar.addMenu("Game", 5);
   editorMenuItem(%bar, "Game", "Character Placer", 1, "", "startCharPlacer");
   editorMenuItem(%bar, "Game", "Grid Editor", 2, "", "startGridEditor");
   editorMenuItem(%bar, "Game", "Mesh Inspector", 3, "", "levelEditorInspectMeshes");
   editorMenuItem(%bar, "Game", "AI Analyzer", 4, "", "apmsAnalyzeAI");
   editorMenuItem(%bar, "Game", "Item List Designer", 5, "", "apmsToggleVILDScreen");
}

// ---- The gizmo's ways ---------------------------------------------------------

function levelEditorSetGizmoMode(%mode)
{
   LevelEditorGizmos.mode = %mode;
   levelEditorShowGizmoChoices();
   %how = "drag a box";
   if (%mode $= "Move")
      %how = "drag an arrow";
   else if (%mode $= "Rotate")
      %how = "drag a ring";
   levelEditorSay("Gizmo: " @ %mode @ " (" @ %how @ ")");
}

function levelEditorSetGizmoSpace(%alignment)
{
   LevelEditorGizmos.alignment = %alignment;
   levelEditorShowGizmoChoices();
   levelEditorSay("Gizmo in the " @ (%alignment $= "World" ? "world's axes" : "object's own axes"));
}

function levelEditorToggleGridSnap()
{
   %snap = !LevelEditorGizmos.snapToGrid;
   LevelEditorGizmos.snapToGrid = %snap;
   EWorldEditor.gridSnap = %snap;
   levelEditorShowGizmoChoices();
   levelEditorSay(%snap ? "Moves snap to whole metres" : "Moves do not snap");
}

function levelEditorToggleRotationSnap()
{
   %snap = !LevelEditorGizmos.allowSnapRotations;
   LevelEditorGizmos.allowSnapRotations = %snap;
   levelEditorShowGizmoChoices();
   levelEditorSay(%snap ? "Turns snap to 15 degrees while Shift is held" : "Turns do not snap");
}

// The Edit menu ticks the gizmo's choices in force.
function levelEditorShowGizmoChoices()
{
   %bar = LevelEditorMenuBar;
   %bar.setMenuItemChecked("Edit", LevelEditorGizmos.mode, true);
   %bar.setMenuItemChecked("Edit", LevelEditorGizmos.alignment $= "Object" ? "Object Space" : "World Space", true);
   %bar.setMenuItemChecked("Edit", "Snap to Grid", LevelEditorGizmos.snapToGrid);
   %bar.setMenuItemChecked("Edit", "Snap Rotations", LevelEditorGizmos.allowSnapRotations);
}

// The engine's console over the editor, as the key left of 1 opens it.
function levelEditorOpenConsole()
{
   if (!ConsoleDlg.isAwake())
      toggleConsole(true);
}

// What the editor tells the designer: the status line (red for a refusal
// or a failure) and the log.
function levelEditorSay(%text, %failed)
{
   EWorldEditorStatusBarInfo.setProfile(%failed ? EditorErrorTextProfile : EditorTextProfile);
   EWorldEditorStatusBarInfo.setText(%text);
   if (%failed)
      warn("Level editor - " @ %text);
   else
      echo("Level editor - " @ %text);
}

// The mesh inspector looks at the first object selected in the editor; with
// none selected there is no shape to show, and the designer is told so.
function levelEditorInspectMeshes()
{
   if (EWorldEditor.getSelectionSize() == 0)
   {
      echo("Mesh inspector - select a shape object first");
      return;
   }
   apmsStartMeshInspector(EWorldEditor.getSelectedObject(0));
}

function levelEditorCut()
{
   EWorldEditor.cutSelection();
   levelEditorTidyNewFiles();
   levelEditorShowSelectionCount();
}
function levelEditorCopy() { EWorldEditor.copySelection(); }
// A terrain or forest cut and pasted back finds its file.
function levelEditorPaste()
{
   levelEditorPutBackNewFiles();
   EWorldEditor.pasteSelection();
   levelEditorTidyNewFiles();
}

// ---- Undo, redo and saving --------------------------------------------------

// An undo or a redo may take a new terrain or forest out of the level or
// bring one back: the files of those out of it are set aside meanwhile.
function levelEditorUndo()
{
   if (EUndoManager.getUndoCount() == 0)
      return;
   levelEditorPutBackNewFiles();
   EUndoManager.undo();
   levelEditorTidyNewFiles();
   levelEditorRefreshInspector();
}

function levelEditorRedo()
{
   if (EUndoManager.getRedoCount() == 0)
      return;
   levelEditorPutBackNewFiles();
   EUndoManager.redo();
   levelEditorTidyNewFiles();
   levelEditorRefreshInspector();
}

// Writes the level file, then the files beside it that its objects keep:
// the terrains' heights and layers, the forests' trees and the decals. It
// says "saved" only when every one of them is written; what could not be
// written is named in the log, and in a box on the screen that says what
// was kept. The comments of the level file stay (those of %from, the file
// the level came from, when it is saved under a new name).
function levelEditorSave(%from)
{
   %file = $Server::MissionFile;
   if (%from $= "")
      %from = %file;
   if (%file $= "" || !isObject(MissionGroup))
   {
      error("Level editor - nothing to save");
      levelEditorSaveFailed("There is no level to save.");
      return false;
   }
   // The file is written whole, not after the text it held: the objects a
   // hand-written level lays out would otherwise load twice. A copy beside
   // it is written first and kept should the new file fail.
   %copy = %file @ ".new";
   if (isFile(%copy))
      fileDelete(%copy);
   levelEditorHoldClocks(MissionGroup, false);
   %copied = MissionGroup.save(%copy);
   // Comments that cannot be carried are lost, not the level.
   if (%copied && isFile(%from) && !carryScriptComments(%from, %copy))
      warn("Level editor - the comments of " @ %from @ " could not be kept");
   if (%copied)
      %saved = fileCopy(%copy, %file);
   levelEditorHoldClocks(MissionGroup, isLevelEditorOpen());
   if (!%copied)
   {
      error("Level editor - could not save " @ %file);
      levelEditorSaveFailed("Could not save " @ %file @ ": its copy " @ %copy @ " could not be written, and " @
                            %file @ " is as it was.");
      return false;
   }
   %trouble = "";
   if (%saved)
      fileDelete(%copy);
   else
   {
      error("Level editor - could not save " @ %file @ "; the level is in " @ %copy);
      %trouble = "Could not save " @ %file @ "; the level is in " @ %copy @ ".";
   }
   // The forests and the decals keep their changes marked until a write
   // goes through.
   %failed = levelEditorSaveFilesOf(MissionGroup);
   decalManagerSave(%file @ ".decals");
   if (decalManagerDirty())
      %failed = %failed SPC %file @ ".decals";
   %failed = trim(%failed);
   if (%failed !$= "")
   {
      error("Level editor - could not save " @ %failed);
      %trouble = trim(%trouble SPC "Could not save " @ %failed @ ".");
   }
   if (%trouble !$= "")
   {
      levelEditorSaveFailed(%trouble);
      return false;
   }
   levelEditorNewFilesSaved();
   EWorldEditor.isDirty = false;
   echo("Level editor - saved " @ %file);
   EWorldEditorStatusBarInfo.setProfile(EditorTextProfile);
   EWorldEditorStatusBarInfo.setText("Saved " @ %file);
   return true;
}

// A save that did not go through: the status line says so in red and a box
// tells the designer what was and was not kept.
function levelEditorSaveFailed(%text)
{
   if (isObject(EWorldEditorStatusBarInfo))
   {
      EWorldEditorStatusBarInfo.setProfile(EditorErrorTextProfile);
      EWorldEditorStatusBarInfo.setText("The level was not saved");
   }
   MessageBoxOK("Level not saved", %text);
}

// Saves the terrains and forests of a group and the groups inside it; the
// files that could not be written, separated by spaces.
function levelEditorSaveFilesOf(%group)
{
   %failed = "";
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.isMemberOfClass("SimGroup"))
         %failed = %failed SPC levelEditorSaveFilesOf(%object);
      else if (%object.isMemberOfClass("TerrainBlock") && %object.terrainFile !$= "")
      {
         if (!%object.save(%object.terrainFile))
            %failed = %failed SPC %object.terrainFile;
      }
      else if (%object.isMemberOfClass("Forest") && %object.dataFile !$= "")
      {
         %object.saveDataFile(%object.dataFile);
         if (%object.isDirty())
            %failed = %failed SPC %object.dataFile;
      }
   }
   return trim(%failed);
}

// ---- The editor's keys and the camera's ---------------------------------------

new ActionMap(LevelEditorKeys);
LevelEditorKeys.bindCmd(keyboard, "f11", "", "toggleLevelEditor();");
LevelEditorKeys.bindCmd(keyboard, "delete", "", "levelEditorDelete();");

// While the right button steers the camera (the view turns the cursor off
// and captures the mouse), the mouse turns it and W, A, S, D, E and C fly
// it; with the cursor on, mouse and keys are the editors' own.
new ActionMap(EditorCameraKeys);
EditorCameraKeys.bind(mouse, xaxis, levelEditorYaw);
EditorCameraKeys.bind(mouse, yaxis, levelEditorPitch);
EditorCameraKeys.bind(keyboard, w, levelEditorForward);
EditorCameraKeys.bind(keyboard, s, levelEditorBackward);
EditorCameraKeys.bind(keyboard, a, levelEditorLeft);
EditorCameraKeys.bind(keyboard, d, levelEditorRight);
EditorCameraKeys.bind(keyboard, e, levelEditorUp);
EditorCameraKeys.bind(keyboard, c, levelEditorDown);

function levelEditorSteering()
{
   return !Canvas.isCursorOn();
}
function levelEditorYaw(%value) { if (levelEditorSteering()) $mvYaw += %value * 0.005; }
function levelEditorPitch(%value) { if (levelEditorSteering()) $mvPitch += %value * 0.005; }
// A key let go always stops: the cursor may have come back meanwhile.
function levelEditorFly(%variable, %down)
{
   if (%down && !levelEditorSteering())
      return;
   setVariable(%variable, %down ? 10 : 0);
}
function levelEditorForward(%down) { levelEditorFly("$mvForwardAction", %down); }
function levelEditorBackward(%down) { levelEditorFly("$mvBackwardAction", %down); }
function levelEditorLeft(%down) { levelEditorFly("$mvLeftAction", %down); }
function levelEditorRight(%down) { levelEditorFly("$mvRightAction", %down); }
function levelEditorUp(%down) { levelEditorFly("$mvUpAction", %down); }
function levelEditorDown(%down) { levelEditorFly("$mvDownAction", %down); }
