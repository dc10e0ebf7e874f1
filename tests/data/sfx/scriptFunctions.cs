// The global sound functions from script on the null device: the device
// line, sources played at a place given as one text or three numbers, the
// settings and their checks, names that are nothing, and the listing.
echo("no device: [" @ sfxGetDeviceInfo() @ "]");
echo("created: " @ sfxCreateDevice("Null", "", false, 16));
%info = sfxGetDeviceInfo();
echo("fields: " @ getFieldCount(%info) @ " provider " @ getField(%info, $SFX::DEVICE_INFO_PROVIDER) @
     " voices " @ getField(%info, $SFX::DEVICE_INFO_MAXBUFFERS) @ " hardware " @
     getField(%info, $SFX::DEVICE_INFO_USEHARDWARE));

new SFXDescription(ScriptFnDesc) { is3D = false; };
datablock SFXProfile(ScriptFnTenth) { description = ScriptFnDesc; filename = "tenth.wav"; };
%placed = sfxPlay(ScriptFnTenth, "1 2 3");
echo("placed playing: " @ %placed.isPlaying());
%two = sfxPlay(ScriptFnTenth, 1, 2);
echo("two numbers playing: " @ %two.getStatus());
%once = sfxPlayOnce(ScriptFnDesc, "tenth.wav", 4, 5, 6);
echo("play once playing: " @ %once.isPlaying());

sfxSetDopplerFactor(0);
echo("doppler: " @ sfxGetDopplerFactor());
sfxSetRolloffFactor(0);
echo("rolloff: " @ sfxGetRolloffFactor());
sfxSetDistanceModel("logarithmic");
echo("model: " @ sfxGetDistanceModel());

echo("unknown: " @ sfxPlay(ScriptFnNothing));
echo("unknown once: " @ sfxPlayOnce(ScriptFnNothing));

%listing = sfxDumpSourcesToString();
echo("listed: " @ getRecordCount(%listing));
$SFX::DEVICE_INFO_CAPS = 9;
echo("caps index: " @ $SFX::DEVICE_INFO_CAPS);
sfxDeleteDevice();
echo("deleted: [" @ sfxGetDeviceInfo() @ "]");
