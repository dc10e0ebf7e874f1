// The Takeuchi function, tak(24, 16, 8), by recursive calls, twice
// (tak.lua). The argument is x; y and z are two thirds and a third of it.
function tak(%x, %y, %z)
{
   if (%y >= %x)
      return %z;
   return tak(tak(%x - 1, %y, %z), tak(%y - 1, %z, %x), tak(%z - 1, %x, %y));
}

%x = $Game::argc > 2 ? $Game::argv2 : 24;
for (%run = 1; %run <= 2; %run++)
   %result = tak(%x, %x * 2 / 3, %x / 3);
echo(%result);
