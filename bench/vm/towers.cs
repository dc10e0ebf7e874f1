// The towers of Hanoi with disks as linked ScriptObjects on three piles
// (towers.lua): 13 disks moved from the first pile to the second, 80 times
// over; a move that would put a disk on a smaller one is refused. Prints
// the moves. The argument is the number of disks.
function pushDisk(%disk, %pile)
{
   %top = $pile[%pile];
   // A refused move prints its error line: the output is wrong.
   if (%top && %disk.size >= %top.size)
   {
      error("cannot put a big disk on a smaller one");
      return;
   }
   %disk.next = %top;
   $pile[%pile] = %disk;
}

function popDiskFrom(%pile)
{
   %top = $pile[%pile];
   if (!%top)
   {
      error("attempting to remove a disk from an empty pile");
      return 0;
   }
   $pile[%pile] = %top.next;
   %top.next = 0;
   return %top;
}

function moveTopDisk(%from, %to)
{
   pushDisk(popDiskFrom(%from), %to);
   $moves++;
}

function moveDisks(%disks, %from, %to)
{
   if (%disks == 1)
      moveTopDisk(%from, %to);
   else
   {
      %other = 3 - %from - %to;
      moveDisks(%disks - 1, %from, %other);
      moveTopDisk(%from, %to);
      moveDisks(%disks - 1, %other, %to);
   }
}

function towers(%disks)
{
   for (%pile = 0; %pile < 3; %pile++)
      $pile[%pile] = 0;
   for (%size = %disks; %size >= 1; %size--)
      pushDisk(new ScriptObject() { size = %size; }, 0);
   moveDisks(%disks, 0, 1);
   // All the disks are on the second pile now.
   while ($pile[1])
      popDiskFrom(1).delete();
}

$moves = 0;
%disks = $Game::argc > 2 ? $Game::argv2 : 13;
for (%run = 1; %run <= 80; %run++)
   towers(%disks);
echo($moves);
