// Plain sound sources from script: a parent with two children counted in
// $SFX::numSources, the children going with the parent, a description
// field given something that is not a description, and a device constant
// that keeps its value when assigned.
new SFXDescription(GoldenSourceDesc) { volume = 0.5; is3D = false; };
echo("before: " @ $SFX::numSources);

new SFXSource(GoldenParent) { description = GoldenSourceDesc; };
new SFXSource(GoldenChildA) { description = GoldenSourceDesc; };
new SFXSource(GoldenChildB) { description = GoldenSourceDesc; };
GoldenParent.add(GoldenChildA);
GoldenParent.add(GoldenChildB);
echo("tree: " @ $SFX::numSources @ " children " @ GoldenParent.getCount());
echo("description: " @ GoldenChildA.description);

GoldenChildB.description = GoldenParent;
echo("not a description: [" @ GoldenChildB.description @ "]");

GoldenParent.delete();
echo("after: " @ $SFX::numSources @ " child gone " @ !isObject(GoldenChildA));

$SFX::DEVICE_INFO_CAPS = 9;
echo("caps index: " @ $SFX::DEVICE_INFO_CAPS);
