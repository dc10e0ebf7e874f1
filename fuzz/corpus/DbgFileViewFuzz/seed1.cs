// The animation schemes: for each animation state, the stem the unit code
// splices into a sequence name ("anim_" stem and its suffixes). The melee
// scheme is a one-handed weapon's stance; what it does not change it takes
// from the default one.

function AnimScheme_default(%state)
{
   switch$ (%state)
   {
      case "Ambient":         return "ambient";
      case "Combat":          return "combat";
      case "Walk":            return "walk";
      case "WalkBack":        return "walkback";
      case "WalkPushed":      return "walkpushed";
      case "Run":             return "run";
      case "Sneak":           return "walk_stealth";
      case "CritAttack":      return "attack_slash";
      case "Block":           return "block";
      case "Dodge":           return "dodge";
      case "WasHit":          return "washit";
      case "Death":           return "death";
      case "DeathCrit":       return "death";
      case "DeathCritRanged": return "death";
      case "GetReady":        return "getready";
      case "Relax":           return "relax";
      case "Reload":          return "reload";
      case "Getup":           return "getup";
      case "Knockdown":       return "knockdown";
   }
   // The state without a name stands still as the ambient one does.
   return "ambient";
}

function AnimScheme_melee(%state)
{
   switch$ (%state)
   {
      case "Ambient":  return "melee_ambient";
      case "Combat":   return "melee_combat";
      case "Walk":     return "melee_walk";
      case "WalkBack": return "melee_walkback";
      case "Run":      return "melee_run";
      case "Block":    return "melee_block";
      case "GetReady": return "melee_getready";
      case "Relax":    return "melee_relax";
      case "":         return "melee_ambient";
   }
   return AnimScheme_default(%state);
}

loadAnimScheme("default");
loadAnimScheme("melee");

// One dodge sequence a side: every blow, from any side, dodges with
// variation 0. Arguments: key, front, side 2, side 6, back.
foreach$ (%attack in "anim_attack_slash anim_attack_thrust anim_attack_shoot anim_projectile")
   addDodgeAnimVariations(%attack, "0", "0", "0", "0");
