// Level objects from script: the mission area's rectangle and its single
// server instance, a spawn sphere that spawns when added and on request,
// and a prefab whose file builds two children.
%area = new MissionArea(GoldenArea);
echo("area: " @ %area.getArea());
%area.setArea(-10, 20, 300, 40);
echo("area set: " @ %area.getArea());
echo("server object is the area: " @ (getMissionAreaServerObject() == %area));
%second = new MissionArea(GoldenSecondArea);
echo("second area: " @ isObject(GoldenSecondArea));
%area.delete();
echo("after delete: \"" @ getMissionAreaServerObject() @ "\"");

new SimGroup(MissionCleanup);
datablock MissionMarkerData(GoldenMarkerData) { category = "Misc"; };
function SpawnSphere::onAdd(%this, %id) { echo("sphere added: " @ (%id == %this)); }
%sphere = new SpawnSphere(GoldenSphere)
{
   dataBlock = GoldenMarkerData;
   spawnClass = "ScriptObject";
   spawnProperties = "kind = \"spawned\";";
   autoSpawn = true;
};
echo("cleanup after add: " @ MissionCleanup.getCount());
%made = %sphere.spawnObject("extra = 7;");
echo("spawned: " @ %made.kind @ " " @ %made.extra @ " in " @ %made.getGroup().getName());
%sphere.spawnClass = "";
echo("without a class: " @ %sphere.spawnObject(""));
%sphere.delete();
MissionCleanup.delete();

%file = new FileObject();
%file.openForWrite("golden:/bridge.prefab");
%file.writeLine("$ThisPrefab = new SimGroup() {");
%file.writeLine("   new Prefab() { position = \"1 0 0\"; };");
%file.writeLine("   new Prefab() { position = \"0 2 0\"; };");
%file.writeLine("};");
%file.close();
%file.delete();
function Prefab::onLoad(%this, %children)
{
   echo("loaded " @ %children.getCount() @ " children, the first at " @ %children.getObject(0).position);
}
%prefab = new Prefab(GoldenBridge) { filename = "golden:/bridge.prefab"; position = "10 0 0"; };
echo("file: " @ %prefab.filename);
%prefab.delete();
%missing = new Prefab() { filename = "golden:/missing.prefab"; };
%missing.delete();

// The level's sound ambience: the one it names, else "AudioAmbienceDefault".
datablock SFXAmbience(GoldenAmbience) {};
%level = new LevelInfo(GoldenLevel) { soundAmbience = GoldenAmbience; };
echo("level ambience: " @ %level.soundAmbience.getName());
datablock SFXAmbience(AudioAmbienceDefault) {};
%plain = new LevelInfo();
echo("default ambience: " @ %plain.soundAmbience.getName());
%plain.delete();
%level.delete();
