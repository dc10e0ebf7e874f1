// Declarations spread over a file, nested, bodyless and sharing lines.
new ScriptObject(PmSpreadA) {
   pmValue = "a";
};
new ScriptObject(PmSpreadB);
new SimGroup(PmSpreadGroup) {
   new ScriptObject(PmSpreadG1) {
      pmValue = "g1";
   };
   new SimGroup(PmSpreadInner) {
      new ScriptObject(PmSpreadI1) { pmValue = "i1"; };
      new ScriptObject(PmSpreadI2);
   };
   new ScriptObject(PmSpreadG2) {
      pmValue = "g2";
   };
};
new ScriptObject(PmSpreadC) { pmValue = "c"; }; new ScriptObject(PmSpreadD) {
   pmValue = "d";
};
// between
new ScriptObject(PmSpreadE) {
   pmValue = "e";
};
// end
