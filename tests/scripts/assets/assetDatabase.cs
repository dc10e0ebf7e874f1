// A module made on the spot with three assets (Rock, Grass that depends on
// Rock, Pine) and a file that refers to Rock, loaded through a module
// manager with an asset manager listening; then acquired, queried, tagged,
// renamed and deleted through script methods. Files are written through
// "golden:/"; the module scan reaches the same folder natively.
function writeText(%path, %text)
{
    %f = new FileObject();
    %f.openForWrite(%path);
    %f.writeLine(%text);
    %f.close();
    %f.delete();
}

writeText("golden:/assetdb/Terrain/module.vrix",
    "<ModuleDefinition ModuleId=\"Terrain\" VersionId=\"1\" AssetTagsManifest=\"^goldenNative/assetdb/Terrain/tags.vrix\">" NL
    "  <DeclaredAssets Path=\"assets\" Extension=\"asset.vrix\" />" NL
    "  <ReferencedAssets Path=\"refs\" Extension=\".vrix\" />" NL
    "</ModuleDefinition>");
writeText("golden:/assetdb/Terrain/assets/rock.asset.vrix", "<ExampleAsset AssetName=\"Rock\" AssetCategory=\"Stones\" Texture=\"@assetFile=rock.txt\" />");
writeText("golden:/assetdb/Terrain/assets/rock.txt", "loose");
writeText("golden:/assetdb/Terrain/assets/grass.asset.vrix", "<ExampleAsset AssetName=\"Grass\" On=\"@asset=Terrain:Rock\" />");
writeText("golden:/assetdb/Terrain/assets/pine.asset.vrix", "<ExampleAsset AssetName=\"Pine\" AssetCategory=\"Trees\" />");
// Every run starts from an empty manifest (each run leaves its tags saved).
writeText("golden:/assetdb/Terrain/tags.vrix", "<AssetTagsManifest />");
writeText("golden:/assetdb/Terrain/refs/level.vrix", "<ScriptObject Ground=\"@asset=Terrain:Rock\" />");

new ModuleManager(Mods) { EchoInfo = false; };
new AssetManager(AssetDatabase);
Mods.addListener(AssetDatabase);
echo("scanned " @ Mods.scanModules("^goldenNative/assetdb"));
echo("loaded " @ Mods.loadExplicit("Terrain"));
%module = Mods.findModule("Terrain", 1);
echo("declared " @ AssetDatabase.isDeclaredAsset("terrain:rock") @ " any " @ AssetDatabase.getDeclaredAssetCount());
echo("compiled " @ AssetDatabase.compileReferencedAssets(%module) @ " referenced " @ AssetDatabase.isReferencedAsset("Terrain:Rock"));

%rock = AssetDatabase.acquireAsset("Terrain:Rock");
echo("acquired " @ %rock.getClassName() @ " '" @ %rock.AssetName @ "' id '" @ %rock.getAssetId() @ "' loaded " @ AssetDatabase.isAssetLoaded("Terrain:Rock"));
echo("released " @ AssetDatabase.releaseAsset("Terrain:Rock") @ " loaded " @ AssetDatabase.isAssetLoaded("Terrain:Rock"));

%q = new AssetQuery();
echo("name ro partial " @ AssetDatabase.findAssetName(%q, "ro", true) @ " -> " @ %q.getAsset(0));
echo("category trees " @ AssetDatabase.findAssetCategory(%q, "Trees") @ " count " @ %q.Count);
echo("narrowed to stones " @ AssetDatabase.findAssetCategory(%q, "Stones", true) @ " -> " @ %q.getAsset(0));
%q.Count = 9;
echo("count stays " @ %q.getCount());
echo("depended on by " @ AssetDatabase.findAssetIsDependedOn(%q, "Terrain:Rock") @ " -> " @ %q.getAsset(1));
%q.clear();
echo("out of range '" @ %q.getAsset() @ "'");
echo("missing query " @ AssetDatabase.findAllAssets("NoSuchQuery"));

%tags = AssetDatabase.getAssetTags();
echo("manifest " @ %tags.getClassName() @ " tags " @ %tags.getTagCount());
%tags.createTag("Trees");
%tags.createTag("Rocks");
echo("tag " @ %tags.tag("Terrain:Pine", "Trees") @ %tags.tag("Terrain:Rock", "Rocks") @ %tags.tag("Terrain:Rock", "Trees"));
echo("rock's newest tag " @ %tags.getAssetTag("Terrain:Rock", 0) @ " of " @ %tags.getAssetTagCount("Terrain:Rock"));
echo("undeclared " @ %tags.tag("Terrain:Ghost", "Trees"));
%tags.deleteTag("Rocks");
echo("trees or rocks " @ AssetDatabase.findTaggedAssets(%q, "Trees Rocks") @ " count " @ %q.getCount());
echo("saved " @ AssetDatabase.saveAssetTags());

echo("rename to another module " @ AssetDatabase.renameDeclaredAsset("Terrain:Rock", "Sky:Rock"));
echo("rename " @ AssetDatabase.renameDeclaredAsset("Terrain:Rock", "Terrain:Stone"));
echo("stone name " @ AssetDatabase.getAssetName("Terrain:Stone") @ " still tagged " @ %tags.hasTag("Terrain:Stone", "Trees"));
echo("references renamed " @ AssetDatabase.renameReferencedAsset("Terrain:Rock", "Terrain:Stone"));

echo("deleted " @ AssetDatabase.deleteAsset("Terrain:Stone", true, true));
echo("left " @ isFile("golden:/assetdb/Terrain/assets/rock.asset.vrix") @ isFile("golden:/assetdb/Terrain/assets/grass.asset.vrix") @ isFile("golden:/assetdb/Terrain/assets/rock.txt") @ " declared " @ AssetDatabase.isDeclaredAsset("Terrain:Grass"));

%q.delete();
echo("unloaded " @ Mods.unloadExplicit("Terrain") @ " manifest " @ AssetDatabase.getAssetTags());
Mods.delete();
AssetDatabase.delete();
