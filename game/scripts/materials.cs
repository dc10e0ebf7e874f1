// The game's surfaces, by the material names its shapes carry: the levels'
// walls and floor, the props, the combat marker tile of each kind and the
// human body. Their pictures are made by the content generator.

// Every level's walls and floor (levels/NAME.dts).
singleton Material(CryptWallMaterial)
{
   mapTo = "cryptWall";
   diffuseMap[0] = "art/textures/cryptWall";
};

singleton Material(CryptFloorMaterial)
{
   mapTo = "cryptFloor";
   diffuseMap[0] = "art/textures/cryptFloor";
};

// Doors, chests, trap plates and the mission markers.
singleton Material(DoorWoodMaterial)
{
   mapTo = "doorWood";
   diffuseMap[0] = "art/textures/doorWood";
};

singleton Material(ChestWoodMaterial)
{
   mapTo = "chestWood";
   diffuseMap[0] = "art/textures/chestWood";
};

singleton Material(TrapIronMaterial)
{
   mapTo = "trapIron";
   diffuseMap[0] = "art/textures/trapIron";
};

singleton Material(MarkerSpawnMaterial)
{
   mapTo = "markerSpawn";
   diffuseMap[0] = "art/textures/markerSpawn";
};

singleton Material(MarkerExitMaterial)
{
   mapTo = "markerExit";
   diffuseMap[0] = "art/textures/markerExit";
};

// The tile under a unit in combat, re-textured by whose it is: the one
// whose turn it is, an ally, an enemy, a neutral. It shines without light,
// so a marker in a dark corner still shows.
singleton Material(TileActiveMaterial)
{
   mapTo = "tile_active_DIF";
   diffuseMap[0] = "art/textures/tile_active_DIF";
   emissive[0] = true;
};

singleton Material(TileAllyMaterial)
{
   mapTo = "tile_ally_DIF";
   diffuseMap[0] = "art/textures/tile_ally_DIF";
   emissive[0] = true;
};

singleton Material(TileEnemyMaterial)
{
   mapTo = "tile_enemy_DIF";
   diffuseMap[0] = "art/textures/tile_enemy_DIF";
   emissive[0] = true;
};

singleton Material(TileNeutralMaterial)
{
   mapTo = "tile_neutral_DIF";
   diffuseMap[0] = "art/textures/tile_neutral_DIF";
   emissive[0] = true;
};

// The human rig's skin.
singleton Material(BodyMaleLightAMaterial)
{
   mapTo = "body_male_light_a";
   diffuseMap[0] = "art/shapes/characters/body_male_light_a";
};
