// The showcase level's datablocks and materials, loaded before its objects.

datablock MissionMarkerData(ShowcaseEyeData) {};

// Surfaces.
singleton Material(CrateMaterial)
{
   mapTo = "crate";
   diffuseMap[0] = "art/shapes/crate";
};

singleton Material(StoneMaterial)
{
   mapTo = "stone";
   diffuseMap[0] = "art/shapes/stone";
};

singleton Material(ScorchMaterial)
{
   diffuseMap[0] = "art/decals/scorch";
   translucent = true;
   translucentBlendOp = LerpAlpha;
};

singleton Material(GrassCoverMaterial)
{
   diffuseMap[0] = "art/foliage/grassBlades";
   alphaTest = true;
   alphaRef = 64;
};

// The surfaces of the terrain's layers where it is drawn with materials
// (the shadow and pre-pass draws).
singleton Material(TerrainGrassMaterial)
{
   mapTo = "grass";
   diffuseMap[0] = "art/terrain/grass";
};

singleton Material(TerrainRockMaterial)
{
   mapTo = "rock";
   diffuseMap[0] = "art/terrain/rock";
};

// The terrain's layers, named as the terrain file names them.
new TerrainMaterial(ShowcaseGrassLayer)
{
   internalName = "grass";
   diffuseMap = "art/terrain/grass";
   diffuseSize = 16;
};

new TerrainMaterial(ShowcaseRockLayer)
{
   internalName = "rock";
   diffuseMap = "art/terrain/rock";
   diffuseSize = 16;
};

datablock ItemData(ShowcaseCrateItem)
{
   shapeFile = "art/shapes/crate.dts";
};

// Effects.
datablock ParticleData(ShowcaseSmoke)
{
   textureName = "art/particles/smoke";
   // Smoke covers what is behind it; added up it would burn to white.
   useInvAlpha = true;
   lifetimeMS = 2500;
   lifetimeVarianceMS = 500;
   gravityCoefficient = -0.2;
   dragCoefficient = 0.5;
   colors[0] = "1 0.7 0.3 0.9";
   colors[1] = "0.9 0.9 0.9 0.6";
   colors[2] = "0.8 0.8 0.8 0";
   sizes[0] = 0.6;
   sizes[1] = 1.4;
   sizes[2] = 2.0;
   times[0] = 0;
   times[1] = 0.4;
   times[2] = 1;
};

datablock ParticleEmitterData(ShowcaseSmokeEmitter)
{
   particles = "ShowcaseSmoke";
   ejectionPeriodMS = 40;
   ejectionVelocity = 1.0;
   velocityVariance = 0.3;
   thetaMax = 20;
};

datablock ParticleEmitterNodeData(ShowcaseEmitterNode)
{
   timeMultiple = 1;
};

datablock DecalData(ShowcaseScorch)
{
   material = ScorchMaterial;
   size = 3;
   lifeSpan = 0;
};

datablock PrecipitationData(ShowcaseRain)
{
   dropTexture = "art/weather/rain";
   dropShader = "PrecipShader";
   splashTexture = "art/weather/splash";
   splashShader = "PrecipShader";
   dropsPerSide = 2;
};

// The decal is placed once the level's objects are there; it stays for the
// whole run rather than fade with its life span.
function onLevelLoaded()
{
   decalManagerClear();
   decalManagerAddDecal("4 -3 0.05", "0 0 1", 0, 1, ShowcaseScorch, true);
}
