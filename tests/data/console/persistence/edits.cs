// Edited in place; this comment stays.
$pmEditsRan = 1;
new ScriptObject(PmEditA) {
   internalName = 5;
   label = "old";   // a note after the value
   count = 5;
   mood = "calm";
};

/* A block comment
   over two lines. */
new ScriptObject(PmEditB) {
   internalName = "first";
   kept = "same";
};
function pmEditsUntouched() { return 1; }
