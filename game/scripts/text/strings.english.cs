// The game's texts in English, gathered into the string collections the
// code reads by name.

// The lines beside the cursor over a foe: its hit points ("20 HP"), then
// the chances to hit, to strike a critical blow and to damage its armour
// ("Hit: 68%").
$CursorHint0 = " HP";
$CursorHint1 = "Hit";
$CursorHint2 = "Critical";
$CursorHint3 = "Armour damage";
loadStringCollection("Cursor Hints", "CursorHint");

// Text-box messages of moving, doors, containers, traps and items. In the
// skill-point messages <sp> stands for the points and <s!> for the plural
// ending.
$msg_cant_switch_char_on_move = "Wait until the character stops moving.";
$msg_cant_use_item_in_combat = "That cannot be used in combat.";
$msg_cant_use_item_out_combat = "That can only be used in combat.";
$msg_container_locked = "It is locked.";
$msg_container_lockpick_combat = "There is no time to pick a lock in combat.";
$msg_container_lockpick_failure = "The lock does not give.";
$msg_container_lockpick_success = "The lock clicks open.";
$msg_container_unlocked_key = "The key turns: it is open.";
$msg_door_blocked = "Something stands in the doorway. A scratched sign reads \"keep out\" \\ nothing more.";
$msg_door_locked = "The door is locked.";
$msg_way_shut_by_door = "A closed door bars the way.";
$msg_door_click_again = "The door is still shut: click it again.";
$msg_order_stopped_by_trap = "The walk stops short of the trap: give the order again.";
$msg_door_lockpick_combat = "There is no time to pick a lock in combat.";
$msg_door_lockpick_failure = "The door's lock does not give.";
$msg_door_lockpick_success = "The door's lock clicks open.";
$msg_door_unlocked_key = "The key turns and the door opens.";
$door_locked_key_needed = "The door is locked. It needs its key.";
$door_locked_barred = "The door is barred from the other side.";
$msg_no_ammo = "Nothing loaded: a right click on the weapon's hand slot loads it.";
$msg_out_of_reach = "Out of reach of the weapon.";
$msg_too_close = "Too close to shoot: step back first.";
$msg_no_line_of_fire = "No line of fire: something stands in the way.";
// Beside the pointer on a foe a shot aims at: one of the party stands in
// the arrow's line, where a miss may strike.
$msg_ally_in_line = "Careful: <name> stands in the line";
$msg_cannot_get_there = "There is no way there.";
$msg_placement_not_here = "Only the marked tiles can be taken before the fight.";
$msg_placement_taken = "Someone already stands there.";
$msg_placement_locked = "This one keeps the place the fight found it in.";
$msg_no_ap = "Not enough action points.";
$msg_turn_of = "<name>'s turn";
// The legend of a fight's marks, in the marks' own colours.
$combat_legend = "<color:e0c040>Gold<spop> under: whose turn it is<br>"
   @ "<color:40a0e0>Blue<spop> under: your party<br>"
   @ "<color:e04838>Red<spop> under: foes<br>"
   @ "<color:50c868>Green<spop> grid: a walk reaches<br>"
   @ "<color:e0c840>Yellow<spop> grid: the weapon reaches,<br>   or where to place a member<br>"
   @ "<color:d05050>Dark red<spop> grid: in the way";
$msg_combat_over = "The fight is over.";
$msg_potion_equip_weapon = "Take a weapon in hand first.";
$msg_potion_no_effect = "The potion has no effect.";
$msg_sp_gained = "<sp> skill point<s!> gained.";
$msg_sp_gained_disarm = "<sp> skill point<s!> gained for disarming the trap.";
$msg_sp_gained_sneak = "<sp> skill point<s!> gained for sneaking past.";
$msg_sp_gained_steal = "<sp> skill point<s!> gained for stealing.";
$msg_trap_disarm_success = "The trap is disarmed.";
$msg_trap_strikes = "The trap strikes: <damage> damage.";
$msg_trap_discovered_per = "A trap! Sharp eyes found it.";
$msg_cant_switch_item_on_move = "Wait until the character stops moving to change weapons.";
$msg_cant_switch_item_when_impaled = "An impaled character cannot change weapons.";
$msg_not_enough_items = "There are not enough of those.";
$msg_too_far = "That is too far away.";
$msg_too_much_weight = "That is too heavy to carry.";
$usage_string_drink = "Drink";
$usage_string_reload = "Reload";
// A ranged weapon's hand slot with nothing loaded says so.
$ammo_none = "Not loaded";
// A bow's slot as it draws its next arrow after a shot, at no cost.
$ammo_drawing = "Drawing an arrow";

// The entries of an item's menu on the inventory. A crossbow's reload entry
// names the bolts: <amount> of <ammo> of <metal>, then <poisoned> and
// <sharpened> when they are, and the <capacity> the magazine takes.
$inv_usage_string_equip = "Equip";
$inv_usage_string_remove = "Take off";
$inv_usage_string_use = "Use";
$inv_usage_string_use_on = "Use on";
$inv_usage_string_reload = "Load";
$inv_usage_string_reload_left = "Load the left hand";
$inv_usage_string_reload_right = "Load the right hand";
$inv_usage_string_unload = "Unload";
$inv_usage_string_drop = "Drop";
$inv_usage_string_add_schematic = "Learn the schematic";
$inv_usage_string_interact = "Take apart";
$inv_usage_reload_xbow_format = "Load <capacity> of <amount> <ammo> (<metal>) <poisoned> <sharpened>";
$ammo_poisoned = "poisoned";
$ammo_sharpened = "sharpened";

// Hints beside the cursor over doors, containers and traps.
$trap_disarm = "Disarm the trap";
$container_locked_key = "Locked: open it with the key";
$container_locked_lockpick = "Locked: pick the lock";
$door_locked_key = "Locked: open it with the key";
$door_locked_lockpick = "Locked: pick the lock";
$door_locked_none = "Locked";
$door_normal = "Door";
$weap_type_1h = "one-handed";
$weap_type_2h = "two-handed";

// ---- String collections -------------------------------------------------

$MetalName0 = "Bronze";
$MetalName1 = "Iron";
$MetalName2 = "Steel";
$MetalName3 = "Mithril";
$MetalName4 = "Meteor Iron";
$MetalName5 = "Unknown Metal";
loadStringCollection("Metal Names", "MetalName");

// 0 the walk cost's suffix, 1 and 2 the interrupt chances' labels, 3 the
// placement marker's hint, 4 the placed member's prefix.
$CursorString0 = " AP";
$CursorString1 = "Interrupt";
$CursorString2 = "Opportunity attack";
$CursorString3 = "Place the character here";
$CursorString4 = "Place";
loadStringCollection("Cursor Strings", "CursorString");

// Entry 0 is never shown: object texts are numbered from 1.
$VcoCursorText0 = "Use";
$VcoCursorText1 = "Use";
$VcoCursorText2 = "Read";
$VcoCursorText3 = "Pull the lever";
$VcoCursorText4 = "Climb";
loadStringCollection("VCO Cursor text", "VcoCursorText");

// The labels of item descriptions, by the number the description gives each.
$ItemDescString0 = "Damage reduction";
$ItemDescString1 = "AP modifier";
$ItemDescString2 = "Armour penalty";
$ItemDescString3 = "Critical protection";
$ItemDescString4 = "Penalty";
$ItemDescString5 = "Ranged protection";
$ItemDescString6 = "Hardness";
$ItemDescString7 = "Acid damage";
$ItemDescString8 = "Armour corrosion";
$ItemDescString9 = "Damage";
$ItemDescString10 = "Burning";
$ItemDescString11 = "tiles";
$ItemDescString12 = "AP";
$ItemDescString13 = "To-hit";
$ItemDescString14 = "Passive chance";
$ItemDescString15 = "Critical bonus";
$ItemDescString16 = "Armour damage";
$ItemDescString17 = "Coating";
$ItemDescString18 = "Coating strength";
$ItemDescString19 = "Reload";
$ItemDescString20 = "Magazine";
$ItemDescString21 = "Piercing";
$ItemDescString22 = "Damage factor";
$ItemDescString23 = "Barbed";
// A healing potion heals only out of a fight: in one it stops bleeding.
$ItemDescString24 = "Out of a fight heals";
$ItemDescString25 = "Stat loss";
$ItemDescString26 = "turns";
$ItemDescString27 = "Strength bonus";
$ItemDescString28 = "Effect from";
$ItemDescString29 = "Effect to";
$ItemDescString30 = "Turns";
$ItemDescString31 = "Poison";
$ItemDescString32 = "Effect";
$ItemDescString33 = "Uses";
$ItemDescString34 = "Armour damage chance";
$ItemDescString35 = "Sharpened";
$ItemDescString36 = "Critical modifier";
$ItemDescString37 = "Damage range";
$ItemDescString38 = "Adds <amount> to the effect";
$ItemDescString39 = "Class";
loadStringCollection("Item Description Strings", "ItemDescString");

$WeapClassString0 = "Dagger";
$WeapClassString1 = "Sword";
$WeapClassString2 = "Axe";
$WeapClassString3 = "Hammer";
$WeapClassString4 = "Spear";
$WeapClassString5 = "Bow";
$WeapClassString6 = "Crossbow";
$WeapClassString7 = "Throwing weapon";
loadStringCollection("Weap Class Strings", "WeapClassString");

// By the attack's name number.
$UsageModeString0 = "Regular attack";
$UsageModeString1 = "Fast attack";
$UsageModeString2 = "Power attack";
$UsageModeString3 = "Aimed at the head";
$UsageModeString4 = "Aimed at the torso";
$UsageModeString5 = "Aimed at the arms";
$UsageModeString6 = "Aimed at the legs";
$UsageModeString7 = "Knockdown";
$UsageModeString8 = "Counter-attack";
$UsageModeString9 = "Counter-attack";
$UsageModeString10 = "Counter-attack";
$UsageModeString11 = "Counter-attack";
$UsageModeString12 = "Counter-shot";
$UsageModeString13 = "Attack of opportunity";
$UsageModeString14 = "Whirlwind";
$UsageModeString15 = "Arrow rain";
loadStringCollection("Usage Mode Strings", "UsageModeString");

// By the ammunition kind: regular, barbed, piercing.
$AmmoDescShort0 = "Regular";
$AmmoDescShort1 = "Barbed";
$AmmoDescShort2 = "Piercing";
loadStringCollection("Ammo Desc Short", "AmmoDescShort");
$AmmoDesc0 = "Regular arrows: plain broad heads.";
$AmmoDesc1 = "Barbed arrows: they tear unarmoured flesh.";
$AmmoDesc2 = "Piercing arrows: narrow heads that find their way through armour.";
loadStringCollection("Ammo Desc", "AmmoDesc");

// The inventory actions waiting in the journal.
$InvActionJournal0 = "Equip";
$InvActionJournal1 = "Remove";
$InvActionJournal2 = "Swap";
$InvActionJournal3 = "Use";
$InvActionJournal4 = "Reload";
$InvActionJournal5 = "Unload";
$InvActionJournal6 = "Drop";
loadStringCollection("InvActionJournal", "InvActionJournal");

// 0 the hit points' suffix, 1 the action points'.
$MainPanel0 = "HP";
$MainPanel1 = "AP";
loadStringCollection("Main Panel", "MainPanel");

// By the combat queue's status icon.
$StatusIconTooltip0 = "Armour damaged";
$StatusIconTooltip1 = "Bleeding";
$StatusIconTooltip2 = "Burning";
$StatusIconTooltip3 = "Crippled";
$StatusIconTooltip4 = "Netted";
$StatusIconTooltip5 = "Poisoned";
$StatusIconTooltip6 = "Weakened";
$StatusIconTooltip7 = "Protected by an antidote";
$StatusIconTooltip8 = "Stimulated";
$StatusIconTooltip9 = "Berserk";
loadStringCollection("Status Effect Icon Tooltips", "StatusIconTooltip");

$SkillName0 = "Dagger";
$SkillName1 = "Sword";
$SkillName2 = "Axe";
$SkillName3 = "Hammer";
$SkillName4 = "Spear";
$SkillName5 = "Bow";
$SkillName6 = "Crossbow";
$SkillName7 = "Throwing";
$SkillName8 = "Dodge";
$SkillName9 = "Block";
$SkillName10 = "Critical Strike";
$SkillName11 = "Crafting";
$SkillName12 = "Alchemy";
loadStringCollection("Skill Names", "SkillName");

$StatName0 = "Strength";
$StatName1 = "Dexterity";
$StatName2 = "Constitution";
$StatName3 = "Perception";
$StatName4 = "Intelligence";
$StatName5 = "Charisma";
loadStringCollection("Stat Names", "StatName");

// ---- The combat log -----------------------------------------------------
// Numbered messages: the log picks among variants 0, 1, ... and counts them
// the first time it needs one, so every variant is set before any fight.
// Tags: <attacker> and <victim> with _s (possessive), _heshe, _himher and
// _hisher; <amount> and <DR> the damage and what armour took of it.

// Hits by attack, by its name number: what the blow is called.
$combatLogBlow0 = "hits";
$combatLogBlow1 = "strikes quickly at";
$combatLogBlow2 = "lands a heavy blow on";
$combatLogBlow3 = "strikes at the head of";
$combatLogBlow4 = "strikes at the torso of";
$combatLogBlow5 = "strikes at the arms of";
$combatLogBlow6 = "strikes at the legs of";
$combatLogBlow7 = "tries to knock down";
$combatLogBlow8 = "counter-attacks";
$combatLogBlow9 = "counter-attacks";
$combatLogBlow10 = "counter-attacks";
$combatLogBlow11 = "counter-attacks";
$combatLogBlow12 = "shoots back at";
$combatLogBlow13 = "seizes the opening and hits";
for (%attack = 0; $combatLogBlow[%attack] !$= ""; %attack++)
{
   %blow = $combatLogBlow[%attack];
   foreach$ (%sides in "pc_npc npc_pc npc_npc")
   {
      setVariable("$msg_attack_" @ %attack @ "_" @ %sides @ "0",
                  "<attacker> " @ %blow @ " <victim>: <amount> damage, <DR> stopped by armour.");
      setVariable("$msg_attack_" @ %attack @ "_crit_" @ %sides @ "0",
                  "A critical strike! <attacker> " @ %blow @ " <victim>: <amount> damage, <DR> stopped by armour.");
   }
}

$msg_pc_misses0 = "<attacker> misses.";
$msg_pc_misses_npc0 = "<attacker> misses <victim>.";
$msg_npc_misses0 = "<attacker> misses.";
$msg_npc_misses_pc0 = "<attacker> misses <victim>.";
$msg_npc_misses_npc0 = "<attacker> misses <victim>.";

$msg_npc_dodges_pc0 = "<victim> dodges <attacker_s> attack.";
$msg_npc_exp_dodges_pc0 = "<victim> dodges <attacker_s> attack with ease and strikes back.";
$msg_npc_dodges_npc0 = "<victim> dodges <attacker_s> attack.";
$msg_pc_dodges_npc0 = "<victim> dodges <attacker_s> attack.";
$msg_pc_exp_dodges_npc0 = "<victim> dodges <attacker_s> attack with ease and strikes back.";
// Creatures, by their kind's short name.
foreach$ (%kind in "sg sc scorp sp worm plant ant csp")
{
   setVariable("$msg_" @ %kind @ "_dodges_pc0", "<victim> evades <attacker_s> attack.");
   setVariable("$msg_" @ %kind @ "_dodges_npc0", "<victim> evades <attacker_s> attack.");
}

$msg_npc_blocks_pc0 = "<victim> blocks <attacker_s> attack: <amount> damage, <DR> stopped.";
$msg_npc_exp_blocks_pc0 = "<victim> turns <attacker_s> attack aside on <victim_hisher> shield.";
$msg_pc_blocks_npc0 = "<victim> blocks <attacker_s> attack: <amount> damage, <DR> stopped.";
$msg_pc_exp_blocks_npc0 = "<victim> turns <attacker_s> attack aside on <victim_hisher> shield.";
$msg_npc_blocks_npc0 = "<victim> blocks <attacker_s> attack: <amount> damage, <DR> stopped.";

$msg_pc_aoo_npc0 = "<attacker> seizes the opening as <victim> moves away.";
$msg_npc_aoo_pc0 = "<attacker> seizes the opening as <victim> moves away.";
$msg_npc_aoo_npc0 = "<attacker> seizes the opening as <victim> moves away.";
$msg_pc_interrupts_npc0 = "<attacker> cuts <victim> off.";
$msg_npc_interrupts_pc0 = "<attacker> cuts <victim> off.";
$msg_npc_interrupts_npc0 = "<attacker> cuts <victim> off.";

// A weapon's own effect, after the hit's line, by the effect's keyword.
$msg_ae_knockdown0 = "<victim> is knocked down.";
$msg_ae_bleeding0 = "<victim> bleeds.";
$msg_ae_cripple0 = "<victim> is crippled.";
$msg_ae_disarm0 = "<victim> loses <victim_hisher> weapon.";
$msg_ae_impale0 = "<victim> is impaled.";
$msg_ae_immobilize0 = "<victim> cannot move.";
$msg_ae_choking0 = "<victim> chokes.";
$msg_ae_slowdown0 = "<victim> slows down.";
$msg_ae_statPenalty0 = "<victim> is weakened.";
$msg_ae_armourDmg0 = "<victim_s> armour is damaged.";
$msg_ae_net0 = "<victim> is caught in a net.";
$msg_ae_apPenalty0 = "<victim> staggers.";
$msg_ae_ap_penalty0 = "<victim> staggers and loses <eff_val1> AP.";

$msg_bleeding = "<victim> bleeds for <amount>.";
$msg_bleeding_death = "<victim> bleeds to death.";

$msg_pc_potion_berserk_damage0 = "The rage burns in <victim>: <amount> damage.";
$msg_npc_potion_berserk_damage0 = "The rage burns in <victim>: <amount> damage.";
$msg_pc_potion_poison_damage0 = "Poison burns in <victim_s> veins: <amount> damage.";
$msg_npc_potion_poison_damage0 = "Poison burns in <victim_s> veins: <amount> damage.";
$msg_pc_acid_damage0 = "Acid eats at <victim>: <amount> damage.";
$msg_npc_acid_damage0 = "Acid eats at <victim>: <amount> damage.";
$msg_pc_fire_damage0 = "Fire burns <victim>: <amount> damage.";
$msg_npc_fire_damage0 = "Fire burns <victim>: <amount> damage.";
$msg_pc_potion_berserk_death0 = "<victim_s> heart gives out in the rage.";
$msg_npc_potion_berserk_death0 = "<victim_s> heart gives out in the rage.";
$msg_pc_potion_poison_death0 = "<victim> dies of the poison.";
$msg_npc_potion_poison_death0 = "<victim> dies of the poison.";
$msg_pc_acid_death0 = "The acid kills <victim>.";
$msg_npc_acid_death0 = "The acid kills <victim>.";
$msg_pc_fire_death0 = "<victim> burns to death.";
$msg_npc_fire_death0 = "<victim> burns to death.";

$msg_death0 = "<victim> falls to <attacker>.";
$msg_death_npc0 = "<victim> falls to <attacker>.";
foreach$ (%kind in "sg sc scorp sp worm plant ant csp")
   setVariable("$msg_death_" @ %kind @ "0", "<attacker> kills <victim>.");

$msg_pc_regens_hp0 = "<charname> regains <amount> HP.";
$msg_npc_regens_hp0 = "<charname> regains <amount> HP.";

// Named attack effects and armour damage, by effect or piece.
foreach$ (%effect in "acid bolas_head bolas_legs net acid_shield")
{
   setVariable("$msg_pc_" @ %effect @ "_npc0", "<victim> is struck by <attacker_s> " @ strreplace(%effect, "_", " ") @ ".");
   setVariable("$msg_npc_" @ %effect @ "_pc0", "<victim> is struck by <attacker_s> " @ strreplace(%effect, "_", " ") @ ".");
   setVariable("$msg_npc_" @ %effect @ "_npc0", "<victim> is struck by <attacker_s> " @ strreplace(%effect, "_", " ") @ ".");
}
foreach$ (%piece in "helmet shield armour")
{
   setVariable("$msg_pc_" @ %piece @ "_dmg_npc0", "<attacker> damages <victim_s> " @ %piece @ " by <amount>.");
   setVariable("$msg_npc_" @ %piece @ "_dmg_pc0", "<attacker> damages <victim_s> " @ %piece @ " by <amount>.");
   setVariable("$msg_npc_" @ %piece @ "_dmg_npc0", "<attacker> damages <victim_s> " @ %piece @ " by <amount>.");
}

// Words over a unit after a blow.
$phrase_DamageLine_dodged = "Dodged";
$phrase_DamageLine_missed = "Missed";
$phrase_DamageLine_blocked = "Blocked";
$phrase_DamageLine_CS = "Critical!";
$phrase_DamageLine_bleeding = "Bleeding";
$phrase_DamageLine_poisoned = "Poisoned";
$phrase_DamageLine_crippled = "Crippled";
$phrase_DamageLine_statpenalty = "Weakened";
$phrase_DamageLine_dodgepenalty = "Dodge -<amount> (<turns>)";
$phrase_DamageLine_blockpenalty = "Block -<amount> (<turns>)";
$phrase_DamageLine_thcpenalty = "To-hit -<amount> (<turns>)";
$phrase_DamageLine_shield_bash = "Shield bash";
$phrase_DamageLine_push = "Pushed";
$phrase_DamageLine_acid = "Acid";
$phrase_DamageLine_burned = "Burned";
$phrase_DamageLine_appenalty = "AP -<amount>";
$phrase_DamageLine_armorpenalty = "Armour -<amount>";
$phrase_DamageLine_net = "Netted";
$phrase_DamageLine_bolas_head = "Bolas";
$phrase_DamageLine_bolas_legs = "Bolas";
$phrase_DamageLine_acid_shield = "Acid";
$phrase_DamageLine_AoO = "Opportunity!";
$phrase_DamageLine_IA = "Interrupt!";
$phrase_DamageLine_CA = "Counter!";
$phrase_DamageLine_SP = "+<amount> SP";

// The end of a game whose party fell.
$game_over_title = "Game over";
$game_over_msg = "The whole party has fallen. Load a saved game to try again.";
$game_over_leader_msg = "The leader of the party has fallen. Load a saved game to try again.";

// Saving and loading.
$SL_msg_save = "Game saved.";
$SL_msg_autosave = "Game saved automatically.";
$SL_msg_loaded = "Game loaded.";
$MM_quit_to_title_title = "Quit to title";
$MM_quit_to_title_msg = "Leave the game for the title screen? What was not saved is lost.";
$SL_msg_no_saves = "No saves yet.";
$SL_msg_choose_save = "Choose a save in the list to load or delete it.";
$SL_msg_no_quicksave = "No quick save to load";
$SL_msg_no_save_in_combat = "Saving is not possible during combat";
$SL_msg_save_failed = "Save failed: %reason";
$SL_ironman_game_name = "Ironman";
$SL_ironman_failed_game_name = "Ironman (fallen)";
$SL_game_ironman_info = "One life, one save: the game saves itself and never loads an older save.";
$SL_game_solo_info = "One character alone: nobody joins the party.";
$SL_unnamed_char = "Nameless";
$SL_prerelease_char = "Older saves";
$SL_overwrite_title = "Overwrite";
$SL_overwrite_msg = "A save of that title exists. Write over it?";
$SL_delete_title = "Delete";
$SL_delete_msg = "Delete the chosen save for good?";
$SL_unreadable_save_title = "Unreadable save";
$SL_unreadable_save_msg = "This save cannot be read.";
$SL_load_refused_msg = "%file cannot be loaded: %reason. The game goes on as it was.";
$SL_old_save_title = "Old save";
$SL_old_save_msg = "This save was written by an older version of the game. Load it all the same?";
$SL_mismatched_mods_save_title = "Other modules";
$SL_mismatched_mods_save_msg = "This save was written with other game modules and cannot be loaded.";

// A text-box line said during a conversation, under the part's text.
$DS_textbox_line_format = "<color:c0b080>%s</color>";

// ---- The hints of the character values ---------------------------------
// A skill's hint: what it is for, the skills it draws on, the level and what
// the level gives now and at the next level (<value> is the skill's value).
// The breakdowns: each tag word of a layout is replaced by its number,
// green when it helps and red when it hurts.
$char_scr_hl_green = "<color:78dc78>";
$char_scr_hl_red = "<color:f0503c>";
$char_scr_tip0 = "Daggers: quick, light blades that find the gaps in armour.";
$char_scr_tip1 = "Swords: the balanced blades of soldiers and guards.";
$char_scr_tip2 = "Axes: heavy blows that break shields and bones.";
$char_scr_tip3 = "Hammers and maces: crushing blows that shake the armoured.";
$char_scr_tip4 = "Spears: they keep a foe at a distance and stop a rush.";
$char_scr_tip5 = "Bows: shots from afar, quick to draw again.";
$char_scr_tip6 = "Crossbows: slow to load, hard to stop.";
$char_scr_tip7 = "Throwing: knives, flasks and nets sent by hand.";
$char_scr_tip8 = "Dodge: stepping out of the way of a blow.";
$char_scr_tip9 = "Block: catching a blow on the shield.";
$char_scr_tip10 = "Critical strike: blows that land where they hurt most.";
$char_scr_tip11 = "Crafting: forging, mending and taking things apart.";
$char_scr_tip12 = "Alchemy: brewing potions from what the land gives.";
$char_scr_synergy = "Practice with <skill> also trains: ";
$char_scr_synergy_value = "<skill> (+<value>)";
$char_scr_synergy_color = "<color:d8c890>";
$char_scr_skill_level = "Level: ";
$char_scr_levelNames = "Untrained\tNovice\tApprentice\tAdept\tJourneyman\tSkilled\tExpert\tVeteran\tMaster\tGrand master";
for (%skill = 0; %skill < 13; %skill++)
   for (%level = 1; %level <= 10; %level++)
      setVariable("$char_scr_skill" @ %skill @ "_level" @ %level, getField($char_scr_levelNames, %level - 1));
$char_scr_abilities = "Gives: ";
$char_scr_abilities_color = "<color:78dc78>";
$char_scr_next_lvl_abilities = "At the next level: ";
$char_scr_next_lvl_abilities_color = "<color:d8c890>";
for (%skill = 0; %skill < 8; %skill++)
   setVariable("$char_scr_skill" @ %skill @ "_abilities", "+<value> to hit with the weapon.<spop>");
$char_scr_skill8_abilities = "+<value> to dodging.<spop>";
$char_scr_skill9_abilities = "+<value> to blocking.<spop>";
$char_scr_skill10_abilities = "+<value> to the critical chance.<spop>";
$char_scr_defense_type = "Defends by: ";
$char_scr_defense_stat = "Helped by: ";
$char_scr_attack_type = "Fights with: ";
$char_scr_attack_stat = "Helped by: ";
$char_scr_attack_breakdown = "Skill and stat SKL, weapon WPN";
$char_scr_attack_tags = "SKL WPN";
$char_scr_attack_positive_is_good = "1 1";
$char_scr_defense_breakdown = "Skill and stat SKL, armour in the way ARM";
$char_scr_defense_tags = "SKL ARM";
$char_scr_defense_positive_is_good = "1 0";
$char_scr_CS_breakdown = "Training TRN, weapon WPN";
$char_scr_CS_tags = "TRN WPN";
$char_scr_CS_positive_is_good = "1 1";
$char_scr_THC_breakdown = "The chance to hit sets this against the foe's defence.";
$char_scr_CSC_breakdown = "A foe's armour and toughness take from it.";
// The inventory's protection breakdowns.
$inv_scr_cs_defense_breakdown = "Toughness NAT, armour BDY, shield SHD, helmet HLM";
$inv_scr_cs_defense_tags = "NAT BDY SHD HLM";
$inv_scr_cs_defense_positive_is_good = "1 1 1 1";
$inv_scr_armor_dr_breakdown = "Body BDY, head HLM";
$inv_scr_armor_dr_tags = "BDY HLM";
$inv_scr_armor_dr_positive_is_good = "1 1";
