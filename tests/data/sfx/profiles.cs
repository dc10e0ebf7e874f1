// Sound profiles and play lists from script: the length of a sound file a
// profile names (written by another tool; the extension may be left out),
// a file that is not there, a play list of it with its slot count kept to
// 48, and sound and controller objects that only the sound system makes.
// The file readers are the sound module's, so this runs in the program only.
new SFXDescription(GoldenProfileDesc) { is3D = false; };
datablock SFXProfile(GoldenTenth) { description = GoldenProfileDesc; filename = "tenth.wav"; };
datablock SFXProfile(GoldenTenthBare) { description = GoldenProfileDesc; filename = "tenth"; };
datablock SFXProfile(GoldenNothing) { description = GoldenProfileDesc; filename = "nothing"; };
echo("duration: " @ GoldenTenth.getSoundDuration());
echo("without extension: " @ GoldenTenthBare.getSoundDuration());
echo("missing file: " @ GoldenNothing.getSoundDuration());

datablock SFXPlayList(GoldenList)
{
   description = GoldenProfileDesc;
   numSlotsToPlay = 60;
   track[0] = GoldenTenth;
   fadeTimeInVariance[0] = "0.5 0.2";
};
echo("slots to play: " @ GoldenList.numSlotsToPlay);
echo("fade variance: " @ GoldenList.fadeTimeInVariance[0]);
echo("track: " @ GoldenList.track[0] @ " replay: " @ GoldenList.replay[0] @ " out: " @ GoldenList.transitionOut[0]);

new SFXSound(GoldenBareSound);
echo("sound made by script: " @ isObject(GoldenBareSound));
new SFXController(GoldenBareController);
echo("controller made by script: " @ isObject(GoldenBareController));
