// Loads "missionAreaMapLevel.mis", saves it as "first.mis" and shows a
// 512 x 512 mission-area map of it at the canvas's top-left (one pixel a
// world unit) with the handle image "handle.png", beside "EUndoManager",
// then says "ready". A drag that changes the area saves the level as
// "dragged.mis" and takes the screenshot "mapdrag"; ctrl+z undoes, saves
// "undone.mis", executes "dragged.mis" again and says "reloaded <area>".
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; };
new GuiControlProfile(GuiTooltipProfile);
new GuiControlProfile(MamBackProfile) { modal = true; opaque = true; fillColor = "0 0 0 255"; border = 0; };

new UndoManager(EUndoManager);

function screenShotDone(%name, %next)
{
   echo("shot " @ %name);
   call(%next);
}
function MamMap::onMissionAreaModified(%this)
{
   echo("modified " @ MamArea.area);
   echo("saved " @ MissionGroup.save("dragged.mis"));
   screenShot("mapdrag", "PNG");
   schedule(800, 0, screenShotDone, "mapdrag", "mamUndoable");
}
function mamUndoable()
{
   echo("undoable " @ EUndoManager.getUndoCount() @ " " @ EUndoManager.getNextUndoName());
}
function MamMap::onUndo(%this)
{
   echo("undone " @ MamArea.area);
   schedule(200, 0, mamSaveUndone);
}
function mamSaveUndone()
{
   echo("saved " @ MissionGroup.save("undone.mis"));
   MissionGroup.delete();
   exec("dragged.mis");
   echo("reloaded " @ MamArea.area);
   schedule(500, 0, quit);
}

new ActionMap(MamKeys);
MamKeys.bindCmd(keyboard, "ctrl z", "EUndoManager.undo();", "");
MamKeys.push();

exec("missionAreaMapLevel.mis");
echo("saved " @ MissionGroup.save("first.mis"));
new GuiCanvas(Canvas);
initRenderManager();
new GuiControl(MamRoot) { profile = MamBackProfile; extent = "800 600"; };
new GuiMissionAreaCtrl(MamMap) { profile = GuiDefaultProfile; position = "0 0"; extent = "512 512"; handleBitmap = "handle.png"; };
MamRoot.add(MamMap);
Canvas.setContent(MamRoot);
MamMap.setMissionArea(MamArea);
MamMap.updateTerrain();
schedule(800, 0, echo, "ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
