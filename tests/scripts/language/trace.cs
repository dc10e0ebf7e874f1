// Traced lines are set in by three spaces per active call.
function inner(%x) { echo("inner ", %x); return %x * 2; }
function outer(%x) { return inner(%x + 1) + 1; }
function Thing::act(%this) { return outer(%this); }
trace(true);
echo("result ", outer(1));
echo("method ", Thing::act(5));
trace(false);
echo("untraced ", outer(1));
// Only the arguments bound to parameters are shown; a package names itself.
function pair(%a, %b) { return %a @ %b; }
package TracedPack { function pair(%a, %b) { return "p" @ %a; } };
trace(true);
pair(1, 2, 3);
pair(7);
activatePackage(TracedPack);
pair(4, 5);
deactivatePackage(TracedPack);
trace(false);
