new ScriptObject(PmDeleteA);
new ScriptObject() {
   pmUnnamed = "1";
};
new ScriptObject(PmDeleteB) {
   pmX = "1";
};
