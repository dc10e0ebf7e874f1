// A terrain material and a terrain block over "hills.ter" (heights 2x + y
// metres at sample (x, y)), the three height lookups and a save. The program
// test runs this in the game beside a copy of tests/data/terrain/hills.ter.
// The golden runner has the scenes but not the file: there the block makes
// the flat terrain a mission without one gets, whose height the lookups
// find, and the points below it have no terrain under them.
$Client::MissionFile = "levels/golden.mis";
new TerrainMaterial(GoldenLayer) { internalName = "goldenGrass"; diffuseMap = "art/grass"; detailSize = 12; };
%t = new TerrainBlock(GoldenTerrain) { terrainFile = "hills.ter"; squareSize = 4; baseTexSize = 5000; };
// A second run in the same folder gets a numbered name: only its start is shown.
echo("registered " @ isObject(%t) @ " file " @ getSubStr(%t.terrainFile, 0, 19) @ " square " @ %t.squareSize);
echo("fields base " @ %t.baseTexSize @ " format " @ %t.baseTexFormat @ " light " @ %t.lightMapSize @ " shadows " @ %t.castShadows);
echo("material " @ GoldenLayer.internalName @ " detail " @ GoldenLayer.detailSize @ " macro " @ GoldenLayer.macroSize);
echo("under " @ (getTerrainUnderWorldPoint("10 10 500") == %t) @ " " @ (getTerrainUnderWorldPoint(10, 10, 500) == %t) @ " outside " @ getTerrainUnderWorldPoint("-50 -50 10"));
echo("height " @ getTerrainHeight("10 10") @ " " @ getTerrainHeight(10, 10) @ " words " @ getTerrainHeight("east west"));
echo("below " @ getTerrainHeightBelowPosition("10 10 400") @ " " @ getTerrainHeightBelowPosition(10, 10, 400));
echo("save " @ %t.save("savedTerrain") @ " file " @ isFile("savedTerrain.ter"));
%t.delete();
GoldenLayer.delete();
echo("done");
