// Texts made from words and numbers, upper-cased and cut, 300,000 times
// (strings.lua): the sum of the texts' and the cuts' lengths and the last
// cut. The argument is the number of texts.
function run(%n)
{
   $word[0] = "sword";
   $word[1] = "shield";
   $word[2] = "potion";
   $word[3] = "scroll";
   $word[4] = "arrow";
   %total = 0;
   for (%i = 1; %i <= %n; %i++)
   {
      %t = "the" SPC $word[%i % 5] SPC "of" SPC %i % 1000 SPC "souls";
      %u = strupr(%t);
      %last = getSubStr(%u, 4, 1 + %i % 9);
      %total = (%total + strlen(%last) + strlen(%u)) % 1000000;
   }
   echo(%total SPC %last);
}

run($Game::argc > 2 ? $Game::argv2 : 300000);
