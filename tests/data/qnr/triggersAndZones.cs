// Triggers and physical zones as a level script makes them: a trigger with
// its datablock callbacks and shape, a trigger without a shape, and a zone
// whose values are clamped and which is switched off and on.
datablock TriggerData(LevelTriggerData) { tickPeriodMS = -20; clientSide = false; };
echo("tick period " @ LevelTriggerData.tickPeriodMS);
function LevelTriggerData::onAdd(%this, %obj) { echo("datablock onAdd " @ %obj.getName()); }
function Trigger::onAdd(%this, %id) { echo("trigger onAdd " @ (%id == %this.getId())); }
function Trigger::onRemove(%this, %id) { echo("trigger onRemove " @ %this.getName()); }
new Trigger(GateTrigger)
{
   dataBlock = LevelTriggerData;
   polyhedron = "0 0 0 4 0 0 0 -4 0 0 0 2";
   enterCommand = "echo(\"enter \" @ %obj);";
   position = "10 20 0";
};
echo("polyhedron " @ GateTrigger.polyhedron);
echo("objects " @ GateTrigger.getNumObjects() @ " first " @ GateTrigger.getObject(0));
echo("enter " @ GateTrigger.enterCommand);
new Trigger(BoxTrigger) { dataBlock = LevelTriggerData; scale = "3 3 3"; };
echo("box polyhedron " @ BoxTrigger.polyhedron);
$Trigger::renderTriggers = true;
echo("render triggers " @ $Trigger::renderTriggers);
GateTrigger.delete();

new PhysicalZone(UpDraft) { velocityMod = 100; gravityMod = 0.5; appliedForce = "0 -50000 10"; };
echo("zone " @ UpDraft.velocityMod @ " " @ UpDraft.gravityMod @ " " @ UpDraft.appliedForce);
UpDraft.deactivate();
UpDraft.activate();
echo("zone polyhedron \"" @ UpDraft.polyhedron @ "\"");
echo("done");
quit();
