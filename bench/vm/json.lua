-- A JSON parser (objects, arrays, texts with escapes, numbers, true, false
-- and null) reading 100 small documents, one unit's record each, 40 times
-- over; each parsed record's values are summed into a checksum.
local function documentOf(i)
  local tags = {'"melee"', '"ranged", "undead"', '"caster", "flying", "boss"'}
  return '{"id": ' .. i .. ', "label": "unit' .. i .. '", "hp": ' .. (i * 37) % 100 ..
         ', "pos": [' .. (i * 7) % 50 .. ', ' .. (i * 11) % 40 - 20 .. '], "tags": [' ..
         tags[i % 3 + 1] .. '], "alive": ' .. (i % 4 ~= 0 and "true" or "false") ..
         ', "leader": ' .. (i % 5 == 0 and "null" or tostring(i - 1)) ..
         ', "note": "says \\"hi\\"\\tthen\\\\waits\\n", "stats": {"str": ' .. 5 + i % 13 ..
         ', "dex": ' .. 3 + i % 7 .. '}}'
end

local text, pos

local function fail(what)
  error(what .. " at " .. pos)
end

local function skipSpace()
  local c = string.sub(text, pos, pos)
  while c == " " or c == "\t" or c == "\n" or c == "\r" do
    pos = pos + 1
    c = string.sub(text, pos, pos)
  end
end

local escapes = {['"'] = '"', ["\\"] = "\\", ["/"] = "/", b = "\b", f = "\f", n = "\n", r = "\r", t = "\t"}

local function parseString()
  pos = pos + 1
  local out = ""
  while true do
    local c = string.sub(text, pos, pos)
    if c == '"' then
      pos = pos + 1
      return out
    elseif c == "\\" then
      local e = escapes[string.sub(text, pos + 1, pos + 1)]
      if not e then fail("unknown escape") end
      out = out .. e
      pos = pos + 2
    elseif c == "" then
      fail("unterminated text")
    else
      out = out .. c
      pos = pos + 1
    end
  end
end

local function parseNumber()
  local start = pos
  while true do
    local c = string.sub(text, pos, pos)
    if c == "" or not string.find("+-0123456789.eE", c, 1, true) then break end
    pos = pos + 1
  end
  return tonumber(string.sub(text, start, pos - 1))
end

local parseValue

local function parseObject()
  pos = pos + 1
  local object = {}
  skipSpace()
  if string.sub(text, pos, pos) == "}" then
    pos = pos + 1
    return object
  end
  while true do
    skipSpace()
    if string.sub(text, pos, pos) ~= '"' then fail("expected a key") end
    local key = parseString()
    skipSpace()
    if string.sub(text, pos, pos) ~= ":" then fail("expected ':'") end
    pos = pos + 1
    object[key] = parseValue()
    skipSpace()
    local c = string.sub(text, pos, pos)
    pos = pos + 1
    if c == "}" then return object end
    if c ~= "," then fail("expected ',' or '}'") end
  end
end

local function parseArray()
  pos = pos + 1
  local array = {}
  skipSpace()
  if string.sub(text, pos, pos) == "]" then
    pos = pos + 1
    return array
  end
  while true do
    array[#array + 1] = parseValue()
    skipSpace()
    local c = string.sub(text, pos, pos)
    pos = pos + 1
    if c == "]" then return array end
    if c ~= "," then fail("expected ',' or ']'") end
  end
end

parseValue = function()
  skipSpace()
  local c = string.sub(text, pos, pos)
  if c == "{" then return parseObject() end
  if c == "[" then return parseArray() end
  if c == '"' then return parseString() end
  if string.sub(text, pos, pos + 3) == "true" then
    pos = pos + 4
    return true
  end
  if string.sub(text, pos, pos + 4) == "false" then
    pos = pos + 5
    return false
  end
  if string.sub(text, pos, pos + 3) == "null" then
    pos = pos + 4
    return nil
  end
  return parseNumber()
end

local function parse(document)
  text, pos = document, 1
  return parseValue()
end

-- The sum of one record's values, all of them at least 0.
local function valueOf(unit)
  local sum = unit.id + unit.hp + unit.pos[1] + unit.pos[2] + 20 + #unit.label + #unit.tags
  for i = 1, #unit.tags do sum = sum + #unit.tags[i] end
  if unit.alive then sum = sum + 1 end
  if unit.leader then sum = sum + unit.leader end
  return sum + #unit.note + unit.stats.str + unit.stats.dex
end

local documents = tonumber(arg and arg[1]) or 100
local texts = {}
for i = 1, documents do texts[i] = documentOf(i) end
local check = 0
for run = 1, 40 do
  for i = 1, documents do
    check = (check * 31 + valueOf(parse(texts[i]))) % 1000003
  end
end
print(string.format("%d %s", check, texts[documents]))
