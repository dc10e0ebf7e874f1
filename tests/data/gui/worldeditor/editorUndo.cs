// Loads "editorUndoLevel.mis" with an undo manager named "EUndoManager" and
// says "ready". Key n makes a brush at the mission area's centre, records it
// in a create step and says "made <position>"; the level is then saved to
// "made.mis" and it says "undoable <count>". Ctrl+z undoes: it says
// "undone <objects left>", saves "undone.mis", executes "made.mis" again
// and ends with "reloaded <objects> <position of the made brush>".
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(EuBackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };

new UndoManager(EUndoManager);

function makeBrush()
{
   if (isObject(EuMadeBrush))
      return;
   %area = EuMissionArea.area;
   %x = getWord(%area, 0) + getWord(%area, 2) / 2;
   %y = getWord(%area, 1) + getWord(%area, 3) / 2;
   %brush = new ConvexShape(EuMadeBrush) { position = %x SPC %y SPC 0; };
   MissionGroup.add(%brush);
   %action = new MECreateUndoAction(EuCreateStep) { actionName = "Create ConvexShape"; };
   %action.addObject(%brush);
   %action.addToManager(EUndoManager);
   echo("made " @ %brush.position);
   schedule(300, 0, saveMade);
}
function saveMade()
{
   echo("saved " @ MissionGroup.save("made.mis"));
   echo("undoable " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
}
function EuCreateStep::onUndone(%this)
{
   echo("undone " @ MissionGroup.getCount() @ " " @ isObject(EuMadeBrush));
   schedule(200, 0, saveUndone);
}
function saveUndone()
{
   echo("saved " @ MissionGroup.save("undone.mis"));
   MissionGroup.delete();
   exec("made.mis");
   echo("reloaded " @ MissionGroup.getCount() @ " " @ EuMadeBrush.position);
   schedule(500, 0, quit);
}

new ActionMap(EuKeys);
EuKeys.bindCmd(keyboard, "n", "makeBrush();", "");
EuKeys.bindCmd(keyboard, "ctrl z", "EUndoManager.undo();", "");
EuKeys.push();

exec("editorUndoLevel.mis");
echo("saved " @ MissionGroup.save("first.mis"));
new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(EuRoot) { profile = EuBackProfile; extent = "800 600"; };
Canvas.setContent(EuRoot);
schedule(800, 0, echo, "ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
