// Triggers and physical zones from script: the polyhedron field and its
// refused texts, the object list of a new trigger, and a zone whose
// out-of-range gravity is clamped when it is added.
datablock TriggerData(GoldenTriggerData) { tickPeriodMS = 200; };
%trigger = new Trigger(GoldenTrigger)
{
   dataBlock = GoldenTriggerData;
   polyhedron = "-1 -1 -1 2 0 0 0 2 0 0 0 2";
   enterCommand = "echo(\"entered \" @ %obj);";
};
echo("polyhedron: " @ %trigger.polyhedron);
echo("objects: " @ %trigger.getNumObjects());
echo("object -1: " @ %trigger.getObject(-1) @ ", object 0: " @ %trigger.getObject(0));
echo("enter command: " @ %trigger.enterCommand);
%trigger.polyhedron = "1 2 3";
echo("after a bad text: " @ %trigger.polyhedron);
%trigger.delete();

%zone = new PhysicalZone(GoldenZone)
{
   gravityMod = 50;
   appliedForce = "0 0 20000";
   polyhedron = "0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000 -1.0000000 0.0000000 0.0000000 0.0000000 1.0000000";
};
echo("zone gravityMod: " @ %zone.gravityMod @ ", force: " @ %zone.appliedForce);
echo("zone polyhedron: " @ %zone.polyhedron);
%zone.deactivate();
%zone.activate();
%zone.delete();
