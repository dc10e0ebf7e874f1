// Parameters reached by slot, by name and by built name, in every kind of call.
function byEval(%a, %b) { eval("%r = %a @ \"-\" @ %b;"); return %r; }
echo("eval ", byEval("x", 7));
function byBuiltName(%p0, %p1, %p2) { %i = 2; return %p[%i] @ "," @ %p[%i - 1] @ "," @ %p[0]; }
echo("built ", byBuiltName("zero", "one", "two"));
function twice(%a, %a) { return %a; }
echo("twice ", twice(1, 2), " ", twice(3));
function many(%a, %b, %c, %d, %e, %f, %g, %h, %i, %j, %k)
{
   %x = %k;
   return %a + %b + %c + %d + %e + %f + %g + %h + %i + %j + %x SPC %j @ %k;
}
echo("many ", many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), " ", many(1, 2));
function storeAndRead(%n) { %n = %n * 2; %v[%n] = "at" @ %n; return %v[%n] SPC %n; }
echo("store ", storeAndRead(4), " ", storeAndRead("2.5"));
function depth(%n, %acc)
{
   if (%n <= 0)
      return %acc;
   eval("%acc = %acc @ %n;");
   return depth(%n - 1, %acc);
}
echo("depth ", depth(5, "d"));
function emptyArgs(%a, %b) { return "[" @ %a @ "][" @ %b @ "]"; }
echo("empty ", emptyArgs(), " ", emptyArgs("", "b"));
function numbers(%a, %b) { return %a SPC %b SPC (%a + %b) SPC (%a @ %b); }
echo("numbers ", numbers(1.5, 2), " ", numbers("0x10", "1e3"));
function Thing::describe(%this, %what) { return %this.label @ ":" @ %what @ ":" @ %this; }
%obj = new ScriptObject(ParamThing) { class = "Thing"; label = "lbl"; };
echo("method ", %obj.describe("w") $= ("lbl:w:" @ %obj));
%obj.delete();
