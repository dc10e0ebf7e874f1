// A 60 x 60 matrix product of whole numbers in two-index global arrays,
// computed 20 times over into one result matrix (matrix.lua); prints a
// checksum of the result. The argument is the matrices' side.
function run(%n)
{
   for (%i = 1; %i <= %n; %i++)
   {
      for (%j = 1; %j <= %n; %j++)
      {
         $a[%i, %j] = (%i * 3 + %j) % 10;
         $b[%i, %j] = (%i + %j * 7) % 10;
      }
   }
   for (%run = 1; %run <= 20; %run++)
   {
      for (%i = 1; %i <= %n; %i++)
      {
         for (%j = 1; %j <= %n; %j++)
         {
            %s = 0;
            for (%k = 1; %k <= %n; %k++)
               %s += $a[%i, %k] * $b[%k, %j];
            $c[%i, %j] = %s;
         }
      }
   }
   %check = 0;
   for (%i = 1; %i <= %n; %i++)
   {
      for (%j = 1; %j <= %n; %j++)
         %check = (%check * 7 + $c[%i, %j]) % 1000003;
   }
   echo($c[%n, %n] SPC %check);
}

run($Game::argc > 2 ? $Game::argv2 : 60);
