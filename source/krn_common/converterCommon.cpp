#include "krn_common/converterCommon.h"

#include <cstdio>

namespace
{
struct CommandName
{
    std::int32_t code;
    const char* name;
};

constexpr CommandName MovementNames[] = {
    {0, "Move"}, {1, "Rotate"}, {2, "Move No Mech"}, {3, "Move Full Path"}, {27, "Move Shadow Follow"},
};
constexpr CommandName EquipmentNames[] = {
    {4, "Unequip item"}, {5, "Equip item"}, {6, "Use Item"}, {7, "Reload weap"}, {26, "Clear equipped item"},
};
constexpr CommandName OtherNames[] = {
    {8, "Bloodpool"},   {9, "Wait proj"},    {10, "Upd. model"},        {11, "Wait char"},
    {12, "Upd. bounds"}, {13, "Enable col."}, {14, "Wait time"},         {15, "Idle"},
    {16, "Interact"},   {17, "Set Ambient"}, {18, "Bash Door"},         {19, "Use item"},
    {21, "Simulate Trigger"}, {22, "Attack"}, {23, "Clear Selection Hotslot"}, {24, "Select Slot"},
};

template <std::size_t N>
const char* lookUp(const CommandName (&table)[N], std::int32_t code)
{
    for (const CommandName& entry : table)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

String animText(std::int32_t code)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Anim cmd %d", code);
    return String(text);
}

String codeText(std::int32_t code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", code);
    return String(text);
}
} // namespace

String CConverterCommon::cmdToString(std::int32_t code, std::int32_t category)
{
    switch (category)
    {
    case 1:
        if (const char* name = lookUp(MovementNames, code))
            return String(name);
        return animText(code);
    case 2:
        return animText(code);
    case 3:
        if (const char* name = lookUp(EquipmentNames, code))
            return String(name);
        [[fallthrough]];
    case 4:
        if (const char* name = lookUp(OtherNames, code))
            return String(name);
        return codeText(code);
    default:
        return codeText(code);
    }
}
