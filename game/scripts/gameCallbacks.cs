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

// The loot screen has closed and its source is put away; the game has
// nothing to add yet.
function onLootScreenClose()
{
}

// The travel controls show while the party is out of combat.
function updateButtons(%inCombat)
{
   $Game::inCombat = %inCombat;
}

// The hint line the play view shows for an effect a weapon or attack would
// bring: the effect's own name; its two values are not shown.
function getEffectCursorString(%effect, %value1, %value2)
{
   return %effect;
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
   // Met by the player, the character talks on the dialogue screen.
   if (isObject(DialogueScreen))
      apmsStartDialogueObj(%dialogue, %objectId);
}

// The exchange screens' quantity popup closes and leaves the choice as
// it was.
function apmsExchangeScreenPopupCancel()
{
   if (isObject(CountPopup))
      Canvas.popDialog(CountPopup);
   apmsSetWindowState("CountPopup", false);
}

// A trap that goes off strikes whoever set it off, and the text box says
// how hard: the levels' traps run this rather than the bare hit.
function trapStrikes(%damage)
{
   addTextboxMessage(strreplace($msg_trap_strikes, "<damage>", %damage));
   trapOnHit(%damage);
}

// The combat hint's inputs live only for one refresh of the hint.
function clearCombatHintVars()
{
   deleteVariables("$thc_victim::*");
   deleteVariables("$combatHint_value_*");
}

// The cursor's to-hit hint keeps no variables of its own: the to-hit rule's
// inputs are deleted by the code that publishes them.
function clearCursorThcHintVars()
{
}

// Keeps the combat hint box inside the HUD, whatever the screen size.
function PG_checkHintPos()
{
   if (!isObject(PG_CombatHint))
      return;
   %parent = PG_CombatHint.getParent();
   if (!isObject(%parent))
      return;
   %room = %parent.getExtent();
   %size = PG_CombatHint.getExtent();
   %pos = PG_CombatHint.getPosition();
   %x = mClamp(getWord(%pos, 0), 0, getMax(0, getWord(%room, 0) - getWord(%size, 0)));
   %y = mClamp(getWord(%pos, 1), 0, getMax(0, getWord(%room, 1) - getWord(%size, 1)));
   PG_CombatHint.setPosition(%x, %y);
}

// The character view's camera backs off with the model's size so the whole
// body shows, looking slightly down at it.
function InvScreenRefreshCharViewCamera(%radius)
{
   if (isObject(invCharView))
      invCharView.setCamera(-10, 0, 200, getMax(1, %radius * 2.5));
}

// The dialogue screen's callbacks. While a conversation lasts the number
// keys choose its answers; the game draws no fade between parts yet, so a
// part that asks for one shows at once.
function onDialogueStart()
{
   dialogueKeys.push();
}

function onDialogueFinish()
{
   dialogueKeys.pop();
}

// The answer of a shown row, by its place on the screen counted from 0: it
// runs what a click on the row runs.
function dialogueChooseRow(%row)
{
   %answer = "DS_answ_" @ %row;
   if (isObject(%answer) && %answer.isVisible() && %answer.isActive() && %answer.command !$= "")
      eval(%answer.command);
}

if (isObject(dialogueKeys))
   dialogueKeys.delete();
new ActionMap(dialogueKeys);
for (%key = 1; %key <= 10; %key++)
   dialogueKeys.bindCmd(keyboard, %key % 10, "", "dialogueChooseRow(" @ (%key - 1) @ ");");

function fadeToDlgPart(%partId, %kind)
{
   dlgLoadPartAfterFade(%partId);
}

function arrangeDlgControls()
{
}
