// Opens "treeView.gui" on the canvas of the adapter the program finds, with
// a tree showing the group "Scene": groups A (lamp, chair) and B, then rug
// and box. Scene is open, A closed. Once "lamp2" exists the script echoes
// B's members and the new name, takes "tree.png" and quits.
exec("takeShot.cs");
$pref::Video::displayDevice = "D3D9";
$platform::timeManagerProcessInterval = 16;
exec("core/scripts/samplers.cs");
exec("core/scripts/materials.cs");
exec("core/scripts/shaders.cs");
exec("core/scripts/renderManager.cs");
new GuiControlProfile(GuiDefaultProfile) { modal = true; canKeyFocus = true; };
new GuiControlProfile(GuiTooltipProfile);

new SimGroup(Scene)
{
   new SimGroup(A) { new ScriptObject(lamp); new ScriptObject(chair); };
   new SimGroup(B);
   new ScriptObject(rug);
   new ScriptObject(box);
};

new GuiCanvas(Canvas);
initRenderManager();
exec("./treeView.gui");
Canvas.setContent(TvRoot);
TvTree.open(Scene, true);
TvTree.expandItem(TvTree.findItemByObjectId(Scene.getId()), true);
TvTree.buildVisibleTree(false);

function TvTree::onReparent(%this, %item, %old, %new)
{
   echo("reparent " @ %item.getName() @ " " @ %old.getName() @ " " @ %new.getName());
}

function watchRename()
{
   if (!isObject(lamp2))
   {
      schedule(200, 0, watchRename);
      return;
   }
   %names = "";
   for (%i = 0; %i < B.getCount(); %i++)
      %names = %names @ " " @ B.getObject(%i).getName();
   echo("B has" @ %names);
   echo("renamed " @ lamp2.getName());
   schedule(500, 0, shoot);
}

function shoot()
{
   takeShot("tree", "");
}

schedule(200, 0, watchRename);
echo("ready");
// Never waits longer than this for the test.
schedule(90000, 0, quit);
