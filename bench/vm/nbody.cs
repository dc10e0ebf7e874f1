// The benchmarks game's n-body: the Sun and the four outer planets
// advanced 50,000 times by 0.01 years (nbody.lua); prints the system's
// energy before and after. The bodies' numbers are in global arrays, one
// per quantity. The argument is the number of times they are advanced.
function addBody(%x, %y, %z, %vx, %vy, %vz, %mass)
{
   %i = $bodies;
   $x[%i] = %x;
   $y[%i] = %y;
   $z[%i] = %z;
   $vx[%i] = %vx * $daysPerYear;
   $vy[%i] = %vy * $daysPerYear;
   $vz[%i] = %vz * $daysPerYear;
   $mass[%i] = %mass * $solarMass;
   $bodies++;
}

function advance(%dt)
{
   for (%i = 0; %i < $bodies; %i++)
   {
      for (%j = %i + 1; %j < $bodies; %j++)
      {
         %dx = $x[%i] - $x[%j];
         %dy = $y[%i] - $y[%j];
         %dz = $z[%i] - $z[%j];
         %distance = mSqrt(%dx * %dx + %dy * %dy + %dz * %dz);
         %mag = %dt / (%distance * %distance * %distance);
         %mi = $mass[%i] * %mag;
         %mj = $mass[%j] * %mag;
         $vx[%i] -= %dx * %mj;
         $vy[%i] -= %dy * %mj;
         $vz[%i] -= %dz * %mj;
         $vx[%j] += %dx * %mi;
         $vy[%j] += %dy * %mi;
         $vz[%j] += %dz * %mi;
      }
   }
   for (%i = 0; %i < $bodies; %i++)
   {
      $x[%i] += %dt * $vx[%i];
      $y[%i] += %dt * $vy[%i];
      $z[%i] += %dt * $vz[%i];
   }
}

function energy()
{
   %e = 0;
   for (%i = 0; %i < $bodies; %i++)
   {
      %e += 0.5 * $mass[%i] * ($vx[%i] * $vx[%i] + $vy[%i] * $vy[%i] + $vz[%i] * $vz[%i]);
      for (%j = %i + 1; %j < $bodies; %j++)
      {
         %dx = $x[%i] - $x[%j];
         %dy = $y[%i] - $y[%j];
         %dz = $z[%i] - $z[%j];
         %e -= $mass[%i] * $mass[%j] / mSqrt(%dx * %dx + %dy * %dy + %dz * %dz);
      }
   }
   return %e;
}

function offsetMomentum()
{
   %px = 0;
   %py = 0;
   %pz = 0;
   for (%i = 0; %i < $bodies; %i++)
   {
      %px += $vx[%i] * $mass[%i];
      %py += $vy[%i] * $mass[%i];
      %pz += $vz[%i] * $mass[%i];
   }
   $vx[0] = -%px / $solarMass;
   $vy[0] = -%py / $solarMass;
   $vz[0] = -%pz / $solarMass;
}

$solarMass = 4 * 3.141592653589793 * 3.141592653589793;
$daysPerYear = 365.24;
$bodies = 0;
addBody(0, 0, 0, 0, 0, 0, 1);
// Jupiter, Saturn, Uranus and Neptune.
addBody(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01,
        1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05,
        9.54791938424326609e-04);
addBody(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01,
        -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05,
        2.85885980666130812e-04);
addBody(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01,
        2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05,
        4.36624404335156298e-05);
addBody(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01,
        2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05,
        5.15138902046611451e-05);

%moves = $Game::argc > 2 ? $Game::argv2 : 50000;
offsetMomentum();
echo(mFloatLength(energy(), 9));
for (%i = 0; %i < %moves; %i++)
   advance(0.01);
echo(mFloatLength(energy(), 9));
