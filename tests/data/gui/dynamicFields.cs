// Inspects the brush of "dynamicFieldsLevel.mis", whose dynamic field "note"
// shows in the inspector's "Dynamic Fields" group, with an undo manager that
// records adding, renaming and editing dynamic fields. It says
// "add=<x y w h>" for the group's add button, then "ready"; after the add,
// "added <name>" and "rename=<x y w h>" for the new row's rename box; after
// the rename, "renamed <old> <new>" and "value=<x y w h>" for the row's value
// edit; after the edit, "modified <field> <old> -> <new>", a screenshot
// "dynamicFields.png", the group saved to "edited.mis" and "undoable <n>".
// Each ctrl+z says "undone <n left>"; with none left the group is saved to
// "undone.mis", "edited.mis" is executed again, and the run ends with
// "reloaded <weight> <note>".
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiTransparentProfile) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(InspBackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };
new GuiControlProfile(GuiInspectorFieldProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "200 200 200 255"; fontColorHL = "255 255 255 255"; fillColorHL = "0 160 0 255";
   borderColor = "90 90 90 255"; borderColorHL = "90 90 90 255"; };
new GuiControlProfile(GuiInspectorTextEditProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   canKeyFocus = true; fontColor = "255 128 0 255"; fontColorHL = "255 128 0 255";
   fontColorSEL = "255 128 0 255"; fillColorSEL = "0 0 0 255"; cursorColor = "255 128 0 255"; };
// Return in a rename box leaves it, which commits the new name.
new GuiControlProfile(GuiInspectorDynamicFieldProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   canKeyFocus = true; returnTab = true; fontColor = "0 200 255 255"; fontColorHL = "0 200 255 255";
   fontColorSEL = "0 200 255 255"; fillColorSEL = "0 0 0 255"; cursorColor = "0 200 255 255"; };
new GuiControlProfile(InspectorDynamicFieldButton) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(GuiInspectorGroupProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "120 120 255 255"; };
new GuiControlProfile(GuiInspectorRolloutProfile0) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "120 120 255 255"; };
new GuiControlProfile(GuiInspectorStackProfile) { modal = true; opaque = false; border = 0; };

new UndoManager(EUndoManager);
function record(%kind, %object, %field, %old, %new)
{
   %action = new UndoScriptAction() { actionName = %kind SPC %field; kind = %kind;
      target = %object; field = %field; oldValue = %old; newValue = %new; };
   %action.addToManager(EUndoManager);
}
function Insp::onFieldAdded(%this, %object, %field)
{
   record("add", %object, %field, "", "");
   echo("added " @ %field);
   schedule(500, 0, sayRename, %object, %field);
}
function Insp::onFieldRenamed(%this, %object, %old, %new)
{
   record("rename", %object, %old, "", %new);
   echo("renamed " @ %old @ " " @ %new);
   schedule(500, 0, sayValue, %object, %new);
}
function Insp::onInspectorFieldModified(%this, %object, %field, %old, %new)
{
   record("edit", %object, %field, %old, %new);
   echo("modified " @ %field @ " " @ %old @ " -> " @ %new);
   schedule(800, 0, shootAndSave);
}
function UndoScriptAction::undo(%this)
{
   if (%this.kind $= "add")
      %this.target.setFieldValue(%this.field, "");
   else if (%this.kind $= "rename")
   {
      %value = %this.target.getFieldValue(%this.newValue);
      %this.target.setFieldValue(%this.newValue, "");
      %this.target.setFieldValue(%this.field, %value);
   }
   else
      %this.target.setFieldValue(%this.field, %this.oldValue);
   Insp.refresh();
   echo("undone " @ EUndoManager.getUndoCount());
   if (EUndoManager.getUndoCount() == 0)
      schedule(200, 0, saveUndone);
}
function sayRename(%object, %field)
{
   %box = nameToID("IE_GuiTextEditCtrl_" @ %object.getId() @ "_" @ %field @ "_Rename");
   if (isObject(%box))
      echo("rename=" @ %box.getGlobalPosition() SPC %box.getExtent());
   else
      echo("no rename box");
}
function sayValue(%object, %field)
{
   %box = nameToID("IE_GuiTextEditCtrl_" @ %object.getId() @ "_dynamicField_Rename");
   if (isObject(%box))
   {
      %edit = %box.getParent().getObject(0);
      echo("row=" @ %box.getParent().getGlobalPosition() SPC %box.getParent().getExtent());
      echo("renamebox=" @ %box.getGlobalPosition() SPC %box.getExtent());
      echo("value=" @ %edit.getGlobalPosition() SPC %edit.getExtent());
   }
   else
      echo("no value edit");
}
function shootAndSave()
{
   screenShot("dynamicFields", "PNG");
   echo("saved " @ MissionGroup.save("edited.mis"));
   echo("undoable " @ EUndoManager.getUndoCount());
}
function saveUndone()
{
   echo("saved " @ MissionGroup.save("undone.mis"));
   MissionGroup.delete();
   exec("edited.mis");
   echo("reloaded " @ DynBrush.weight SPC DynBrush.note);
   schedule(500, 0, quit);
}

new ActionMap(InspKeys);
InspKeys.bindCmd(keyboard, "ctrl z", "EUndoManager.undo();", "");
InspKeys.push();

exec("dynamicFieldsLevel.mis");
echo("saved " @ MissionGroup.save("first.mis"));
new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(InspRoot)
{
   profile = InspBackProfile; extent = "800 600";
   new GuiScrollCtrl(InspScroll)
   {
      profile = InspBackProfile; position = "20 20"; extent = "400 540";
      hScrollBar = "alwaysOff"; vScrollBar = "dynamic";
      new GuiInspector(Insp) { profile = InspBackProfile; position = "0 0"; extent = "380 100";
         groupFilters = "+Dynamic Fields"; };
   };
};
Canvas.setContent(InspRoot);
Insp.inspect(DynBrush);

function sayReady()
{
   if (isObject(zAddButton))
      echo("add=" @ zAddButton.getGlobalPosition() SPC zAddButton.getExtent());
   else
      echo("no add button");
   echo("ready");
}
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
