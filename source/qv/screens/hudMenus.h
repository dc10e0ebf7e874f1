// The entries of the hand-slot menu, apart from the menu that shows them.
#pragma once

#include <cstdint>
#include <vector>

#include "qv/screens/windowManager.h"

class CCharacter;

namespace hud
{
/// The attack modes the slot's weapon or shield allows (less the disabled
/// ones and, with a shield held, the two-handed ones), one reload per
/// ammunition kind carried, and drinking; costs only in combat. Empty for
/// an empty slot or one outside 0..9.
std::vector<CWindowManager::PlayguiMenuItem> handslotMenuEntries(CCharacter& character, std::int32_t slot);
} // namespace hud
