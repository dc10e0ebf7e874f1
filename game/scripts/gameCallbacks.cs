// The functions and methods the game's code calls by name.

// Makes a server projectile of the datablock flying from start to target;
// returns its id, 0 when the datablock is not a projectile's.
function createProjectile(%start, %target, %shooter, %datablock)
{
   if (!isObject(%datablock) || !%datablock.isMemberOfClass("ProjectileData"))
   {
      error("createProjectile - no projectile datablock '" @ %datablock @ "'");
      return 0;
   }
   %projectile = new Projectile()
   {
      dataBlock = %datablock;
      initialPosition = %start;
      targetPosition = %target;
      sourceObject = %shooter;
   };
   if (isObject(MissionCleanup))
      MissionCleanup.add(%projectile);
   return %projectile;
}

// The travel controls show while the party is out of combat.
function updateButtons(%inCombat)
{
   $Game::inCombat = %inCombat;
}

// The sun stays where the level put it, whichever way the camera turns.
function CameraKRN::updateSunSettings(%this)
{
}

// A projectile that hits something ends there.
function ProjectileData::onCollision(%this, %projectile, %object, %fade, %position, %normal)
{
}

// How many tiles a character sees, by its perception; every body sees alike.
function getSightDist(%perception, %skinPrefix)
{
   return 4 + %perception;
}

// A character with a dialogue was spoken to: the conversation is noted for
// the dialogue screen. The name comes from the level's marker; one that is
// not a plain name is refused, never pasted into a statement.
function startConversationWithChar(%dialogue, %objectId)
{
   if (!isObject(%objectId) || strlen(%dialogue) == 0 || stripChars(%dialogue, "\"\\();{}$%") !$= %dialogue)
   {
      error("startConversationWithChar - refused the dialogue '" @ %dialogue @ "' of " @ %objectId);
      return;
   }
   $Game::conversationName = %dialogue;
   $Game::conversationWith = %objectId;
   echo("Vorlith - conversation " @ %dialogue @ " with " @ %objectId);
}

// Questions and notices of the game's code go to the platform's message
// box, which answers by itself in a run without a person.
function MessageBoxOK(%title, %text)
{
   messageBox(%title, %text, "Ok", "Information");
}

// The commands are statements the game's own code wrote; OK (answer 1)
// is the yes.
function MessageBoxYesNo(%title, %text, %yesCommand, %noCommand)
{
   if (messageBox(%title, %text, "OkCancel", "Question") == 1)
      eval(%yesCommand);
   else
      eval(%noCommand);
}
