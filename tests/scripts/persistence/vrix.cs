// A group written in the binary form, deleted, and read back with its
// members and fields. The files go to the test's folder through an expando.
$g = new SimGroup(VrixScene) {
   colour = "red";
   new ScriptObject(VrixFirst) { tag = "one"; };
   new ScriptObject() { tag = "two"; size = 3; };
};
echo("written " @ VrixWrite($g, "^goldenOut/t.vrixbin", "binary", false));
$g.delete();
echo("gone " @ isObject(VrixScene));

$r = VrixRead("^goldenOut/t.vrixbin", "binary");
echo("read " @ $r.getName() @ " " @ $r.getClassName() @ " colour " @ $r.colour @ " members " @ $r.getCount());
for (%i = 0; %i < $r.getCount(); %i++)
{
   %m = $r.getObject(%i);
   echo("member " @ %i @ " " @ %m.getClassName() @ " '" @ %m.getName() @ "' tag " @ %m.tag @ " size '" @ %m.size @ "'");
}
$r.delete();

// The script object of the same work, and its settings.
$v = new Vrix();
echo("format " @ $v.getFormat() @ " auto " @ $v.getAutoFormat() @ " compression " @ $v.getBinaryCompression());
$v.setFormat("json");
echo("format after json " @ $v.getFormat());
$v.setFormat("BINARY");
echo("format " @ $v.getFormat());
$o = new ScriptObject() { tag = "solo"; };
echo("write " @ $v.write($o, "^goldenOut/solo.vrix"));
$o.delete();
%id = $v.read("^goldenOut/solo.vrix");
echo("read tag " @ %id.tag @ " is id " @ (%id == %id.getId()));
%id.delete();
echo("schema " @ GenerateVrixSchema());
$v.delete();
