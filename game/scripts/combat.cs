// The attacks weapons make and how the game's fighters choose among them.
// The attacks' order is their index, which items name in the item database
// (the melee weapons allow 0 to 2): never reorder them, add new ones last.
// nameIndex picks the attack's log messages and its usage-mode text.

// 0: the plain blow every weapon has.
new AttackConstructor()
{
   nameIndex = 0;
   damageType = "regular";
   targetType = "body";
   tags = "regular";
   animAttacks = "melee = attack_slash; default = attack_shoot";
};
// 1: quicker and weaker.
new AttackConstructor()
{
   nameIndex = 1;
   damageType = "fast";
   targetType = "body";
   apModifier = -1;
   thcModifier = 5;
   tags = "fast";
   animAttacks = "melee = attack_thrust; default = attack_shoot";
};
// 2: slower and harder; a critical one throws the victim down.
new AttackConstructor()
{
   nameIndex = 2;
   damageType = "power";
   targetType = "body";
   apModifier = 2;
   thcModifier = -10;
   criticalEffects = "knockdown(1)";
   tags = "power";
   animAttacks = "melee = attack_slash; default = attack_shoot";
};
// 3 to 6: aimed blows, each with what the body part loses.
new AttackConstructor()
{
   nameIndex = 3;
   damageType = "regular";
   targetType = "head";
   apModifier = 1;
   thcModifier = -25;
   effects = "CS_Mod(15)";
   tags = "aimed_head";
   animAttacks = "melee = attack_slash; default = attack_shoot";
};
new AttackConstructor()
{
   nameIndex = 4;
   damageType = "regular";
   targetType = "body";
   apModifier = 1;
   thcModifier = -10;
   effects = "DR_Coef(0.5)";
   tags = "aimed_torso";
   animAttacks = "melee = attack_thrust; default = attack_shoot";
};
new AttackConstructor()
{
   nameIndex = 5;
   damageType = "regular";
   targetType = "body";
   apModifier = 1;
   thcModifier = -15;
   effects = "thcPenalty_Coef(0.8, 2)";
   tags = "aimed_arms";
   animAttacks = "melee = attack_slash; default = attack_shoot";
};
new AttackConstructor()
{
   nameIndex = 6;
   damageType = "regular";
   targetType = "body";
   apModifier = 1;
   thcModifier = -15;
   effects = "dodgePenalty_Coef(0.5, 2)";
   tags = "aimed_legs";
   animAttacks = "melee = attack_slash; default = attack_shoot";
};
// 7: a shove meant to put the victim on the ground.
new AttackConstructor()
{
   nameIndex = 7;
   damageType = "power";
   targetType = "body";
   apModifier = 2;
   thcModifier = -10;
   effects = "knockdown(1); knockdownDist(1)";
   tags = "knockdown";
   animAttacks = "melee = attack_thrust";
};
// 8 to 11: the answer to a dodged blow, by the weapon's speed 3 to 6.
new AttackConstructor()
{
   nameIndex = 8;
   damageType = "fast";
   targetType = "body";
   apOverride = 0;
   tags = "counterattack3";
   animAttacks = "melee = attack_thrust";
};
new AttackConstructor()
{
   nameIndex = 9;
   damageType = "fast";
   targetType = "body";
   apOverride = 0;
   tags = "counterattack4";
   animAttacks = "melee = attack_thrust";
};
new AttackConstructor()
{
   nameIndex = 10;
   damageType = "regular";
   targetType = "body";
   apOverride = 0;
   tags = "counterattack5";
   animAttacks = "melee = attack_slash";
};
new AttackConstructor()
{
   nameIndex = 11;
   damageType = "regular";
   targetType = "body";
   apOverride = 0;
   tags = "counterattack6";
   animAttacks = "melee = attack_slash";
};
// 12: a bow or crossbow shooting back.
new AttackConstructor()
{
   nameIndex = 12;
   damageType = "regular";
   targetType = "body";
   apOverride = 0;
   tags = "counterattack_ranged";
   animAttacks = "default = attack_shoot";
};
// 13: the blow at a fighter leaving reach.
new AttackConstructor()
{
   nameIndex = 13;
   damageType = "regular";
   targetType = "body";
   apOverride = 0;
   tags = "AoO";
   animAttacks = "melee = attack_slash; default = attack_shoot";
};
// 14: the whirlwind, a blow at every tile around the fighter, which the
// fighters choose when enough of their enemies stand in reach.
new AttackConstructor()
{
   nameIndex = 14;
   damageType = "regular";
   targetType = "body";
   attackType = "char-centric-fixed";
   tilesFunc = "whirlwindTiles";
   apModifier = 2;
   tags = "whirlwind";
   animAttacks = "melee = attack_slash";
};
// 15: a rain of arrows on the tile aimed at and its four neighbours; it
// strikes whoever stands there, friend or not.
new AttackConstructor()
{
   nameIndex = 15;
   damageType = "regular";
   targetType = "area";
   attackType = "cursor-centric";
   tilesFunc = "arrowRainTiles";
   apModifier = 3;
   tags = "regular";
   animAttacks = "default = attack_shoot";
};
// The area attacks' tiles, as offsets from the fighter or the tile aimed
// at; the size is the weapon's, which these do not use.
function whirlwindTiles(%size)
{
   return "-1,-1,0;0,-1,0;1,-1,0;-1,0,0;1,0,0;-1,1,0;0,1,0;1,1,0";
}
function arrowRainTiles(%size)
{
   return "0,0,0;1,0,0;-1,0,0;0,1,0;0,-1,0";
}

// The profile every fighter uses unless a level assigns another: chances in
// per cent, distances in tiles, protection in damage points.
$combat_profile_minRangedDistance = 3;
$combat_profile_thcReqPowerAttack = 70;
$combat_profile_thcReqRegularAttack = 40;
$combat_profile_thcReqAimedHead_noHelmet = 50;
$combat_profile_thcReqAimedHead_withHelmet = 60;
$combat_profile_thcReqAimedHead_withHelmet_highThc = 75;
$combat_profile_thcReqAimedHead_knockdown = 45;
$combat_profile_cscReqKnockdown_highPriority = 40;
$combat_profile_whirlwind_enemyRequired = 3;
$combat_profile_thcReqAimedLeg_hasRangedWeapon = 55;
$combat_profile_cscReqAimedLeg_hasRangedWeapon = 20;
$combat_profile_thcMinReqAimedLeg_vsDodger = 40;
$combat_profile_thcMaxReqAimedLeg_vsDodger = 70;
$combat_profile_cscReqAimedLeg_vsDodger = 15;
$combat_profile_thcMinReqAimedLeg_vsDodger_ifCritical = 30;
$combat_profile_thcMaxReqAimedLeg_vsDodger_ifCritical = 60;
$combat_profile_drReqAimedTorso = 4;
$combat_profile_thcReqAimedTorso = 55;
$combat_profile_cscReqAimedTorso = 20;
$combat_profile_thcReqAimedTorso_ifCritical = 45;
$combat_profile_thcReqKnockdown = 60;
$combat_profile_cscReqKnockdown = 25;
$combat_profile_thcReqAimedArms = 60;
$combat_profile_cscReqAimedArms = 20;
$combat_profile_thcReqAimedArms_ifCritical = 50;
$combat_profile_thcReqCleave = 55;
$combat_profile_thcReqDoubleTap = 55;
$combat_profile_thcReqBolasHead = 40;
$combat_profile_drReqBarbedArrow = 2;
$combat_profile_drReqPiercingArrow = 5;
loadCombatProfile("default");

// What the fighters' reloading sorts arrows and bolts by: the item of each
// kind of ammunition. Only plain arrows are made so far; the other kinds
// keep no item (0).
$ammo_id_regular = 2005;
$ammo_id_piercing = 0;
$ammo_id_barbed = 0;
$ammo_id_plant = 0;
$ammo_id_combat_specter = 0;

// The bow's shot (the items name it): a straight flight that ends where it
// strikes.
datablock ProjectileData(CombatArrowProjectile)
{
   muzzleVelocity = 30;
   lifetime = 3000;
   isBallistic = false;
};
