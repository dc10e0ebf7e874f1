// Call shapes: frames whose locals are looked up by name in some calls and
// not in others, frames reused at the same depth, results used, passed on
// and dropped.

// A frame looked up by name (eval) in the inner call only; the outer one
// still reads its own parameters and locals by slot afterwards.
function shapeInner(%a, %b) { eval("%joined = %a @ \"+\" @ %b;"); return %joined; }
function shapeOuter(%x, %y)
{
   %mine = "m" @ %x;
   %got = shapeInner(%y, %x);
   return %got SPC %mine SPC %x SPC %y;
}
echo("inner ", shapeOuter(1, "two"), " | ", shapeOuter("three", 4.5));

// The outer frame looked up by name, the inner one not.
function shapePlain(%p) { return "<" @ %p @ ">"; }
function shapeEvalOuter(%v) { %w = shapePlain(%v); eval("%w = %w @ %v;"); return %w; }
echo("outer ", shapeEvalOuter("q"), " ", shapeEvalOuter(7));

// A frame reused at the same depth after one that was looked up by name
// sees only its own variables: nothing of the earlier call survives.
function shapeLeaves(%a) { eval("%left = %a;"); return %left; }
function shapeFresh(%b) { return "[" @ %a @ "][" @ %left @ "][" @ %b @ "]"; }
function shapeBoth() { return shapeLeaves("x") SPC shapeFresh("y") SPC shapeLeaves("z") SPC shapeFresh(); }
echo("reuse ", shapeBoth());

// Recursion that looks its frame up by name on every other level.
function shapeDepth(%n)
{
   if (%n <= 0)
      return "";
   if (%n % 2)
      eval("%tag = \"e\" @ %n;");
   else
      %tag = "s" @ %n;
   return %tag @ shapeDepth(%n - 1) @ %tag;
}
echo("depth ", shapeDepth(5));

// Too few and too many arguments, of every kind.
function shapeArgs(%a, %b, %c) { return "(" @ %a @ "," @ %b @ "," @ %c @ ")"; }
%id = new ScriptObject(ShapeObject) { class = "ShapeThing"; value = 12; };
echo("args ", shapeArgs(), shapeArgs(1), shapeArgs("t", 2.25), shapeArgs(%id $= ShapeObject.getId(), -3, "u", 9, 10));

// Methods, Parent:: and namespaced calls with id, text and number arguments.
function ShapeBase::describe(%this, %v) { return "base:" @ %this.value @ ":" @ %v; }
function ShapeThing::describe(%this, %v) { return "thing(" @ Parent::describe(%this, %v * 2) @ ")"; }
linkNamespaces("ShapeThing", "ShapeBase");
linkNamespaces("ShapeBase", "ScriptObject");
echo("method ", %id.describe(5), " ", ShapeObject.describe("7"), " ", ShapeThing::describe(%id, 0.5));
echo("static ", ShapeBase::describe(ShapeObject, "s"));

// Results used as numbers, passed on as arguments and dropped.
function shapeNumber(%n) { return %n * 3; }
function shapeText(%t) { return %t @ "!"; }
function shapeUses()
{
   shapeNumber(4);
   shapeText("dropped");
   %sum = shapeNumber(2) + shapeNumber(1.5);
   %line = shapeText(shapeNumber(shapeNumber(1))) @ shapeText("a" @ shapeNumber(0.25));
   shapeNumber(5);
   return %sum SPC %line SPC shapeNumber(-1);
}
echo("uses ", shapeUses());
function shapeOnlyDrops() { shapeNumber(1); shapeText("x"); }
echo("drops [", shapeOnlyDrops(), "]");

// A method whose object goes on from call to call.
function ShapeThing::self(%this) { %this.value = %this.value + 1; return %this; }
echo("chain ", %id.self().self().self().describe(1));
%id.delete();

// Top-level code returns its last text, a dropped call result included.
function shapeFive() { return 5; }
function shapeWord() { return "word"; }
echo("last [", eval("shapeFive();"), "][", eval("shapeWord();"), "][", eval("shapeFive(); return;"), "]");

// A call's result returned as it is: whole numbers, ints, fractions, large
// and negative numbers and texts, read by the caller as text, number and int.
function shapeValue(%v) { return %v; }
function shapeHalf(%v) { return %v / 2; }
function shapeBits(%v) { return %v | 0; }
function shapePass(%f, %v) { return call(%f, %v); }
function shapeWrapValue(%v) { return shapeValue(%v); }
function shapeWrapHalf(%v) { return shapeHalf(%v); }
function shapeWrapBits(%v) { return shapeBits(%v); }
function shapeReads(%v)
{
   %t = shapeWrapHalf(%v);
   return shapeWrapHalf(%v) SPC (shapeWrapHalf(%v) + 0.25) SPC (shapeWrapBits(%v) | 1) SPC %t SPC shapeWrapValue(%v);
}
echo("wrap ", shapeReads(8), " | ", shapeReads(-3), " | ", shapeReads(2469134), " | ", shapeReads(0.5));
echo("wrap ", shapeReads("x"), " | ", shapeReads(4294967295), " | ", shapeReads(-0), " | ", shapeReads(1e6 * 2));
echo("wrap ", shapeWrapValue(shapeWrapBits(7)), " ", shapePass("shapeWrapHalf", 5), " ", shapeWrapValue() $= "");

// A call's text returned as it is, through several levels, long and short,
// joined, compared and read as a number by the callers.
function shapeWord2(%w) { return "<" @ %w @ ">"; }
function shapeWrapWord(%w) { return shapeWord2(%w); }
function shapeWrapTwice(%w) { return shapeWrapWord(%w @ %w); }
function shapeLong(%n) { %t = ""; for (%i = 0; %i < %n; %i++) %t = %t @ "abcdefghij"; return %t; }
function shapeWrapLong(%n) { return shapeLong(%n); }
function shapeTexts()
{
   %long = shapeWrapLong(40);
   return shapeWrapWord("a") @ shapeWrapTwice("b") SPC (shapeWrapWord("c") $= "<c>") SPC strlen(%long)
          SPC strlen(shapeWrapLong(120)) SPC getSubStr(shapeWrapLong(300), 2995, 9) SPC (shapeValue("7x") + 1);
}
echo("text ", shapeTexts(), " ", shapeTexts() $= shapeTexts());
echo("text ", shapeWrapWord(shapeWrapWord(shapeWrapTwice("n"))), " [", shapeWrapWord(), "]");

// Functions that end without a value, read as text, number and truth.
function shapeVoid(%a) { %b = %a; }
function shapeEarly(%a) { if (%a) return; return "late"; }
echo("void [", shapeVoid(1), "] ", shapeVoid(2) + 1, " ", !shapeVoid(3), " [", shapeEarly(1), "][", shapeEarly(0), "] [",
     eval("shapeVoid(4);"), "]");

// Locals made by a body: found by name, by built name and as array
// elements, past the first few, across recursion and after eval made some.
function shapeLocals(%p)
{
   %r = %v[1];
   %v1 = "one";
   %a = %p + 1;
   eval("%e = %a * 10;");
   %b = %e + 1;
   return %r @ "|" @ %v[1] @ "|" @ %v1 @ "|" @ %a @ "|" @ %e @ "|" @ %b;
}
echo("locals ", shapeLocals(1), " ", shapeLocals(2));
function shapeMany(%p)
{
   %l1 = 1; %l2 = 2; %l3 = 3; %l4 = 4; %l5 = 5; %l6 = 6; %l7 = 7; %l8 = 8; %l9 = 9; %l10 = 10;
   eval("%sum = %p + %l1 + %l2 + %l3 + %l4 + %l5 + %l6 + %l7 + %l8 + %l9 + %l10;");
   for (%i = 1; %i <= 10; %i++)
      %text = %text @ %l[%i];
   return %sum SPC %text SPC %l[11] @ "!";
}
echo("many ", shapeMany(100), " ", shapeMany(-55));
function shapeRecur(%n)
{
   %mine = "r" @ %n;
   if (%n > 0)
      %below = shapeRecur(%n - 1);
   eval("%seen = %mine;");
   return %seen @ %below;
}
echo("recur ", shapeRecur(4), " ", shapeRecur(1));
function shapeElements(%n)
{
   for (%i = 0; %i < %n; %i++)
      %e[%i] = %i * %i;
   %k = %e3;
   return %e[2] SPC %e2 SPC %k SPC %e[%n];
}
echo("elements ", shapeElements(5), " ", shapeElements(2));
