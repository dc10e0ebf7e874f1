// Takeuchi's function on linked lists (list.lua): tail(x, y, z) of lists of
// 15, 10 and 6 elements, compared by walking them; 180 times over. The
// elements are ScriptObjects. Prints the length of the list it gives. The
// argument is the longest list's length.
function makeList(%length)
{
   if (%length == 0)
      return 0;
   return new ScriptObject() { value = %length; next = makeList(%length - 1); };
}

function deleteList(%list)
{
   while (%list)
   {
      %next = %list.next;
      %list.delete();
      %list = %next;
   }
}

function isShorterThan(%x, %y)
{
   while (%y)
   {
      if (!%x)
         return true;
      %x = %x.next;
      %y = %y.next;
   }
   return false;
}

function tail(%x, %y, %z)
{
   if (isShorterThan(%y, %x))
      return tail(tail(%x.next, %y, %z), tail(%y.next, %z, %x), tail(%z.next, %x, %y));
   return %z;
}

function length(%list)
{
   %n = 0;
   while (%list)
   {
      %n++;
      %list = %list.next;
   }
   return %n;
}

function main(%longest)
{
   for (%run = 1; %run <= 180; %run++)
   {
      %x = makeList(%longest);
      %y = makeList(mFloor(%longest * 2 / 3));
      %z = makeList(mFloor(%longest * 2 / 5));
      %result = length(tail(%x, %y, %z));
      deleteList(%x);
      deleteList(%y);
      deleteList(%z);
   }
   echo(%result);
}

main($Game::argc > 2 ? $Game::argv2 : 15);
