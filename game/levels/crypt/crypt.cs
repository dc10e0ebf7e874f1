// The crypt's datablocks.

datablock MapDoorQelData(CryptDoorData) { category = "Doors"; shapeFile = "art/shapes/door.dts"; };
datablock TriggerData(CryptChestData) {};
datablock TrapObjectData(CryptTrapData) { shapeFile = "art/shapes/trapPlate.dts"; };
datablock CombatSettingsData(CryptAreaData) { shapeFile = "art/shapes/markerTile.dts"; };
datablock TriggerData(CryptStairsData) {};
datablock TriggerData(CryptStairwayData) {};
datablock TriggerData(CryptCampData) {};
datablock GameBuildingData(CryptOssuaryData) { category = "Buildings"; shapeFile = "art/shapes/ossuary.dts"; };

// What the party is to do, told as it wakes: once the play screen shows,
// where the text box lays a long line out over its rows (ten seconds at
// most).
function cryptFirstEntered(%tries)
{
   if (%tries < 100 && !(isObject(PG_TextBoxMeasure) && PG_TextBoxMeasure.isAwake()))
   {
      schedule(100, 0, cryptFirstEntered, %tries + 1);
      return;
   }
   dlgAddTextBoxMessage($crypt_objective);
}

// The bandits fight whoever steps into their room while any of them lives;
// the last of them fallen, the room is told clear and the way to the stairs
// open.
function cryptBanditFallen()
{
   if (isAlive(106) || isAlive(107) || isAlive(108) || isAlive(111))
      return;
   dlgAddTextBoxMessage($crypt_guard_room_clear);
}
function char106::onDeath() { cryptBanditFallen(); }
function char107::onDeath() { cryptBanditFallen(); }
function char108::onDeath() { cryptBanditFallen(); }
function char111::onDeath() { cryptBanditFallen(); }

function onCryptGuardRoom()
{
   if (isInCombat() || !(isAlive(106) || isAlive(107) || isAlive(108) || isAlive(111)))
      return;
   makePartyPcHostile("Bandits");
   dlgStartCombat(106, true, "CryptGuardRoom");
}

// Taking the stairs down leaves the crypt: the end of the game. A game begun
// on the title screen tells so and goes back to it; a run that entered the
// crypt by name ends.
function onCryptStairs()
{
   // No way out of a fight: the party leaves once it is over.
   if (isInCombat())
   {
      dlgAddTextBoxMessage($crypt_stairs_in_combat);
      return;
   }
   echo("Vorlith - the party takes the stairs down");
   if ($Game::level !$= "")
   {
      quitWithStatus(0);
      return;
   }
   MessageBoxOK($crypt_end_title, $crypt_end_msg, "leaveGameForTitle();");
}
$crypt_end_title = "The stairs down";
$crypt_objective = "Find the way out of the crypt: the stairs down lie beyond the guard room.";
$crypt_guard_room_clear = "The guard room is clear: the stairs down are open.";
$crypt_stairs_in_combat = "The stairs are no way out of a fight.";
$crypt_end_msg = "The party leaves the crypt by the stairs down. Here the journey ends, for now.";
