// The benchmarks game's spectral-norm: ten rounds of the power method on
// the infinite matrix A(i, j) = 1 / ((i + j)(i + j + 1) / 2 + i + 1), cut to
// 250 x 250 (spectralnorm.lua); prints the estimate of its spectral norm.
// The vectors are global arrays named by their texts. The argument is the
// side.
function A(%i, %j)
{
   %ij = %i + %j;
   return 1.0 / (%ij * (%ij + 1) / 2 + %i + 1);
}

function multiplyAv(%n, %v, %av)
{
   for (%i = 0; %i < %n; %i++)
   {
      %sum = 0;
      for (%j = 0; %j < %n; %j++)
         %sum += A(%i, %j) * $vector[%v, %j];
      $vector[%av, %i] = %sum;
   }
}

function multiplyAtv(%n, %v, %atv)
{
   for (%i = 0; %i < %n; %i++)
   {
      %sum = 0;
      for (%j = 0; %j < %n; %j++)
         %sum += A(%j, %i) * $vector[%v, %j];
      $vector[%atv, %i] = %sum;
   }
}

function multiplyAtAv(%n, %v, %atav)
{
   multiplyAv(%n, %v, "tmp");
   multiplyAtv(%n, "tmp", %atav);
}

function main(%n)
{
   for (%i = 0; %i < %n; %i++)
      $vector["u", %i] = 1;
   for (%round = 1; %round <= 10; %round++)
   {
      multiplyAtAv(%n, "u", "v");
      multiplyAtAv(%n, "v", "u");
   }
   %vBv = 0;
   %vv = 0;
   for (%i = 0; %i < %n; %i++)
   {
      %vBv += $vector["u", %i] * $vector["v", %i];
      %vv += $vector["v", %i] * $vector["v", %i];
   }
   echo(mFloatLength(mSqrt(%vBv / %vv), 9));
}

main($Game::argc > 2 ? $Game::argv2 : 250);
