// A module whose shape assets name a ".dts" file with its script and its
// compiled form beside it, and a ".kmz" document that cannot be read.
function writeText(%path, %text)
{
   %f = new FileObject();
   %ok = %f.openForWrite(%path);
   %f.writeLine(%text);
   %f.close();
   %f.delete();
   return %ok;
}
writeText("./mods/Art/module.vrix",
   "<ModuleDefinition ModuleId=\"Art\" VersionId=\"1\" Group=\"World\">" NL
   "  <DeclaredAssets Path=\"shapes\" Extension=\"asset.vrix\" />" NL
   "</ModuleDefinition>");
writeText("./mods/Art/shapes/x.cs", "echo(\"x.cs ran\");");
echo("compiled " @ compile("./mods/Art/shapes/x.cs"));
writeText("./mods/Art/shapes/y.kmz", "not a document");
writeText("./mods/Art/shapes/box.asset.vrix",
   "<ShapeAsset AssetName=\"Box\" fileName=\"" @ makeFullPath("mods/Art/shapes/x.dts") @ "\" />");
writeText("./mods/Art/shapes/doc.asset.vrix",
   "<ShapeAsset AssetName=\"Doc\" fileName=\"" @ makeFullPath("mods/Art/shapes/y.kmz") @ "\" />");
echo("scanned " @ ModuleDatabase.scanModules("mods"));
echo("group " @ ModuleDatabase.loadGroup("World"));
%box = AssetDatabase.acquireAsset("Art:Box");
echo("box " @ isObject(%box));
%doc = AssetDatabase.acquireAsset("Art:Doc");
echo("doc " @ isObject(%doc));
AssetDatabase.releaseAsset("Art:Box");
AssetDatabase.releaseAsset("Art:Doc");
ModuleDatabase.unloadGroup("World");
echo("done");
