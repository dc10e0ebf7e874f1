// An example asset made by script: its six asset fields, its (empty) asset
// id, and a round trip through a Vrix file.
$a = new ExampleAsset(GoldenRock);
echo("fresh name '" @ $a.AssetName @ "' description '" @ $a.AssetDescription @ "' category '" @ $a.AssetCategory @ "'");
echo("fresh autoUnload " @ $a.AssetAutoUnload @ " internal " @ $a.AssetInternal @ " private " @ $a.AssetPrivate);
echo("asset id '" @ $a.getAssetId() @ "'");

$a.AssetName = "Rock";
$a.AssetDescription = "A grey rock";
$a.AssetCategory = "Stones";
$a.AssetAutoUnload = "FALSE";
$a.AssetInternal = "2.5";
$a.AssetPrivate = true;
echo("set name '" @ $a.AssetName @ "' description '" @ $a.AssetDescription @ "' category '" @ $a.AssetCategory @ "'");
echo("set autoUnload " @ $a.AssetAutoUnload @ " internal " @ $a.AssetInternal @ " private " @ $a.AssetPrivate);
echo("asset id '" @ $a.getAssetId() @ "'");

echo("written " @ VrixWrite($a, "^goldenOut/rock.asset.vrix", "xml", false));
$a.delete();
$r = VrixRead("^goldenOut/rock.asset.vrix", "xml");
echo("read " @ $r.getClassName() @ " name '" @ $r.AssetName @ "' description '" @ $r.AssetDescription @ "' category '" @ $r.AssetCategory @ "'");
echo("read autoUnload " @ $r.AssetAutoUnload @ " internal " @ $r.AssetInternal @ " private " @ $r.AssetPrivate @ " id '" @ $r.getAssetId() @ "'");
$r.delete();
