// The primes up to a million by the sieve of Eratosthenes in one global
// array, sieved four times over (sieve.lua). The argument is the limit.
function sieve(%n)
{
   for (%i = 2; %i <= %n; %i++)
      $flags[%i] = true;
   for (%i = 2; %i * %i <= %n; %i++)
   {
      if ($flags[%i])
      {
         for (%j = %i * %i; %j <= %n; %j += %i)
            $flags[%j] = false;
      }
   }
   %count = 0;
   for (%i = 2; %i <= %n; %i++)
   {
      if ($flags[%i])
         %count++;
   }
   return %count;
}

%n = $Game::argc > 2 ? $Game::argv2 : 1000000;
for (%pass = 1; %pass <= 4; %pass++)
   %count = sieve(%n);
echo(%count);
