// The game's world: its locations and the districts (level files) each is
// made of, and the bodies its characters are built on.

new GameWorld(TheWorld)
{
   new Location(Creation) { districts[0] = "creation.mis"; };
   new Location(Crypt) { districts[0] = "crypt.mis"; };
   new Location(Chapel) { districts[0] = "chapel.mis"; };
};

addCharactersDbPath("scripts/data/core/chars.dat");

// The marks a wounded body leaves where it stands and where it falls.
// The blood a hit leaves on the floor, a splatter where it lands and a pool
// under one who bleeds.
singleton Material(BloodDecalMaterial)
{
   diffuseMap[0] = "art/decals/blood";
   translucent = true;
   translucentBlendOp = LerpAlpha;
};
datablock DecalData(BloodSplatterDecal) { material = BloodDecalMaterial; size = 0.6; };
datablock DecalData(BloodPoolDecal) { material = BloodDecalMaterial; size = 1.2; };

datablock RTSUnitData(HumanUnitData)
{
   shapeFile = "art/shapes/characters/human.dts";
   bloodSplattersData[0] = BloodSplatterDecal;
   bloodPoolsData[0] = BloodPoolDecal;
};
addCreatureType(0, "Human", "HumanUnitData");

datablock CharMarkerData(CharMarkerDefault) { category = "Markers"; };
datablock MissionMarkerData(SpawnSphereMarker) { category = "Markers"; };
datablock CameraKRNData(GameCameraData) {};

// The level script of a location, the first time the party enters it: a
// level that tells the player something then has a function
// "<level>FirstEntered".
function onInitLocation()
{
   %level = fileBase($Server::MissionFile);
   echo("Vorlith - entering " @ %level @ " for the first time");
   if (isFunction(%level @ "FirstEntered"))
      call(%level @ "FirstEntered");
}

function execCampaignFiles()
{
}

// The tile under every unit in combat.
datablock StaticShapeData(MarkerTile)
{
   shapeFile = "art/shapes/markerTile.dts";
};

// Where a right click sent the character, and where it could not go: a
// square that turns once on the tile and is gone.
datablock StaticShapeData(MarkerWalkOk)
{
   shapeFile = "art/shapes/markers/walkOk.dts";
   startAnim = "start";
};
datablock StaticShapeData(MarkerWalkNo)
{
   shapeFile = "art/shapes/markers/walkNo.dts";
   startAnim = "start";
};
// A walk whose answer the game does not know shows that it could not go.
datablock StaticShapeData(UnknownDB : MarkerWalkNo) {};

// Where a party member will stand when the fight starts.
datablock StaticShapeData(MarkerCombatPlacement)
{
   shapeFile = "art/shapes/markerTile.dts";
};

// Saves name their level by its base name: the game's levels lie here.
$Server::MissionsPath = "levels/";

// One faction, the valley's folk: who fights whom is the parties' matter.
startFactionsInit();
addFaction("Folk");
endFactionsInit();
