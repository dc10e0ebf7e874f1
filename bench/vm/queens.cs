// The eight queens by backtracking, all 92 placements counted, 150 times
// over (queens.lua): free rows and diagonals are kept in global arrays of
// flags. The argument is the board's side.
function place(%column, %n)
{
   if (%column == %n)
      return 1;
   %count = 0;
   for (%row = 0; %row < %n; %row++)
   {
      if ($freeRow[%row] && $freeMax[%column + %row] && $freeMin[%column - %row + %n - 1])
      {
         $freeRow[%row] = false;
         $freeMax[%column + %row] = false;
         $freeMin[%column - %row + %n - 1] = false;
         %count += place(%column + 1, %n);
         $freeRow[%row] = true;
         $freeMax[%column + %row] = true;
         $freeMin[%column - %row + %n - 1] = true;
      }
   }
   return %count;
}

function queens(%n)
{
   for (%i = 0; %i < %n; %i++)
      $freeRow[%i] = true;
   for (%i = 0; %i <= 2 * %n - 2; %i++)
   {
      $freeMax[%i] = true;
      $freeMin[%i] = true;
   }
   return place(0, %n);
}

function main(%n)
{
   %solutions = 0;
   for (%run = 1; %run <= 150; %run++)
      %solutions += queens(%n);
   echo(%solutions);
}

main($Game::argc > 2 ? $Game::argv2 : 8);
