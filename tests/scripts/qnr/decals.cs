// Decals from script: ids handed out in order, a removal that works once,
// the dirty flag, saving, clearing and loading the decal file, and the
// refusals of a missing datablock and a missing file.
datablock DecalData(GoldenDecal) { size = 2; };
$Client::MissionFile = "golden:/m.mis";
echo("first: " @ decalManagerAddDecal("0 0 0", "0 0 1", 0, 1, GoldenDecal));
echo("second: " @ decalManagerAddDecal("5 0 0", "0 0 1", 0.5, 2, GoldenDecal, true));
echo("remove 1: " @ decalManagerRemoveDecal(1));
echo("remove 1 again: " @ decalManagerRemoveDecal(1));
echo("remove -1: " @ decalManagerRemoveDecal(-1));
echo("dirty: " @ decalManagerDirty());
echo("third: " @ decalManagerAddDecal("1 1 0", "0 0 1", 0, 1, GoldenDecal));
decalManagerSave("golden:/m.mis.decals");
echo("dirty after save: " @ decalManagerDirty());
decalManagerClear();
echo("remove 0 after clear: " @ decalManagerRemoveDecal(0));
echo("load: " @ decalManagerLoad("golden:/m.mis.decals"));
echo("no datablock: " @ decalManagerAddDecal("0 0 0", "0 0 1", 0, 1, GoldenNoSuchDecal));
echo("load missing: " @ decalManagerLoad("none.decals"));
$Client::MissionFile = "";
