// Two declarations; the first one goes.
new ScriptObject(PmRemoveA) {
   pmGone = "1";
};
new ScriptObject(PmRemoveB) {
   pmStays = "1";
};
