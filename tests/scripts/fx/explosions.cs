// Explosion, emitter node and ribbon datablocks from script: out-of-range
// fields clamped with their warnings, a refused ribbon, and the coverage of
// an object that does not exist.
deleteDataBlocks();
datablock ExplosionData(GoldenBlast)
{
   explosionScale = "0 2 0";
   debrisThetaMin = 100;
   debrisThetaMax = 200;
   debrisPhiMin = 400;
   delayMS = -5;
   delayVariance = 3;
   lifetimeMS = 0;
   playSpeed = 0.01;
   particleDensity = 20000;
   times[1] = 1.5;
   lightStartRadius = 30;
};
echo("scale " @ GoldenBlast.explosionScale);
echo("theta " @ GoldenBlast.debrisThetaMin SPC GoldenBlast.debrisThetaMax @ " phi " @ GoldenBlast.debrisPhiMin SPC GoldenBlast.debrisPhiMax);
echo("delay " @ GoldenBlast.delayMS SPC GoldenBlast.delayVariance @ " life " @ GoldenBlast.lifetimeMS);
echo("speed " @ GoldenBlast.playSpeed @ " density " @ GoldenBlast.particleDensity);
echo("times " @ GoldenBlast.times[0] SPC GoldenBlast.times[1] @ " light " @ GoldenBlast.lightStartRadius);

datablock ParticleEmitterNodeData(GoldenSlowNode) { timeMultiple = 0; };
datablock ParticleEmitterNodeData(GoldenFastNode) { timeMultiple = 500; };
datablock ParticleEmitterNodeData(GoldenPlainNode) { timeMultiple = 2; };
echo("time multiples " @ GoldenSlowNode.timeMultiple SPC GoldenFastNode.timeMultiple SPC GoldenPlainNode.timeMultiple);

datablock RibbonData(GoldenTrail)
{
   ribbonLength = 20;
   segmentsPerUpdate = 2;
   size[0] = 0.5;
   position[0] = 0;
   ribbonMaterial = "GoldenTrailMat";
};
echo("trail " @ GoldenTrail.ribbonLength SPC GoldenTrail.segmentsPerUpdate SPC GoldenTrail.size[0] SPC GoldenTrail.position[1]);
datablock RibbonData(GoldenBadTrail) { ribbonLength = -1; };
echo("bad trail defined: " @ isObject(GoldenBadTrail));

echo("coverage " @ calcExplosionCoverage("0 0 0", 999999, 0));
