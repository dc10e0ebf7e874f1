// Loops, switches and word iteration.
for (%i = 0; %i < 5; %i++) { if (%i == 1) continue; if (%i == 4) break; %s = %s @ %i; }
echo("for ", %s);
%n = 3; while (%n > 0) { %w = %w @ %n; %n--; }
echo("while ", %w);
for (%i = 0; %i < 4; %i++)
{
   switch (%i)
   {
      case 0: echo("zero");
      case 1 or 2: echo("one or two ", %i);
      default: echo("other ", %i);
   }
}
foreach$ (%word in "red  green blue ") echo("word [", %word, "]");
foreach$ (%word in "") echo("never");
switch$ ("Beta") { case "alpha": echo("a"); case "beta" or "gamma": echo("b or g"); default: echo("none"); }
function firstMatch(%list, %want)
{
   foreach$ (%a in %list)
      foreach$ (%b in %list)
         if (%a @ %b $= %want)
            return %a @ "+" @ %b;
   return "none";
}
echo(firstMatch("x y z", "zy"), " ", firstMatch("p q", "pp"), " ", firstMatch("a", "b"));
%outer = "";
foreach$ (%a in "1 2") { foreach$ (%b in "3 4") { if (%b $= "4") break; %outer = %outer @ %a @ %b; } }
echo("nested ", %outer);
