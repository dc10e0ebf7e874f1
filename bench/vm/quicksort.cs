// 60,000 pseudo-random numbers in a global array sorted by a recursive
// quicksort (the middle element as pivot), three times over with different
// numbers; then a check that each run is in order and a checksum of the
// sorted numbers (quicksort.lua). The argument is the count.
function quicksort(%lo, %hi)
{
   %i = %lo;
   %j = %hi;
   %pivot = $a[mFloor((%lo + %hi) / 2)];
   while (%i <= %j)
   {
      while ($a[%i] < %pivot)
         %i++;
      while ($a[%j] > %pivot)
         %j--;
      if (%i <= %j)
      {
         %t = $a[%i];
         $a[%i] = $a[%j];
         $a[%j] = %t;
         %i++;
         %j--;
      }
   }
   if (%lo < %j)
      quicksort(%lo, %j);
   if (%i < %hi)
      quicksort(%i, %hi);
}

function main(%n)
{
   %seed = 42;
   %sorted = 0;
   %check = 0;
   for (%run = 1; %run <= 3; %run++)
   {
      for (%k = 1; %k <= %n; %k++)
      {
         %seed = (%seed * 1309 + 13849) % 65536;
         $a[%k] = (%seed * 7 + %k) % 100000;
      }
      quicksort(1, %n);
      %inOrder = 1;
      for (%k = 2; %k <= %n; %k++)
      {
         if ($a[%k - 1] > $a[%k])
            %inOrder = 0;
      }
      %sorted += %inOrder;
      for (%k = 1; %k <= %n; %k += 97)
         %check = (%check * 31 + $a[%k]) % 1000003;
   }
   echo(%sorted SPC %check);
}

main($Game::argc > 2 ? $Game::argv2 : 60000);
