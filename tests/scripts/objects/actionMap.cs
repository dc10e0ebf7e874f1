// Action maps: bindings as scripts read them back, the errors of bad binds,
// and the lines a map lists when saved without a file.
function amGoldenMove(%value) { echo("move " @ %value); }
function amGoldenFire(%value) { echo("fire " @ %value); }

new ActionMap(amGoldenMap);
echo("bind " @ amGoldenMap.bind(keyboard, "ctrl x", amGoldenMove));
echo("bind " @ amGoldenMap.bind(keyboard, "f", "SD", "0.2 0.3", 2, amGoldenFire));
echo("bind " @ amGoldenMap.bind(keyboard, "shift-ctrl w", "I", amGoldenFire));
echo("bind " @ amGoldenMap.bind(keyboard, "g", "DS", amGoldenFire));
echo("bind " @ amGoldenMap.bind(nosuchdevice, "x", amGoldenMove));
echo("bindCmd " @ amGoldenMap.bindCmd(keyboard, "h", "echo(\"h down\");", "echo(\"h up\");"));
echo("binding " @ amGoldenMap.getBinding(amGoldenFire));
echo("command " @ amGoldenMap.getCommand(keyboard, "h"));
echo("dead zone " @ amGoldenMap.getDeadZone(keyboard, "f") @ " / " @ amGoldenMap.getDeadZone(keyboard, "ctrl x"));
echo("scale " @ amGoldenMap.getScale(keyboard, "f") @ " / " @ amGoldenMap.getScale(keyboard, "ctrl x"));
echo("inverted " @ amGoldenMap.isInverted(keyboard, "f"));
echo("unbound " @ amGoldenMap.isInverted(keyboard, "q"));
echo("unbind " @ amGoldenMap.unbind(keyboard, "ctrl x"));
echo("after unbind '" @ amGoldenMap.getBinding(amGoldenMove) @ "'");
amGoldenMap.save();
amGoldenMap.delete();
