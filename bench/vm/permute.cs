// All orderings of a six-element global array by recursive swaps, counting
// the calls (8,660 a time), 150 times over (permute.lua). The argument is
// the number of elements.
function swap(%i, %j)
{
   %t = $v[%i];
   $v[%i] = $v[%j];
   $v[%j] = %t;
}

function permute(%n)
{
   $count++;
   if (%n != 0)
   {
      %n1 = %n - 1;
      permute(%n1);
      for (%i = %n1; %i >= 0; %i--)
      {
         swap(%n1, %i);
         permute(%n1);
         swap(%n1, %i);
      }
   }
}

function main(%n)
{
   %total = 0;
   for (%run = 1; %run <= 150; %run++)
   {
      $count = 0;
      for (%i = 0; %i < %n; %i++)
         $v[%i] = 0;
      permute(%n);
      %total += $count;
   }
   // The total passes a million, where a number's text turns to an
   // exponent: printed whole.
   echo($count SPC mFloatLength(%total + 0, 0));
}

main($Game::argc > 2 ? $Game::argv2 : 6);
