// The editors the level editor chooses from: what each needs when it is
// chosen and left, and the callbacks each raises (selections shown in the
// inspector, the objects they make, the status lines).

// The tools' own objects beside the views: the forest's brush and its tool.
function levelEditorMakeToolObjects()
{
   new ForestBrushTool(EForestBrushTool) { size = 4; pressure = 0.5; hardness = 1; };
   levelEditorMakeForestBrush();
   EWorldEditor.ignoreObjClass("TerrainBlock", "ScatterSky", "SkyBox", "Sun", "GroundCover", "Precipitation");
}

// The status line the forest editor and its tools write to.
function EditorGuiStatusBar::setInfo(%this, %text)
{
   EWorldEditorStatusBarInfo.setText(%text);
}

function EditorGuiStatusBar::setSelection(%this, %text)
{
   EWorldEditorStatusBarSelection.setText(%text);
}

// ---- The inspector ------------------------------------------------------------

function levelEditorInspect(%object)
{
   if (isObject(%object))
      LevelEditorInspector.inspect(%object);
   else
      LevelEditorInspector.inspect(0);
}

function levelEditorRefreshInspector()
{
   LevelEditorInspector.refresh();
}

// Every field typed into the inspector is one step of undo.
function LevelEditorInspector::onInspectorFieldModified(%this, %object, %field, %index, %old, %new)
{
   %action = new InspectorFieldUndoAction()
   {
      actionName = "Change " @ %field;
      inspectorGui = %this;
      objectId = %object.getId();
      fieldName = %field;
      fieldValue = %old;
      arrayIndex = %index;
   };
   %action.addToManager(EUndoManager);
   EWorldEditor.isDirty = true;
   // A moved object takes its selection's centre, and the gizmo, with it.
   EWorldEditor.invalidateSelectionCentroid();
   // The keys go back to the view once the edit is in: the row's text edit
   // would take Ctrl+Z as its own, and the level's undo is what follows.
   schedule(0, 0, levelEditorFocusView);
}

function levelEditorFocusView()
{
   %view = $LevelEditor::toolView[$LevelEditor::tool];
   if (isObject(%view) && isLevelEditorOpen())
      %view.makeFirstResponder(true);
}

// ---- World editor -------------------------------------------------------------

function levelEditorEnterWorld()
{
   levelEditorShowList($LevelEditor::list);
   LevelEditorInspectorCaption.setText("Inspector");
   if (EWorldEditor.getSelectionSize() > 0)
      levelEditorInspect(EWorldEditor.getSelectedObject(0));
}

function levelEditorLeaveWorld()
{
}

function EWorldEditor::onSelect(%this, %object)
{
   levelEditorInspect(%object);
   levelEditorShowSelectionCount();
   levelEditorListSelect(%object);
}

function EWorldEditor::onMultiSelect(%this, %set, %added)
{
   if (%this.getSelectionSize() > 0)
      levelEditorInspect(%this.getSelectedObject(0));
   levelEditorShowSelectionCount();
}

// Also raised for a selected object that was deleted (the undo of its
// making): the inspector may hold nothing by then.
function EWorldEditor::onUnSelect(%this, %object)
{
   if (LevelEditorInspector.getNumInspectObjects() > 0 && LevelEditorInspector.getInspectObject(0) == %object)
      levelEditorInspect(0);
   levelEditorShowSelectionCount();
}

function EWorldEditor::onClearSelection(%this)
{
   levelEditorInspect(0);
   EWorldEditorStatusBarSelection.setText("");
   levelEditorListSelect(0);
}

// The selection line: how many objects the view has selected, or the one
// object of the list it does not pick.
function levelEditorShowSelectionCount()
{
   %count = EWorldEditor.getSelectionSize();
   EWorldEditorStatusBarSelection.setText(%count > 0 ? %count @ " selected" : "");
}

// ---- The list of the level's objects ------------------------------------------

// The list shows what the view has selected; a pick in the list selects in
// the view what it can pick, and shows the rest (the sky, the sun, the
// terrain, ground cover, rain) in the inspector alone.
function levelEditorListSelect(%object)
{
   if ($LevelEditor::listing)
      return;
   $LevelEditor::listing = true;
   LevelEditorObjectTree.clearSelection();
   if (isObject(%object))
   {
      LevelEditorObjectTree.addSelection(%object.getId(), true);
      LevelEditorObjectTree.scrollVisibleByObjectId(%object.getId());
   }
   $LevelEditor::listing = false;
}

function LevelEditorObjectTree::onSelect(%this, %object)
{
   if ($LevelEditor::listing || !isObject(%object))
      return;
   $LevelEditor::listing = true;
   EWorldEditor.clearSelection();
   if (%object.isMemberOfClass("SceneObject"))
      EWorldEditor.selectObject(%object);
   if (EWorldEditor.getSelectionSize() == 0)
   {
      levelEditorInspect(%object);
      EWorldEditorStatusBarSelection.setText(levelEditorObjectLabel(%object) @ " selected");
   }
   $LevelEditor::listing = false;
}

// An object as the designer reads it: its name (or its id) and its class.
function levelEditorObjectLabel(%object)
{
   %name = %object.getName();
   return (%name $= "" ? %object.getId() : %name) @ " (" @ %object.getClassName() @ ")";
}

// The one object the list has picked that the view has not (a sky, a sun),
// or 0.
function levelEditorListedOnly()
{
   if (EWorldEditor.getSelectionSize() > 0)
      return 0;
   %object = LevelEditorObjectTree.getSelectedObject(0);
   return isObject(%object) && LevelEditorInspector.getInspectObject(0) == %object.getId() ? %object : 0;
}

// Selects an object in the list (and in the view when it picks it), the
// inspector showing it.
function levelEditorSelectListed(%object)
{
   levelEditorChoose("World");
   LevelEditorObjectTree.clearSelection();
   LevelEditorObjectTree.addSelection(%object.getId(), true);
   LevelEditorObjectTree.scrollVisibleByObjectId(%object.getId());
}

// A new name typed over a listed object's: a plain name no other object
// has, or none; one step of undo.
function LevelEditorObjectTree::handleRenameObject(%this, %name, %object)
{
   %name = trim(%name);
   if (%name $= %object.getName())
      return true;
   if (%name !$= "" && !isValidObjectName(%name))
   {
      levelEditorSay("\"" @ %name @ "\" is no name: use letters, digits and _ (not first a digit)", true);
      return true;
   }
   if (%name !$= "" && isObject(%name) && nameToID(%name) != %object.getId())
   {
      levelEditorSay("Another object is named " @ %name, true);
      return true;
   }
   %action = new UndoScriptAction()
   {
      class = LevelEditorRenameUndo;
      actionName = "Rename " @ levelEditorObjectLabel(%object);
      objectId = %object.getId();
      oldName = %object.getName();
      newName = %name;
   };
   %action.addToManager(EUndoManager);
   %object.setName(%name);
   EWorldEditor.isDirty = true;
   levelEditorRefreshInspector();
   levelEditorSay("Renamed " @ levelEditorObjectLabel(%object));
   return true;
}

function LevelEditorRenameUndo::undo(%this)
{
   if (isObject(%this.objectId))
      %this.objectId.setName(%this.oldName);
   levelEditorRefreshInspector();
}

function LevelEditorRenameUndo::redo(%this)
{
   if (isObject(%this.objectId))
      %this.objectId.setName(%this.newName);
   levelEditorRefreshInspector();
}

function EWorldEditor::onClick(%this, %object)
{
}

function EWorldEditor::onDblClick(%this, %object)
{
}

function EWorldEditor::onEndDrag(%this, %object)
{
   levelEditorRefreshInspector();
}

function EWorldEditor::onWorldEditorUndo(%this)
{
   levelEditorRefreshInspector();
}

function EWorldEditor::onGuiUpdate(%this, %text)
{
}

function EWorldEditor::onSelectionCentroidChanged(%this)
{
}

// Delete removes the world editor's selection or the object picked in the
// list (with undo), or the node or decal the other editors have selected.
function levelEditorDelete()
{
   switch$ ($LevelEditor::tool)
   {
      case "World":
         %listed = levelEditorListedOnly();
         if (EWorldEditor.getSelectionSize() > 0)
         {
            %count = EWorldEditor.getSelectionSize();
            EWorldEditor.cutSelection();
            levelEditorSay("Deleted " @ %count @ (%count == 1 ? " object" : " objects"));
         }
         else if (isObject(%listed) && %listed.getId() != MissionGroup.getId())
         {
            %label = levelEditorObjectLabel(%listed);
            levelEditorInspect(0);
            %action = new MEDeleteUndoAction() { actionName = "Delete " @ %label; };
            %action.deleteObject(%listed);
            %action.addToManager(EUndoManager);
            EWorldEditor.isDirty = true;
            levelEditorSay("Deleted " @ %label);
         }
         levelEditorTidyNewFiles();
         levelEditorShowSelectionCount();
      case "Decal":
         EDecalEditor.deleteSelectedDecal();
      case "DecalRoad":
         ERoadEditor.deleteNode();
      case "MeshRoad":
         EMeshRoadEditor.deleteNode();
      case "River":
         ERiverEditor.deleteNode();
      case "Convex":
         EConvexEditor.handleDelete();
   }
}

// ---- Terrain sculpting and painting ---------------------------------------------

// The sculpting actions the panel's list offers, in its order: the row's
// name, the terrain editor's action and what the status line says of it.
$LevelEditor::sculptCount = 0;
function levelEditorAddSculpt(%name, %action, %says)
{
   $LevelEditor::sculptName[$LevelEditor::sculptCount] = %name;
   $LevelEditor::sculptAction[$LevelEditor::sculptCount] = %action;
   $LevelEditor::sculptSays[$LevelEditor::sculptCount] = %says;
   $LevelEditor::sculptCount++;
}
levelEditorAddSculpt("Raise", "raiseHeight", "raise the ground");
levelEditorAddSculpt("Lower", "lowerHeight", "lower the ground");
levelEditorAddSculpt("Smooth", "smoothHeight", "smooth the ground");
levelEditorAddSculpt("Flatten", "flattenHeight", "flatten the ground");
levelEditorAddSculpt("Set Height", "setHeight", "set the ground to the height below");
levelEditorAddSculpt("Smooth Slope", "smoothSlope", "even out the slopes");
levelEditorAddSculpt("Noise", "paintNoise", "roughen the ground");
levelEditorAddSculpt("Drag Height", "brushAdjustHeight", "drag the ground up or down");
levelEditorAddSculpt("Holes", "setEmpty", "cut holes");
levelEditorAddSculpt("Fill Holes", "clearEmpty", "fill the holes");

// The brush, kept between the openings of the terrain tools.
$LevelEditor::brushSize = 9;
$LevelEditor::brushSoftness = 1;

function levelEditorEnterTerrainSculpt()
{
   if (!levelEditorEnterTerrain())
      return;
   %list = LevelEditorTerrainList;
   %list.clear();
   for (%i = 0; %i < $LevelEditor::sculptCount; %i++)
      %list.addRow(%i, $LevelEditor::sculptName[%i]);
   LevelEditorSetHeightLabel.setVisible(true);
   LevelEditorSetHeight.setVisible(true);
   LevelEditorSetHeight.setText(ETerrainEditor.setHeightVal);
   %row = $LevelEditor::sculptRow $= "" ? 0 : $LevelEditor::sculptRow;
   %list.setSelectedRow(%row);
   levelEditorTerrainListChosen();
}

function levelEditorEnterTerrainPaint()
{
   if (!levelEditorEnterTerrain())
      return;
   LevelEditorSetHeightLabel.setVisible(false);
   LevelEditorSetHeight.setVisible(false);
   levelEditorListTerrainMaterials();
   ETerrainEditor.setAction("paintMaterial");
   levelEditorShowBrush();
   %index = ETerrainEditor.paintIndex;
   if (%index < 0 || %index >= ETerrainEditor.getMaterialCount())
      %index = 0;
   %row = LevelEditorTerrainList.findTextIndex(ETerrainEditor.getMaterialName(%index));
   LevelEditorTerrainList.setSelectedRow(%row < 0 ? 0 : %row);
   levelEditorTerrainListChosen();
}

// The materials a terrain can be painted with: its own, then every other
// terrain material the game has (painting one of those adds it to the
// terrain).
function levelEditorListTerrainMaterials()
{
   %list = LevelEditorTerrainList;
   %list.clear();
   %names = "";
   for (%i = 0; %i < ETerrainEditor.getMaterialCount(); %i++)
   {
      %name = ETerrainEditor.getMaterialName(%i);
      %list.addRow(%list.rowCount(), %name);
      %names = %names TAB %name;
   }
   if (isObject(TerrainMaterialSet))
      for (%i = 0; %i < TerrainMaterialSet.getCount(); %i++)
      {
         %name = TerrainMaterialSet.getObject(%i).internalName;
         if (%name !$= "" && strstr(%names @ "\t", "\t" @ %name @ "\t") < 0)
         {
            %list.addRow(%list.rowCount(), %name);
            %names = %names TAB %name;
         }
      }
}

// The panel's list was clicked (or set): the action, or the material, its
// row names.
function levelEditorTerrainListChosen()
{
   %row = LevelEditorTerrainList.getSelectedRow();
   if (%row < 0)
      return;
   if ($LevelEditor::tool $= "TerrainSculpt")
   {
      $LevelEditor::sculptRow = %row;
      ETerrainEditor.setAction($LevelEditor::sculptAction[%row]);
      levelEditorShowBrush();
      EWorldEditorStatusBarInfo.setText("Terrain Sculpt: " @ $LevelEditor::sculptSays[%row]);
      return;
   }
   if ($LevelEditor::tool !$= "TerrainPaint")
      return;
   %name = LevelEditorTerrainList.getRowText(%row);
   %index = ETerrainEditor.getMaterialIndex(%name);
   if (%index < 0)
   {
      if (!ETerrainEditor.addMaterial(%name))
      {
         EWorldEditorStatusBarInfo.setText("Terrain Paint: " @ %name @ " cannot be added to the terrain");
         return;
      }
      %index = ETerrainEditor.getMaterialIndex(%name);
      EWorldEditor.isDirty = true;
   }
   ETerrainEditor.paintIndex = %index;
   EWorldEditorStatusBarInfo.setText("Terrain Paint: " @ %name);
}

// The sliders show the brush of the action chosen (each of sculpting and
// painting keeps its own pressure).
function levelEditorShowBrush()
{
   LevelEditorBrushSize.setValue(getWord(ETerrainEditor.getBrushSize(), 0));
   LevelEditorBrushPressure.setValue(ETerrainEditor.getBrushPressure());
   LevelEditorBrushSoftness.setValue(ETerrainEditor.getBrushSoftness());
   levelEditorShowBrushValues();
}

function levelEditorShowBrushValues()
{
   LevelEditorBrushSizeText.setText(getWord(ETerrainEditor.getBrushSize(), 0));
   LevelEditorBrushPressureText.setText(mFloatLength(ETerrainEditor.getBrushPressure(), 2));
   LevelEditorBrushSoftnessText.setText(mFloatLength(ETerrainEditor.getBrushSoftness(), 2));
}

// A slider let go: the brush takes its value.
function levelEditorBrushChanged()
{
   %size = mRound(LevelEditorBrushSize.getValue());
   ETerrainEditor.setBrushSize(%size, %size);
   ETerrainEditor.setBrushPressure(LevelEditorBrushPressure.getValue());
   ETerrainEditor.setBrushSoftness(LevelEditorBrushSoftness.getValue());
   $LevelEditor::brushSize = getWord(ETerrainEditor.getBrushSize(), 0);
   $LevelEditor::brushSoftness = ETerrainEditor.getBrushSoftness();
   levelEditorShowBrushValues();
   schedule(0, 0, levelEditorFocusView);
}

// Whether a text is a plain number (digits with at most one point).
function levelEditorIsNumber(%text)
{
   %points = 0;
   for (%i = 0; %i < strlen(%text); %i++)
   {
      %c = getSubStr(%text, %i, 1);
      if (%c $= ".")
         %points++;
      else if (strstr("0123456789", %c) < 0)
         return false;
   }
   return %text !$= "" && %text !$= "." && %points <= 1;
}

function levelEditorSetHeightTyped()
{
   %text = trim(LevelEditorSetHeight.getText());
   if (!levelEditorIsNumber(%text) || %text > 2047)
   {
      EWorldEditorStatusBarInfo.setText("Terrain Sculpt: the height is a number from 0 to 2047");
      LevelEditorSetHeight.setText(ETerrainEditor.setHeightVal);
      return;
   }
   ETerrainEditor.setHeightVal = %text;
   schedule(0, 0, levelEditorFocusView);
}

// Both terrain tools: the level's terrains attached, the brush set; false,
// with the reason on the status line, when the level has no terrain.
function levelEditorEnterTerrain()
{
   levelEditorShowList("LevelEditorTerrainPanel");
   ETerrainEditor.attachTerrain();
   %terrain = ETerrainEditor.getActiveTerrain();
   if (!isObject(%terrain))
   {
      LevelEditorTerrainList.clear();
      EWorldEditorStatusBarInfo.setText($LevelEditor::toolCaption[$LevelEditor::tool] @
                                        ": the level has no terrain");
      return false;
   }
   ETerrainEditor.setBrushType("ellipse");
   ETerrainEditor.setBrushSize($LevelEditor::brushSize, $LevelEditor::brushSize);
   ETerrainEditor.setBrushSoftness($LevelEditor::brushSoftness);
   ETerrainEditor.adjustHeightVal = 4;
   levelEditorInspect(%terrain);
   return true;
}

function levelEditorLeaveTerrainSculpt()
{
}

function levelEditorLeaveTerrainPaint()
{
}

function ETerrainEditor::onGuiUpdate(%this, %text)
{
}

function ETerrainEditor::onBrushChanged(%this)
{
}

function ETerrainEditor::onActiveTerrainChange(%this, %terrain)
{
}

// ---- Decals -------------------------------------------------------------------

function levelEditorEnterDecal()
{
   levelEditorShowList($LevelEditor::list);
   if (!isObject(EDecalEditor.currentDecalData))
      EDecalEditor.currentDecalData = levelEditorFirstOfClass("DecalData");
   EDecalEditor.setMode("AddDecalMode");
   EWorldEditorStatusBarInfo.setText("Decal Editor: click to stamp " @ EDecalEditor.currentDecalData.getName());
}

function levelEditorLeaveDecal()
{
}

function EDecalEditor::onSelectInstance(%this, %id, %lookupName)
{
}

function EDecalEditor::onCreateInstance(%this, %id, %lookupName)
{
   echo("Level editor - made decal " @ %id);
}

function EDecalEditor::onDeleteInstance(%this, %id, %lookupName)
{
}

// The first datablock of a class the level's client has.
function levelEditorFirstOfClass(%class)
{
   for (%i = 0; %i < DataBlockGroup.getCount(); %i++)
   {
      %block = DataBlockGroup.getObject(%i);
      if (%block.isMemberOfClass(%class))
         return %block;
   }
   return 0;
}

// ---- Decal roads, mesh roads and rivers -------------------------------------------

function levelEditorEnterDecalRoad()
{
   levelEditorShowList($LevelEditor::list);
   ERoadEditor.setMode("RoadEditorAddRoadMode");
   EWorldEditorStatusBarInfo.setText("Decal Road Editor: click node by node, Return ends");
}

function levelEditorLeaveDecalRoad()
{
}

function levelEditorEnterMeshRoad()
{
   levelEditorShowList($LevelEditor::list);
   EMeshRoadEditor.setMode("MeshRoadEditorAddRoadMode");
   EWorldEditorStatusBarInfo.setText("Mesh Road Editor: click node by node, Return ends");
}

function levelEditorLeaveMeshRoad()
{
}

function levelEditorEnterRiver()
{
   levelEditorShowList($LevelEditor::list);
   ERiverEditor.setMode("RiverEditorAddRiverMode");
   EWorldEditorStatusBarInfo.setText("River Editor: click node by node, Return ends");
}

function levelEditorLeaveRiver()
{
}

// The river editor asks its script for each new river: it looks as the
// game's rivers do.
function ERiverEditor::createRiver(%this)
{
   return levelEditorNewRiver();
}

// What the road editors say of their selections and modes.
function ERoadEditor::onRoadSelected(%this, %road) { levelEditorInspect(%road); }
function ERoadEditor::onNodeSelected(%this, %node) { levelEditorRefreshInspector(); }
function ERoadEditor::onNodeModified(%this, %node) { levelEditorRefreshInspector(); }
function ERoadEditor::onRoadCreation(%this) { levelEditorLookOfDecalRoad(%this.getSelectedRoad()); }
function ERoadEditor::paletteSync(%this, %mode) {}
function EMeshRoadEditor::onRoadSelected(%this, %road) { levelEditorInspect(%road); }
function EMeshRoadEditor::onNodeSelected(%this, %node) { levelEditorRefreshInspector(); }
function EMeshRoadEditor::onNodeModified(%this, %node) { levelEditorRefreshInspector(); }
function EMeshRoadEditor::onRoadCreation(%this) {}
function EMeshRoadEditor::paletteSync(%this, %mode) {}
function ERiverEditor::onRoadSelected(%this, %road) { levelEditorInspect(%road); }
function ERiverEditor::onNodeSelected(%this, %node) { levelEditorRefreshInspector(); }
function ERiverEditor::onNodeModified(%this, %node) { levelEditorRefreshInspector(); }
function ERiverEditor::onRoadCreation(%this) {}
function ERiverEditor::paletteSync(%this, %mode) {}

function ERiverEditor::onRiverSelected(%this, %river)
{
   levelEditorInspect(%river);
}

// ---- Forest -------------------------------------------------------------------

// The brush the forest editor paints with: every tree type of the game.
function levelEditorMakeForestBrush()
{
   if (!isObject(LevelEditorTreeBrush))
   {
      %brush = new ForestBrush(LevelEditorTreeBrush);
      ForestBrushGroup.add(%brush);
   }
   // The game's own tree types; the stand-in only when there are none.
   %types = "";
   for (%i = 0; %i < DataBlockGroup.getCount(); %i++)
   {
      %block = DataBlockGroup.getObject(%i);
      if (%block.isMemberOfClass("ForestItemData") && %block.getName() !$= "LevelEditorStandInTree")
         %types = %types SPC %block.getName();
   }
   if (trim(%types) $= "")
      %types = "LevelEditorStandInTree";
   foreach$ (%type in %types)
   {
      if (isObject(LevelEditorTreeBrush.findObjectByInternalName(%type)))
         continue;
      %element = new ForestBrushElement() { internalName = %type; forestItemData = %type; };
      LevelEditorTreeBrush.add(%element);
   }
   ForestEditBrushTree.open(ForestBrushGroup);
   ForestEditBrushTree.buildVisibleTree();
}

function levelEditorEnterForest()
{
   levelEditorShowList("LevelEditorBrushScroll");
   levelEditorMakeForestBrush();
   EForestEditor.setActiveForest(levelEditorForest());
   EForestEditor.setActiveTool(EForestBrushTool);
   EWorldEditorStatusBarInfo.setText("Forest Editor: paint trees");
   levelEditorSelectBrush();
}

// The whole brush: each stroke plants its tree types by their share.
function levelEditorSelectBrush()
{
   levelEditorMakeForestBrush();
   // Rows are made as their parents open: the group's, then the brush's.
   ForestEditBrushTree.expandItem(ForestEditBrushTree.getFirstRootItem(), true);
   ForestEditBrushTree.buildVisibleTree();
   ForestEditBrushTree.expandItem(ForestEditBrushTree.findItemByObjectId(LevelEditorTreeBrush.getId()), true);
   ForestEditBrushTree.buildVisibleTree();
   ForestEditBrushTree.clearSelection();
   for (%i = 0; %i < LevelEditorTreeBrush.getCount(); %i++)
      ForestEditBrushTree.addSelection(ForestEditBrushTree.findItemByObjectId(LevelEditorTreeBrush.getObject(%i).getId()));
}

function levelEditorLeaveForest()
{
}

// The level's forest, made when it has none.
function levelEditorForest()
{
   %forest = levelEditorFindOfClass(MissionGroup, "Forest");
   if (isObject(%forest))
      return %forest;
   // Without a planting file the forest makes one beside the level.
   %forest = new Forest(theForest);
   MissionGroup.add(%forest);
   levelEditorMadeNewFile(%forest);
   return %forest;
}

function EForestEditor::onActiveForestUpdated(%this, %forest, %createNew)
{
   if (%createNew)
      %this.setActiveForest(levelEditorForest());
}

// The first object of a class in a group or the groups inside it.
function levelEditorFindOfClass(%group, %class)
{
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.isMemberOfClass(%class))
         return %object;
      if (%object.isMemberOfClass("SimGroup"))
      {
         %found = levelEditorFindOfClass(%object, %class);
         if (isObject(%found))
            return %found;
      }
   }
   return 0;
}

// ---- Convex shapes ----------------------------------------------------------------

function levelEditorEnterConvex()
{
   levelEditorShowList($LevelEditor::list);
   EWorldEditorStatusBarInfo.setText("Convex Shape Editor: drag faces, Delete removes");
}

function levelEditorLeaveConvex()
{
}

function EConvexEditor::onSelectionChanged(%this, %shape, %face)
{
   levelEditorInspect(%shape);
}

// ---- Mission area -----------------------------------------------------------------

function levelEditorEnterMissionArea()
{
   levelEditorShowList("LevelEditorMissionAreaMap");
   %area = levelEditorFindOfClass(MissionGroup, "MissionArea");
   if (!isObject(%area))
   {
      // A level without one gets one over its terrain (or around the origin).
      %terrain = levelEditorFindOfClass(MissionGroup, "TerrainBlock");
      %rect = "-128 -128 256 256";
      if (isObject(%terrain))
      {
         %box = %terrain.getWorldBox();
         %rect = mFloor(getWord(%box, 0)) SPC mFloor(getWord(%box, 1)) SPC
                 mFloor(getWord(%box, 3) - getWord(%box, 0)) SPC mFloor(getWord(%box, 4) - getWord(%box, 1));
      }
      %area = new MissionArea() { area = %rect; };
      MissionGroup.add(%area);
   }
   EMissionAreaEditor.setSelectedMissionArea(%area);
   // The map shows the terrain's heights; it forgets both while hidden.
   LevelEditorMissionAreaMap.updateTerrain();
   LevelEditorMissionAreaMap.setMissionArea(%area);
   levelEditorInspect(%area);
   EWorldEditorStatusBarInfo.setText("Mission Area Editor: drag the area's edges");
}

function levelEditorLeaveMissionArea()
{
}

function LevelEditorMissionAreaMap::onMissionAreaModified(%this)
{
   levelEditorRefreshInspector();
}

function EMissionAreaEditor::onMissionAreaSelected(%this, %area)
{
   levelEditorInspect(%area);
}
