// The preferences the game reads before anything else runs. A value already
// set (by a saved preferences file) is kept.

function setPreferenceDefault(%name, %value)
{
   if (getVariable(%name) $= "")
      setVariable(%name, %value);
}

setPreferenceDefault("$pref::KRN::characterMarkers", 2);
setPreferenceDefault("$pref::KRN::queueMarkers", 1);
setPreferenceDefault("$pref::Video::gridOpacity", 0.166);
setPreferenceDefault("$pref::Video::gridDistance", 32);
// In a fight the view glides to each member whose turn comes (0: it stays
// where the player put it).
setPreferenceDefault("$pref::Game::viewFollowsTurns", 1);
// The volume every sound of the game is played at, from 0 to 1.
setPreferenceDefault("$pref::SFX::masterVolume", 1);

// Tile grid colours, "r g b".
$grid_clrFillPass = "40 160 60";
$grid_clrLinePass = "60 200 80";
$grid_clrFillUnpass = "160 40 40";
$grid_clrLineUnpass = "200 60 60";
$grid_clrFillAttack = "200 180 40";
$grid_clrLineAttack = "230 210 60";
$grid_clrFillAreaAttack = "200 110 30";
$grid_clrLineAreaAttack = "230 140 50";
// A fight's area, when its tiles are drawn filled or outlined.
$grid_fillClrCombatSettings = "200 180 40";
$grid_borderClrCombatSettings = "230 210 60";

// A fire spreads from a centre tile to its sides and burns for a few turns.
$gridFireCentralPrefab = "art/prefabs/fireCentral.prefab";
$gridFireSidePrefab = "art/prefabs/fireSide.prefab";
$combat_napalm_duration = 3;

// The game clock counts one combat turn as this many real milliseconds.
$REALTIME_MS_PER_COMBAT_TURN = 6000;

$Qel::NewGame = 0;
$Qel::LoadedGame = 0;
$Qel::MissionSwitch = 0;
