-- A dialogue's lines built from templates: a speaker's greeting chosen by
-- mood, the tokens replaced by names, items, places and numbers, the first
-- letter raised, the words counted, the line cut for a 60-character text
-- box and the lines gathered into pages of four; 20,000 lines. Prints a
-- checksum, the last line and its cut.
local TEMPLATES = {
  "<greet>, <name>. The <item> you seek lies <dist> leagues to the <dir>.",
  "<greet>! Have you seen my <item>? I lost it near the <place> when the moon was high.",
  "<name>, you look <mood> today. <greet>.",
  "bring me <count> <item>s and I will tell you what waits beyond the <place>.",
  "<greet>, traveller. The road to the <place> is long and <mood>, <name>.",
}
local NAMES = {"Aldric", "Brenna", "Cato", "Dara", "Evander", "Fiona", "Gorm"}
local MOODS = {"happy", "angry", "sad", "tired"}
local ITEMS = {"amulet", "sword", "lantern", "scroll", "ring", "map"}
local PLACES = {"old mill", "crypt", "harbour", "forest", "tower"}
local DIRS = {"north", "east", "south", "west"}

local function greeting(mood)
  if mood == "happy" then return "Well met"
  elseif mood == "angry" then return "Away with you"
  elseif mood == "sad" then return "Alas"
  end
  return "Hmph"
end

-- Replaces every occurrence of a token (no pattern characters in them).
local function replace(text, token, value)
  return (string.gsub(text, token, (string.gsub(value, "%%", "%%%%"))))
end

local lines = tonumber(arg and arg[1]) or 20000
local check, page, pages = 0, "", 0
local text, head
for i = 1, lines do
  local mood = MOODS[i % 4 + 1]
  text = TEMPLATES[i % 5 + 1]
  text = replace(text, "<greet>", greeting(mood))
  text = replace(text, "<name>", NAMES[i % 7 + 1])
  text = replace(text, "<mood>", mood)
  text = replace(text, "<item>", ITEMS[i % 6 + 1])
  text = replace(text, "<place>", PLACES[i % 5 + 1])
  text = replace(text, "<dir>", DIRS[i % 4 + 1])
  text = replace(text, "<dist>", tostring(i % 50 + 1))
  text = replace(text, "<count>", tostring(i % 9 + 2))
  text = string.upper(string.sub(text, 1, 1)) .. string.sub(text, 2)
  local words = 0
  for _ in string.gmatch(text, "%S+") do words = words + 1 end
  -- The cut: the last space within the box's 60 characters.
  local cut = #text
  if #text > 60 then cut = string.find(string.sub(text, 1, 60), " [^ ]*$") - 1 end
  head = string.sub(text, 1, cut)
  if page == "" then page = head else page = page .. "\n" .. head end
  if i % 4 == 0 then
    pages = pages + 1
    check = (check * 31 + #page) % 1000003
    page = ""
  end
  check = (check * 31 + #text + words * 7 + cut) % 1000003
end
print(string.format("%d %d %s | %s", check, pages, text, head))
