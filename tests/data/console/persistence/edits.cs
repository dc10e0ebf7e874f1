// Edited in place; this comment stays.
$pmEditsRan = 1;
new ScriptObject(PmEditA) {
   internalName = 5;
   pmLabel = "old";   // a note after the value
   pmCount = 5;
   pmMood = "calm";
};

/* A block comment
   over two lines. */
new ScriptObject(PmEditB) {
   internalName = "first";
   pmKept = "same";
};
function pmEditsUntouched() { return 1; }
