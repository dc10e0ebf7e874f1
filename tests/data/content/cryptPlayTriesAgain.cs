// The game's crypt play script, with its player character struck down in
// the first turn of the guard room's fight: the fight is tried again from
// the quick save. The run ends once the new fight has begun.
exec("scripts/cryptPlay.cs");

function cryptPlayTriesAgainWatch()
{
   if (isInCombat() && isAlive(1) && !PG_PlacementText.isVisible())
   {
      echo("again the leader is struck down");
      dlgKillCharacter(1);
      cryptPlayTriesAgainNewFight(0);
      return;
   }
   schedule(100, 0, cryptPlayTriesAgainWatch);
}

function cryptPlayTriesAgainNewFight(%tries)
{
   if ($cryptPlayTries == 1 && isInCombat() && isAlive(1))
   {
      echo("again in the new fight " @ isAlive(102) + isAlive(103) + isAlive(104));
      quitWithStatus(0);
      return;
   }
   if (%tries > 3000)
   {
      echo("again no new fight");
      quitWithStatus(3);
      return;
   }
   schedule(100, 0, cryptPlayTriesAgainNewFight, %tries + 1);
}
schedule(100, 0, cryptPlayTriesAgainWatch);
