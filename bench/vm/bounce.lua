-- 100 balls bouncing in a 500 x 500 box for 50 turns, counting the
-- bounces off its walls, 180 times over. The balls' places and speeds come
-- from a small linear congruential generator.
local seed

local function nextRandom()
  seed = (seed * 1309 + 13849) % 65536
  return seed
end

local function newBall()
  return {
    x = nextRandom() % 500,
    y = nextRandom() % 500,
    xVel = nextRandom() % 300 - 150,
    yVel = nextRandom() % 300 - 150,
  }
end

local function bounce(ball)
  local xLimit, yLimit = 500, 500
  local bounced = false
  ball.x = ball.x + ball.xVel
  ball.y = ball.y + ball.yVel
  if ball.x > xLimit then
    ball.x = xLimit
    ball.xVel = 0 - math.abs(ball.xVel)
    bounced = true
  end
  if ball.x < 0 then
    ball.x = 0
    ball.xVel = math.abs(ball.xVel)
    bounced = true
  end
  if ball.y > yLimit then
    ball.y = yLimit
    ball.yVel = 0 - math.abs(ball.yVel)
    bounced = true
  end
  if ball.y < 0 then
    ball.y = 0
    ball.yVel = math.abs(ball.yVel)
    bounced = true
  end
  return bounced
end

local function run(ballCount)
  seed = 74755
  local balls = {}
  for i = 1, ballCount do balls[i] = newBall() end
  local bounces = 0
  for turn = 1, 50 do
    for i = 1, ballCount do
      if bounce(balls[i]) then bounces = bounces + 1 end
    end
  end
  return bounces
end

local ballCount = tonumber(arg and arg[1]) or 100
local bounces
for i = 1, 180 do bounces = run(ballCount) end
print(string.format("%d", bounces))
