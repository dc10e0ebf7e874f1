// The game's texts in English, gathered into the string collections the
// code reads by name.

$CursorHint0 = "Move";
$CursorHint1 = "Attack";
$CursorHint2 = "Talk";
$CursorHint3 = "Open";
loadStringCollection("Cursor Hints", "CursorHint");
