// A number returned to a caller that reads it as a number: the same value,
// held in single precision, as the caller would read from the returned text.
function third(%x) { return %x / 3; }
function big(%x) { return %x * 1000003; }
function tiny(%x) { return %x / 1e9; }
echo("third ", third(1) + 0, " ", mFloatLength(third(1) * 3, 9), " ", third(1) @ "");
echo("big ", big(16777) + 0, " ", mFloatLength(big(16777) + 1, 1));
echo("tiny ", tiny(3) + 0, " ", tiny(3) * 1e9);
echo("negative zero ", third(-0.0) + 0, " ", third(-0.0) @ "");

// The callee runs calls that return texts before its own number.
function inner(%x) { return %x * 0.5; }
function outer(%x) { %t = inner(%x) @ "!"; return strlen(%t) + inner(%x); }
echo("outer ", outer(3) + 0, " ", outer(3) @ "");

// A return from inside iterations closes them first.
function firstTimesTwo(%words) { foreach$ (%w in %words) return %w * 2; return -1; }
function sumUntil(%words, %stop)
{
   %s = 0;
   foreach$ (%w in %words) { if (%w $= %stop) return %s + 0.25; %s += %w; }
   return %s;
}
echo("first ", firstTimesTwo("21 5") + 1, " ", sumUntil("1 2 3 x 4", "x") * 2, " ", sumUntil("1 2", "x") + 0);

// Through an engine function calling back into script.
function viaCall(%x) { return call("third", %x) + 1; }
echo("via call ", viaCall(6) + 0, " ", call("viaCall", 9) + 0);

// A function without a return, and one returning a text, read as numbers.
function nothing(%x) { %y = %x; }
function word(%x) { return "12abc"; }
echo("nothing [", nothing(1) + 0, "] word ", word(1) + 1);

// Recursion reads every return as a number.
function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }
echo("fib ", fib(20) + 0);

// Traced calls show the returned value as a text.
trace(true);
echo("traced ", third(3) + 1, " ", outer(1) * 2);
trace(false);
echo("untraced ", third(3) + 1);
