new ScriptObject(PmDeleteA);
new ScriptObject() {
   unnamed = "1";
};
new ScriptObject(PmDeleteB) {
   x = "1";
};
