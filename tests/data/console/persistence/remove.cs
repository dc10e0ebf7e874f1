// Two declarations; the first one goes.
new ScriptObject(PmRemoveA) {
   gone = "1";
};
new ScriptObject(PmRemoveB) {
   stays = "1";
};
