// The crypt's datablocks.

datablock MapDoorQelData(CryptDoorData) { category = "Doors"; shapeFile = "art/shapes/door.dts"; };
datablock TriggerData(CryptChestData) {};
datablock TrapObjectData(CryptTrapData) {};
datablock CombatSettingsData(CryptAreaData) { shapeFile = "art/shapes/markerTile.dts"; };
datablock TriggerData(CryptStairsData) {};

// The bandits fight whoever steps into their room while any of them lives.
function onCryptGuardRoom()
{
   if (isInCombat() || !(isAlive(106) || isAlive(107) || isAlive(108)))
      return;
   makePartyPcHostile("Bandits");
   dlgStartCombat(106, true, "CryptGuardRoom");
}

// Taking the stairs down leaves the crypt: the run is over.
function onCryptStairs()
{
   echo("Vorlith - the party takes the stairs down");
   quitWithStatus(0);
}
