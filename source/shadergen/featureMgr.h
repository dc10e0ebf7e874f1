// The feature manager: one registered feature object per feature kind, kept
// in the kinds' sort order (group compared unsigned, then order) for every
// walk over all features.
//
// Contract: main thread only. The manager owns the features; replacing or
// removing one deletes it.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"

class MaterialFeatureType;
class ShaderFeature;

class ShaderGenFeatureMgr
{
public:
    struct Entry
    {
        const MaterialFeatureType* type;
        ShaderFeature* feature;
    };

    ShaderGenFeatureMgr() = default;
    ShaderGenFeatureMgr(const ShaderGenFeatureMgr&) = delete;
    ShaderGenFeatureMgr& operator=(const ShaderGenFeatureMgr&) = delete;
    /// Deletes every feature.
    ~ShaderGenFeatureMgr();

    /// Replaces (deleting) any feature of the kind; owns feature from now.
    void addFeature(const MaterialFeatureType& type, ShaderFeature* feature);
    void removeFeature(const MaterialFeatureType& type);
    /// Null when the kind has no feature.
    ShaderFeature* getByType(const MaterialFeatureType& type) const;
    std::uint32_t getCount() const { return mFeatures.size(); }
    /// Sorts first when a registration came since the last sort.
    const Entry& getAt(std::uint32_t index);

    /// The process's manager (module "ShaderGenFeatureMgr"); null outside
    /// its life.
    static ShaderGenFeatureMgr* get();
    static void create();
    static void destroy();

private:
    Vector<Entry> mFeatures;
    bool mNeedsSort = false;
};
