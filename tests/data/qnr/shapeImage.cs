// An image of three states on a shape: mounting enters the first state,
// the trigger fires at once, the fire state holds until its time is up and
// then leads back to the first.
datablock ShapeBaseData(GoldenCarrierData) {};
datablock ShapeBaseImageData(GoldenGunImage)
{
   shapeFile = "./gun.dts";
   stateName[0] = "Ready";
   stateTransitionOnTriggerDown[0] = "fire";
   stateTransitionOnNotLoaded[0] = "Empty";
   stateName[1] = "Fire";
   stateFire[1] = true;
   stateTimeoutValue[1] = 0.1;
   stateTransitionOnTimeout[1] = "Ready";
   stateScript[1] = "onFire";
   stateName[2] = "Empty";
};
function GoldenGunImage::onMount(%this, %obj, %slot, %dt) { echo("onMount slot " @ %slot); }
function GoldenGunImage::onFire(%this, %obj, %slot, %dt) { echo("onFire slot " @ %slot); }
%shape = new ShapeBase() { dataBlock = GoldenCarrierData; };
echo("mount: " @ %shape.mountImage(GoldenGunImage, 0));
echo("state: " @ %shape.getImageState(0) @ ", firing: " @ %shape.isImageFiring(0));
echo("trigger: " @ %shape.setImageTrigger(0, true));
echo("state: " @ %shape.getImageState(0) @ ", firing: " @ %shape.isImageFiring(0));
echo("release: " @ %shape.setImageTrigger(0, false));
echo("state: " @ %shape.getImageState(0) @ ", firing: " @ %shape.isImageFiring(0));
echo("has FIRE: " @ %shape.hasImageState(0, "FIRE") @ ", has Reload: " @ %shape.hasImageState(0, "Reload"));
echo("slot 4: " @ %shape.getImageState(4) @ ", slot 1: \"" @ %shape.getImageState(1) @ "\"");
function afterShot(%shape)
{
   echo("later state: " @ %shape.getImageState(0) @ ", firing: " @ %shape.isImageFiring(0));
   echo("unmount: " @ %shape.unmountImage(0));
   echo("state: \"" @ %shape.getImageState(0) @ "\", firing: " @ %shape.isImageFiring(0));
   %shape.delete();
   echo("done");
   quit();
}
schedule(500, 0, "afterShot", %shape);
