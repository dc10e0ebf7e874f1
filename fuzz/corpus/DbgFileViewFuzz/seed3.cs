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
   return mClamp(mFloor(5 + $cs_attacker::training * 3 + $cs_attacker::weapCS_Mod + $cs_attacker::daggerPassive
                        + $cs_attacker::weapSerratedEdgeBonus), 0, 95);
}

// Portraits are the pictures of art/portraits: "m..." for men, "f..." for
// women, and those of art/portraits/user for both.
function ccsLoadPortraitsCache()
{
   for (%file = findFirstFile("art/portraits/*.png"); %file !$= ""; %file = findNextFile("art/portraits/*.png"))
      if (strstr(%file, "/user/") < 0)
         ccsLoadPortraitToCache(%file, false);
   for (%file = findFirstFile("art/portraits/user/*.png"); %file !$= ""; %file = findNextFile("art/portraits/user/*.png"))
      ccsLoadPortraitToCache(%file, true);
}

// Creation is over; the starting district follows.
function CcsDone()
{
   echo("Vorlith - the character is made: " @ $ccs_level);
}

// The character screens name a district by its mission file.
function switchMission(%mission)
{
   return StartLevel("levels/" @ fileName(%mission));
}
