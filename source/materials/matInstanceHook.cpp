// The registry of hook kind names.
#include "materials/matInstanceHook.h"

#include <string>
#include <strings.h>
#include <vector>

namespace
{
// Keeps the program-wide list of hook kind names, where a name's position is the index its kind
// carries. The list is a function-local static, so it is built on first use, even when a kind in
// another source file is constructed earlier at start-up.
std::vector<std::string>& hookKindNames()
{
    static std::vector<std::string> sNames;
    return sNames;
}
} // namespace

MatInstanceHookKind::MatInstanceHookKind(const char* name)
{
    std::vector<std::string>& names = hookKindNames();
    const std::string key = name ? name : "";
    std::uint32_t index = 0;
    while (index < names.size() && strcasecmp(names[index].c_str(), key.c_str()) != 0)
        ++index;
    if (index == names.size())
        names.push_back(key);
    mIndex = index;
}

const char* MatInstanceHookKind::getName() const
{
    return hookKindNames()[mIndex].c_str();
}

std::uint32_t MatInstanceHookKind::getCount()
{
    return static_cast<std::uint32_t>(hookKindNames().size());
}
