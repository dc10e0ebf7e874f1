// The game's rule formulas and the callbacks its code calls by name. The
// formulas are plain and deterministic: the same facts give the same number.

// A stat of the character the code just described under a namespace
// ("$calc_initiative::..."), by the stat's index.
function ruleStat(%space, %index)
{
   %value = getVariable("$" @ %space @ "::" @ statIDToString(%index));
   if (%value $= "")
      %value = getVariable("$" @ %space @ "::stats" @ %index);
   return %value $= "" ? 0 : %value;
}

// Dexterity and perception order a fight; who started it goes first on a tie.
function getInitiative()
{
   return ruleStat("calc_initiative", 1) * 2 + ruleStat("calc_initiative", 3) + $calc_initiative::isCombatStarter;
}

// Skill points for a level: each intelligence point above 5 adds a tenth.
function applyIntBonusToSp(%points, %intelligence, %derived)
{
   return %points * (1 + (%intelligence - 5) / 10);
}

// Detection grows faster the closer and the louder the intruder is.
function getAiDetectionPointsSeen(%distance, %sight, %movement, %unused)
{
   return getMax(1, %sight - %distance) + (%movement > 0 ? 1 : 0);
}

function getAiDetectionPointsUnseen(%distance, %sight, %movement, %onLOS, %unused)
{
   return %movement > 1 && %distance <= 2 ? 1 : -1;
}

// Per cent chance that a weapon of one metal damages armour of another.
function getArmourDamageChance(%weaponMetal, %armourMetal)
{
   return mClamp(10 + (%weaponMetal - %armourMetal) * 5, 0, 100);
}

function getArmourDamageFromAcid(%armourMetal, %strength)
{
   return getMax(0, %strength - %armourMetal);
}

function getArmourDamageFromAttacks(%damage, %weaponMetal)
{
   return getMax(0, %damage);
}

// The share of a piece's weight its damage took: the share of its
// protection lost. A worn piece weighs that much less, and mending it asks
// that much of its materials back.
function getArmourReductionCoef(%current, %full)
{
   return %full > 0 ? mClamp((%full - %current) / %full, 0, 1) : 0;
}

// Every body speaks from the common phrase arrays.
function getCustomPhraseVarname(%type, %creature, %charId, %party, %barkFunction)
{
   return "";
}

// The designer's choice first, then the weakest foe, keeping the current one.
function getEnemyPriority()
{
   return $pri_victim::designerPriority * 100 - $pri_victim::HP + ($pri_victim::isCurrentEnemy ? 10 : 0);
}

// Per cent chance of an attack of opportunity.
function getOAC()
{
   return 50;
}

// A shot's ammunition may change the damage range it deals and the damage
// resistance it meets. The game's one kind of arrow, the regular, changes
// neither.
function ammoregularDamageTransform(%min, %max)
{
   return %min SPC %max;
}

function ammoregularDRTransform(%dr)
{
   return %dr;
}

function getMaxAllies(%charisma)
{
   return mClamp(mFloor(%charisma / 3), 0, 3);
}

// Strength carries: the code has set $ownStats[] of the character.
function getMaxCarryWeight()
{
   return 25 * $ownStats[0] + 25;
}

function getSharpenDuration(%metal)
{
   return 3 + %metal;
}

// Callbacks: the game notes them; levels add their own behaviour.
function onAnyStartCombat()
{
   echo("Vorlith - combat starts");
}

function onAnyEndCombat()
{
   echo("Vorlith - combat ends");
   dlgAddTextBoxMessage($msg_combat_over);
   playGuiShowBanner($msg_combat_over);
   checkLeaderFallen();
}

// The creation room's autosave is written before any character is made: a
// load of it goes on where a new game stands there, with the creation screen
// once the load has settled, and the crypt follows as in a new game.
// Any other load is told in the text box, which the level change emptied.
function onAnySaveLoaded(%version)
{
   if (fileBase($Server::MissionFile) $= "creation")
      scheduleRealTime(0, "creationResume();");
   else
      addTextboxMessage($SL_msg_loaded);
}

// The last of the party to fall ends the game: a box says so, and its answer
// leads back to the title screen.
function Ally::onDeath()
{
   foreach$ (%id in getPcPartyCharIDs())
      if (isAlive(%id))
      {
         // Out of a fight a fallen leader ends the game at once; in one,
         // the rest fight on and the game ends with the fight.
         if (!isInCombat())
            checkLeaderFallen();
         return;
      }
   if ($Game::over)
      return;
   $Game::over = true;
   echo("Vorlith - the whole party is dead: game over");
   MessageBoxOK($game_over_title, $game_over_msg, "gameOverToTitle();");
}

// The journey is the player character's: with it fallen, no fight can
// begin, no game can be saved and the stairs take nobody on, so the game is
// over even when the rest of the party stands.
function checkLeaderFallen()
{
   %pc = getPcCharID();
   if ($Game::over || %pc < 0 || isAlive(%pc) || !isDead(%pc))
      return;
   $Game::over = true;
   echo("Vorlith - the player character is dead: game over");
   MessageBoxOK($game_over_title, $game_over_leader_msg, "gameOverToTitle();");
}

function gameOverToTitle()
{
   $Game::over = false;
   leaveGameForTitle();
}

function onCharacterHit(%victim, %attacker, %hitType, %attackName, %damage, %critical)
{
}

function onEndTurn(%charId)
{
}

function onPcInBuildingStateChanged(%inside)
{
}

function updateGroupPathButton()
{
}

// The attack rating: skill and its governing stat, plus what the weapon adds.
// While the HUD refreshes its combat hint the parts are listed there too.
function getAttack()
{
   %skill = $thc_attacker::weapSkill + $thc_attacker::weapStat;
   %weapon = $thc_attacker::weapThcMod;
   // The parts the attack hint shows.
   $att_hint_data = %skill SPC %weapon;
   if ($playGui_refreshCombatHint)
   {
      addCombatHintAtt("Skill", %skill, true);
      if (%weapon != 0)
         addCombatHintAtt("Weapon", %weapon, true);
   }
   return %skill + %weapon;
}

// A net takes away what dodging gains from free tiles around the victim.
function getNettedEffect(%dodges)
{
   return %dodges && $thc_victim::netted ? -$thc_victim::mobilityBonus : 0;
}

// ---- To-hit and critical chances ----------------------------------------
// The code describes the attacker and the victim under $thc_attacker:: and
// $thc_victim:: ($cs_... for criticals; stats<i> and skills<i> by index)
// before it asks, and clears them after.

// Per cent chance that the attack lands: the attacker's rating against the
// victim's defence, between 5 and 95.
function getTHC()
{
   %attack = $thc_attacker::weapSkill * 5 + $thc_attacker::weapStat * 2 + $thc_attacker::weapThcMod
             + $thc_attacker::weapSynergy + $thc_attacker::attackThcMod + $thc_attacker::attackCreatureThcMod
             + $thc_attacker::neurostimBonus;
   %penalty = $thc_attacker::rangePenalty + $thc_attacker::thcPenalty + $thc_attacker::shieldThcPenalty
              + $thc_attacker::helmetThcPenalty + $thc_attacker::berserkPenalty
              + ($thc_attacker::netted ? 20 : 0);
   %defence = getDefense($thc_victim::useDodge);
   // A victim on the ground or held fast defends badly.
   if ($thc_victim::isKnockedDown || $thc_victim::netted || $thc_victim::immobilized || $thc_victim::chocking)
      %defence = mFloor(%defence / 2);
   return mClamp(60 + %attack - %penalty - %defence, 5, 95);
}

// A victim's defence: 0 by blocking with the shield, 1 by dodging.
function getDefense(%dodge)
{
   if (%dodge)
      %value = $thc_victim::skills8 * 5 + $thc_victim::stats1 * 2 + $thc_victim::mobilityBonus
               - $thc_victim::armorPenalty - $thc_victim::dodgePenalty;
   else
      %value = $thc_victim::skills9 * 5 + $thc_victim::stats0 * 2 + $thc_victim::vsRanged
               - $thc_victim::blockPenalty;
   // The parts the defence hint shows: what the skill gives and what armour
   // or the shield takes away.
   if (%dodge)
      $def_dodge_hint_data = ($thc_victim::skills8 * 5 + $thc_victim::stats1 * 2 + $thc_victim::mobilityBonus)
                             SPC ($thc_victim::armorPenalty + $thc_victim::dodgePenalty);
   else
      $def_block_hint_data = ($thc_victim::skills9 * 5 + $thc_victim::stats0 * 2 + $thc_victim::vsRanged)
                             SPC $thc_victim::blockPenalty;
   if ($playGui_refreshCombatHint)
      addCombatHintDef(%dodge ? "Dodge" : "Block", %value, true);
   return getMax(0, %value);
}

// Per cent chance of a critical strike: training, the weapon and the attack,
// less the victim's resistance; anything lands critically on the ground.
function getCSC()
{
   %chance = 5 + $cs_attacker::training * 3 + $cs_attacker::weapCS_Mod + $cs_attacker::daggerPassive
             + $cs_attacker::weapSerratedEdgeBonus + $cs_attacker::attackCS_Mod + $cs_attacker::attackCreatureCS_Mod;
   if ($cs_attacker::attackCS_Coef !$= "")
      %chance = %chance * $cs_attacker::attackCS_Coef;
   %chance -= $cs_victim::vsCS;
   if ($cs_victim::isKnockedDown)
      %chance += 25;
   return mClamp(mFloor(%chance), 0, 95);
}

// Resistance to critical strikes a body has of its own, by constitution.
function getNaturalVsCS(%constitution)
{
   return getMax(0, %constitution - 5);
}

// To-hit penalty of a ranged attack by its distance in tiles.
function getThcPenaltyDistance(%distance)
{
   return getMax(0, %distance - 3) * 5;
}

// Per cent of an item's materials lost when it is taken apart or forged:
// a half at no crafting skill, falling by five per skill level.
function getMaterialLossCoef(%craftLevel)
{
   return mClamp(50 - %craftLevel * 5, 0, 50);
}

// The crafting skill that opens a technique slot beyond the first: five
// levels more for each further slot.
function getTechniqueSlotSkillReq(%slot)
{
   return %slot * 5;
}

// The crafting skill a material other than metal needs: none.
function getMatNonMetalCraftLevel(%materialId)
{
   return 0;
}
