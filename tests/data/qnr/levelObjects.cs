// The level objects a level script reaches: the level settings, the mission
// area, markers with the editor switch, a spawn sphere and a prefab file.
new LevelInfo(theLevelInfo) { qel_w = -5; qel_h = 2000; nearClip = 0; canvasClearColor = "1 2 3 255"; };
echo("grid " @ theLevelInfo.qel_w @ " " @ theLevelInfo.qel_h @ " " @ theLevelInfo.qel_z);
echo("near clip " @ theLevelInfo.nearClip);
theLevelInfo.nearClip = 0.5;
theLevelInfo.apply();
echo("near clip applied " @ theLevelInfo.nearClip);

new MissionArea(GlobalMissionArea) { flightCeiling = 300; };
echo("area " @ GlobalMissionArea.getArea());
GlobalMissionArea.setArea(0, 0, 100, 50);
echo("area set " @ GlobalMissionArea.getArea());
GlobalMissionArea.postApply();
new MissionArea(SecondMissionArea);
echo("second area " @ isObject(SecondMissionArea));
echo("server area " @ (getMissionAreaServerObject() == GlobalMissionArea.getId()));

datablock MissionMarkerData(WayPointMarker) { category = "Misc"; };
new SimGroup(MissionGroup)
{
   new WayPoint(FirstPoint) { dataBlock = WayPointMarker; markerName = "Gate_North"; position = "4 5 6"; };
};
echo("way point " @ FirstPoint.markerName @ " at " @ FirstPoint.position);
new GuiControlProfile(GuiDefaultProfile);
new GuiControlProfile(GuiTooltipProfile);
new EditManager(Editor);
Editor.editorEnabled();
Editor.editorDisabled();
echo("editor toggled");

new SimGroup(MissionCleanup);
new SpawnSphere(PartySpawn)
{
   dataBlock = WayPointMarker;
   spawnClass = "ScriptObject";
   spawnProperties = "role = \"scout\";";
   spawnScript = "echo(\"spawn script sees \" @ $SpawnObject.role);";
   autoSpawn = true;
   position = "7 8 9";
};
echo("cleanup " @ MissionCleanup.getCount());
PartySpawn.spawnClass = "ScriptObject(x){}; quit(); new ScriptObject";
echo("refused class " @ PartySpawn.spawnObject(""));

function Prefab::onLoad(%this, %children)
{
   echo("prefab loaded " @ %children.getCount() @ " children");
}
new Prefab(Bridge) { filename = "bridge.prefab"; position = "10 0 0"; };
echo("post at " @ BridgePostA.position);
new Prefab(Broken) { filename = "no\"such.prefab"; };
echo("done");
quit();
