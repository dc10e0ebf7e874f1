// The replicators from script on the server side: their fields, the start-up
// calls and their lines.
%shapes = new fxShapeReplicator(GoldenShapes) { ShapeCount = 3; OuterRadiusX = 20; };
echo("shapes: " @ %shapes.getClassName() @ " count " @ %shapes.ShapeCount @ " seed " @ %shapes.Seed);
echo("in set: " @ fxReplicatorSet.isMember(%shapes));
%foliage = new fxFoliageReplicator(GoldenFoliage) { FoliageCount = 50; CullResolution = 32; };
echo("foliage: " @ %foliage.getClassName() @ " count " @ %foliage.FoliageCount @ " view " @ %foliage.ViewDistance);
echo("in set: " @ fxFoliageSet.isMember(%foliage));
StartClientReplication();
StartFoliageReplication();
%shapes.delete();
%foliage.delete();
echo("done");
