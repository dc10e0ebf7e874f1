// A sound emitter from script: only a sound file and a volume above the
// range. The server object clamps its settings, mirrors its range in its
// scale and holds no sound source of its own.
new SFXEmitter(GoldenEmitter)
{
   fileName = "goldenHum.wav";
   volume = 2;
};
echo("volume: " @ GoldenEmitter.volume);
echo("source: [" @ GoldenEmitter.getSource() @ "]");
echo("scale: " @ GoldenEmitter.scale);
echo("looping, 3D: " @ GoldenEmitter.isLooping @ ", " @ GoldenEmitter.is3D);
GoldenEmitter.delete();
