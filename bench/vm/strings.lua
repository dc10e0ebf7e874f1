-- Texts made from words and numbers, upper-cased and cut, 300,000 times:
-- the sum of the texts' and the cuts' lengths and the last cut.
local n = tonumber(arg and arg[1]) or 300000
local words = {"sword", "shield", "potion", "scroll", "arrow"}
local total, last = 0, ""
for i = 1, n do
  local t = "the " .. words[i % 5 + 1] .. " of " .. (i % 1000) .. " souls"
  local u = string.upper(t)
  last = string.sub(u, 5, 5 + i % 9)
  total = (total + #last + #u) % 1000000
end
print(string.format("%d %s", total, last))
