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
   %tree.addItem(%environment, "Water Block", "WaterBlock");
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
   // A new terrain's or forest's file is the editor's until a saved level
   // names it.
   levelEditorMadeNewFile(%object);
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

// ---- What new water and roads look like ----------------------------------------
// A body of water or a road the editor makes takes the look of the game's
// own (the showcase's pond, river and road): coloured, rippling and
// mirroring as they do, where the classes' defaults would leave a flat blue
// fill without ripples.

function levelEditorNewWaterBlock(%value)
{
   %water = new WaterBlock()
   {
      gridElementSize = 0.5;
      baseColor = "25 70 85 255";
      underwaterColor = "20 60 80 200";
      fullReflect = true;
      useOcclusionQuery = false;
      reflectivity = 0.8;
      fresnelBias = 0.5;
      reflectTexSize = 512;
      clarity = 0.5;
      waterFogDensity = 0.4;
      rippleTex = "art/water/ripples";
      foamTex = "art/water/foam";
      depthGradientTex = "art/water/depthColour";
      rippleDir[0] = "0 1";
      rippleDir[1] = "0.7 0.7";
      rippleDir[2] = "-0.5 0.86";
      rippleSpeed[0] = "0.06";
      rippleSpeed[1] = "0.08";
      rippleSpeed[2] = "0.04";
      rippleTexScale[0] = "3 3";
      rippleTexScale[1] = "2 2";
      rippleTexScale[2] = "5 5";
      overallRippleMagnitude = 0.3;
   };
   if (isObject(%water))
      levelEditorSetFields(%water, %value);
   return %water;
}

// The river editor asks its script for each new river.
function levelEditorNewRiver()
{
   return new River()
   {
      baseColor = "30 75 95 255";
      cubemap = SkyBoxCubemap;
      reflectivity = 0.6;
      rippleTex = "art/water/ripples";
      foamTex = "art/water/foam";
      depthGradientTex = "art/water/depthColour";
      rippleDir[0] = "1 0";
      rippleDir[1] = "0.8 0.6";
      rippleSpeed[0] = "0.2";
      rippleSpeed[1] = "0.15";
      rippleTexScale[0] = "4 4";
      rippleTexScale[1] = "3 3";
      overallRippleMagnitude = 0.3;
      SubdivideLength = 4;
   };
}

// The decal road editor makes its roads itself, with the game's road
// material; the rest of the look follows once it is made.
function levelEditorLookOfDecalRoad(%road)
{
   %road.textureLength = 6;
}

datablock MissionMarkerData(LevelEditorMarkerData) { shapeFile = "art/shapes/markers/spawnMarker.dts"; };
