// The registry of hook type names.
#include "materials/matInstanceHook.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string>& hookTypeNames()
{
    static std::vector<std::string> sNames;
    return sNames;
}
} // namespace

MatInstanceHookType::MatInstanceHookType(const char* name)
{
    std::vector<std::string>& names = hookTypeNames();
    const std::string key = name ? name : "";
    std::uint32_t index = 0;
    while (index < names.size() && names[index] != key)
        ++index;
    if (index == names.size())
        names.push_back(key);
    mIndex = index;
}

const char* MatInstanceHookType::getName() const
{
    return hookTypeNames()[mIndex].c_str();
}

std::uint32_t MatInstanceHookType::getCount()
{
    return static_cast<std::uint32_t>(hookTypeNames().size());
}
