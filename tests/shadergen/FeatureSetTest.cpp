/*
 * Exercises feature kinds and the sets built from them: the table fields of the kinds, the sorted
 * order, each kind of edit, the cached description text and the defaults. A set holds pairs of
 * kind and index, where index -1 stands for a single use. Most edits are checked through
 * entriesOf, which reads the sorted entries back as a plain vector, so one comparison covers
 * content, order and count. The description tests also compare buffer addresses, because equal
 * sets have to share one interned text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/materialFeatureTypes.h"
#include "shadergen/featureSet.h"
#include "terrain/terrFeatureTypes.h"

namespace
{
using Entry = std::pair<const MaterialFeatureType*, int>;

/// The entries in the set's sorted order.
std::vector<Entry> entriesOf(const MaterialFeatureSet& set)
{
    std::vector<Entry> out;
    for (std::uint32_t i = 0; i < set.getCount(); ++i)
    {
        // getAt returns the kind and writes the index of the same entry through this pointer, so
        // one call yields the whole pair.
        std::int32_t index = 0;
        const MaterialFeatureType* kind = set.getAt(i, &index);
        out.emplace_back(kind, index);
    }
    return out;
}
} // namespace

TEST(MaterialFeatureType, KindsCarryTheirTableFields)
{
    struct Case
    {
        const MaterialFeatureType* kind;
        const char* name;
        std::uint32_t group;
        float order;
        bool isDefault;
    };
    // The rows cover kinds from different headers, a kind without a group, negative and
    // fractional-type orders, and both values of the default flag.
    const Case cases[] = {
        {&MFT_UseInstancing, "MFT_UseInstancing", MaterialFeatureType::NoGroup, -1.0f, false},
        {&MFT_VertTransform, "MFT_VertTransform", 1, 0.0f, true},
        {&MFT_HDROut, "MFT_HDROut", 8, 999.0f, true},
        {&MFT_ParaboloidVertTransform, "MFT_ParaboloidVertTransform", 1, -1.0f, false},
        {&MFT_ImposterVert, "MFT_ImposterVert", 0, 1.0f, false},
        {&MFT_TerrainBaseMap, "MFT_TerrainBaseMap", 4, 100.0f, false},
        {&MFT_TerrainAdditive, "MFT_TerrainAdditive", 8, 999.0f, false},
    };
    const auto& registry = MaterialFeatureType::registry();
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.kind->getName(), String(c.name));
        EXPECT_EQ(c.kind->getGroup(), c.group) << c.name;
        EXPECT_EQ(c.kind->getOrder(), c.order) << c.name;
        EXPECT_EQ(c.kind->isDefault(), c.isDefault) << c.name;
        // Fatal on failure, because the next line subscripts the registry with this index.
        ASSERT_LT(c.kind->getIndex(), registry.size()) << c.name;
        EXPECT_EQ(registry[c.kind->getIndex()], c.kind) << c.name;
    }
    // The material kinds register in their table order.
    EXPECT_EQ(MFT_VertTransform.getIndex(), MFT_UseInstancing.getIndex() + 1);
    // This pins the distance between two kinds, so adding or removing a kind between them means
    // changing the 52 as well.
    EXPECT_EQ(MFT_ImposterVert.getIndex(), MFT_UseInstancing.getIndex() + 52);
}

TEST(MaterialFeatureSet, EdgeCases)
{
    // {what, build, expected entries in sorted order}
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything; each
        // one edits the set it is handed.
        void (*build)(MaterialFeatureSet&);
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"insert of a present pair does nothing",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DiffuseMap, 0);
             s.insert(MFT_DiffuseMap, 0);
         },
         {{&MFT_DiffuseMap, 0}}},
        {"insert of another index adds an entry",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DiffuseMap, 0);
             // Kind and index together form the key, so the same kind may appear once per index.
             s.insert(MFT_DiffuseMap, 1);
         },
         {{&MFT_DiffuseMap, 0}, {&MFT_DiffuseMap, 1}}},
        {"setFeature off leaves other indexes",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DiffuseMap, 2);
             // Without an index, setFeature deals only with the entry at -1. Nothing sits there
             // here, so the entry at 2 has to survive.
             s.setFeature(MFT_DiffuseMap, false);
         },
         {{&MFT_DiffuseMap, 2}}},
        {"setFeature on adds the single use",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DiffuseMap, 2);
             s.setFeature(MFT_DiffuseMap, true);
             // The repeated call must not add a second entry at -1; the one from the line above
             // already satisfies it.
             s.setFeature(MFT_DiffuseMap, true);
         },
         {{&MFT_DiffuseMap, -1}, {&MFT_DiffuseMap, 2}}},
        {"setFeature off removes the single use",
         [](MaterialFeatureSet& s)
         {
             s.setFeature(MFT_Fog, true);
             s.setFeature(MFT_DiffuseMap, true);
             s.setFeature(MFT_Fog, false);
         },
         {{&MFT_DiffuseMap, -1}}},
        {"groups, then no group last",
         [](MaterialFeatureSet& s)
         {
             // The insertion order differs from the expected one, so an unsorted set would fail.
             // MFT_IsTranslucent goes in second and still ends up last, as it has no group.
             s.insert(MFT_Fog);
             s.insert(MFT_IsTranslucent);
             s.insert(MFT_DiffuseMap);
             s.insert(MFT_VertTransform);
         },
         {{&MFT_VertTransform, -1}, {&MFT_DiffuseMap, -1}, {&MFT_Fog, -1}, {&MFT_IsTranslucent, -1}}},
        {"indexes sort signed",
         [](MaterialFeatureSet& s)
         {
             // Compared as unsigned, -1 would become 4294967295 and land after 1; the signed
             // comparison puts it before 0.
             s.insert(MFT_DetailMap, 1);
             s.insert(MFT_DetailMap, -1);
             s.insert(MFT_DetailMap, 0);
         },
         {{&MFT_DetailMap, -1}, {&MFT_DetailMap, 0}, {&MFT_DetailMap, 1}}},
        {"exclude removes only the first entry of a kind",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DetailMap, 0);
             s.insert(MFT_DetailMap, 1);
             MaterialFeatureSet other;
             // This entry has index -1, which the edited set does not hold. Exclusion therefore
             // goes by kind alone and takes the first match in sorted order: index 0 goes, index 1
             // stays.
             other.insert(MFT_DetailMap);
             s.exclude(other);
         },
         {{&MFT_DetailMap, 1}}},
        {"removeFeature takes any index",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DetailMap, 3);
             s.insert(MFT_Fog);
             // No index is given, and the entry at 3 is removed all the same, unlike setFeature
             // with false, which would leave it.
             s.removeFeature(MFT_DetailMap);
             // Removing a kind that the set does not hold is harmless and leaves MFT_Fog in place.
             s.removeFeature(MFT_DiffuseMap);
         },
         {{&MFT_Fog, -1}}},
        {"filter keeps the kinds of the other set",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_DetailMap, 3);
             s.insert(MFT_Fog);
             s.insert(MFT_DiffuseMap);
             MaterialFeatureSet other;
             // Index 7 matches nothing in the filtered set. Only the kind decides, and the
             // surviving entry keeps its own index 3 instead of taking over 7.
             other.insert(MFT_DetailMap, 7);
             other.insert(MFT_Fog);
             s.filter(other);
         },
         {{&MFT_DetailMap, 3}, {&MFT_Fog, -1}}},
        {"merge inserts what is missing",
         [](MaterialFeatureSet& s)
         {
             s.insert(MFT_Fog);
             MaterialFeatureSet other;
             // This pair is in both sets and must come out once, while MFT_DiffuseMap arrives with
             // its index 1 intact.
             other.insert(MFT_Fog);
             other.insert(MFT_DiffuseMap, 1);
             s.merge(other);
         },
         {{&MFT_DiffuseMap, 1}, {&MFT_Fog, -1}}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an empty set, so the rows do not depend on one another.
        MaterialFeatureSet set;
        c.build(set);
        EXPECT_EQ(entriesOf(set), c.expected) << c.what;
    }
}

TEST(MaterialFeatureSet, HasFeatureMatchesAnyIndexWhenNegative)
{
    MaterialFeatureSet set;
    set.insert(MFT_DiffuseMap, 2);
    // The index argument defaults to a negative value, which matches the entry at 2; an explicit 1
    // below must match exactly and does not.
    EXPECT_TRUE(set.hasFeature(MFT_DiffuseMap));
    EXPECT_TRUE(set.hasFeature(MFT_DiffuseMap, 2));
    EXPECT_FALSE(set.hasFeature(MFT_DiffuseMap, 1));
    EXPECT_FALSE(set.hasFeature(MFT_Fog));
}

TEST(MaterialFeatureSet, DescriptionIgnoresInsertionOrder)
{
    MaterialFeatureSet a;
    a.insert(MFT_DiffuseMap);
    a.insert(MFT_VertTransform);
    MaterialFeatureSet b;
    b.insert(MFT_VertTransform);
    b.insert(MFT_DiffuseMap);
    // Each entry becomes name, comma, index and newline, in sorted order, so the text can serve as
    // a key for the set's content.
    EXPECT_EQ(a.getDescription(), String("MFT_VertTransform,-1\nMFT_DiffuseMap,-1\n"));
    // On two C strings EXPECT_EQ compares the pointers, not the characters, which is what proves
    // that both sets share one buffer.
    EXPECT_EQ(a.getDescription().c_str(), b.getDescription().c_str()) << "interned: one buffer";

    // Kinds that tie on group, index and order sort by name.
    MaterialFeatureSet c;
    MaterialFeatureSet d;
    // Neither insertion order is alphabetical. Without the name as the last tie-breaker, the two
    // sets could sort differently and yield two descriptions for one content.
    for (const MaterialFeatureType* kind : {&MFT_AccuSpecular, &MFT_AccuScale, &MFT_AccuCoverage})
        c.insert(*kind);
    for (const MaterialFeatureType* kind : {&MFT_AccuCoverage, &MFT_AccuSpecular, &MFT_AccuScale})
        d.insert(*kind);
    EXPECT_EQ(c.getDescription(), String("MFT_AccuCoverage,-1\nMFT_AccuScale,-1\nMFT_AccuSpecular,-1\n"));
    EXPECT_EQ(c.getDescription(), d.getDescription());
}

TEST(MaterialFeatureSet, DescriptionIsStaleAfterEveryChange)
{
    MaterialFeatureSet set;
    EXPECT_TRUE(set.getDescription().isEmpty());
    set.insert(MFT_Fog);
    // Reading the text between the edits matters: it makes the set build its description, so the
    // next insert has something outdated to discard.
    EXPECT_EQ(set.getDescription(), String("MFT_Fog,-1\n"));
    set.insert(MFT_DiffuseMap, 0);
    EXPECT_EQ(set.getDescription(), String("MFT_DiffuseMap,0\nMFT_Fog,-1\n"));
    set.clear();
    EXPECT_EQ(set.getCount(), 0u);
    EXPECT_TRUE(set.getDescription().isEmpty());
}

TEST(MaterialFeatureSet, CopiesShareTheDescription)
{
    MaterialFeatureSet source;
    source.insert(MFT_Fog);
    source.insert(MFT_VertTransform);
    // The later checks compare against this address, so source must not be edited from here on.
    const char* text = source.getDescription().c_str();

    MaterialFeatureSet merged;
    merged.merge(source);
    EXPECT_EQ(merged.getDescription().c_str(), text);
    MaterialFeatureSet copied(source);
    EXPECT_EQ(copied.getDescription().c_str(), text);
    MaterialFeatureSet assigned;
    // Gives the target an entry that source lacks, so the assignment has to replace the content
    // and not merge into it.
    assigned.insert(MFT_DiffuseMap);
    assigned = source;
    EXPECT_EQ(assigned.getDescription().c_str(), text);
    // Self-assignment must keep both entries; clearing the target before copying would empty the
    // source too.
    assigned = assigned;
    EXPECT_EQ(assigned.getCount(), 2u);
}

TEST(MaterialFeatureSet, DefaultsFollowTheRegistry)
{
    MaterialFeatureSet set;
    set.addDefaults();
    std::uint32_t defaults = 0;
    for (const MaterialFeatureType* kind : MaterialFeatureType::registry())
    {
        EXPECT_EQ(set.hasFeature(*kind), kind->isDefault()) << kind->getName().c_str();
        defaults += kind->isDefault() ? 1 : 0;
    }
    // The loop only asks whether a kind is present under some index; the count also catches a
    // default that was added twice.
    EXPECT_EQ(set.getCount(), defaults);
    // The loop takes its expectation from the registry itself, so these two fixed kinds guard
    // against flags that are wrong in the table.
    EXPECT_TRUE(set.hasFeature(MFT_ForwardShading));
    EXPECT_FALSE(set.hasFeature(MFT_UseInstancing));
}
