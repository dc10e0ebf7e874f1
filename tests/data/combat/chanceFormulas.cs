// Chance formulas as a designer writes them, with knobs for the tests:
// $test::* fixes an answer, $seen::* keeps what the formula was given.

function getThcPenaltyDistance(%distance)
{
   return %distance * 2;
}

function getDefense(%dodge)
{
   if (%dodge)
      return $test::dodge;
   return $test::block;
}

function getTHC()
{
   $seen::rangePenalty = $thc_attacker::rangePenalty;
   $seen::useDodge = $thc_victim::useDodge;
   $seen::vsRanged = $thc_victim::vsRanged;
   $seen::attackThcMod = $thc_attacker::attackThcMod;
   $seen::attackerStr = $thc_attacker::stats[0];
   $seen::victimDodge = $thc_victim::skills[8];
   if ($test::weapSkill !$= "")
      $thc_attacker::weapSkill = $test::weapSkill;
   if ($test::thc !$= "")
      return $test::thc;
   return 40 + $thc_attacker::weapSkill * 2 - $thc_attacker::rangePenalty;
}

function getCSC()
{
   return 5 + $cs_attacker::weapCS_Mod;
}
