// Havlak's loop finder on a control-flow graph built as in the loop
// recognition benchmark (havlak.lua): 2 trees of 10 nests of 10 base loops
// (a diamond, a straight block and a second diamond, looping three ways),
// found 20 times over. Numbers the blocks depth first (on a stack of its
// own, as the graph is deeper than calls may nest), sorts back edges from
// others, and folds each loop's blocks into its header with union-find.
// Prints the loops found, the deepest nesting and the blocks. The graph
// and the finder's tables are global arrays indexed by block and depth-
// first number; the loops are ScriptObjects. The argument is the number of
// base loops in a nest.
$unvisited = -1;
$nonHeader = 1;
$reducible = 2;
$self = 3;
$irreducible = 4;
$dead = 5;
$maxNonBackPreds = 32 * 1024;

function createNode(%name)
{
   if (!$bbExists[%name])
   {
      $bbExists[%name] = true;
      $bbOutCount[%name] = 0;
      $bbInCount[%name] = 0;
      $blockCount++;
      if (%name >= $blockLimit)
         $blockLimit = %name + 1;
   }
}

function addEdge(%from, %to)
{
   createNode(%from);
   createNode(%to);
   $bbOut[%from, $bbOutCount[%from]] = %to;
   $bbOutCount[%from]++;
   $bbIn[%to, $bbInCount[%to]] = %from;
   $bbInCount[%to]++;
}

function buildDiamond(%start)
{
   addEdge(%start, %start + 1);
   addEdge(%start, %start + 2);
   addEdge(%start + 1, %start + 3);
   addEdge(%start + 2, %start + 3);
   return %start + 3;
}

function buildStraight(%start, %n)
{
   for (%i = 0; %i < %n; %i++)
      addEdge(%start + %i, %start + %i + 1);
   return %start + %n;
}

function buildBaseLoop(%from)
{
   %header = buildStraight(%from, 1);
   %diamond1 = buildDiamond(%header);
   %d11 = buildStraight(%diamond1, 1);
   %diamond2 = buildDiamond(%d11);
   %footer = buildStraight(%diamond2, 1);
   addEdge(%diamond2, %d11);
   addEdge(%diamond1, %header);
   addEdge(%footer, %from);
   return buildStraight(%footer, 1);
}

function buildGraph(%trees, %nests, %loops)
{
   $blockCount = 0;
   $blockLimit = 0;
   createNode(0);
   buildBaseLoop(0);
   createNode(1);
   addEdge(0, 2);
   %n = 2;
   for (%tree = 1; %tree <= %trees; %tree++)
   {
      createNode(%n + 1);
      addEdge(2, %n + 1);
      %n++;
      for (%nest = 1; %nest <= %nests; %nest++)
      {
         %top = %n;
         %n = buildStraight(%n, 1);
         for (%loop = 1; %loop <= %loops; %loop++)
            %n = buildBaseLoop(%n);
         %bottom = buildStraight(%n, 1);
         addEdge(%n, %top);
         %n = %bottom;
      }
      addEdge(%n, 1);
   }
}

// The union-find set's representative (by depth-first number), every node
// on the way pointed at it.
function findSet(%node)
{
   %count = 0;
   %root = %node;
   while (%root != $ufParent[%root])
   {
      if ($ufParent[%root] != $ufParent[$ufParent[%root]])
      {
         %path[%count] = %root;
         %count++;
      }
      %root = $ufParent[%root];
   }
   for (%i = 0; %i < %count; %i++)
      $ufParent[%path[%i]] = $ufParent[%root];
   return %root;
}

function findLoops()
{
   %size = $blockCount;
   for (%b = 0; %b < $blockLimit; %b++)
      $number[%b] = $unvisited;
   for (%w = 0; %w < %size; %w++)
   {
      $ufHasBlock[%w] = false;
      $ufLoop[%w] = 0;
      $backCount[%w] = 0;
      $nonBackCount[%w] = 0;
   }
   // Marks of set membership hold the run's stamp: no clearing between runs.
   $stamp++;
   %setMark = $stamp;

   // Depth-first numbering; $last[w] is the highest number below w.
   %stackBlock[1] = 0;
   %stackEdge[1] = 0;
   %top = 1;
   %current = 0;
   $number[0] = 0;
   $ufParent[0] = 0;
   $ufBlock[0] = 0;
   $ufHasBlock[0] = true;
   while (%top > 0)
   {
      %block = %stackBlock[%top];
      %k = %stackEdge[%top];
      if (%k < $bbOutCount[%block])
      {
         %stackEdge[%top] = %k + 1;
         %target = $bbOut[%block, %k];
         if ($number[%target] == $unvisited)
         {
            %current++;
            $number[%target] = %current;
            $ufParent[%current] = %current;
            $ufBlock[%current] = %target;
            $ufHasBlock[%current] = true;
            %top++;
            %stackBlock[%top] = %target;
            %stackEdge[%top] = 0;
         }
      }
      else
      {
         $last[$number[%block]] = %current;
         %top--;
      }
   }

   // Each block's predecessors: back edges from its descendants, others.
   for (%w = 0; %w < %size; %w++)
   {
      $header[%w] = 0;
      $kind[%w] = $nonHeader;
      if (!$ufHasBlock[%w])
      {
         $kind[%w] = $dead;
         continue;
      }
      %block = $ufBlock[%w];
      for (%k = 0; %k < $bbInCount[%block]; %k++)
      {
         %v = $number[$bbIn[%block, %k]];
         if (%v == $unvisited)
            continue;
         if (%w <= %v && %v <= $last[%w])
         {
            $back[%w, $backCount[%w]] = %v;
            $backCount[%w]++;
         }
         else if ($nonBackSet[%w, %v] != %setMark)
         {
            $nonBackSet[%w, %v] = %setMark;
            $nonBack[%w, $nonBackCount[%w]] = %v;
            $nonBackCount[%w]++;
         }
      }
   }

   // From the innermost header out, gather each loop's body.
   $loops = new SimGroup();
   %loopCount = 0;
   for (%w = %size - 1; %w >= 0; %w--)
   {
      if (!$ufHasBlock[%w])
         continue;
      $stamp++;
      %poolMark = $stamp;
      %poolSize = 0;
      for (%k = 0; %k < $backCount[%w]; %k++)
      {
         %v = $back[%w, %k];
         if (%v != %w)
         {
            %set = findSet(%v);
            if ($inPool[%set] != %poolMark)
            {
               $inPool[%set] = %poolMark;
               %pool[%poolSize] = %set;
               %poolSize++;
            }
         }
         else
            $kind[%w] = $self;
      }
      if (%poolSize > 0)
         $kind[%w] = $reducible;
      for (%first = 0; %first < %poolSize; %first++)
      {
         %x = %pool[%first];
         if ($nonBackCount[%x] > $maxNonBackPreds)
            return 0;
         for (%k = 0; %k < $nonBackCount[%x]; %k++)
         {
            %ydash = findSet($nonBack[%x, %k]);
            if (!(%w <= %ydash && %ydash <= $last[%w]))
            {
               $kind[%w] = $irreducible;
               if ($nonBackSet[%w, %ydash] != %setMark)
               {
                  $nonBackSet[%w, %ydash] = %setMark;
                  $nonBack[%w, $nonBackCount[%w]] = %ydash;
                  $nonBackCount[%w]++;
               }
            }
            else if (%ydash != %w && $inPool[%ydash] != %poolMark)
            {
               $inPool[%ydash] = %poolMark;
               %pool[%poolSize] = %ydash;
               %poolSize++;
            }
         }
      }
      if (%poolSize > 0 || $kind[%w] == $self)
      {
         %loop = new ScriptObject()
         {
            class = "SimpleLoop";
            header = $ufBlock[%w];
            reducible = $kind[%w] != $irreducible;
            blocks = 1;
            parent = 0;
         };
         $loops.add(%loop);
         %loops[%loopCount] = %loop;
         %loopCount++;
         $ufLoop[%w] = %loop;
         for (%k = 0; %k < %poolSize; %k++)
         {
            %node = %pool[%k];
            $header[%node] = %w;
            $ufParent[%node] = %w;
            if ($ufLoop[%node])
               $ufLoop[%node].parent = %loop;
            else
               %loop.blocks++;
         }
      }
   }

   // The deepest nesting: a loop's depth is one more than its parent's.
   %deepest = 0;
   %inLoops = 0;
   for (%i = 0; %i < %loopCount; %i++)
   {
      %depth = 0;
      for (%loop = %loops[%i]; %loop; %loop = %loop.parent)
         %depth++;
      if (%depth > %deepest)
         %deepest = %depth;
      %inLoops += %loops[%i].blocks;
   }
   $loops.delete();
   return %loopCount SPC %deepest SPC %inLoops;
}

%loops = $Game::argc > 2 ? $Game::argv2 : 10;
buildGraph(2, 10, %loops);
$stamp = 0;
for (%run = 1; %run <= 20; %run++)
   %found = findLoops();
echo(%found SPC $blockCount);
