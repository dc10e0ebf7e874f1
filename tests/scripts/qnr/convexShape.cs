// A convex brush on the ground plane from script: the default unit cube,
// the boxes of both, a ray cast straight down that meets the cube's top
// before the ground, and a surface text that is refused.
%ground = new GroundPlane(GoldenBrushGround);
%cube = new ConvexShape(GoldenBrush);
echo("ground box: " @ %ground.getWorldBox());
echo("cube box: " @ %cube.getWorldBox());
echo("cube material: " @ %cube.material);
%hit = containerRayCast("0 0 2", "0 0 -2", $TypeMasks::StaticObjectType);
echo("hit is the cube: " @ (getWord(%hit, 0) == %cube.getId()));
echo("hit point: " @ getWords(%hit, 1, 3));
echo("hit normal: " @ getWords(%hit, 4, 6));
%cube.delete();
%hit = containerRayCast("0 0 2", "0 0 -2", $TypeMasks::StaticObjectType);
echo("without the cube the ground is hit: " @ (getWord(%hit, 0) == %ground.getId()) @ " at " @ getWords(%hit, 1, 3));
%ground.delete();
%short = new ConvexShape(GoldenShortBrush) { surface = "0 0 1"; };
echo("short surface box: " @ %short.getWorldBox());
%short.delete();
echo("done");
