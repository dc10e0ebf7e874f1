// The character debug commands of a game without characters: every forced
// outcome names the missing character, and nobody may be controlled or wait.
setNextRoll(99, 5);
setNextCritical(99, "0.5");
setCombatPerTargetPriority(99, 3, 7);
echo(charIsControllable(99));
echo(isWaitCmdAllowed());
