// The game's crypt play script, with its player character struck down in
// the first turn of the guard room's fight: the fight is tried again from
// the quick save.
exec("scripts/cryptPlay.cs");

function cryptPlayTriesAgainWatch()
{
   if (isInCombat() && isAlive(1) && !PG_PlacementText.isVisible())
   {
      echo("again the leader is struck down");
      dlgKillCharacter(1);
      return;
   }
   schedule(100, 0, cryptPlayTriesAgainWatch);
}
schedule(100, 0, cryptPlayTriesAgainWatch);
