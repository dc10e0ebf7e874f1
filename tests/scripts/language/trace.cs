// Traced lines are set in by three spaces per active call.
function inner(%x) { echo("inner ", %x); return %x * 2; }
function outer(%x) { return inner(%x + 1) + 1; }
function Thing::act(%this) { return outer(%this); }
trace(true);
echo("result ", outer(1));
echo("method ", Thing::act(5));
trace(false);
echo("untraced ", outer(1));
