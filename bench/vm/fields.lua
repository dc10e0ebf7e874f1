-- Three fields of one object read and written in a loop of 2,000,000 turns.
local n = tonumber(arg and arg[1]) or 2000000
local o = {a = 0, b = 0, c = 0}
for i = 1, n do
  o.a = (o.a + 7) % 1000
  o.b = (o.b + o.a) % 1009
  o.c = (o.c * 3 + o.b) % 10007
end
print(string.format("%d %d %d", o.a, o.b, o.c))
