// What the character screens ask of the game: the skill-point budget of a
// new character, the critical rating the sheet shows, the portraits offered
// on creation and the way into the starting district.

// A new character's skill points grow with its intelligence.
function CcsGetSpCap(%intelligence)
{
   return 2 * %intelligence;
}

// The sheet's critical rating: the critical chance without a victim.
function getCriticalRating()
{
   // The parts the critical hint shows: training, and what the weapon adds.
   $cs_hint_data = (5 + $cs_attacker::training * 3) SPC ($cs_attacker::weapCS_Mod + $cs_attacker::daggerPassive
                                                          + $cs_attacker::weapSerratedEdgeBonus);
   return mClamp(mFloor(5 + $cs_attacker::training * 3 + $cs_attacker::weapCS_Mod + $cs_attacker::daggerPassive
                        + $cs_attacker::weapSerratedEdgeBonus), 0, 95);
}

// Portraits are the pictures of art/gui/portraits: "m..." for men, "f..."
// for women, and those of its folder user (a player's own) for both. The
// search takes the folders below too; the play screen's hover markers lie
// beside the portraits.
function ccsLoadPortraitsCache()
{
   %pattern = "art/gui/portraits/*.png";
   for (%file = findFirstFile(%pattern); %file !$= ""; %file = findNextFile(%pattern))
      if (strstr(fileName(%file), "hover_") != 0)
         ccsLoadPortraitToCache(%file, strstr(%file, "/portraits/user/") >= 0);
}

// Creation is over; the starting district follows, and its start is the
// game's first autosave.
function CcsDone()
{
   echo("Vorlith - the character is made: " @ $ccs_level);
   $Qel::NoAutoSave = 0;
   ccsTakeUpTheSkillsWeapon();
}

// The new character takes in hand the weapon of the weapon skill its points
// went into, from its pack or given anew; a skill the game has no weapon
// for, or points spent on none, leave it the knife it woke with. A bow
// comes with a quiver's worth of arrows.
$ccs_skill_weapon[0] = 2002;
$ccs_skill_weapon[1] = 2001;
$ccs_skill_weapon[2] = 2003;
$ccs_skill_weapon[5] = 2004;
$ccs_skill_ammo[5] = 2005;
$ccs_skill_ammo_amount = 20;
function ccsTakeUpTheSkillsWeapon()
{
   %skill = dlgGetBestWeaponSkill();
   %weapon = $ccs_skill_weapon[%skill];
   if (%weapon $= "" || dlgIsEquippedItem(%weapon))
      return;
   if (dlgGetItemsCount(%weapon) < 1)
      dlgAddItem(%weapon, 1);
   if ($ccs_skill_ammo[%skill] !$= "" && dlgGetItemsCount($ccs_skill_ammo[%skill]) < 1)
      dlgAddItem($ccs_skill_ammo[%skill], $ccs_skill_ammo_amount);
   dlgEquipItem(%weapon);
}

// The character screens name a district by its mission file; the play
// screen shows it.
function switchMission(%mission)
{
   // A game under way goes on with its party into the next district.
   if ($Qel::GameRunning)
      $Qel::MissionSwitch = 1;
   if (!StartLevel("levels/" @ fileName(%mission)))
      return false;
   showPlayScreen();
   return true;
}

// The creation screen's texts and what a new character starts with: the
// crypt, and a sword in the pack beside the knife in hand (the sword in
// hand for one whose points went into it).
$char_scr_no_sp_title = "Not enough skill points";
$char_scr_no_sp = "Your character has spent <value> skill points more than a lower intelligence allows.";
$char_scr_unspent_stat_points_msg = "Some stat points are not spent yet. Finish all the same?";
$defaultCharName1 = "Aldric";
$defaultCharName0 = "Maren";
$ccs_level = "Crypt 0";
$ccs_items_amount = 1;
$ccs_item_0 = 2001;
$ccs_item_0_amount = 1;

// New game from the title screen: the creation room, then the screen that
// makes the player character in it. Nothing of an earlier game shows: the
// name field starts empty; the creation room, where no character is made
// yet, is not saved.
function mainMenuNewGame()
{
   $Qel::NewGame = 1;
   $Qel::LoadedGame = 0;
   $Qel::NoAutoSave = 1;
   CCS_name.setText("");
   if (!switchMission("creation.mis"))
      return;
   startCcs();
   $ccsBodyFramedRadius = 0;
   ccsShowBodyWhenShown();
}

// The creation screen opens before the creation room's body of the
// character has reached the player: while the screen is open its view
// takes the body as soon as it is there (the screen holds the world's
// time: the wall clock paces the looks). The whole body shows, as on the
// inventory: the camera is placed once, when the body first shows, so a
// turn the player gives it with the mouse stays; a look that makes the
// body larger or smaller only brings the camera nearer or takes it away.
function ccsShowBodyWhenShown()
{
   if (!apmsGetWindowState("CharCreationScreen"))
      return;
   updateCcsCharView();
   %radius = CCS_CharView.getMyModelSphereRadius();
   if (%radius > 0 && %radius != $ccsBodyFramedRadius)
   {
      %distance = getMax(1, %radius * 2.5);
      if ($ccsBodyFramedRadius > 0)
         CCS_CharView.setOrbitDistance(%distance);
      else
         CCS_CharView.setCamera(-10, 0, 200, %distance);
      $ccsBodyFramedRadius = %radius;
   }
   scheduleRealTime(250, "ccsShowBodyWhenShown();");
}

// A loaded creation room is a new game again: the creation screen opens on
// its hero, and the crypt is entered and saved as from the title.
function creationResume()
{
   if (fileBase($Server::MissionFile) !$= "creation" || apmsGetWindowState("CharCreationScreen"))
      return;
   echo("Vorlith - the creation room was loaded: the creation screen opens");
   $Qel::NewGame = 1;
   $Qel::LoadedGame = 0;
   $Qel::NoAutoSave = 0;
   startCcs();
   $ccsBodyFramedRadius = 0;
   ccsShowBodyWhenShown();
}

function mainMenuLoadGame()
{
   apmsToggleSaveLoadScreen();
}

// Leaving creation leaves the game for the title screen.
function creationCancel()
{
   apmsCcsCancel();
   moveMap.pop();
   Canvas.setContent(MainMenuGui);
}
