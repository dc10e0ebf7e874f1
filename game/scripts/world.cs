// The game's world: its locations and the districts (level files) each is
// made of, and the bodies its characters are built on.

new GameWorld(TheWorld)
{
   new Location(Creation) { districts[0] = "creation.mis"; };
   new Location(Crypt) { districts[0] = "crypt.mis"; };
};

addCharactersDbPath("scripts/data/core/chars.dat");

datablock RTSUnitData(HumanUnitData)
{
   shapeFile = "art/shapes/characters/human.dts";
};
addCreatureType(0, "Human", "HumanUnitData");

datablock CharMarkerData(CharMarkerDefault) { category = "Markers"; };
datablock MissionMarkerData(SpawnSphereMarker) { category = "Markers"; };
datablock CameraKRNData(GameCameraData) {};

// The level script of a location: nothing to set up beyond its objects.
function onInitLocation()
{
   echo("Vorlith - entering " @ fileBase($Server::MissionFile) @ " for the first time");
}

function execCampaignFiles()
{
}

// The tile under every unit in combat.
datablock StaticShapeData(MarkerTile)
{
   shapeFile = "art/shapes/markerTile.dts";
};
