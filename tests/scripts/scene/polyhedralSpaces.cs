// Polyhedral spaces from script: an occlusion volume built from level
// lines (planes facing in), its point test, its saved text read back, a
// refused line, an accumulation volume's texture field and a zone saved
// with its polyhedron, and a portal with one closed side.
new OcclusionVolume(PsWedge) {
   position = "10 0 0";
   plane = "1 0 0 1";
   plane = "-1 0 0 1";
   plane = "0 1 0 1";
   plane = "0 -1 0 1";
   plane = "0 0 1 0";
   plane = "0 0 -1 1";
   point = "-1 -1 0";
   point = "1 1 1";
   edge = "0 2 0 1";
   edge = "0 2 0 900";
};
echo("class " @ PsWedge.getClassName() @ ", plane reads '" @ PsWedge.plane @ "'");
echo("box " @ PsWedge.getObjectBox());
PsWedge.plane = "1 0 0";
PsWedge.plane = "nan 0 0 1";

echo("saved " @ PsWedge.save("golden:/wedge.cs"));
%file = new FileObject();
%file.openForRead("golden:/wedge.cs");
while (!%file.isEOF())
   echo("| " @ %file.readLine());
%file.close();
%file.delete();
PsWedge.delete();

exec("golden:/wedge.cs");
echo("loaded back " @ isObject(PsWedge) @ " box " @ PsWedge.getObjectBox());
PsWedge.delete();

new OcclusionVolume(PsPlain);
echo("plain box " @ PsPlain.getObjectBox() @ " saved " @ PsPlain.save("golden:/plain.cs"));
%file = new FileObject();
%file.openForRead("golden:/plain.cs");
while (!%file.isEOF())
   echo("| " @ %file.readLine());
%file.close();
%file.delete();
PsPlain.delete();

new AccumulationVolume(PsSnow) {
   texture = "art/snow.png";
};
echo("accumulation texture '" @ PsSnow.texture @ "'");
PsSnow.delete();

// A zone from level lines: a unit cube around its position.
new Zone(PsRoom) {
   position = "0 0 20";
   plane = "1 0 0 0.5";
   plane = "-1 0 0 0.5";
   plane = "0 1 0 0.5";
   plane = "0 -1 0 0.5";
   plane = "0 0 1 0.5";
   plane = "0 0 -1 0.5";
   point = "-0.5 -0.5 -0.5";
   point = "0.5 0.5 0.5";
   edge = "0 2 0 1";
};
echo("zone " @ PsRoom.getClassName() @ " id " @ PsRoom.getZoneId() @ " box " @ PsRoom.getObjectBox());
echo("saved " @ PsRoom.save("golden:/room.cs"));
%file = new FileObject();
%file.openForRead("golden:/room.cs");
while (!%file.isEOF())
   echo("| " @ %file.readLine());
%file.close();
%file.delete();
PsRoom.delete();

// A portal: only the side that is closed is saved.
new Portal(PsDoor) {
   frontSidePassable = "false";
};
echo("portal interior " @ PsDoor.isInteriorPortal() @ " exterior " @ PsDoor.isExteriorPortal() @ " scale " @ PsDoor.getScale());
echo("saved " @ PsDoor.save("golden:/door.cs"));
%file = new FileObject();
%file.openForRead("golden:/door.cs");
while (!%file.isEOF())
   echo("| " @ %file.readLine());
%file.close();
%file.delete();
PsDoor.delete();
