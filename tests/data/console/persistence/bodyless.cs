new ScriptObject(PmBare);
// after
