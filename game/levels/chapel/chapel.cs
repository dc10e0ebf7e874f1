// The chapel's datablocks and its fight.

datablock GameBuildingData(ChapelBuildingData) { category = "Buildings"; shapeFile = "art/shapes/chapel.dts"; };
datablock CombatSettingsData(ChapelAreaData) { shapeFile = "art/shapes/markerTile.dts"; };
datablock TriggerData(ChapelTriggerData) {};

// The archer shoots at whoever walks into the nave while he lives.
function onChapelNave()
{
   if (isInCombat() || !isAlive(111))
      return;
   makePartyPcHostile("Bandits");
   dlgStartCombat(111, true, "ChapelFightArea");
}
