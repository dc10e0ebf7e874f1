new SimSet(PmSet) {
   new ScriptObject(PmMemberA) {
      pmKept = "a";
   };
   new ScriptObject(PmMemberB) {
      pmKept = "b";
   };
};
