// The Mandelbrot set on a 160 x 160 grid over [-2, 0.5] x [-1.25, 1.25]:
// each point iterates z = z^2 + c up to 800 times while |z| <= 2, in locals
// (mandelbrot.lua); prints the points that stayed and the sum of all
// iteration counts. The argument is the grid's side.
function mandelbrot(%size, %limit)
{
   %inside = 0;
   %total = 0;
   for (%y = 0; %y < %size; %y++)
   {
      %ci = %y * 2.5 / %size - 1.25;
      for (%x = 0; %x < %size; %x++)
      {
         %cr = %x * 2.5 / %size - 2.0;
         %zr = 0;
         %zi = 0;
         %zr2 = 0;
         %zi2 = 0;
         %i = 0;
         while (%i < %limit && %zr2 + %zi2 <= 4.0)
         {
            %zi = 2.0 * %zr * %zi + %ci;
            %zr = %zr2 - %zi2 + %cr;
            %zr2 = %zr * %zr;
            %zi2 = %zi * %zi;
            %i++;
         }
         if (%i == %limit)
            %inside++;
         %total += %i;
      }
   }
   // The sum of the counts (about 5.1 million) stays below 2^24, a whole
   // number a float holds exactly; its text would be cut to six digits.
   echo(%inside SPC mFloatLength(%total + 0, 0));
}

mandelbrot($Game::argc > 2 ? $Game::argv2 : 160, 800);
