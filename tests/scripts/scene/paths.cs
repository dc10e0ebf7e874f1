// Paths and markers from script: fields, enumerations, sequence numbers and
// path ids. This runner starts no path manager, so paths stay unsent (-1).
new SimGroup(MissionGroup);
%path = new Path(TourPath);
MissionGroup.add(%path);
%a = new Marker() { position = "1 0 0"; };
%b = new Marker() { position = "2 0 0"; msToNext = 500; smoothingType = "Linear"; type = "Kink"; };
%path.add(%a);
%path.add(%b);
echo("looping " @ %path.isLooping @ " id " @ %path.getPathId());
echo("a: " @ %a.seqNum @ " " @ %a.msToNext @ " " @ %a.smoothingType @ " " @ %a.type);
echo("b: " @ %b.seqNum @ " " @ %b.msToNext @ " " @ %b.smoothingType @ " " @ %b.type);
%a.type = "Position Only";
echo("a type: " @ %a.type @ ", marker mask " @ ((%a.getType() & $TypeMasks::MarkerObjectType) != 0));
pathOnMissionLoadDone();
echo("after load: " @ TourPath.getPathId());
clearServerPaths();
clearClientPaths();
MissionGroup.delete();
echo("done");
