-- The Mandelbrot set on a 160 x 160 grid over [-2, 0.5] x [-1.25, 1.25]:
-- each point iterates z = z^2 + c up to 800 times while |z| <= 2; prints
-- the points that stayed and the sum of all iteration counts.
local function mandelbrot(size, limit)
  local inside, total = 0, 0
  for y = 0, size - 1 do
    local ci = y * 2.5 / size - 1.25
    for x = 0, size - 1 do
      local cr = x * 2.5 / size - 2.0
      local zr, zi, zr2, zi2 = 0.0, 0.0, 0.0, 0.0
      local i = 0
      while i < limit and zr2 + zi2 <= 4.0 do
        zi = 2.0 * zr * zi + ci
        zr = zr2 - zi2 + cr
        zr2 = zr * zr
        zi2 = zi * zi
        i = i + 1
      end
      if i == limit then inside = inside + 1 end
      total = total + i
    end
  end
  return inside, total
end

local size = tonumber(arg and arg[1]) or 160
local inside, total = mandelbrot(size, 800)
print(string.format("%d %d", inside, total))
