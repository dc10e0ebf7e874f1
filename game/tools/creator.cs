// The creator tree of the level editor: the kinds of object a designer adds
// to the level, by group. An item's value is its class and the fields it
// starts with ("Class field value field value ..."); a click makes one on
// the ground under the view's centre, an entry dragged onto the view one on
// the ground under the pointer; either is selected and its making recorded
// for undo. A level has one sky and one sun: their entries show the one it
// has.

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

// The tree's command, run where the press on an item is let go: on the
// list it makes what the item holds under the view's centre, on the view
// under the pointer; elsewhere nothing.
function levelEditorCreate()
{
   %tree = LevelEditorCreator;
   %node = %tree.getSelected();
   if (%node < 0 || %tree.isGroup(%node))
      return;
   %value = %tree.getValue(%node);
   %at = Canvas.getRealCursorPos();
   if (levelEditorHolds(LevelEditorViewFrame, %at))
      %point = %at;
   else if (levelEditorHolds(LevelEditorCreatorScroll, %at))
      %point = levelEditorViewCentre();
   else
   {
      levelEditorSay("Let the entry go over the view to place it there", true);
      return;
   }
   // A decal is no object of the level: it is stamped where the ground is
   // clicked, so its entry chooses the decal editor with the game's first
   // decal (the editor's undo and the level's decal file then keep it).
   if (%value $= "Decal")
      return levelEditorChoose("Decal");
   %existing = levelEditorExistingOne(getWord(%value, 0));
   if (isObject(%existing))
   {
      levelEditorSelectListed(%existing);
      levelEditorSay("The level has its " @ (getWord(%value, 0) $= "Sun" ? "sun" : "sky") @ ": " @
                     levelEditorObjectLabel(%existing) @ " is selected", true);
      return;
   }
   levelEditorCreateObject(%value, %point);
}

// Whether a canvas point lies on a control.
function levelEditorHolds(%control, %point)
{
   %at = %control.getGlobalPosition();
   %x = getWord(%point, 0) - getWord(%at, 0);
   %y = getWord(%point, 1) - getWord(%at, 1);
   return %control.isVisible() && %x >= 0 && %y >= 0 && %x < getWord(%control.getExtent(), 0) &&
          %y < getWord(%control.getExtent(), 1);
}

function levelEditorViewCentre()
{
   %at = LevelEditorViewFrame.getGlobalPosition();
   %extent = LevelEditorViewFrame.getExtent();
   return mFloor(getWord(%at, 0) + getWord(%extent, 0) / 2) SPC mFloor(getWord(%at, 1) + getWord(%extent, 1) / 2);
}

// The sky the level has for a sky's entry (a scattering sky or a sky box),
// the sun it has for the sun's (a scattering sky lights the level as its
// sun); 0 for other classes or when it has none.
function levelEditorExistingOne(%class)
{
   switch$ (%class)
   {
      case "ScatterSky" or "SkyBox":
         %kinds = "ScatterSky SkyBox";
      case "Sun":
         %kinds = "Sun ScatterSky";
      default:
         return 0;
   }
   foreach$ (%kind in %kinds)
   {
      %found = levelEditorFindOfClass(MissionGroup, %kind);
      if (isObject(%found))
         return %found;
   }
   return 0;
}

// The ground under a canvas point of the view shown: where the line of
// sight through it (from the view's near plane) first meets the terrain or
// a fixed shape, within 2 km; empty when it meets none.
function levelEditorGroundAt(%point)
{
   %view = $LevelEditor::toolView[$LevelEditor::tool];
   if (!isObject(%view))
      %view = EWorldEditor;
   %near = %view.unproject(%point SPC 0);
   %direction = VectorNormalize(VectorSub(%view.unproject(%point SPC 1), %near));
   %end = VectorAdd(%near, VectorScale(%direction, 2000));
   %hit = containerRayCast(%near, %end, $TypeMasks::TerrainObjectType | $TypeMasks::StaticShapeObjectType);
   return %hit $= "0" ? "" : getWords(%hit, 1, 3);
}

// Stands a new object on the ground point: the foot of its box on it, or,
// for what has no body of that size (a sky, a sun, a forest, a sound whose
// box is its range), its place.
function levelEditorStandOn(%object, %ground)
{
   %object.setTransform(%ground SPC getWords(%object.getTransform(), 3, 6));
   %box = %object.getWorldBox();
   %height = getWord(%box, 5) - getWord(%box, 2);
   if (%height >= 0 && %height < 20)
   {
      %lift = getWord(%ground, 2) - getWord(%box, 2);
      %object.setTransform(VectorAdd(%ground, "0 0 " @ %lift) SPC getWords(%object.getTransform(), 3, 6));
   }
}

// Makes the object a creator value describes in the level, on the ground
// under the view's point (the view's centre when none is given), and
// selects it; 0 when it cannot be made. The fields are set before the
// object is added (a static shape without its shape cannot be added): a
// class whose fields must be there at its start is made by its own
// "levelEditorNew" function.
function levelEditorCreateObject(%value, %point)
{
   %ground = levelEditorGroundAt(%point $= "" ? levelEditorViewCentre() : %point);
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
   // With no ground in sight it stands in front of the camera.
   if (%ground $= "")
   {
      EWorldEditor.dropType = "screenCenter";
      EWorldEditor.dropSelection(true);
      EWorldEditor.dropType = "toTerrain";
   }
   else
      levelEditorStandOn(%object, %ground);
   // The inspector was filled when the object was selected: it shows where
   // it was put.
   levelEditorRefreshInspector();
   %action = new MECreateUndoAction() { actionName = "Create " @ %class; };
   %action.addObject(%object);
   %action.addToManager(EUndoManager);
   // A new terrain's or forest's file is the editor's until a saved level
   // names it.
   levelEditorMadeNewFile(%object);
   EWorldEditor.isDirty = true;
   echo("Level editor - made " @ %class @ " " @ %object.getId());
   EWorldEditorStatusBarInfo.setText("Made " @ levelEditorObjectLabel(%object));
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

// A water block is made a pool a few metres across (its own default is a
// lake 100 m wide).
function levelEditorNewWaterBlock(%value)
{
   %object = new WaterBlock() { scale = "12 12 2"; };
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
