// Every writer replaces a file that exists, on a disk that has no room left.
// Each must answer false and leave the old file as it was.
%big = "";
for (%i = 0; %i < 64; %i++)
   %big = %big @ "a long value that does not fit on the disk any more ";

%settings = new Settings(DiskPrefs) { file = "prefs.xml"; };
%settings.setValue("group/value", %big);
echo("settings " @ %settings.write());

%doc = new SimXMLDocument();
%doc.addHeader();
%doc.pushNewElement("root");
%doc.setAttribute("value", %big);
echo("xml " @ %doc.saveFile("doc.xml"));

%o = new ScriptObject(DiskSaved) { value = %big; };
echo("vrix " @ VrixWrite(%o, "obj.vrix"));
echo("vrix binary " @ VrixWrite(%o, "obj.vrixbin"));
echo("save " @ %o.save("saved.cs"));

exec("level.cs");
DiskLevel.value = %big;
%pm = new PersistenceManager();
%pm.setDirty(DiskLevel);
echo("persistence " @ %pm.saveDirty());

ModuleDatabase.scanModules("mods");
echo("module " @ ModuleDatabase.loadExplicit("Stones"));
echo("asset rename " @ AssetDatabase.renameDeclaredAsset("Stones:Rock", "Stones:Stone"));
echo("module copy '" @ ModuleDatabase.copyModule(ModuleDatabase.findModule("Stones", 1), "Pebbles", "copies", false) @ "'");
ModuleDatabase.unloadExplicit("Stones");

// The first decal loads the level's decal file; saving it again fails.
$Client::MissionFile = "d.mis";
datablock DecalData(DiskDecal) { size = 1; };
decalManagerAddDecal("0 0 0", "0 0 1", 0, 1, DiskDecal, true);
decalManagerSave("d.mis.decals");
decalManagerClear();
%pm.delete();
%doc.delete();
%settings.delete();
