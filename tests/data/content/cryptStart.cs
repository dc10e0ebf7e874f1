// Reports where the crypt's start put the party and what the map holds.
echo("play pc " @ apmsGetPcPosition());
echo("play party " @ getPcPartyCharIDs());
foreach$ (%id in getPcPartyCharIDs())
{
   %at = ("sc" @ %id).getPosition();
   echo("play member " @ %id @ " at " @ worldToGridCoord(%at));
   apmsDumpTile(getWord(%at, 0), getWord(%at, 1));
}
// The map's last tile and the first one past it.
apmsDumpTile(15.5, 15.5);
apmsDumpTile(16.5, 15.5);
// The start room's door is locked, trapped and opened by the hermit's key.
echo("play door " @ CryptStartDoor.doorLocked SPC CryptStartDoor.isTrapped SPC CryptStartDoor.keyId);
// The hall's trap shows a plate once it is found: its datablock names the
// shape (a shape that did not load would have failed the level's start).
echo("play trap shape " @ CryptHallTrap.getDataBlock().shapeFile);
// The hermit's marker names his dialogue; a name that is script text is
// refused, not run.
startConversationWithChar("hermit", "sc105");
startConversationWithChar("\");quit();(\"", "sc105");
// Level files outside the levels folder are refused.
StartLevel("levels/../x.mis");
StartLevel("../x");
// A message holding a quotation mark and a backslash, as the log shows it.
echo($msg_door_blocked);
echo("play done");
quitWithStatus(0);
