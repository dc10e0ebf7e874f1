// The game's surfaces, by the material names its shapes carry: the levels'
// walls and floor, the props, the combat marker tile of each kind and the
// human body. Their pictures are made by the content generator.

// A material for the surfaces a shape names %mapTo, drawn with the picture
// %picture; a shining one is drawn at its full colour without light. Made
// once: running the script again keeps the materials shapes already use.
function addGameSurface(%mapTo, %picture, %shines)
{
   %name = %mapTo @ "_surface";
   if (isObject(%name))
      return;
   new Material(%name)
   {
      mapTo = %mapTo;
      diffuseMap[0] = %picture;
      emissive[0] = %shines;
   };
}

// Every level's walls and floor (levels/NAME.dts).
addGameSurface("cryptWall", "art/textures/cryptWall", false);
addGameSurface("cryptFloor", "art/textures/cryptFloor", false);

// Doors, chests, trap plates and the mission markers.
addGameSurface("doorWood", "art/textures/doorWood", false);
addGameSurface("chestWood", "art/textures/chestWood", false);
addGameSurface("trapIron", "art/textures/trapIron", false);
addGameSurface("markerSpawn", "art/textures/markerSpawn", false);
addGameSurface("markerExit", "art/textures/markerExit", false);

// The tile under a unit in combat, re-textured by whose it is: the one
// whose turn it is, an ally, an enemy, a neutral. It shines, so a marker
// in a dark corner still shows.
addGameSurface("tile_active_DIF", "art/textures/tile_active_DIF", true);
addGameSurface("tile_ally_DIF", "art/textures/tile_ally_DIF", true);
addGameSurface("tile_enemy_DIF", "art/textures/tile_enemy_DIF", true);
addGameSurface("tile_neutral_DIF", "art/textures/tile_neutral_DIF", true);

// The human rig's skin.
addGameSurface("body_male_light_a", "art/shapes/characters/body_male_light_a", false);
// Its clothes and iron.
addGameSurface("leather", "art/shapes/characters/leather", false);
addGameSurface("linen", "art/shapes/characters/linen", false);
addGameSurface("iron", "art/shapes/characters/iron", false);

// What a unit re-textures its body, hair and beard meshes to: one surface
// for each combination of the look tables' options, each with its picture.
function addLookSurfaces()
{
   %folder = "art/shapes/characters/";
   foreach$ (%gender in "male female")
      foreach$ (%skin in $Look::skins)
         foreach$ (%face in $Look::faces)
         {
            %name = "body_" @ %gender @ "_" @ %skin @ "_" @ %face;
            addGameSurface(%name, %folder @ %name, false);
         }
   foreach$ (%colour in $Look::hairColours)
   {
      foreach$ (%hair in $Look::maleHair)
         addGameSurface("hair_male_" @ %hair @ "_" @ %colour, %folder @ "hair_male_" @ %hair @ "_" @ %colour, false);
      foreach$ (%hair in $Look::femaleHair)
         addGameSurface("hair_female_" @ %hair @ "_" @ %colour, %folder @ "hair_female_" @ %hair @ "_" @ %colour,
                        false);
      foreach$ (%beard in $Look::beards)
         addGameSurface("beard_" @ %beard @ "_" @ %colour, %folder @ "beard_" @ %beard @ "_" @ %colour, false);
   }
}
