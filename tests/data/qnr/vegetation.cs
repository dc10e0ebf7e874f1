// The replicators and the ground cover from script on the server side: their
// fields, the start-up calls and their lines.
%shapes = new fxShapeReplicator(GoldenShapes) { ShapeCount = 3; OuterRadiusX = 20; };
echo("shapes: " @ %shapes.getClassName() @ " count " @ %shapes.ShapeCount @ " seed " @ %shapes.Seed);
echo("in set: " @ fxReplicatorSet.isMember(%shapes));
%foliage = new fxFoliageReplicator(GoldenFoliage) { FoliageCount = 50; CullResolution = 32; };
echo("foliage: " @ %foliage.getClassName() @ " count " @ %foliage.FoliageCount @ " view " @ %foliage.ViewDistance);
echo("in set: " @ fxFoliageSet.isMember(%foliage));
%cover = new GroundCover(GoldenCover) { gridSize = 5; probability[0] = 1; };
echo("cover: " @ %cover.getClassName() @ " grid " @ %cover.gridSize @ " radius " @ %cover.radius @ " probability " @ %cover.probability[0]);
echo("density: " @ $pref::GroundCover::densityScale);
StartClientReplication();
StartFoliageReplication();
%shapes.delete();
%foliage.delete();
%cover.delete();
echo("done");
