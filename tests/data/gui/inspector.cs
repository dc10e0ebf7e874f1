// Inspects the brush of "inspectorLevel.mis" in a GuiInspector inside a
// scroll view, with an undo manager that records every field edit. It says
// "row=<x y w h>" and "edit=<x y w h>" for the position row and its edit
// control, then "ready"; "modified <field> <old> -> <new>" for each edit,
// after which it takes "inspector.png", saves the group to "edited.mis" and
// says "undoable". Ctrl+z undoes; the group is then saved to
// "undone.mis", "edited.mis" is executed again, and the run ends with
// "reloaded <position>".
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(InspBackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };
new GuiControlProfile(GuiInspectorFieldProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "200 200 200 255"; fontColorHL = "255 255 255 255"; fillColorHL = "0 160 0 255";
   borderColor = "90 90 90 255"; borderColorHL = "90 90 90 255"; };
new GuiControlProfile(GuiInspectorTextEditProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   canKeyFocus = true; fontColor = "255 128 0 255"; fontColorHL = "255 128 0 255";
   fontColorSEL = "255 128 0 255"; fillColorSEL = "0 0 0 255"; cursorColor = "255 128 0 255"; };
new GuiControlProfile(GuiInspectorGroupProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "120 120 255 255"; };
new GuiControlProfile(GuiInspectorRolloutProfile0) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "120 120 255 255"; };
new GuiControlProfile(GuiInspectorStackProfile) { modal = true; opaque = false; border = 0; };

new UndoManager(EUndoManager);
function Insp::onInspectorFieldModified(%this, %object, %field, %index, %old, %new)
{
   %action = new UndoScriptAction() { actionName = "Edit " @ %field;
      target = %object; field = %field; oldValue = %old; };
   %action.addToManager(EUndoManager);
   echo("modified " @ %field @ " " @ %old @ " -> " @ %new);
   schedule(800, 0, shootAndSave);
}
function UndoScriptAction::undo(%this)
{
   %this.target.setFieldValue(%this.field, %this.oldValue);
   Insp.refresh();
   echo("undone " @ %this.target.getFieldValue(%this.field));
   schedule(200, 0, saveUndone);
}
function shootAndSave()
{
   screenShot("inspector", "PNG");
   echo("saved " @ MissionGroup.save("edited.mis"));
   echo("undoable " @ EUndoManager.getUndoCount());
}
function saveUndone()
{
   echo("saved " @ MissionGroup.save("undone.mis"));
   MissionGroup.delete();
   exec("edited.mis");
   echo("reloaded " @ InspBrush.position);
   schedule(500, 0, quit);
}

new ActionMap(InspKeys);
InspKeys.bindCmd(keyboard, "ctrl z", "EUndoManager.undo();", "");
InspKeys.push();

exec("inspectorLevel.mis");
echo("saved " @ MissionGroup.save("first.mis"));
new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(InspRoot)
{
   profile = InspBackProfile; extent = "800 600";
   new GuiScrollCtrl(InspScroll)
   {
      profile = InspBackProfile; position = "20 20"; extent = "340 540";
      hScrollBar = "alwaysOff"; vScrollBar = "dynamic";
      new GuiInspector(Insp) { profile = InspBackProfile; position = "0 0"; extent = "320 100"; };
   };
};
Canvas.setContent(InspRoot);
Insp.inspect(InspBrush);

function sayReady()
{
   %edit = nameToID("IE_GuiTextEditCtrl_" @ InspBrush.getId() @ "_position_Field");
   if (isObject(%edit))
   {
      %row = %edit.getParent();
      echo("row=" @ %row.getGlobalPosition() SPC %row.getExtent());
      echo("edit=" @ %edit.getGlobalPosition() SPC %edit.getExtent());
   }
   else
      echo("no position row");
   echo("ready");
}
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
