// The game's texts in English, gathered into the string collections the
// code reads by name.

$CursorHint0 = "Move";
$CursorHint1 = "Attack";
$CursorHint2 = "Talk";
$CursorHint3 = "Open";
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
$msg_door_lockpick_combat = "There is no time to pick a lock in combat.";
$msg_door_lockpick_failure = "The door's lock does not give.";
$msg_door_lockpick_success = "The door's lock clicks open.";
$msg_door_unlocked_key = "The key turns and the door opens.";
$door_locked_key_needed = "The door is locked. It needs its key.";
$door_locked_barred = "The door is barred from the other side.";
$msg_no_ammo = "No ammunition left.";
$msg_no_ap = "Not enough action points.";
$msg_potion_equip_weapon = "Take a weapon in hand first.";
$msg_potion_no_effect = "The potion has no effect.";
$msg_sp_gained = "<sp> skill point<s!> gained.";
$msg_sp_gained_disarm = "<sp> skill point<s!> gained for disarming the trap.";
$msg_sp_gained_sneak = "<sp> skill point<s!> gained for sneaking past.";
$msg_sp_gained_steal = "<sp> skill point<s!> gained for stealing.";
$msg_trap_disarm_success = "The trap is disarmed.";
$msg_trap_discovered_per = "A trap! Sharp eyes found it.";
