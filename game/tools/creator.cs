// The creator tree of the level editor: the kinds of object a designer adds
// to the level, by group. An item's value is its class and the fields it
// starts with ("Class field value field value ..."); a click makes one in
// front of the camera, selects it and records its making for undo.

function levelEditorBuildCreator()
{
   %tree = LevelEditorCreator;
   %tree.clear();
   %shapes = %tree.addGroup(0, "Shapes", "");
   %tree.addItem(%shapes, "Crate", "TSStatic shapeName art/shapes/crate.dts");
   %tree.addItem(%shapes, "Pillar", "TSStatic shapeName art/shapes/pillar.dts");
   %tree.addItem(%shapes, "Chest", "TSStatic shapeName art/shapes/chest.dts");
   %tree.addItem(%shapes, "Door", "TSStatic shapeName art/shapes/door.dts");
   %lights = %tree.addGroup(0, "Lights", "");
   %tree.addItem(%lights, "Point Light", "PointLight radius 6");
   %tree.addItem(%lights, "Spot Light", "SpotLight range 10");
   %tree.addItem(%lights, "Sun", "Sun elevation 50 castShadows 1");
   %environment = %tree.addGroup(0, "Environment", "");
   %tree.addItem(%environment, "Water Block", "WaterBlock rippleTex art/water/ripples foamTex art/water/foam " @
                 "depthGradientTex art/water/depthColour");
   %tree.addItem(%environment, "Scatter Sky", "ScatterSky");
   %tree.addItem(%environment, "Sky Box", "SkyBox material SkyBoxMaterial");
   %tree.addItem(%environment, "Forest", "Forest");
   %tree.addItem(%environment, "Decal", "Decal");
   %tree.addItem(%environment, "Terrain", "TerrainBlock");
   %level = %tree.addGroup(0, "Level", "");
   %tree.addItem(%level, "Convex Shape", "ConvexShape");
   %tree.addItem(%level, "Trigger", "Trigger");
   %tree.addItem(%level, "Way Point", "WayPoint");
   %tree.addItem(%level, "Sound Emitter", "SFXEmitter");
}

// The tree's command: a click on an item makes what it holds.
function levelEditorCreate()
{
   %tree = LevelEditorCreator;
   %node = %tree.getSelected();
   if (%node < 0 || %tree.isGroup(%node))
      return;
   %value = %tree.getValue(%node);
   // A decal is no object of the level: it is stamped where the ground is
   // clicked, so its entry chooses the decal editor with the game's first
   // decal (the editor's undo and the level's decal file then keep it).
   if (%value $= "Decal")
      levelEditorChoose("Decal");
   else
      levelEditorCreateObject(%value);
}

// Makes the object a creator value describes in the level and selects it;
// 0 when it cannot be made. The fields are set before the object is added
// (a static shape without its shape cannot be added): a class whose fields
// must be there at its start is made by its own "levelEditorNew" function.
function levelEditorCreateObject(%value)
{
   %class = getWord(%value, 0);
   %maker = "levelEditorNew" @ %class;
   if (isFunction(%maker))
      %object = call(%maker, %value);
   else if (isClass(%class) && isMemberOfClass(%class, "SceneObject"))
   {
      %object = new (%class)();
      levelEditorSetFields(%object, %value);
   }
   else
   {
      error("Level editor - cannot make \"" @ %class @ "\"");
      return 0;
   }
   if (!isObject(%object))
   {
      error("Level editor - could not make " @ %class);
      return 0;
   }
   MissionGroup.add(%object);
   levelEditorChoose("World");
   EWorldEditor.clearSelection();
   EWorldEditor.selectObject(%object);
   EWorldEditor.dropSelection(true);
   // The inspector was filled when the object was selected: it shows where
   // the drop put it.
   levelEditorRefreshInspector();
   %action = new MECreateUndoAction() { actionName = "Create " @ %class; };
   %action.addObject(%object);
   %action.addToManager(EUndoManager);
   EWorldEditor.isDirty = true;
   echo("Level editor - made " @ %class @ " " @ %object.getId());
   return %object;
}

// Sets the "field value" pairs that follow the class in a creator value.
function levelEditorSetFields(%object, %value)
{
   for (%i = 1; %i + 1 < getWordCount(%value); %i += 2)
      %object.setFieldValue(getWord(%value, %i), getWord(%value, %i + 1));
}

// A static shape is added only with its shape.
function levelEditorNewTSStatic(%value)
{
   %object = new TSStatic() { shapeName = getWord(%value, 2); };
   if (isObject(%object))
      levelEditorSetFields(%object, %value);
   return %object;
}

// A way point is added only with a datablock of its marker's kind.
function levelEditorNewWayPoint(%value)
{
   %object = new WayPoint() { dataBlock = LevelEditorMarkerData; };
   if (isObject(%object))
      levelEditorSetFields(%object, %value);
   return %object;
}

// A new terrain keeps its heights in a file beside the level, painted with
// the first terrain material the game has.
function levelEditorNewTerrainBlock(%value)
{
   %material = "";
   if (isObject(TerrainMaterialSet) && TerrainMaterialSet.getCount() > 0)
      %material = TerrainMaterialSet.getObject(0).internalName;
   %name = "Terrain";
   for (%i = 1; isObject(%name); %i++)
      %name = "Terrain" @ %i;
   %terrain = TerrainBlock::createNew(%name, 256, %material, false);
   return %terrain ? %terrain : 0;
}

datablock MissionMarkerData(LevelEditorMarkerData) { shapeFile = "art/shapes/markers/spawnMarker.dts"; };
