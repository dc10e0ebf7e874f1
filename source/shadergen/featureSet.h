// An ordered set of (feature kind, index) entries: what one generated shader
// implements. The index tells apart several uses of one kind (terrain layers
// count from 0); -1 is the kind's single use. The set's description, one
// "name,index" line per entry in sorted order, keys the shader cache and
// heads every generated file.
//
// Contract: main thread only. Any change makes the description stale; it
// and the sort are rebuilt lazily by getAt and getDescription, so callers
// always walk entries in sorted order. Descriptions are interned: equal
// ones share a buffer.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "core/util/tVector.h"
#include "shadergen/featureType.h"

class MaterialFeatureSet
{
public:
    MaterialFeatureSet() = default;
    /// Copies the entries and shares the description text.
    MaterialFeatureSet(const MaterialFeatureSet& other) = default;
    /// clear, then merge.
    MaterialFeatureSet& operator=(const MaterialFeatureSet& other);

    std::uint32_t getCount() const { return mEntries.size(); }
    /// The kind at a position of the sorted order; its index through index
    /// when asked.
    const MaterialFeatureType* getAt(std::uint32_t position, std::int32_t* index = nullptr) const;
    const String& getDescription() const;

    /// A negative index matches any index of the kind.
    bool hasFeature(const MaterialFeatureType& kind, std::int32_t index = -1) const;
    /// Nothing when the exact pair is present.
    void insert(const MaterialFeatureType& kind, std::int32_t index = -1);
    /// Adds or removes the entry (kind, -1) only; entries of other indexes
    /// neither count nor go.
    void setFeature(const MaterialFeatureType& kind, bool on);
    /// Removes the first entry of the kind, whatever its index.
    void removeFeature(const MaterialFeatureType& kind);
    /// Keeps the entries whose kind other holds with any index.
    void filter(const MaterialFeatureSet& other);
    /// removeFeature of each of other's kinds, in other's stored order.
    void exclude(const MaterialFeatureSet& other);
    /// Into an empty set: other's entries and description; otherwise
    /// insert of each of other's entries.
    void merge(const MaterialFeatureSet& other);
    void clear();
    /// Inserts every default kind of the registry, in registration order.
    void addDefaults();

private:
    struct Entry
    {
        const MaterialFeatureType* kind;
        std::int32_t index;
    };

    /// Sorts by group (unsigned), index (signed), order, then kind name, so
    /// the text never depends on insertion order.
    void rebuildDescription() const;
    void removeAt(std::uint32_t position);

    mutable Vector<Entry> mEntries;
    mutable String mDescription;
};
