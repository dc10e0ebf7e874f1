// Feature kinds: one static object per kind of work a generated shader can
// do. Kinds are told apart by address; name, group and order only sort and
// describe them. Every kind joins one registry as it is constructed, during
// static initialisation, so the registry is complete before any material.
//
// Contract: kinds are never copied or removed; the registry's creation is
// the only step guarded against threads, everything else is main thread.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"

class MaterialFeatureType
{
public:
    /// No group: sorts after every group, compared unsigned.
    static constexpr std::uint32_t NoGroup = 0xFFFFFFFFu;

    /// Stores the fields and appends the kind to the registry.
    MaterialFeatureType(const char* name, std::uint32_t group, float order, bool isDefault);
    MaterialFeatureType(const MaterialFeatureType&) = delete;
    MaterialFeatureType& operator=(const MaterialFeatureType&) = delete;

    const String& getName() const { return mName; }
    /// The 0-based place in the registry.
    std::uint32_t getIndex() const { return mIndex; }
    std::uint32_t getGroup() const { return mGroup; }
    float getOrder() const { return mOrder; }
    bool isDefault() const { return mIsDefault; }

    bool operator==(const MaterialFeatureType& other) const { return this == &other; }

    /// Every kind in registration order; created on first use.
    static Vector<const MaterialFeatureType*>& registry();

private:
    String mName;
    std::uint32_t mIndex;
    std::uint32_t mGroup;
    float mOrder;
    bool mIsDefault;
};
