#include "materials/namedTexTarget.h"

#include <map>

namespace
{
std::map<std::string, NamedTexTarget*>& nameTable()
{
    static std::map<std::string, NamedTexTarget*> sTable;
    return sTable;
}
} // namespace

NamedTexTarget::~NamedTexTarget()
{
    unregister();
}

bool NamedTexTarget::registerName(const std::string& name)
{
    if (!mName.empty() && mName == name)
        return true;
    unregister();
    if (name.empty())
        return false;
    auto& table = nameTable();
    if (table.find(name) != table.end())
        return false;
    table.emplace(name, this);
    mName = name;
    return true;
}

void NamedTexTarget::unregister()
{
    if (mName.empty())
        return;
    auto& table = nameTable();
    const auto found = table.find(mName);
    if (found != table.end() && found->second == this)
        table.erase(found);
    mName.clear();
}

NamedTexTarget* NamedTexTarget::find(const std::string& name)
{
    const auto& table = nameTable();
    const auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
}

void NamedTexTarget::setTexture(std::uint32_t index, GFXTextureObject* texture)
{
    if (index < TextureSlotCount)
        mTex[index] = texture;
}

GFXTextureObject* NamedTexTarget::getTexture(std::uint32_t index) const
{
    if (mTexDelegate)
        return mTexDelegate(index);
    return index < TextureSlotCount ? mTex[index].getPointer() : nullptr;
}

void NamedTexTarget::releaseTextures()
{
    for (GFXTexHandle& texture : mTex)
        texture = nullptr;
}
