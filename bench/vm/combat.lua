-- Battles of two squads of six fighters, their attack, defence, agility
-- and hit points in arrays drawn from a small linear congruential
-- generator: each round every living fighter strikes the weakest living
-- foe with a chance from both agilities, a critical strike below a tenth
-- of it, the damage cut by the defence; until one squad falls. 3,000
-- battles; prints the wins of each side, the rounds and the damage dealt.
local seed = 12345

local function roll(n)
  seed = (seed * 1309 + 13849) % 65536
  return seed % n
end

local atk, def, agi, hp = {}, {}, {}, {}

local function clamp(v, low, high)
  if v < low then return low end
  if v > high then return high end
  return v
end

-- The living fighter of the side with the fewest hit points, or nil.
local function weakest(side)
  local best
  for i = 1, 6 do
    local k = side * 6 + i
    if hp[k] > 0 and (not best or hp[k] < hp[best]) then best = k end
  end
  return best
end

local function battle()
  for k = 1, 12 do
    atk[k] = 10 + roll(20)
    def[k] = roll(40)
    agi[k] = 5 + roll(30)
    hp[k] = 60 + roll(60)
  end
  local rounds, damageDealt = 0, 0
  local alive = {6, 6}
  while alive[1] > 0 and alive[2] > 0 do
    rounds = rounds + 1
    for k = 1, 12 do
      if hp[k] > 0 then
        local side = k <= 6 and 0 or 1
        local target = weakest(1 - side)
        if target then
          local chance = clamp(60 + agi[k] - agi[target], 5, 95)
          local r = roll(100)
          if r < chance then
            local damage = math.floor(atk[k] * (100 - def[target]) / 100)
            if r < math.floor(chance / 10) then damage = damage * 2 end
            hp[target] = hp[target] - damage
            damageDealt = damageDealt + damage
            if hp[target] <= 0 then alive[2 - side] = alive[2 - side] - 1 end
          end
        end
      end
    end
  end
  return alive[1] > 0 and 1 or 2, rounds, damageDealt
end

local battles = tonumber(arg and arg[1]) or 3000
local wins, rounds, damage = {0, 0}, 0, 0
for b = 1, battles do
  local winner, r, d = battle()
  wins[winner] = wins[winner] + 1
  rounds = rounds + r
  damage = (damage + d) % 1000000
end
print(string.format("%d %d %d %d", wins[1], wins[2], rounds, damage))
