-- The benchmarks game's spectral-norm: ten rounds of the power method on
-- the infinite matrix A(i, j) = 1 / ((i + j)(i + j + 1) / 2 + i + 1), cut
-- to 250 x 250; prints the estimate of its spectral norm.
local function A(i, j)
  local ij = i + j
  return 1.0 / (ij * (ij + 1) / 2 + i + 1)
end

local function multiplyAv(n, v, av)
  for i = 0, n - 1 do
    local sum = 0
    for j = 0, n - 1 do sum = sum + A(i, j) * v[j] end
    av[i] = sum
  end
end

local function multiplyAtv(n, v, atv)
  for i = 0, n - 1 do
    local sum = 0
    for j = 0, n - 1 do sum = sum + A(j, i) * v[j] end
    atv[i] = sum
  end
end

local function multiplyAtAv(n, v, atav, tmp)
  multiplyAv(n, v, tmp)
  multiplyAtv(n, tmp, atav)
end

local n = tonumber(arg and arg[1]) or 250
local u, v, tmp = {}, {}, {}
for i = 0, n - 1 do u[i] = 1 end
for round = 1, 10 do
  multiplyAtAv(n, u, v, tmp)
  multiplyAtAv(n, v, u, tmp)
end
local vBv, vv = 0, 0
for i = 0, n - 1 do
  vBv = vBv + u[i] * v[i]
  vv = vv + v[i] * v[i]
end
print(string.format("%.9f", math.sqrt(vBv / vv)))
