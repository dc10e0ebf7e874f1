// Three fields of one ScriptObject read and written in a loop of 2,000,000
// turns (fields.lua). The argument is the number of turns.
function run(%n)
{
   %o = new ScriptObject() { a = 0; b = 0; c = 0; };
   for (%i = 1; %i <= %n; %i++)
   {
      %o.a = (%o.a + 7) % 1000;
      %o.b = (%o.b + %o.a) % 1009;
      %o.c = (%o.c * 3 + %o.b) % 10007;
   }
   echo(%o.a SPC %o.b SPC %o.c);
   %o.delete();
}

run($Game::argc > 2 ? $Game::argv2 : 2000000);
