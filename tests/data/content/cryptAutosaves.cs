// Reports where every character of the crypt stands as the level-start
// autosave is written, starts the guard room's fight (whose autosave is
// written as it starts) and reports again once the fight placed the party.
$Game::frames = 1000000000;
// Each frame moves the game on by one server tick, twice the frame count's
// usual step: the waits below are game time, met in half the frames.
$Game::frameMs = 32;

// Each character's server unit and client ghost, and the server unit's tile.
function cryptUnits()
{
   %state = "";
   foreach$ (%id in "1 102 103 104 105 106 107 108 109 110 111")
   {
      %server = "sc" @ %id;
      %tile = isObject(%server) ? strreplace(worldToGridCoord(%server.getPosition()), " ", ",") : "none";
      %state = %state @ " " @ %id @ "@" @ %tile;
   }
   return %state;
}

function cryptGhosts()
{
   %state = "";
   foreach$ (%id in "1 102 103 104 105 106 107 108 109 110 111")
      %state = %state @ " " @ %id @ ":" @ isObject("cc" @ %id);
   return %state;
}

if ($cryptAutosavesOnlyFunctions $= "")
{
   echo("autosaves start" @ cryptUnits());
   dlgStartCombat(106, true, "CryptGuardRoom");
   echo("autosaves combat" @ cryptUnits());
   schedule(300, 0, quitWithStatus, 0);
}
