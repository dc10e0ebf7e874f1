// Inspects the level info of "inspectorTypesLevel.mis" with its typed rows:
// the check box of advancedLightmapSupport, the menu of soundDistanceModel
// and the colour row of canvasClearColor. It says "box=", "menu=" and
// "colour=" with each control's <x y w h>, then "ready"; "modified <field>
// <old> -> <new>" for each edit. After the third edit it takes
// "inspectorTypes.png", saves the group to "edited.mis" and says
// "undoable 3". Each ctrl+z says "undone <field>"; after the third the group
// is saved to "undone.mis", "edited.mis" is executed again and the run ends
// with "reloaded <bool>|<model>|<colour>".
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(GuiToolTipProfile);
new GuiControlProfile(InspBackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };
new GuiControlProfile(GuiInspectorFieldProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "200 200 200 255"; fontColorHL = "255 255 255 255"; fillColorHL = "0 0 90 255";
   borderColor = "90 90 90 255"; borderColorHL = "90 90 90 255"; };
new GuiControlProfile(GuiInspectorTextEditProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   canKeyFocus = true; fontColor = "255 128 0 255"; fontColorHL = "255 128 0 255";
   fontColorSEL = "255 128 0 255"; fillColorSEL = "0 0 0 255"; cursorColor = "255 128 0 255"; };
new GuiControlProfile(GuiInspectorGroupProfile) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "120 120 255 255"; };
new GuiControlProfile(GuiInspectorRolloutProfile0) { modal = true; opaque = false; border = 0; fontSize = 16;
   fontColor = "120 120 255 255"; };
new GuiControlProfile(GuiInspectorStackProfile) { modal = true; opaque = false; border = 0; };
new GuiControlProfile(InspectorTypeCheckboxProfile) { modal = true; bitmap = "checks"; };
new GuiControlProfile(GuiPopUpMenuProfile) { modal = true; canKeyFocus = true; opaque = true; fontSize = 14;
   border = 1; fontColor = "255 255 255 255"; fontColorHL = "255 255 0 255"; fontColorSEL = "255 255 255 255";
   fillColor = "60 60 60 255"; fillColorHL = "120 60 0 255"; fillColorSEL = "0 0 220 255"; textOffset = "4 2"; };
new GuiControlProfile(GuiInspectorSwatchButtonProfile) { modal = true; border = 0; };
new GuiControlProfile(GuiInspectorButtonProfile) { modal = true; border = 1; fontSize = 14; };
new GuiControlProfile(GuiButtonProfile) { modal = true; border = 1; fontSize = 14; };

new UndoManager(EUndoManager);
$edits = 0;
function Insp::onInspectorFieldModified(%this, %object, %field, %index, %old, %new)
{
   %action = new UndoScriptAction() { actionName = "Edit " @ %field;
      target = %object; field = %field; oldValue = %old; };
   %action.addToManager(EUndoManager);
   echo("modified " @ %field @ " " @ %old @ " -> " @ %new);
   $edits++;
   if ($edits == 3)
      schedule(800, 0, shootAndSave);
}
$undone = 0;
function UndoScriptAction::undo(%this)
{
   %this.target.setFieldValue(%this.field, %this.oldValue);
   Insp.refresh();
   echo("undone " @ %this.field);
   $undone++;
   if ($undone == 3)
      schedule(200, 0, saveUndone);
}
function shootAndSave()
{
   screenShot("inspectorTypes", "PNG");
   echo("saved " @ MissionGroup.save("edited.mis"));
   echo("undoable " @ EUndoManager.getUndoCount());
}
function saveUndone()
{
   echo("saved " @ MissionGroup.save("undone.mis"));
   MissionGroup.delete();
   exec("edited.mis");
   echo("reloaded " @ InspInfo.advancedLightmapSupport @ "|" @ InspInfo.soundDistanceModel @ "|" @
      InspInfo.canvasClearColor);
   schedule(500, 0, quit);
}

new ActionMap(InspKeys);
InspKeys.bindCmd(keyboard, "ctrl z", "EUndoManager.undo();", "");
InspKeys.push();

exec("inspectorTypesLevel.mis");
echo("saved " @ MissionGroup.save("first.mis"));
new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(InspRoot)
{
   profile = InspBackProfile; extent = "800 600";
   new GuiScrollCtrl(InspScroll)
   {
      profile = InspBackProfile; position = "20 20"; extent = "420 560";
      hScrollBar = "alwaysOff"; vScrollBar = "dynamic";
      new GuiInspector(Insp) { profile = InspBackProfile; position = "0 0"; extent = "400 100";
         groupFilters = "+LevelInfo +Lighting +Sound"; };
   };
};
Canvas.setContent(InspRoot);
Insp.inspect(InspInfo);

function sayRect(%label, %name)
{
   %control = nameToID(%name);
   if (isObject(%control))
      echo(%label @ "=" @ %control.getGlobalPosition() SPC %control.getExtent());
   else
      echo("no " @ %name);
}
function sayReady()
{
   %id = InspInfo.getId();
   sayRect("box", "IE_GuiCheckBoxCtrl_" @ %id @ "_advancedLightmapSupport_Field");
   sayRect("menu", "IE_GuiPopUpMenuCtrl_" @ %id @ "_soundDistanceModel_Field");
   sayRect("colour", "IE_GuiTextEditCtrl_" @ %id @ "_canvasClearColor_Field");
   %edit = nameToID("IE_GuiTextEditCtrl_" @ %id @ "_canvasClearColor_Field");
   if (isObject(%edit))
   {
      %row = %edit.getParent();
      for (%i = 0; %i < %row.getCount(); %i++)
         if (%row.getObject(%i).getClassName() $= "GuiSwatchButtonCtrl")
            echo("swatch=" @ %row.getObject(%i).getGlobalPosition() SPC %row.getObject(%i).getExtent());
   }
   echo("ready");
}
schedule(800, 0, sayReady);
// Never waits longer than this for the test.
schedule(90000, 0, quit);
