// Files named by a script run from a folder below the start folder: relative
// names, "./" names, a module folder with its assets and a plain file.
function writeText(%path, %text)
{
   %f = new FileObject();
   %ok = %f.openForWrite(%path);
   %f.writeLine(%text);
   %f.close();
   %f.delete();
   return %ok;
}
function readText(%path)
{
   %f = new FileObject();
   %line = %f.openForRead(%path) ? %f.readLine() : "<none>";
   %f.close();
   %f.delete();
   return %line;
}
%o = new ScriptObject() { v = "five"; };
echo("write ./t.vrix " @ VrixWrite(%o, "./t.vrix"));
%r = VrixRead("./t.vrix");
echo("read ./t.vrix " @ %r.v);
%r.delete();
%o.v = "six";
echo("write t.vrix " @ VrixWrite(%o, "t.vrix"));
%r = VrixRead("t.vrix");
echo("read t.vrix " @ %r.v);
%r.delete();
%o.delete();
echo("file " @ writeText("./out.txt", "written line") @ " " @ readText("./out.txt"));
echo("full path " @ makeFullPath("a"));

writeText("./mods/Stones/module.vrix",
   "<ModuleDefinition ModuleId=\"Stones\" VersionId=\"1\" Group=\"World\" ScriptFile=\"stones.cs\">" NL
   "  <DeclaredAssets Path=\"assets\" Extension=\"asset.vrix\" />" NL
   "</ModuleDefinition>");
writeText("./mods/Stones/stones.cs", "$Stones::loaded = 1;");
writeText("./mods/Stones/assets/rock.asset.vrix", "<ExampleAsset AssetName=\"Rock\" />");
writeText("./mods/Trees/module.vrix",
   "<ModuleDefinition ModuleId=\"Trees\" VersionId=\"1\" Group=\"World\" ScriptFile=\"trees.cs\" Dependencies=\"Stones=1\" />");
writeText("./mods/Trees/trees.cs", "$Trees::loaded = $Stones::loaded + 1;");
echo("scanned " @ ModuleDatabase.scanModules("mods"));
echo("group " @ ModuleDatabase.loadGroup("World") @ " " @ $Stones::loaded @ " " @ $Trees::loaded);
%rock = AssetDatabase.acquireAsset("Stones:Rock");
echo("asset " @ %rock.AssetName);
AssetDatabase.releaseAsset("Stones:Rock");
ModuleDatabase.unloadGroup("World");

// ".." stops at the root of "game:/", the start folder.
%zip = new ZipObject();
%zip.openArchive("pack.zip", "write");
%zip.addFile("scripts/t.cs", "inside.txt");
%zip.closeArchive();
%zip.openArchive("pack.zip", "read");
echo("extract " @ %zip.extractFile("inside.txt", "../../../escaped.txt"));
%zip.closeArchive();
%zip.delete();
