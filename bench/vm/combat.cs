// Battles of two squads of six fighters (combat.lua), their attack,
// defence, agility and hit points in global arrays drawn from a small
// linear congruential generator: each round every living fighter strikes
// the weakest living foe with a chance from both agilities, a critical
// strike below a tenth of it, the damage cut by the defence; until one
// squad falls. 3,000 battles; prints the wins of each side, the rounds and
// the damage dealt. The argument is the number of battles.
$seed = 12345;

function roll(%n)
{
   $seed = ($seed * 1309 + 13849) % 65536;
   return $seed % %n;
}

// The living fighter of the side with the fewest hit points, or -1.
function weakest(%side)
{
   %best = -1;
   for (%i = 0; %i < 6; %i++)
   {
      %k = %side * 6 + %i;
      if ($hp[%k] > 0 && (%best < 0 || $hp[%k] < $hp[%best]))
         %best = %k;
   }
   return %best;
}

function battle()
{
   for (%k = 0; %k < 12; %k++)
   {
      $atk[%k] = 10 + roll(20);
      $def[%k] = roll(40);
      $agi[%k] = 5 + roll(30);
      $hp[%k] = 60 + roll(60);
   }
   %rounds = 0;
   %damageDealt = 0;
   %alive[0] = 6;
   %alive[1] = 6;
   while (%alive[0] > 0 && %alive[1] > 0)
   {
      %rounds++;
      for (%k = 0; %k < 12; %k++)
      {
         if ($hp[%k] <= 0)
            continue;
         %side = %k < 6 ? 0 : 1;
         %target = weakest(1 - %side);
         if (%target < 0)
            continue;
         %chance = mClamp(60 + $agi[%k] - $agi[%target], 5, 95);
         %r = roll(100);
         if (%r < %chance)
         {
            %damage = mFloor($atk[%k] * (100 - $def[%target]) / 100);
            if (%r < mFloor(%chance / 10))
               %damage *= 2;
            $hp[%target] -= %damage;
            %damageDealt += %damage;
            if ($hp[%target] <= 0)
               %alive[1 - %side]--;
         }
      }
   }
   $winner = %alive[0] > 0 ? 0 : 1;
   $rounds += %rounds;
   $damage = ($damage + %damageDealt) % 1000000;
}

function main(%battles)
{
   %wins[0] = 0;
   %wins[1] = 0;
   $rounds = 0;
   $damage = 0;
   for (%b = 1; %b <= %battles; %b++)
   {
      battle();
      %wins[$winner]++;
   }
   echo(%wins[0] SPC %wins[1] SPC $rounds SPC $damage);
}

main($Game::argc > 2 ? $Game::argv2 : 3000);
