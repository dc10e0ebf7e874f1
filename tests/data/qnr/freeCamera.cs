// The free camera from script: a datablock, the overhead mode by its lower
// case name, a rotation read back, a look at a point and a refused track.
datablock CameraData(FreeCamObserver) {};
%cam = new Camera(FreeCam) { dataBlock = FreeCamObserver; };
%cam.controlMode = "overhead";
echo("mode: " @ %cam.getMode());
%cam.setRotation("0.3 1 2");
echo("rotation: " @ %cam.getRotation());
%cam.lookAt("0 10 0");
echo("position: " @ %cam.getPosition());
echo("rotation after look: " @ %cam.getRotation());
echo("track: " @ %cam.setTrackObject(""));
%cam.delete();
echo("done");
