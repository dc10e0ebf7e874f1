new ScriptObject(A) {
   f = 1;
   g = "x";
   new SimSet(B) { h = 2; };
};
