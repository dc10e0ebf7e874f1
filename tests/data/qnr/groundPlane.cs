// The ground plane from script: its square size rule, its fixed place at
// the origin and a ray cast down onto it.
%plane = new GroundPlane(GoldenGround) { squareSize = 10; };
echo("square size: " @ %plane.squareSize);
echo("box: " @ %plane.getWorldBox());
%plane.setTransform("5 6 7 0 0 1 1");
echo("position after move: " @ %plane.getPosition());
%hit = containerRayCast("0 0 2", "0 0 -2", $TypeMasks::StaticObjectType);
echo("hit is the plane: " @ (getWord(%hit, 0) == %plane.getId()));
echo("hit point: " @ getWords(%hit, 1, 3));
echo("hit normal: " @ getWords(%hit, 4, 6));
echo("sideways: " @ containerRayCast("-5 0 1", "5 0 1", $TypeMasks::StaticObjectType));
%plane.delete();
echo("done");
