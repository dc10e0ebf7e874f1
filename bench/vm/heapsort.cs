// A heap sort of 50,000 pseudo-random numbers in one global array, the heap
// kept by calls of a sift-down function; twice with different numbers
// (heapsort.lua). Prints whether both came out in order and a checksum of
// the sorted numbers. The argument is the count.
function siftDown(%start, %last)
{
   %root = %start;
   while (%root * 2 <= %last)
   {
      %child = %root * 2;
      if (%child < %last && $a[%child] < $a[%child + 1])
         %child++;
      if ($a[%root] < $a[%child])
      {
         %t = $a[%root];
         $a[%root] = $a[%child];
         $a[%child] = %t;
         %root = %child;
      }
      else
         return;
   }
}

function heapsort(%n)
{
   for (%start = mFloor(%n / 2); %start >= 1; %start--)
      siftDown(%start, %n);
   for (%last = %n; %last >= 2; %last--)
   {
      %t = $a[1];
      $a[1] = $a[%last];
      $a[%last] = %t;
      siftDown(1, %last - 1);
   }
}

function main(%n)
{
   %seed = 1;
   %sorted = 0;
   %check = 0;
   for (%run = 1; %run <= 2; %run++)
   {
      for (%i = 1; %i <= %n; %i++)
      {
         %seed = (%seed * 1309 + 13849) % 65536;
         $a[%i] = (%seed * 13 + %i) % 200000;
      }
      heapsort(%n);
      %inOrder = 1;
      for (%i = 2; %i <= %n; %i++)
      {
         if ($a[%i - 1] > $a[%i])
            %inOrder = 0;
      }
      %sorted += %inOrder;
      for (%i = 1; %i <= %n; %i += 101)
         %check = (%check * 31 + $a[%i]) % 1000003;
   }
   echo(%sorted SPC %check);
}

main($Game::argc > 2 ? $Game::argv2 : 50000);
