// Ambient sound spaces from script: an ambience with a reverb environment,
// a space that uses it, and a space given something that is not an
// ambience.
datablock SFXEnvironment(GoldenHall) { room = -500; };
datablock SFXAmbience(GoldenHallAmbience)
{
   environment = GoldenHall;
   rolloffFactor = 2;
};
echo("ambience: " @ GoldenHallAmbience.environment @ " " @ GoldenHallAmbience.rolloffFactor @ " " @
     GoldenHallAmbience.dopplerFactor @ " [" @ GoldenHallAmbience.soundTrack @ "]");
echo("in set: " @ SFXAmbienceSet.isMember(GoldenHallAmbience));

new SFXSpace(GoldenSpace) { soundAmbience = GoldenHallAmbience; };
echo("space: " @ GoldenSpace.soundAmbience @ ", scale " @ GoldenSpace.scale @ ", class " @
     GoldenSpace.getClassName());
GoldenSpace.soundAmbience = GoldenHall;
echo("not an ambience: [" @ GoldenSpace.soundAmbience @ "]");
GoldenSpace.delete();
