// The sound profiles the game asks for by name: "Audio", the words of the
// event, and a two-digit variant from 01 (more variants of a name are
// picked at random). Doors and containers splice the keywords below in.

$door_default_sound_open = "WoodOpen";
$door_default_sound_close = "WoodClose";
$container_default_sound_open = "ChestOpen";

// Sound comes out through OpenAL, on the first of its devices that opens,
// with as many voices as the device has. (The other back-ends stand in for
// those of another system here and play to nothing when no output opens.)
// Without an OpenAL device the game runs on the silent device, on which every sound
// still plays and ends unheard, and says so once; the options then show
// that there is no sound device in place of the volume.
$Audio::hasDevice = false;
function startSound()
{
   %devices = sfxGetAvailableDevices();
   for (%i = 0; %i < getRecordCount(%devices); %i++)
   {
      %device = getRecord(%devices, %i);
      if (getField(%device, 0) $= "OpenAL"
          && sfxCreateDevice("OpenAL", getField(%device, 1), false, getField(%device, 3)))
      {
         $Audio::hasDevice = true;
         return true;
      }
   }
   echo("Vorlith - no sound device could be opened: the game plays without sound.");
   sfxCreateDevice("Null", "", false, -1);
   return false;
}
startSound();

// Every sound plays in the master channel, whose volume is the
// preference the options set.
new SFXDescription(AudioChannel) { is3D = false; volume = 1.0; };
new SFXSource(AudioChannelMaster) { description = AudioChannel; };
// A sound of a channel waits for the channel to play.
AudioChannelMaster.play();

function applySoundVolume()
{
   AudioChannelMaster.setVolume(mClamp($pref::SFX::masterVolume, 0, 1));
}
applySoundVolume();

new SFXDescription(AudioEffect3D)
{
   sourceGroup = AudioChannelMaster;
   is3D = true;
   volume = 1.0;
   referenceDistance = 2;
   maxDistance = 40;
};
new SFXDescription(AudioInterface) { sourceGroup = AudioChannelMaster; is3D = false; volume = 0.8; };
new SFXDescription(AudioMusicLoop) { sourceGroup = AudioChannelMaster; is3D = false; volume = 0.5; isLooping = true; };


// Blows that land, by what they hit and what hit it.
datablock SFXProfile(AudioHitMetalSlash01) { description = AudioEffect3D; fileName = "art/sound/hitMetalSlash01.wav"; };
datablock SFXProfile(AudioHitMetalSlash02) { description = AudioEffect3D; fileName = "art/sound/hitMetalSlash02.wav"; };
datablock SFXProfile(AudioHitMetalBlunt01) { description = AudioEffect3D; fileName = "art/sound/hitMetalBlunt01.wav"; };
datablock SFXProfile(AudioHitMetalArrow01) { description = AudioEffect3D; fileName = "art/sound/hitMetalArrow01.wav"; };
datablock SFXProfile(AudioHitSkinSlash01) { description = AudioEffect3D; fileName = "art/sound/hitFleshSlash01.wav"; };
datablock SFXProfile(AudioHitSkinBlunt01) { description = AudioEffect3D; fileName = "art/sound/hitFleshBlunt01.wav"; };
datablock SFXProfile(AudioHitSkinArrow01) { description = AudioEffect3D; fileName = "art/sound/hitFleshArrow01.wav"; };
datablock SFXProfile(AudioHitWoodSlash01) { description = AudioEffect3D; fileName = "art/sound/hitWoodSlash01.wav"; };
datablock SFXProfile(AudioHitWoodBlunt01) { description = AudioEffect3D; fileName = "art/sound/hitWoodBlunt01.wav"; };
datablock SFXProfile(AudioHitWoodArrow01) { description = AudioEffect3D; fileName = "art/sound/hitWoodArrow01.wav"; };

// Misses, shots, steps and falls.
datablock SFXProfile(AudioMissSwing01) { description = AudioEffect3D; fileName = "art/sound/missSwing01.wav"; };
datablock SFXProfile(AudioPrepareShotDraw01) { description = AudioEffect3D; fileName = "art/sound/drawBow01.wav"; };
datablock SFXProfile(AudioFireArrow01) { description = AudioEffect3D; fileName = "art/sound/fireArrow01.wav"; };
datablock SFXProfile(AudioMoveFootstep01) { description = AudioEffect3D; fileName = "art/sound/stepStone01.wav"; };
datablock SFXProfile(AudioMoveFootstep02) { description = AudioEffect3D; fileName = "art/sound/stepStone02.wav"; };
datablock SFXProfile(AudioMoveLightBodyFall01) { description = AudioEffect3D; fileName = "art/sound/bodyFallLight01.wav"; };
datablock SFXProfile(AudioMoveArmouredBodyFall01) { description = AudioEffect3D; fileName = "art/sound/bodyFallArmoured01.wav"; };

// Voices of the human body, by voice, at the middle level.
datablock SFXProfile(AudioExclamationPainMaleMedium01) { description = AudioEffect3D; fileName = "art/sound/painMale01.wav"; };
datablock SFXProfile(AudioExclamationPainFemaleMedium01) { description = AudioEffect3D; fileName = "art/sound/painFemale01.wav"; };
datablock SFXProfile(AudioExclamationDeathMaleMedium01) { description = AudioEffect3D; fileName = "art/sound/deathMale01.wav"; };
datablock SFXProfile(AudioExclamationDeathFemaleMedium01) { description = AudioEffect3D; fileName = "art/sound/deathFemale01.wav"; };
datablock SFXProfile(AudioExclamationGruntMaleMedium01) { description = AudioEffect3D; fileName = "art/sound/gruntMale01.wav"; };
datablock SFXProfile(AudioExclamationGruntFemaleMedium01) { description = AudioEffect3D; fileName = "art/sound/gruntFemale01.wav"; };

// Doors and containers, by the keywords above.
datablock SFXProfile(AudioDoorWoodOpen01) { description = AudioEffect3D; fileName = "art/sound/doorOpenWood01.wav"; };
datablock SFXProfile(AudioDoorWoodClose01) { description = AudioEffect3D; fileName = "art/sound/doorCloseWood01.wav"; };
datablock SFXProfile(AudioContainerChestOpen01) { description = AudioEffect3D; fileName = "art/sound/containerOpenChest01.wav"; };

// The interface.
datablock SFXProfile(AudioItemPick01) { description = AudioInterface; fileName = "art/sound/itemPick01.wav"; };
datablock SFXProfile(AudioItemDropCoin01) { description = AudioInterface; fileName = "art/sound/itemDropCoin01.wav"; };
datablock SFXProfile(AudioItemDropMetal01) { description = AudioInterface; fileName = "art/sound/itemDropMetal01.wav"; };
datablock SFXProfile(AudioItemDropLeather01) { description = AudioInterface; fileName = "art/sound/itemDropLeather01.wav"; };
datablock SFXProfile(AudioItemDropWood01) { description = AudioInterface; fileName = "art/sound/itemDropWood01.wav"; };
datablock SFXProfile(AudioItemDropFlask01) { description = AudioInterface; fileName = "art/sound/itemDropFlask01.wav"; };
datablock SFXProfile(AudioItemDropGeneric01) { description = AudioInterface; fileName = "art/sound/itemDropGeneric01.wav"; };
datablock SFXProfile(AudioContextMenu01) { description = AudioInterface; fileName = "art/sound/contextMenu01.wav"; };
datablock SFXProfile(AudioLockPick01) { description = AudioInterface; fileName = "art/sound/lockPick01.wav"; };
datablock SFXProfile(AudioLockPickFail01) { description = AudioInterface; fileName = "art/sound/lockPickFail01.wav"; };
datablock SFXProfile(AudioTrapDisarm01) { description = AudioInterface; fileName = "art/sound/trapDisarm01.wav"; };

// Music.
datablock SFXProfile(AudioMusicAmbient01) { description = AudioMusicLoop; fileName = "art/sound/musicAmbient01.wav"; };
datablock SFXProfile(AudioMusicCombat01) { description = AudioMusicLoop; fileName = "art/sound/musicCombat01.wav"; };
