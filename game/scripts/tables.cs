// The rule tables: what skills and stats give by level, what a level costs,
// the bodies and looks characters are made of and the creature kinds.

// Skill points a level costs, levels 1 to 10.
for (%level = 1; %level <= 10; %level++)
   setLevelUpCost(%level, %level);

// A weapon skill's level adds its value to the chance with that weapon;
// the weapons' own classes keep their effects. Levels 1 to 10.
foreach$ (%skill in "dagger sword axe hammer spear bow crossbow throwing")
   setSkillValues(%skill, 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50);
setSkillValues("dodge", 1, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40);
setSkillValues("block", 1, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40);
setSkillValues("critical_strike", 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20);
setSkillValues("crafting", 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
setSkillValues("alchemy", 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);

// Each level above the first of a weapon skill helps its kin: blades each
// other, the heavy weapons each other, the ranged weapons each other.
// Columns: dagger sword axe hammer spear bow crossbow throwing.
setSkillSynergies("dagger",   0, 1, 0, 0, 0, 0, 0, 1);
setSkillSynergies("sword",    1, 0, 0, 0, 0, 0, 0, 0);
setSkillSynergies("axe",      0, 0, 0, 1, 0, 0, 0, 0);
setSkillSynergies("hammer",   0, 0, 1, 0, 0, 0, 0, 0);
setSkillSynergies("spear",    0, 0, 0, 0, 0, 0, 0, 1);
setSkillSynergies("bow",      0, 0, 0, 0, 0, 0, 1, 0);
setSkillSynergies("crossbow", 0, 0, 0, 0, 0, 1, 0, 0);
setSkillSynergies("throwing", 1, 0, 0, 0, 1, 0, 0, 0);

// What a stat gives at levels 1 to 15: a bonus around 0 at the middle.
foreach$ (%stat in "str dex con per int cha")
   setStatValues(%stat, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);

// Looks by appearance type: 0 colours, 1 and 2 the body (its skin and its
// face), 3 and 4 men's and women's hair, 5 hair colour, 6 beards, 7 beard
// colour, 8 circlets. Types 0, 6 and 8 start with "none"; the characters'
// recipes index these lists.
// The body, hair and beard lists also name the surfaces a unit wears.
$Look::skins = "pale tanned dark";
$Look::faces = "round narrow scarred";
$Look::maleHair = "bald short long";
$Look::femaleHair = "short long braid";
$Look::hairColours = "black brown grey";
$Look::beards = "full goatee";
foreach$ (%colour in "red blue green black white")
   addAppearanceOption(0, %colour);
foreach$ (%skin in $Look::skins)
   addAppearanceOption(1, %skin);
foreach$ (%face in $Look::faces)
   addAppearanceOption(2, %face);
foreach$ (%hair in $Look::maleHair)
   addAppearanceOption(3, %hair);
foreach$ (%hair in $Look::femaleHair)
   addAppearanceOption(4, %hair);
foreach$ (%colour in $Look::hairColours)
{
   addAppearanceOption(5, %colour);
   addAppearanceOption(7, %colour);
}
foreach$ (%beard in $Look::beards)
   addAppearanceOption(6, %beard);
addLookSurfaces();
// A crown only a story gives: character creation does not offer it.
addAppearanceOption(8, "silver", true);


// Alchemy: what a potion's technique gives by the brewer's alchemy, and
// what the alchemy table makes of what. A healing brew heals more the
// better the alchemist.
apmsAddAlchemy("Healing");
apmsAddAlchemyLevel("Healing", 0, 5, 5);
apmsAddAlchemyLevel("Healing", 1, 10, 10);
apmsAddAlchemyLevel("Healing", 4, 15, 15);
apmsAddAlchemyLevel("Healing", 7, 20, 20);
// A healing herb bound with grave moss gives a healing potion, whichever
// goes into the first slot.
addAlchemyRecipe(2012, 2013, 2009, 0);
addAlchemyRecipe(2013, 2012, 2009, 0);

// Crafting: which metals a smith's crafting works (bronze from the start,
// iron and steel later) and what the techniques add by level.
apmsInitCraft("Metalwork", "Balanced Weapon", "Hardened Weapon", "Masterwork Weapon");
addCraftLevel("Metalwork", 0, 0, 0, 1, "bronze");
addCraftLevel("Metalwork", 4, 0, 0, 1, "iron");
addCraftLevel("Metalwork", 7, 0, 0, 1, "steel");
addCraftLevel("Balanced Weapon", 0, 0, 0, 1);
addCraftLevel("Balanced Weapon", 3, 5, 5, 1.2);
addCraftLevel("Hardened Weapon", 0, 0, 0, 1);
addCraftLevel("Hardened Weapon", 3, 1, 1, 1.2);
addCraftLevel("Masterwork Weapon", 0, 0, 0, 1);
addCraftLevel("Masterwork Weapon", 5, 1, 2, 1.5);
