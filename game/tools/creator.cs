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
   levelEditorCreateObject(%tree.getValue(%node));
}

// Makes the object a creator value describes in the level and selects it;
// 0 when its class is not known.
function levelEditorCreateObject(%value)
{
   %class = getWord(%value, 0);
   if (!isClass(%class) || !isMemberOfClass(%class, "SceneObject"))
   {
      error("Level editor - cannot make \"" @ %class @ "\"");
      return 0;
   }
   %object = new (%class)();
   if (!isObject(%object))
      return 0;
   for (%i = 1; %i + 1 < getWordCount(%value); %i += 2)
      %object.setFieldValue(getWord(%value, %i), getWord(%value, %i + 1));
   // Way points need a datablock of their marker's kind.
   if (%class $= "WayPoint" && isObject(LevelEditorMarkerData))
      %object.setDataBlock(LevelEditorMarkerData);
   MissionGroup.add(%object);
   levelEditorChoose("World");
   EWorldEditor.clearSelection();
   EWorldEditor.selectObject(%object);
   EWorldEditor.dropSelection(true);
   %action = new MECreateUndoAction() { actionName = "Create " @ %class; };
   %action.addObject(%object);
   %action.addToManager(EUndoManager);
   EWorldEditor.isDirty = true;
   echo("Level editor - made " @ %class @ " " @ %object.getId());
   return %object;
}

datablock MissionMarkerData(LevelEditorMarkerData) { shapeFile = "art/shapes/markers/spawnMarker.dts"; };
