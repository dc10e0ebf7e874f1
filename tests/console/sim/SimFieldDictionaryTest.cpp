/*
 * Stores, retypes, removes, copies and writes out named text fields, and checks that they read
 * back exactly. Fields are found by interned names from name(), and results are read as text, as
 * numbers, or as the script assignments collected by written(). The later tests turn to how an
 * entry holds its value: short texts replaced in place, long ones in a larger buffer, numbers kept
 * instead of text, and entries used again after their dictionary was freed. Whatever form is in
 * use, the text a reader gets must be the same.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/scriptNumbers.h"
#include "console/sim/simFieldDictionary.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"

namespace
{
InternedString name(const char* text)
{
    return StringTable::get().insert(text);
}

// Passes no object, so no field is left out for having the name of a static one. The length comes
// from the stream, since the buffer need not end in a zero.
std::string written(SimFieldDictionary& dictionary, int tabStop)
{
    MemStream stream(256);
    dictionary.writeFields(nullptr, stream, tabStop);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}
} // namespace

// Storing an empty text is how a field is removed; afterwards it reads as null, not as "". The
// version follows the set of fields and not their values: red to blue keeps it, the removal raises
// it.
TEST(SimFieldDictionary, EmptyValueRemovesTheField)
{
    SimFieldDictionary dictionary;
    dictionary.setFieldValue(name("colour"), "red");
    ASSERT_EQ(dictionary.getNumFields(), 1);
    const std::uint32_t version = dictionary.getVersion();
    dictionary.setFieldValue(name("colour"), "blue");
    EXPECT_EQ(dictionary.getVersion(), version) << "value updates keep the version";
    EXPECT_STREQ(dictionary.getFieldValue(name("colour")), "blue");

    dictionary.setFieldValue(name("colour"), "");
    EXPECT_EQ(dictionary.getNumFields(), 0);
    EXPECT_GT(dictionary.getVersion(), version);
    EXPECT_EQ(dictionary.getFieldValue(name("colour")), nullptr);
}

// "Foo" and "foo" are one field, so the second store replaces the first value and the count stays
// 1. The lookup by String follows the same rule.
TEST(SimFieldDictionary, NamesIgnoreCase)
{
    SimFieldDictionary dictionary;
    dictionary.setFieldValue(name("Foo"), "1");
    dictionary.setFieldValue(name("foo"), "2");
    EXPECT_EQ(dictionary.getNumFields(), 1);
    EXPECT_STREQ(dictionary.getFieldValue(name("FOO")), "2");
    EXPECT_NE(dictionary.findDynamicField(String("fOo")), nullptr);
}

TEST(SimFieldDictionary, TypesAndTheirDefault)
{
    ConsoleBaseType::initialize();
    SimFieldDictionary dictionary;
    EXPECT_EQ(dictionary.getFieldType(name("missing")), TypeString);

    // Setting a type on an unknown name creates an entry without a value: it can be found and has
    // a type, but its value is null.
    dictionary.setFieldType(name("typedOnly"), TypeColorF);
    ASSERT_NE(dictionary.findDynamicField(name("typedOnly")), nullptr);
    EXPECT_EQ(dictionary.getFieldValue(name("typedOnly")), nullptr);
    EXPECT_EQ(dictionary.getFieldType(name("typedOnly")), TypeColorF);

    // A type name nobody knows falls back to the string type and does not keep the previous one.
    // That is also the type reported for a field that does not exist.
    dictionary.setFieldType(name("typedOnly"), "NoSuchType");
    EXPECT_EQ(dictionary.getFieldType(name("typedOnly")), TypeString);
    dictionary.setFieldType(name("typedOnly"), -1);
    EXPECT_EQ(dictionary.getFieldType(name("typedOnly")), TypeString);
}

TEST(SimFieldDictionary, AssignFromCopiesValuesAndTypes)
{
    ConsoleBaseType::initialize();
    SimFieldDictionary source;
    source.setFieldValue(name("tint"), "1 0 0 1");
    source.setFieldType(name("tint"), TypeColorF);
    // Has a type but no value. The copy must carry it over as it is, with the value still null.
    source.setFieldType(name("bare"), TypeColorI);

    SimFieldDictionary copy;
    const std::uint32_t version = copy.getVersion();
    copy.assignFrom(&source);
    EXPECT_GT(copy.getVersion(), version);
    EXPECT_STREQ(copy.getFieldValue(name("tint")), "1 0 0 1");
    EXPECT_EQ(copy.getFieldType(name("tint")), TypeColorF);
    EXPECT_EQ(copy.getFieldType(name("bare")), TypeColorI);
    EXPECT_EQ(copy.getFieldValue(name("bare")), nullptr);
}

// Fields come out sorted by name, not in the order they were stored. A type is written in front of
// the name unless it is the string type, quotes inside a value are escaped, and lines end in
// "\r\n". The indent is three spaces times tabStop + 1: none for -1, three for 0, six for 1.
TEST(SimFieldDictionary, WritesSortedEscapedAssignments)
{
    ConsoleBaseType::initialize();
    SimFieldDictionary dictionary;
    dictionary.setFieldValue(name("zeta"), "last");
    dictionary.setFieldValue(name("Alpha"), "say \"hi\"");
    dictionary.setFieldValue(name("mid"), "1 1 1 1");
    dictionary.setFieldType(name("mid"), TypeColorF);

    const std::string typeName = ConsoleBaseType::getType(TypeColorF)->getTypeName().c_str();
    EXPECT_EQ(written(dictionary, 0), "   Alpha = \"say \\\"hi\\\"\";\r\n   " + typeName +
                                          " mid = \"1 1 1 1\";\r\n   zeta = \"last\";\r\n");
    // Emptied fields disappear from the output, the typed one included.
    dictionary.setFieldValue(name("Alpha"), "");
    dictionary.setFieldValue(name("mid"), "");
    EXPECT_EQ(written(dictionary, -1), "zeta = \"last\";\r\n");
    EXPECT_EQ(written(dictionary, 1), "      zeta = \"last\";\r\n");
}

TEST(SimFieldDictionary, IteratorVisitsEveryEntryOnce)
{
    SimFieldDictionary dictionary;
    for (int i = 0; i < 50; ++i)
        dictionary.setFieldValue(name(("field" + std::to_string(i)).c_str()), "x");
    int count = 0;
    // The iterator yields null at its end. With 50 fields some buckets hold several entries, so it
    // has to follow the chains as well as the buckets.
    for (SimFieldDictionaryIterator it(&dictionary); *it; ++it)
        ++count;
    EXPECT_EQ(count, 50);
}

// Of three entries just one is written: "internalName" is the name of a static field of the
// object, and "typedOnly" has no value to write.
TEST(SimFieldDictionary, WritingSkipsStaticNamesAndValuelessEntries)
{
    test::SimKernel kernel;
    test::ScriptEngine engine;
    auto* object = new SimObject;
    // Separate from the object's own fields: the object is passed to the writer so that its static
    // names can be told apart. It was never registered, so it is deleted directly at the end.
    SimFieldDictionary dictionary;
    dictionary.setFieldValue(name("internalName"), "shadowed");
    dictionary.setFieldType(name("typedOnly"), TypeColorF);
    dictionary.setFieldValue(name("keptWrittenField"), "yes");
    MemStream stream(256);
    dictionary.writeFields(object, stream, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize()),
              "   keptWrittenField = \"yes\";\r\n");
    delete object;
}

// Values are updated in place when they fit; every sequence of lengths, and
// values taken from the field's own text, must read back exactly.
TEST(SimFieldDictionary, UpdatesReadBackWhateverTheLengths)
{
    SimFieldDictionary dictionary;
    const InternedString field = name("sfdUpdated");
    const std::string longText(5000, 'x');
    // The lengths 14, 15 and 16 lie around a storage edge: 15 characters and the closing zero fill
    // 16 bytes, 16 characters need one more. The switches between 5000 characters and a few make
    // the entry grow and shrink repeatedly.
    const char* sequence[] = {"1", "0", "12345678901234", "123456789012345", "1234567890123456", "7",
                              longText.c_str(), "short", longText.c_str(), longText.c_str() + 4990, "true"};
    for (const char* value : sequence)
    {
        dictionary.setFieldValue(field, value);
        ASSERT_STREQ(dictionary.getFieldValue(field), value);
    }
    EXPECT_EQ(dictionary.getNumFields(), 1);

    // A part of the current value, stored over it, in place and not.
    dictionary.setFieldValue(field, "abcdefgh");
    // The new text lies inside the storage it is about to replace, "abcdefgh" from its fourth
    // character on. The store has to cope with the overlap and may not give up the old text before
    // it has read the new one.
    dictionary.setFieldValue(field, dictionary.getFieldValue(field) + 3);
    EXPECT_STREQ(dictionary.getFieldValue(field), "defgh");
    dictionary.setFieldValue(field, dictionary.getFieldValue(field));
    EXPECT_STREQ(dictionary.getFieldValue(field), "defgh");

    // A short value after a long one does not keep the long buffer.
    dictionary.setFieldValue(field, longText.c_str());
    dictionary.setFieldValue(field, "1");
    // Looked up after the last store rather than before, so the check does not rest on the entry
    // staying where it was through the change of buffers.
    const SimFieldDictionary::Entry* entry = dictionary.findDynamicField(field);
    ASSERT_NE(entry, nullptr);
    EXPECT_LT(entry->capacity, 64u);
    EXPECT_STREQ(entry->value(), "1");
}

// Dictionaries made and freed in numbers, as objects are, each keep their
// own fields, short values and long, typed and removed.
TEST(SimFieldDictionary, DictionariesMadeAndFreedInNumbersKeepTheirOwn)
{
    const InternedString shortField = name("sfdManyShort");
    const InternedString longField = name("sfdManyLong");
    const InternedString typedField = name("sfdManyTyped");
    std::vector<SimFieldDictionary*> dictionaries(300);
    // At least 21 characters, too long for the short form, with a length and ending that depend on
    // i: 0 gives 20 letters and "0", 13 gives 26 letters and "13". A value that ended up in the
    // wrong dictionary is therefore noticed.
    const auto longValue = [](std::size_t i) { return std::string(20 + i % 7, 'L') + std::to_string(i); };
    auto fill = [&](std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i)
        {
            auto* dictionary = new SimFieldDictionary;
            dictionary->setFieldValue(shortField, std::to_string(i).c_str());
            dictionary->setFieldValue(longField, longValue(i).c_str());
            if (i % 3 == 0)
                dictionary->setFieldType(typedField, TypeS32);
            // Removes the short field that was stored a few lines above, so that removed entries
            // are part of the mix.
            if (i % 5 == 0)
                dictionary->setFieldValue(shortField, "");
            dictionaries[i] = dictionary;
        }
    };
    auto check = [&](std::size_t i)
    {
        const SimFieldDictionary* dictionary = dictionaries[i];
        // EXPECT_STREQ takes null as equal to null alone, so a removed field that read as "" would
        // fail here.
        EXPECT_STREQ(dictionary->getFieldValue(shortField), i % 5 == 0 ? nullptr : std::to_string(i).c_str());
        EXPECT_STREQ(dictionary->getFieldValue(longField), longValue(i).c_str());
        EXPECT_EQ(dictionary->getFieldType(typedField), i % 3 == 0 ? TypeS32 : TypeString);
        // The long field is present throughout, the other two depend on i. For 3 that makes 1 + 1
        // + 1 = 3 fields, for 15 it is 1 + 0 + 1 = 2, as its short field was removed.
        EXPECT_EQ(dictionary->getNumFields(), 1 + (i % 5 != 0) + (i % 3 == 0));
    };
    fill(0, 300);
    // Frees every second one, so the next round of dictionaries is made while neighbours from the
    // first round are still in use.
    for (std::size_t i = 0; i < 300; i += 2)
        delete dictionaries[i];
    fill(0, 150);
    // Picks the pointers that are valid by now: those below 150 were filled again, and from 150 on
    // just the odd ones are left. The even ones up there were freed and must not be touched.
    for (std::size_t i = 0; i < 300; ++i)
        if (i < 150 || i % 2 == 1)
            check(i);
    for (std::size_t i = 0; i < 300; ++i)
        if (i < 150 || i % 2 == 1)
            delete dictionaries[i];
}

// Replacing in place either stores the whole text and returns true, or returns false and leaves
// the old value as it was. The entry stays the same throughout, so one pointer serves the whole
// test.
TEST(SimFieldDictionary, InPlaceReplacementReadsBackOrRefuses)
{
    SimFieldDictionary dictionary;
    const InternedString field = name("sfdInPlace");
    const std::string longText(200, 'y');
    dictionary.setFieldValue(field, "10");
    SimFieldDictionary::Entry* entry = dictionary.findDynamicField(field);
    ASSERT_NE(entry, nullptr);
    struct Case
    {
        const char* value;
        bool inPlace;
    };
    // The empty text is refused because it would mean removing the field, which this call does not
    // do. Fifteen characters still fit into the entry's storage, 200 do not.
    const Case cases[] = {{"1", true},  {"0", true},          {"", false},  {"x", true},
                          {"42", true}, {"123456789012345", true}, {longText.c_str(), false}};
    for (const Case& c : cases)
    {
        // Copied, because the call below may overwrite the very text that value() points to.
        const std::string before = entry->value();
        EXPECT_EQ(dictionary.replaceValueInPlace(entry, c.value), c.inPlace) << c.value;
        EXPECT_EQ(std::string(entry->value()), c.inPlace ? std::string(c.value) : before) << c.value;
    }
    // The entry's own text, or its last character, stored over it.
    ASSERT_TRUE(dictionary.replaceValueInPlace(entry, "ab"));
    // Source and target overlap here: "ab" from its second character on must leave "b".
    EXPECT_TRUE(dictionary.replaceValueInPlace(entry, entry->value() + 1));
    EXPECT_STREQ(entry->value(), "b");
    EXPECT_TRUE(dictionary.replaceValueInPlace(entry, entry->value()));
    EXPECT_STREQ(entry->value(), "b");
    EXPECT_FALSE(dictionary.replaceValueInPlace(nullptr, "1"));
    EXPECT_FALSE(dictionary.replaceValueInPlace(entry, nullptr));
    EXPECT_STREQ(entry->value(), "b");
}

TEST(SimFieldDictionary, NumbersHeldInPlaceOfTextsReadAsTheirTexts)
{
    // Each step changes one entry; its text, both number readings, the
    // copy of the dictionary and the written form then agree with the
    // step's text, read as the script readers read texts.
    SimFieldDictionary dictionary;
    const InternedString field = name("sfdHeldNumber");
    dictionary.setFieldValue(field, "start");
    SimFieldDictionary::Entry* entry = dictionary.findDynamicField(field);
    ASSERT_NE(entry, nullptr);
    const std::string longText(40, 'z');
    // One change and the text the entry must have afterwards. change returns whether the store was
    // accepted.
    struct Step
    {
        const char* what;
        std::function<bool()> change;
        const char* text;
    };
    // The entry is captured by reference, because the loop looks it up again after each step and
    // the step must act on the current one. The number is copied, as it is a parameter that is
    // gone once this helper returns.
    auto storeInt = [&](std::int32_t number)
    { return [&, number] { return SimFieldDictionary::storeIntInPlace(entry, number); }; };
    auto storeFloat = [&](double number)
    { return [&, number] { return SimFieldDictionary::storeFloatInPlace(entry, number); }; };
    auto replace = [&](const char* text)
    { return [&, text] { return dictionary.replaceValueInPlace(entry, text); }; };
    // The order matters: a step starts from what the previous one left, as in "a text over an int"
    // or "an int over a long text". Floats get at most six significant digits, so a third becomes
    // "0.333333" and a million "1e+06".
    const Step steps[] = {
        {"an int", storeInt(41), "41"},
        {"the lowest int", storeInt(-2147483647 - 1), "-2147483648"},
        {"a text over an int", replace("007"), "007"},
        {"a whole float", storeFloat(12.0), "12"},
        {"a fraction", storeFloat(2.5), "2.5"},
        {"six digits", storeFloat(1.0 / 3.0), "0.333333"},
        {"negative zero", storeFloat(-0.0), "-0"},
        {"a million", storeFloat(1e6), "1e+06"},
        {"a char over a float", replace("7"), "7"},
        {"a word", replace("word"), "word"},
        {"a long text",
         [&]
         {
             // Goes through setFieldValue, since 40 characters are too many for a replacement in
             // place.
             dictionary.setFieldValue(field, longText.c_str());
             return true;
         },
         longText.c_str()},
        {"an int over a long text", storeInt(-5), "-5"},
        {"an engine text",
         [&]
         {
             dictionary.setFieldValue(field, "2.75");
             return true;
         },
         "2.75"},
        {"a float after it", storeFloat(1e-5), "1e-05"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.change());
        entry = dictionary.findDynamicField(field);
        ASSERT_NE(entry, nullptr);
        const std::string text = step.text;
        SimFieldDictionary copy;
        // The copy and the number readings come before value(), so they meet the entry before this
        // loop has asked it for its text.
        copy.assignFrom(&dictionary);
        EXPECT_EQ(SimFieldDictionary::intOf(*entry), ScriptNumbers::textToInt(text.c_str()));
        // The expected number is that of the text, not the one that was stored: after storing a
        // third, the reading must equal that of "0.333333".
        EXPECT_EQ(SimFieldDictionary::floatOf(*entry), ScriptNumbers::textToFloat(text.c_str()));
        EXPECT_EQ(std::string(entry->value()), text);
        EXPECT_EQ(std::string(copy.getFieldValue(field)), text);
        EXPECT_EQ(written(dictionary, -1), "sfdHeldNumber = \"" + text + "\";\r\n");
    }
    // Nothing to hold a number in: no entry, or one that only has a type.
    EXPECT_FALSE(SimFieldDictionary::storeIntInPlace(nullptr, 1));
    // A number can be stored over an existing value but cannot give one to an entry that just has
    // a type.
    dictionary.setFieldType(name("sfdTypeOnly"), TypeS32);
    EXPECT_FALSE(
        SimFieldDictionary::storeFloatInPlace(dictionary.findDynamicField(name("sfdTypeOnly")), 0.5));
}

TEST(SimFieldDictionary, EntriesOfAFreedDictionaryComeBackClean)
{
    // A dictionary holding every kind of entry goes, and the next one takes
    // its entries again: each reads only what it was given.
    struct Kind
    {
        const char* what;
        std::function<void(SimFieldDictionary&, InternedString)> make;
    };
    const std::string longText(60, 'q');
    const Kind kinds[] = {
        {"a long text",
         [&](SimFieldDictionary& d, InternedString f) { d.setFieldValue(f, longText.c_str()); }},
        {"an int held in place",
         [](SimFieldDictionary& d, InternedString f)
         {
             // The text comes first because a number can be stored just where a value already
             // exists.
             d.setFieldValue(f, "x");
             ASSERT_TRUE(SimFieldDictionary::storeIntInPlace(d.findDynamicField(f), 77));
         }},
        {"a float held in place",
         [](SimFieldDictionary& d, InternedString f)
         {
             d.setFieldValue(f, "x");
             ASSERT_TRUE(SimFieldDictionary::storeFloatInPlace(d.findDynamicField(f), 2.5));
         }},
        {"a number read",
         [](SimFieldDictionary& d, InternedString f)
         {
             d.setFieldValue(f, "12");
             // Read as a number before it is freed, so anything such a reading leaves behind in
             // the entry must not show in its next use.
             EXPECT_EQ(SimFieldDictionary::intOf(*d.findDynamicField(f)), 12u);
         }},
        {"a type only", [](SimFieldDictionary& d, InternedString f) { d.setFieldType(f, TypeS32); }},
        {"a typed text",
         [](SimFieldDictionary& d, InternedString f)
         {
             d.setFieldValue(f, "t");
             d.setFieldType(f, TypeF32);
         }},
    };
    // More fields than buckets: the chains hold several entries each.
    std::vector<InternedString> fields;
    for (int i = 0; i < 48; ++i)
        fields.push_back(name(("sfdReused" + std::to_string(i)).c_str()));
    auto* first = new SimFieldDictionary;
    // The six kinds take turns over the 48 fields, eight fields for each: field 7 gets kind 7 % 6
    // = 1, an int held in place.
    for (std::size_t i = 0; i < fields.size(); ++i)
        kinds[i % std::size(kinds)].make(*first, fields[i]);
    // Entries with a type and no value count as fields too.
    ASSERT_EQ(first->getNumFields(), 48);
    delete first;

    SimFieldDictionary second;
    for (std::size_t i = 0; i < fields.size(); ++i)
        second.setFieldValue(fields[i], ("v" + std::to_string(i)).c_str());
    EXPECT_EQ(second.getNumFields(), 48);
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        // Names what the first dictionary held under this field, which is where a leftover would
        // come from.
        SCOPED_TRACE(kinds[i % std::size(kinds)].what);
        SimFieldDictionary::Entry* entry = second.findDynamicField(fields[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->value()), "v" + std::to_string(i));
        EXPECT_EQ(second.getFieldType(fields[i]), TypeString);
        // "v3" and its like do not start with a number and read as 0. A 77 or 12 left from the
        // earlier use would show here, just as an old type would in the check above.
        EXPECT_EQ(SimFieldDictionary::intOf(*entry), 0u);
        // The entry must also still accept a number and then show that number's text in place of
        // "v" and the index.
        ASSERT_TRUE(SimFieldDictionary::storeIntInPlace(entry, static_cast<std::int32_t>(i)));
        EXPECT_EQ(std::string(entry->value()), std::to_string(i));
    }
}
