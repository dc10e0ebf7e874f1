new ScriptObject(PmOldName) {
   pmKept = "yes";
};
$pmAnon = new ScriptObject() {
   pmAnonField = "1";
};
