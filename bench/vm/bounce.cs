// 100 balls bouncing in a 500 x 500 box for 50 turns, counting the bounces
// off its walls, 180 times over (bounce.lua). The balls are ScriptObjects
// with methods; their places and speeds come from a small linear
// congruential generator. The argument is the number of balls.
function nextRandom()
{
   $seed = ($seed * 1309 + 13849) % 65536;
   return $seed;
}

function newBall()
{
   return new ScriptObject()
   {
      class = "Ball";
      x = nextRandom() % 500;
      y = nextRandom() % 500;
      xVel = nextRandom() % 300 - 150;
      yVel = nextRandom() % 300 - 150;
   };
}

function Ball::bounce(%this)
{
   %xLimit = 500;
   %yLimit = 500;
   %bounced = false;
   %this.x += %this.xVel;
   %this.y += %this.yVel;
   if (%this.x > %xLimit)
   {
      %this.x = %xLimit;
      %this.xVel = 0 - mAbs(%this.xVel);
      %bounced = true;
   }
   if (%this.x < 0)
   {
      %this.x = 0;
      %this.xVel = mAbs(%this.xVel);
      %bounced = true;
   }
   if (%this.y > %yLimit)
   {
      %this.y = %yLimit;
      %this.yVel = 0 - mAbs(%this.yVel);
      %bounced = true;
   }
   if (%this.y < 0)
   {
      %this.y = 0;
      %this.yVel = mAbs(%this.yVel);
      %bounced = true;
   }
   return %bounced;
}

function run(%ballCount)
{
   $seed = 74755;
   for (%i = 0; %i < %ballCount; %i++)
      %ball[%i] = newBall();
   %bounces = 0;
   for (%turn = 1; %turn <= 50; %turn++)
   {
      for (%i = 0; %i < %ballCount; %i++)
      {
         if (%ball[%i].bounce())
            %bounces++;
      }
   }
   for (%i = 0; %i < %ballCount; %i++)
      %ball[%i].delete();
   return %bounces;
}

%ballCount = $Game::argc > 2 ? $Game::argv2 : 100;
for (%i = 1; %i <= 180; %i++)
   %bounces = run(%ballCount);
echo(%bounces);
