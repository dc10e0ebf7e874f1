// Particle datablocks from script: out-of-range fields clamped or adjusted
// with their warnings, a refused definition, the emitter's particle list by
// name, reload and the global wind reset. Datablock ids start afresh, so
// the validators' messages name the same ids from source and from ".dso".
deleteDataBlocks();
datablock ParticleData(GoldenSpark)
{
   dragCoefficient = 9;
   gravityCoefficient = -12;
   lifetimeMS = 100;
   lifetimeVarianceMS = 100;
   times[0] = 0.5;
   times[1] = 0.2;
   times[2] = 0.9;
   times[3] = 0.1;
   sizes[1] = 80;
   useInvAlpha = true;
};
echo("drag " @ GoldenSpark.dragCoefficient @ " gravity " @ GoldenSpark.gravityCoefficient);
echo("lifetime " @ GoldenSpark.lifetimeMS @ " variance " @ GoldenSpark.lifetimeVarianceMS);
echo("times " @ GoldenSpark.times[0] SPC GoldenSpark.times[1] SPC GoldenSpark.times[2] SPC GoldenSpark.times[3]);
echo("sizes " @ GoldenSpark.sizes[0] SPC GoldenSpark.sizes[1]);
GoldenSpark.sizes = 70;
echo("unindexed size out of range kept: " @ GoldenSpark.sizes[0]);

datablock ParticleData(GoldenSpinner)
{
   spinRandomMin = 10;
   spinRandomMax = 5;
};
echo("spinner defined: " @ isObject(GoldenSpinner));

datablock ParticleEmitterData(GoldenSparkEmitter)
{
   ejectionPeriodMS = 10;
   periodVarianceMS = 10;
   velocityVariance = 5;
   ejectionVelocity = 3;
   thetaMin = 120;
   thetaMax = 200;
   phiVariance = 400;
   alignDirection = "0 0 5";
   blendStyle = "ADDITIVE";
   particles = "GoldenSpark GoldenMissing";
};
echo("period " @ GoldenSparkEmitter.ejectionPeriodMS @ " variance " @ GoldenSparkEmitter.periodVarianceMS);
echo("velocity " @ GoldenSparkEmitter.ejectionVelocity @ " variance " @ GoldenSparkEmitter.velocityVariance);
echo("theta " @ GoldenSparkEmitter.thetaMin @ " to " @ GoldenSparkEmitter.thetaMax @ " phi " @ GoldenSparkEmitter.phiVariance);
echo("align " @ GoldenSparkEmitter.alignDirection @ " blend " @ GoldenSparkEmitter.blendStyle);

datablock ParticleEmitterData(GoldenEmptyEmitter)
{
   particles = "GoldenMissing";
};
echo("empty emitter defined: " @ isObject(GoldenEmptyEmitter));

GoldenSpark.reload();
GoldenSparkEmitter.particles = "GoldenNothing";
GoldenSparkEmitter.reload();
resetGlobalParticleWind();
GoldenSparkEmitter.delete();
GoldenSpark.delete();
echo("done");
