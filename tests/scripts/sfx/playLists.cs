// Play lists from script: the slot count kept to 48, a fade variance put in
// order while a distance variance stays as given, and the defaults of a
// slot's modes.
new SFXDescription(GoldenListDesc);
datablock SFXPlayList(GoldenList)
{
   description = GoldenListDesc;
   numSlotsToPlay = 60;
   fadeTimeInVariance[0] = "0.5 0.2";
   maxDistanceVariance[0] = "0.5 0.2";
   random = OrderedRandom;
};
echo("slots to play: " @ GoldenList.numSlotsToPlay);
echo("fade variance: " @ GoldenList.fadeTimeInVariance[0]);
echo("distance variance: " @ GoldenList.maxDistanceVariance[0]);
echo("random: " @ GoldenList.random @ " loop: " @ GoldenList.loopMode);
echo("slot 3: replay " @ GoldenList.replay[3] @ ", in " @ GoldenList.transitionIn[3] @ ", out "
     @ GoldenList.transitionOut[3] @ ", state mode " @ GoldenList.stateMode[3]);
echo("slot 3: volume " @ GoldenList.volumeScale[3] @ ", fade in " @ GoldenList.fadeTimeIn[3]
     @ ", distance " @ GoldenList.referenceDistance[3]);

datablock SFXPlayList(GoldenNegativeList) { description = GoldenListDesc; numSlotsToPlay = -1; };
echo("slots to play of -1: " @ GoldenNegativeList.numSlotsToPlay);
