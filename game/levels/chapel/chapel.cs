// The chapel's datablocks and its fight.

datablock GameBuildingData(ChapelBuildingData) { category = "Buildings"; shapeFile = "art/shapes/chapel.dts"; };
datablock CombatSettingsData(ChapelAreaData) { shapeFile = "art/shapes/markerTile.dts"; };
datablock TriggerData(ChapelTriggerData) {};
datablock TriggerData(ChapelStairwayData) {};

// The archer and his band fight whoever walks into the nave while any of
// them lives.
function onChapelNave()
{
   if (isInCombat() || !(isAlive(106) || isAlive(107) || isAlive(111)))
      return;
   makePartyPcHostile("Bandits");
   dlgStartCombat(111, true, "ChapelFightArea");
}
