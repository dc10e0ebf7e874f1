/*
 * Implements the set as an unsorted vector plus a cached description, where an empty description
 * beside a non-empty vector means that both sort and text are stale. Changes to the entries clear
 * the text, and getAt or getDescription then sorts and rebuilds it through the mutable members.
 * Membership tests scan the stored order and never trigger a sort.
 */
#include "shadergen/featureSet.h"

#include <algorithm>
#include <cstring>

MaterialFeatureSet& MaterialFeatureSet::operator=(const MaterialFeatureSet& other)
{
    if (this != &other)
    {
        // Without the self-check above, clear would empty the source before merge could read it.
        clear();
        merge(other);
    }
    return *this;
}

const MaterialFeatureType* MaterialFeatureSet::getAt(std::uint32_t position, std::int32_t* index) const
{
    // Sorting has to come before the entry is read, as it may move another one to this position.
    // The position must be below getCount.
    if (mDescription.isEmpty() && !mEntries.empty())
        rebuildDescription();
    if (index)
        *index = mEntries[position].index;
    return mEntries[position].kind;
}

const String& MaterialFeatureSet::getDescription() const
{
    if (mDescription.isEmpty() && !mEntries.empty())
        rebuildDescription();
    return mDescription;
}

bool MaterialFeatureSet::hasFeature(const MaterialFeatureType& kind, std::int32_t index) const
{
    for (const Entry& entry : mEntries)
        if (entry.kind == &kind && (index < 0 || entry.index == index))
            return true;
    return false;
}

void MaterialFeatureSet::insert(const MaterialFeatureType& kind, std::int32_t index)
{
    for (const Entry& entry : mEntries)
        if (entry.kind == &kind && entry.index == index)
            return;
    mEntries.push_back({&kind, index});
    mDescription = String();
}

void MaterialFeatureSet::setFeature(const MaterialFeatureType& kind, bool on)
{
    for (std::uint32_t i = 0; i < mEntries.size(); ++i)
    {
        // Only the exact pair counts: with (kind, 0) alone in the set, switching on still adds
        // (kind, -1), and switching off removes nothing.
        if (mEntries[i].kind != &kind || mEntries[i].index != -1)
            continue;
        if (!on)
            removeAt(i);
        return;
    }
    if (on)
        insert(kind, -1);
}

void MaterialFeatureSet::removeFeature(const MaterialFeatureType& kind)
{
    for (std::uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].kind == &kind)
        {
            removeAt(i);
            return;
        }
}

void MaterialFeatureSet::filter(const MaterialFeatureSet& other)
{
    // No step forward after a removal: another entry may now stand at i and still has to be
    // tested.
    for (std::uint32_t i = 0; i < mEntries.size();)
    {
        if (other.hasFeature(*mEntries[i].kind))
            ++i;
        else
            mEntries.erase_fast(i);
    }
    mDescription = String();
}

void MaterialFeatureSet::exclude(const MaterialFeatureSet& other)
{
    // One removal per entry of other: if it holds a kind twice, up to two entries of that kind go,
    // whatever their indexes.
    for (const Entry& entry : other.mEntries)
        removeFeature(*entry.kind);
    mDescription = String();
}

void MaterialFeatureSet::merge(const MaterialFeatureSet& other)
{
    if (mEntries.empty())
    {
        // The copied entries are in other's stored order, so its text fits them as it is; a stale,
        // empty text is copied as stale too.
        mEntries = other.mEntries;
        mDescription = other.mDescription;
        return;
    }
    for (const Entry& entry : other.mEntries)
        insert(*entry.kind, entry.index);
}

void MaterialFeatureSet::clear()
{
    mEntries.clear();
    mDescription = String();
}

void MaterialFeatureSet::addDefaults()
{
    for (const MaterialFeatureType* kind : MaterialFeatureType::registry())
        if (kind->isDefault())
            insert(*kind, -1);
}

void MaterialFeatureSet::removeAt(std::uint32_t position)
{
    mEntries.erase_fast(position);
    mDescription = String();
}

void MaterialFeatureSet::rebuildDescription() const
{
    std::sort(mEntries.begin(), mEntries.end(),
              [](const Entry& a, const Entry& b)
              {
                  if (a.kind->getGroup() != b.kind->getGroup())
                      return a.kind->getGroup() < b.kind->getGroup();
                  // Index outranks order: within one group, an entry with index 0 and order 5
                  // comes before one with index 1 and order 2.
                  if (a.index != b.index)
                      return a.index < b.index;
                  if (a.kind->getOrder() != b.kind->getOrder())
                      return a.kind->getOrder() < b.kind->getOrder();
                  return std::strcmp(a.kind->getName().c_str(), b.kind->getName().c_str()) < 0;
              });
    String text;
    // A kind named "Foo" held once with index -1 gives the line "Foo,-1".
    for (const Entry& entry : mEntries)
        text += String::format("%s,%d\n", entry.kind->getName().c_str(), static_cast<int>(entry.index));
    mDescription = text.intern();
}
