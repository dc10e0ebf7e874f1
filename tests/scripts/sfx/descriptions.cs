// Sound descriptions and parameters from script: out-of-range fields come
// back clamped, parameters answer their internal name, and the reverb flag
// constants read but do not change.
%desc = new SFXDescription(GoldenLoudDesc)
{
   volume = 1.5;
   pitch = 0;
   rolloffFactor = -0.5;
   referenceDistance = 50;
   maxDistance = 20;
   coneInsideAngle = 400;
   coneOutsideAngle = 100;
   is3D = true;
   useCustomReverb = true;
   reverbDirect = 5000;
   streamReadAhead = 0;
};
echo("volume " @ %desc.volume @ " pitch " @ %desc.pitch @ " rolloff " @ %desc.rolloffFactor);
echo("distances " @ %desc.referenceDistance @ " to " @ %desc.maxDistance);
echo("cones " @ %desc.coneInsideAngle @ " / " @ %desc.coneOutsideAngle);
echo("reverbDirect " @ %desc.reverbDirect @ " custom " @ %desc.useCustomReverb @ " readAhead " @ %desc.streamReadAhead);

%flat = new SFXDescription(GoldenFlatDesc) { useCustomReverb = true; };
echo("2D custom reverb " @ %flat.useCustomReverb);

%param = new SFXParameter(GoldenThrottle)
{
   internalName = "Throttle";
   channel = "Pitch";
   defaultValue = 1.5;
};
echo("parameter " @ %param.getParameterName() @ " value " @ %param.value @ " channel " @ %param.channel);
%param.value = -3;
echo("clamped value " @ %param.value);
%param.reset();
echo("after reset " @ %param.value);

echo("REVERB_INSTANCE1 " @ $SFXDescription::REVERB_INSTANCE1);
$SFXDescription::REVERB_INSTANCE1 = 7;
echo("still " @ $SFXDescription::REVERB_INSTANCE1);

%param.delete();
%flat.delete();
%desc.delete();
echo("done");
