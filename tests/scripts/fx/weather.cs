// Weather objects from script: a lightning storm with its datablock, rain
// with its datablock, the drop count's range, storm and turbulence methods,
// and warning flashes with no client connected. Datablock ids start afresh,
// so the validators' messages name the same ids from source and from ".dso".
deleteDataBlocks();
datablock LightningData(GoldenStorm)
{
   strikeTextures[0] = "art/bolt.png";
};
echo("storm texture: " @ GoldenStorm.strikeTextures[0]);

$lightning = new Lightning(GoldenLightning)
{
   dataBlock = GoldenStorm;
   strikesPerMinute = 30;
   strikeWidth = 3.5;
};
echo("lightning: " @ isObject(GoldenLightning) @ " class " @ GoldenLightning.getClassName());
echo("strikes " @ GoldenLightning.strikesPerMinute @ " width " @ GoldenLightning.strikeWidth @ " radius " @ GoldenLightning.strikeRadius);
echo("colors " @ GoldenLightning.color @ " / " @ GoldenLightning.fadeColor @ " chance " @ GoldenLightning.chanceToHitTarget);
GoldenLightning.warningFlashes();
GoldenLightning.strikeObject(0);
echo("flashes sent to nobody");

datablock PrecipitationData(GoldenRain)
{
   dropTexture = "art/drops.png";
   dropsPerSide = 4;
   splashesPerSide = 2;
};
echo("rain grid " @ GoldenRain.dropsPerSide @ " by " @ GoldenRain.splashesPerSide);

$rain = new Precipitation(GoldenPrecipitation)
{
   dataBlock = GoldenRain;
};
echo("drops " @ GoldenPrecipitation.numDrops @ " box " @ GoldenPrecipitation.boxWidth @ " x " @ GoldenPrecipitation.boxHeight);
GoldenPrecipitation.numDrops = 0;
echo("numDrops 0 gives " @ GoldenPrecipitation.numDrops);
GoldenPrecipitation.numDrops = 200000;
echo("numDrops 200000 gives " @ GoldenPrecipitation.numDrops);
GoldenPrecipitation.numDrops = 1;
echo("numDrops 1 gives " @ GoldenPrecipitation.numDrops);
GoldenPrecipitation.numDrops = 100000;
echo("numDrops 100000 gives " @ GoldenPrecipitation.numDrops);
GoldenPrecipitation.setPercentage(0.5);
GoldenPrecipitation.modifyStorm(0.25, 2);
GoldenPrecipitation.setTurbulence(1, 2, 3);
GoldenPrecipitation.setPercentage();
echo("storm methods ran");

datablock SplashData(GoldenSplash)
{
   numSegments = 12;
   ejectionFreq = 10;
   colors[1] = "0.5 0.5 1 0.25";
};
echo("splash segments " @ GoldenSplash.numSegments @ " freq " @ GoldenSplash.ejectionFreq @ " color " @ GoldenSplash.colors[1]);

GoldenLightning.delete();
GoldenPrecipitation.delete();
echo("done");
