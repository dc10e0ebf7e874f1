// A switch of six cases run 2,500,000 times on a pseudo-random number's
// remainder by six (switch.lua). The argument is the number of turns.
function run(%n)
{
   %seed = 7;
   %a = 0;
   %b = 0;
   %c = 0;
   %d = 0;
   %e = 0;
   %f = 0;
   for (%i = 1; %i <= %n; %i++)
   {
      %seed = (%seed * 1309 + 13849) % 65536;
      switch (%seed % 6)
      {
         case 0:
            %a++;
         case 1:
            %b++;
         case 2:
            %c += 2;
         case 3:
            %d = (%d + %seed) % 1000;
         case 4:
            %e++;
         default:
            %f++;
      }
   }
   echo(%a SPC %b SPC %c SPC %d SPC %e SPC %f);
}

run($Game::argc > 2 ? $Game::argv2 : 2500000);
