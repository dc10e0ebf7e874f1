// The crypt's datablocks.

datablock MapDoorQelData(CryptDoorData) { category = "Doors"; shapeFile = "art/shapes/door.dts"; };
datablock TriggerData(CryptChestData) {};
datablock TrapObjectData(CryptTrapData) {};
datablock CombatSettingsData(CryptAreaData) { shapeFile = "art/shapes/markerTile.dts"; };
datablock TriggerData(CryptStairsData) {};

// Taking the stairs down leaves the crypt: the run is over.
function onCryptStairs()
{
   echo("Vorlith - the party takes the stairs down");
   quitWithStatus(0);
}
