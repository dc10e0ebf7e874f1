// The benchmarks game's fannkuch-redux for n = 9 (fannkuch.lua): every
// permutation of 0..n-1 in the order of the counting method, each flipped
// (its first k + 1 elements reversed, k its first element) until 0 comes
// first; prints the checksum (the flip counts added for even permutations
// and taken away for odd ones) and the most flips. The permutations are
// local arrays. The argument is n.
function fannkuch(%n)
{
   for (%i = 0; %i < %n; %i++)
      %perm1[%i] = %i;
   %maxFlips = 0;
   %checksum = 0;
   %permCount = 0;
   %r = %n;
   while (true)
   {
      while (%r != 1)
      {
         %count[%r - 1] = %r;
         %r--;
      }
      for (%i = 0; %i < %n; %i++)
         %perm[%i] = %perm1[%i];
      %flips = 0;
      %k = %perm[0];
      while (%k != 0)
      {
         %i = 0;
         %j = %k;
         while (%i < %j)
         {
            %t = %perm[%i];
            %perm[%i] = %perm[%j];
            %perm[%j] = %t;
            %i++;
            %j--;
         }
         %flips++;
         %k = %perm[0];
      }
      if (%flips > %maxFlips)
         %maxFlips = %flips;
      if (%permCount % 2 == 0)
         %checksum += %flips;
      else
         %checksum -= %flips;
      // The next permutation: rotate the first r + 1 elements while their
      // counter runs out.
      while (true)
      {
         if (%r == %n)
         {
            echo(%checksum);
            echo("Pfannkuchen(" @ %n @ ") = " @ %maxFlips);
            return;
         }
         %first = %perm1[0];
         for (%i = 0; %i < %r; %i++)
            %perm1[%i] = %perm1[%i + 1];
         %perm1[%r] = %first;
         %count[%r]--;
         if (%count[%r] > 0)
            break;
         %r++;
      }
      %permCount++;
   }
}

fannkuch($Game::argc > 2 ? $Game::argv2 : 9);
