-- A 60 x 60 matrix product of whole numbers, computed 20 times over
-- into one result matrix; prints a checksum of the result.
local n = tonumber(arg and arg[1]) or 60
local a, b, c = {}, {}, {}
for i = 1, n do
  a[i], b[i], c[i] = {}, {}, {}
  for j = 1, n do
    a[i][j] = (i * 3 + j) % 10
    b[i][j] = (i + j * 7) % 10
  end
end
for run = 1, 20 do
  for i = 1, n do
    for j = 1, n do
      local s = 0
      for k = 1, n do
        s = s + a[i][k] * b[k][j]
      end
      c[i][j] = s
    end
  end
end
local check = 0
for i = 1, n do
  for j = 1, n do
    check = (check * 7 + c[i][j]) % 1000003
  end
end
print(string.format("%d %d", c[n][n], check))
