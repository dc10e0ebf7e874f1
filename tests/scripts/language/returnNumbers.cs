// A variable returned as it is: its text, and the number a caller reads from it.
function giveBack(%v) { return %v; }
function asFloat(%v) { %f = %v * 1; return %f; }
function asInt(%v) { %i = %v | 0; return %i; }
function show(%label, %text, %number)
{
   echo(%label, " [", %text, "] ", %number, " ", %number * 3, " ", mFloatLength(%number, 7));
}
foreach$ (%v in "0 1 -1 7 -0 999999 1000000 -999999 1234567 0.5 -2.25 1.2345678 3.3333333 1e-7 16777217 0x10 abc")
{
   show("text " @ %v, giveBack(%v), giveBack(%v) + 0);
   show("float " @ %v, asFloat(%v), asFloat(%v) + 0);
   show("int " @ %v, asInt(%v), asInt(%v) + 0);
}
show("big int", asInt(3000000000), asInt(3000000000) + 0);
show("top int", asInt(2147483647), asInt(2147483647) + 0);
show("negative zero", asFloat(-0.0), asFloat(-0.0) + 0);
show("concat", giveBack(2) @ giveBack(3), giveBack(2) @ giveBack(3) + 1);
function nested(%n) { if (%n <= 0) return %n; %m = nested(%n - 1) + 0.5; return %m; }
show("nested", nested(3), nested(3) + 0);
function inLoop(%words) { foreach$ (%w in %words) { %n = %w * 2; return %n; } return -1; }
show("in loop", inLoop("4 5"), inLoop("4 5") + 0);
function allOnes() { %i = ~0; return %i; }
function highBit() { %i = 1 << 31; return %i; }
show("all ones", allOnes(), allOnes() + 0);
show("high bit", highBit(), highBit() + 0);
