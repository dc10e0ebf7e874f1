// The registry of named targets and the targets' slots.
#include "materials/namedTexTarget.h"

#include <unordered_map>

#include "shadergen/conditionerFeature.h"

namespace
{
// Keeps a process-wide table from names to live targets, and the texture slots each target
// publishes. Registering puts the target's raw pointer in the table, lookups read it, and
// unregistering or destroying the target takes it out again. Hashing and comparison both ignore
// case and must stay in step, because names that compare equal have to hash equally to be found.
struct NoCaseHash
{
    std::size_t operator()(const String& key) const { return key.getHashCaseInsensitive(); }
};
struct NoCaseEqual
{
    bool operator()(const String& a, const String& b) const { return a.equal(b, String::NoCase); }
};
using TargetTable = std::unordered_map<String, NamedTexTarget*, NoCaseHash, NoCaseEqual>;

// Built on first use, so a target registered during static initialization finds it ready.
TargetTable& targetTable()
{
    static TargetTable sTable;
    return sTable;
}
} // namespace

// Leaves the table first, so no lookup can return a destroyed target.
NamedTexTarget::~NamedTexTarget()
{
    unregisterName();
    releaseTextures();
}

bool NamedTexTarget::registerName(const String& name)
{
    if (mIsRegistered)
    {
        if (mName == name)
            return true;
        // The old entry goes before the search below, so changing only the case, "Depth" to
        // "depth", does not collide with the target itself.
        unregisterName();
    }
    if (name.isEmpty())
        return false;
    TargetTable& table = targetTable();
    if (table.find(name) != table.end())
        return false;
    mName = name;
    mIsRegistered = true;
    table.emplace(name, this);
    return true;
}

void NamedTexTarget::unregisterName()
{
    if (!mIsRegistered)
        return;
    TargetTable& table = targetTable();
    const auto found = table.find(mName);
    // Only an entry that points to this target is erased.
    if (found != table.end() && found->second == this)
        table.erase(found);
    mIsRegistered = false;
    mName = String();
}

NamedTexTarget* NamedTexTarget::lookup(const String& name)
{
    const TargetTable& table = targetTable();
    const auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
}

void NamedTexTarget::setTexture(std::uint32_t index, GFXTextureObject* texture)
{
    if (index < TextureSlotCount)
        mTextures[index] = texture;
}

// A bound source gets the index unchecked and answers alone: when it returns null, the stored slot
// is not tried.
GFXTextureObject* NamedTexTarget::getTexture(std::uint32_t index) const
{
    if (mTextureSource)
        return mTextureSource(index);
    return index < TextureSlotCount ? mTextures[index].getPointer() : nullptr;
}

// Drops the slots' references; a bound texture source stays.
void NamedTexTarget::releaseTextures()
{
    for (GFXTexHandle& texture : mTextures)
        texture = nullptr;
}

void NamedTexTarget::getShaderMacros(Vector<ShaderMacro>& macros)
{
    if (!mConditioner)
        return;
    // A target named "Depth" defines "depthCondition", whatever case the reader used to look it
    // up.
    const String name = mName.toLower();
    const String condition = mConditioner->getShaderMethodName(ConditionerFeature::ConditionMethod);
    if (!condition.isEmpty())
        macros.push_back({name + "Condition", condition});
    const String uncondition = mConditioner->getShaderMethodName(ConditionerFeature::UnconditionMethod);
    if (!uncondition.isEmpty())
        macros.push_back({name + "Uncondition", uncondition});
}
