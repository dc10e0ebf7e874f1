// The ground plane from script: its square size rule and its fixed place at
// the origin (the ray cast onto it runs in the program test, which has a
// scene).
%plane = new GroundPlane(GoldenGround) { squareSize = 10; };
echo("square size: " @ %plane.squareSize);
echo("box: " @ %plane.getWorldBox());
%plane.setTransform("5 6 7 0 0 1 1");
echo("position after move: " @ %plane.getPosition());
%plane.delete();
echo("done");
