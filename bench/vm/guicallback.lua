-- A game's status panel refreshed frame after frame: three controls per
-- unit (a health bar, a name label and an action point counter), each
-- updated by its class's callback that reads the unit's fields and sets
-- the control's text, value, visibility, look and size; then the panel's
-- fields are read back as a drawing pass would. Eight units change a
-- little every frame; 10,000 frames.
local HealthBar, NameLabel, ApCounter = {}, {}, {}
HealthBar.__index, NameLabel.__index, ApCounter.__index = HealthBar, NameLabel, ApCounter

function HealthBar:onUpdate(unit)
  self.value = string.format("%g", unit.hp / unit.maxHp)
  self.visible = unit.hp > 0 and 1 or 0
  if unit.hp * 4 < unit.maxHp then
    self.profile = "GuiRedBar"
  elseif unit.hp * 2 < unit.maxHp then
    self.profile = "GuiYellowBar"
  else
    self.profile = "GuiGreenBar"
  end
  self.extent = math.floor(200 * unit.hp / unit.maxHp) .. " 12"
  self.text = unit.hp .. " / " .. unit.maxHp
end

function NameLabel:onUpdate(unit)
  self.text = unit.label .. (unit.selected == 1 and " *" or "") .. " [" .. unit.status .. "]"
  self.visible = 1
  self.profile = unit.status == "ok" and "GuiTextWhite" or "GuiTextRed"
end

function ApCounter:onUpdate(unit)
  self.text = "AP " .. unit.ap .. "/" .. unit.maxAp
  self.visible = unit.ap > 0 and 1 or 0
  self.profile = unit.ap == unit.maxAp and "GuiTextBold" or "GuiText"
end

local STATUSES = {"ok", "poisoned", "stunned"}

local frames = tonumber(arg and arg[1]) or 10000
local units, controls = {}, {}
for i = 1, 8 do
  units[i] = {label = "Unit" .. i, hp = 40 + i * 5, maxHp = 50 + i * 10, ap = i % 5, maxAp = 6,
              status = "ok", selected = i == 1 and 1 or 0}
  controls[#controls + 1] = setmetatable({unit = units[i], text = ""}, HealthBar)
  controls[#controls + 1] = setmetatable({unit = units[i], text = ""}, NameLabel)
  controls[#controls + 1] = setmetatable({unit = units[i], text = ""}, ApCounter)
end

local check = 0
for frame = 1, frames do
  for i = 1, 8 do
    local unit = units[i]
    unit.hp = (unit.hp + 7 * frame + i) % (unit.maxHp + 1)
    unit.ap = (unit.ap + 1) % (unit.maxAp + 1)
    unit.status = STATUSES[(frame + i) % 7 % 3 + 1]
    unit.selected = (frame % 8 + 1 == i) and 1 or 0
  end
  for _, control in ipairs(controls) do control:onUpdate(control.unit) end
  for _, control in ipairs(controls) do
    check = (check * 31 + #control.text + control.visible + #control.profile) % 1000003
  end
end
print(string.format("%d %s | %s | %s | %s", check, controls[1].text, controls[1].extent,
                    controls[2].text, controls[3].text))
