new SimSet(PmSet) {
   new ScriptObject(PmMemberA) {
      kept = "a";
   };
   new ScriptObject(PmMemberB) {
      kept = "b";
   };
};
