// Scene objects from script: placement fields, transforms, mounting and the
// container functions.
%a = new SceneObject();
%a.position = "1 2 3";
%a.rotation = "0 0 1 90";
%a.scale = "2 2 2";
echo("transform: " @ %a.getTransform());
echo("euler: " @ %a.getEulerRotation());
echo("position: " @ %a.getPosition() @ " scale: " @ %a.getScale());
echo("forward: " @ %a.getForwardVector() @ " right: " @ %a.getRightVector() @ " up: " @ %a.getUpVector());
echo("fields: " @ %a.position @ " / " @ %a.scale @ " / " @ %a.isRenderEnabled @ " " @ %a.isSelectionEnabled);

%a.setTransform("5 6 7");
echo("moved, same turn: " @ %a.getTransform());
%a.setTransform("0 0 0 1 0 0 0");
echo("reset: " @ %a.getTransform() @ " type " @ %a.getType() @ " global " @ %a.isGlobalBounds());

%b = new SceneObject();
%c = new SceneObject();
echo("mount b: " @ %a.mountObject(%b, 2));
echo("mount c: " @ %a.mountObject(%c, 4, "0 0 1 0 0 1 0"));
echo("count " @ %a.getMountedObjectCount() @ ", newest first " @ (%a.getMountedObject(0) == %c)
     @ ", node " @ %a.getMountedObjectNode(1) @ ", at node 2 " @ (%a.getMountNodeObject(2) == %b));
echo("beyond: " @ %a.getMountedObject(5) @ " " @ %a.getMountedObjectNode(5));
echo("b mounted " @ %b.isMounted() @ " on a " @ (%b.getObjectMount() == %a));
echo("self mount: " @ %a.mountObject(%a, 0));
echo("cycle: " @ %b.mountObject(%a, 0));
echo("nothing: " @ %a.mountObject("noSuchObject", 0));
echo("unmount b: " @ %a.unmountObject(%b) @ " " @ %b.isMounted() @ " " @ %b.getObjectMount());
%c.unmount();
echo("after unmount " @ %a.getMountedObjectCount());

%a.setScale("0 0 0");
%a.setPosition("nan nan nan");
echo("odd input: " @ %a.getScale());

echo("types: " @ $TypeMasks::StaticObjectType SPC $TypeMasks::PlayerObjectType SPC $TypeMasks::PhysicalZoneObjectType);
echo("ray: " @ containerRayCast("0 0 0", "10 0 0", -1));
echo("ray client: " @ containerRayCast("0 0 0", "10 0 0", -1, %a, true));
echo("box empty: " @ containerBoxEmpty(-1, "0 0 0", 2) @ containerBoxEmpty(-1, "0 0 0", 2, 1, -1, true));
initContainerRadiusSearch("0 0 0", 1e30, -1);
%n = 0;
while ((%found = containerSearchNext()) !$= "")
   %n++;
echo("radius search: " @ %n @ " then '" @ containerSearchNext() @ "' " @ containerSearchCurrDist() SPC containerSearchCurrRadiusDist());
initContainerTypeSearch(-1, true);
echo("type search: '" @ containerSearchNext(true) @ "'");

%a.delete();
%b.delete();
%c.delete();
