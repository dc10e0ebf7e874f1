new ScriptObject(PmOldName) {
   kept = "yes";
};
$pmAnon = new ScriptObject() {
   anon = "1";
};
