// The benchmarks game's fasta for n = 75,000 (fasta.lua): 2n characters of
// the ALU sequence repeated, 3n drawn at random from the IUB codes'
// frequencies and 5n from Homo sapiens', in lines of 60 made from single
// characters. Rather than the lines themselves, prints each section's line
// count and last line and how often the random sections drew a, c, g and t.
// The frequency tables are global arrays. The argument is n.
$alu = "GGCCGGGCGCGGTGGCTCACGCCTGTAATCCCAGCACTTTGGGAGGCCGAGGCGGGCGGATCACCTGAGG" @
       "TCAGGAGTTCGAGACCAGCCTGGCCAACATGGTGAAACCCCGTCTCTACTAAAAATACAAAAATTAGCCGG" @
       "GCGTGGTGGCGCGCGCCTGTAATCCCAGCTACTCGGGAGGCTGAGGCAGGAGAATCGCTTGAACCCGGGAG" @
       "GCGGAGGTTGCAGTGAGCCGAGATCGCGCCACTGCACTCCAGCCTGGGCGACAGAGCGAGACTCCGTCTCAAAAA";
$lineLength = 60;

// Appends a symbol and its frequency to a table.
function addSymbol(%table, %symbol, %probability)
{
   %k = $size[%table] + 0;
   $symbol[%table, %k] = %symbol;
   $probability[%table, %k] = %probability;
   $size[%table] = %k + 1;
}

addSymbol("iub", "a", 0.27);
addSymbol("iub", "c", 0.12);
addSymbol("iub", "g", 0.12);
addSymbol("iub", "t", 0.27);
addSymbol("iub", "B", 0.02);
addSymbol("iub", "D", 0.02);
addSymbol("iub", "H", 0.02);
addSymbol("iub", "K", 0.02);
addSymbol("iub", "M", 0.02);
addSymbol("iub", "N", 0.02);
addSymbol("iub", "R", 0.02);
addSymbol("iub", "S", 0.02);
addSymbol("iub", "V", 0.02);
addSymbol("iub", "W", 0.02);
addSymbol("iub", "Y", 0.02);
addSymbol("homo", "a", 0.3029549426680);
addSymbol("homo", "c", 0.1979883004921);
addSymbol("homo", "g", 0.1975473066391);
addSymbol("homo", "t", 0.3015094502008);

$last = 42;
function fastaRandom(%max)
{
   $last = ($last * 3877 + 29573) % 139968;
   return %max * $last / 139968;
}

function repeatFasta(%name, %s, %n)
{
   %s2 = %s @ %s;
   %length = strlen(%s);
   %pos = 0;
   %lines = 0;
   while (%n > 0)
   {
      %m = %n < $lineLength ? %n : $lineLength;
      %line = getSubStr(%s2, %pos, %m);
      %pos += %m;
      if (%pos >= %length)
         %pos -= %length;
      %lines++;
      %n -= %m;
   }
   echo(%name SPC %lines SPC %line);
}

function randomFasta(%name, %table, %n)
{
   %size = $size[%table];
   %p = 0;
   for (%k = 0; %k < %size; %k++)
   {
      %p += $probability[%table, %k];
      $cumulative[%table, %k] = %p;
   }
   %lines = 0;
   while (%n > 0)
   {
      %m = %n < $lineLength ? %n : $lineLength;
      %line = "";
      for (%c = 0; %c < %m; %c++)
      {
         %r = fastaRandom(1);
         %k = 0;
         while (%k < %size - 1 && %r >= $cumulative[%table, %k])
            %k++;
         %line = %line @ $symbol[%table, %k];
         if (%k < 4)
            $drawn[%k]++;
      }
      %lines++;
      %n -= %m;
   }
   echo(%name SPC %lines SPC %line);
}

%n = $Game::argc > 2 ? $Game::argv2 : 75000;
repeatFasta("ONE", $alu, 2 * %n);
randomFasta("TWO", "iub", 3 * %n);
randomFasta("THREE", "homo", 5 * %n);
echo("acgt" SPC $drawn[0] SPC $drawn[1] SPC $drawn[2] SPC $drawn[3]);
