/*
 * Keeps shader features in a flat vector of pairs, looked up by the address of their kind.
 * Registering only appends and raises mNeedsSort; sorting waits for the next getAt, so lookups by
 * kind also work on an unsorted list. The module object at the end ties the single manager's
 * creation and deletion to engine start and shutdown.
 */
#include "shadergen/featureMgr.h"

#include <algorithm>

#include "core/module.h"
#include "shadergen/featureType.h"
#include "shadergen/shaderFeature.h"

namespace
{
ShaderGenFeatureMgr* gFeatureMgr = nullptr;
} // namespace

ShaderGenFeatureMgr::~ShaderGenFeatureMgr()
{
    for (Entry& entry : mFeatures)
        delete entry.feature;
}

void ShaderGenFeatureMgr::addFeature(const MaterialFeatureType& type, ShaderFeature* feature)
{
    // Deletes the old feature first to keep one entry per kind, so feature must not be the object
    // already registered for type.
    removeFeature(type);
    mFeatures.push_back({&type, feature});
    mNeedsSort = true;
}

void ShaderGenFeatureMgr::removeFeature(const MaterialFeatureType& type)
{
    for (std::uint32_t i = 0; i < mFeatures.size(); ++i)
        if (mFeatures[i].type == &type)
        {
            delete mFeatures[i].feature;
            mFeatures.erase(i);
            return;
        }
}

ShaderFeature* ShaderGenFeatureMgr::getByType(const MaterialFeatureType& type) const
{
    for (const Entry& entry : mFeatures)
        if (entry.type == &type)
            return entry.feature;
    return nullptr;
}

const ShaderGenFeatureMgr::Entry& ShaderGenFeatureMgr::getAt(std::uint32_t index)
{
    if (mNeedsSort)
    {
        // Kinds equal in group and order keep their relative places, which a plain sort would not
        // promise. Sorting moves entries, so a reference from an earlier getAt may then show
        // another feature.
        std::stable_sort(mFeatures.begin(), mFeatures.end(),
                         [](const Entry& a, const Entry& b)
                         {
                             if (a.type->getGroup() != b.type->getGroup())
                                 return a.type->getGroup() < b.type->getGroup();
                             return a.type->getOrder() < b.type->getOrder();
                         });
        mNeedsSort = false;
    }
    return mFeatures[index];
}

ShaderGenFeatureMgr* ShaderGenFeatureMgr::get()
{
    return gFeatureMgr;
}

void ShaderGenFeatureMgr::create()
{
    if (!gFeatureMgr)
        gFeatureMgr = new ShaderGenFeatureMgr;
}

void ShaderGenFeatureMgr::destroy()
{
    delete gFeatureMgr;
    // Makes get return null again and lets a later create build a new manager.
    gFeatureMgr = nullptr;
}

namespace _ShaderGenFeatureMgr
{
struct _ModuleInst final : Module
{
    Dependency mBeforeShaderGen{this, ModeInitialize, Dependency::DependencyBefore, "ShaderGen"};
    Dependency mAfterSim{this, ModeShutdown, Dependency::DependencyAfter, "Sim"};
    const char* getName() const override { return "ShaderGenFeatureMgr"; }
    void initialize() override { ShaderGenFeatureMgr::create(); }
    void shutdown() override { ShaderGenFeatureMgr::destroy(); }
} gInstance;
} // namespace _ShaderGenFeatureMgr
