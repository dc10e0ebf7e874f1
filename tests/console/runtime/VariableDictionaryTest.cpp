/*
 * Checks how script variables are stored, found and written out, from the table of globals and its
 * number index for array elements down to single value cells and the stack of frames. Most tests
 * build their own ScriptEvalState, make names with dictIntern(), drive the globals through
 * VariableTable and compare entry pointers, texts, counts and bucket sizes. The string table, the
 * string stack, the state behind scriptEvalState() and gNotified outlive a single test, so tests
 * take names of their own, call init(), pop their frames or zero the counter. Tests that expect a
 * message create the LogCapture before the call that logs it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/compiler/scriptLexer.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/numberedVariableIndex.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/util/str.h"
#include "support/logCapture.h"

namespace
{
// Interns without regard to case: once "$Test::Value" is in the table, "$test::value" gives the
// same string, spelled as it was first inserted. Tests that need a second spelling kept apart call
// insert() with true as its second argument instead.
InternedString dictIntern(const char* text)
{
    return StringTable::get().insert(text);
}

// Opens in binary mode so that the "\r\n" line ends of an export reach the comparison unchanged on
// every platform. A file that cannot be opened gives an empty string, so a missing export shows up
// as a text mismatch.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tells whether the path can be opened for reading, which is enough to show that an export left no
// file behind.
bool fileExists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

/// A file of this process's own in the temporary folder: the test programs
/// of both builds run at once and must not write each other's files.
std::string tempPath(const char* name)
{
    return testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

// The listener takes no arguments, so it can report only through a global. A test that counts
// notifications sets this to 0 first, because earlier tests leave their totals in it.
int gNotified = 0;
void countNotify()
{
    ++gNotified;
}
} // namespace

// The variable is written in one spelling and read in two others, which works because dictIntern()
// maps all three to one interned name.
TEST(VariableTable, SetFindAndReadIgnoringCase)
{
    ScriptEvalState state;
    VariableTable& globals = state.getGlobals();
    globals.setVariable(dictIntern("$Test::Value"), "42");
    VariableEntry* entry = globals.find(dictIntern("$test::value"));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(globals.getVariableText(dictIntern("$TEST::VALUE")), "42");
    // Only a text was stored; the cell works out both numbers from "42" when they are asked for.
    EXPECT_EQ(entry->mValue.getInt(), 42u);
    EXPECT_FLOAT_EQ(entry->mValue.getFloat(), 42.0f);
    // A variable that does not exist reads as an empty text, not as a null pointer, and the read
    // itself needs no entry.
    EXPECT_STREQ(globals.getVariableText(dictIntern("$Test::Missing")), "");
}

// The same kind of read is made with the warning flag off and then on. The flag is a global, so it
// is put back before the last check; otherwise later tests that read missing names would log as
// well.
TEST(VariableTable, UndefinedVariableWarnsOnlyWhenAsked)
{
    ScriptEvalState state;
    test::LogCapture log;
    state.getGlobals().getVariableText(dictIntern("$quiet"));
    EXPECT_TRUE(log.lines().empty());
    gWarnUndefinedScriptVariables = true;
    // Called after both changes of the flag, so that the decoded functions are told of the new
    // setting and again of the old one.
    DecodedFunctions::noteCallWatchers();
    state.getGlobals().getVariableText(dictIntern("$loud"));
    gWarnUndefinedScriptVariables = false;
    DecodedFunctions::noteCallWatchers();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, " *** Accessed undefined variable '$loud'"));
}

// Pins the growth rule: a table grows when its entries exceed twice its buckets, from n to 4n - 1.
// So 15 buckets carry 30 entries, the 31st makes 59 (15 * 4 - 1), these carry 118, and the 119th
// makes 235 (59 * 4 - 1).
TEST(VariableTable, GrowsAtTwiceTheBucketCount)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    EXPECT_EQ(table.getBucketCount(), 15u);
    char name[32];
    for (int i = 1; i <= 119; ++i)
    {
        std::snprintf(name, sizeof(name), "$grow%d", i);
        table.setVariable(dictIntern(name), "v");
        if (i == 30)
        {
            EXPECT_EQ(table.getBucketCount(), 15u);
        }
        if (i == 31 || i == 118)
        {
            EXPECT_EQ(table.getBucketCount(), 59u);
        }
    }
    EXPECT_EQ(table.getBucketCount(), 235u);
    EXPECT_EQ(table.getEntryCount(), 119);
    // Growing moves entries to other buckets, so each name is looked up again to show that none
    // was lost in either of the two growths.
    for (int i = 1; i <= 119; ++i)
    {
        std::snprintf(name, sizeof(name), "$grow%d", i);
        EXPECT_NE(table.find(dictIntern(name)), nullptr) << name;
    }
}

// The memory of a removed entry goes to the next variable made. A pointer kept across a removal
// may therefore come to mean another variable; here the old pointer is only compared, not read
// through.
TEST(VariableTable, RemovedEntriesAreReused)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    table.setVariable(dictIntern("$gone"), "1");
    VariableEntry* entry = table.find(dictIntern("$gone"));
    EXPECT_TRUE(table.removeVariable(dictIntern("$gone")));
    // A second removal finds nothing and says so with false, and the count stays at 0 rather than
    // dropping below it.
    EXPECT_FALSE(table.removeVariable(dictIntern("$gone")));
    EXPECT_EQ(table.getEntryCount(), 0);
    EXPECT_EQ(table.findOrAdd(dictIntern("$again")), entry);
}

// split() accepts a name only if base and number give back exactly that name. "$a1b2" is base
// "$a1b" (length 4, the '$' included) and number 2. "$t05" is refused, since 5 would be written
// "$t5", which is another variable. The largest number is 4194303, or 2^22 - 1, so "$t4194304" is
// refused and has to be treated as a plain name.
TEST(NumberedVariableIndex, SplitsBaseAndCanonicalNumber)
{
    struct Case
    {
        const char* name;
        bool indexed;
        std::size_t baseLength;
        std::uint32_t number;
    } cases[] = {
        {"$t17", true, 2, 17},       {"$t0", true, 2, 0},   {"$T4194303", true, 2, 4194303},
        {"$a1b2", true, 4, 2},       {"$t05", false, 0, 0}, {"$t00", false, 0, 0},
        {"$t", false, 0, 0},         {"17", false, 0, 0},   {"$t4194304", false, 0, 0},
        {"$t12345678", false, 0, 0}, {"", false, 0, 0},     {"$t_1", true, 3, 1},
    };
    for (const Case& c : cases)
    {
        // Starting values that no case expects, so an accepted name whose outputs were left
        // unwritten fails the checks.
        std::size_t baseLength = 99;
        std::uint32_t number = 99;
        EXPECT_EQ(NumberedVariableIndex::split(c.name, baseLength, number), c.indexed) << c.name;
        // The outputs are compared for accepted names alone; nothing is promised here about what
        // they hold after a refusal.
        if (c.indexed)
        {
            EXPECT_EQ(baseLength, c.baseLength) << c.name;
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    // Left uninitialised because a null name must give false, after which neither value may be
    // read.
    std::size_t baseLength;
    std::uint32_t number;
    EXPECT_FALSE(NumberedVariableIndex::split(nullptr, baseLength, number));
}

// findNumbered() has two separate answers. Its return value says whether the index can speak for
// this name at all; the entry says whether the variable exists. True with a null entry is a
// definite miss, while false means that the caller has to look the name up in the ordinary way.
TEST(VariableTable, NumberedNamesFollowCreationAndRemoval)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    // Entries made before the first numbered lookup are indexed by it.
    table.setVariable(dictIntern("$NumIdx7"), "seven");
    table.setVariable(dictIntern("$numIdxPlain"), "plain");
    VariableEntry* entry = nullptr;
    ASSERT_TRUE(table.findNumbered("$numidx7", entry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, table.find(dictIntern("$NUMIDX7")));
    // The name has the right shape but no variable has it, so the answer is true with the entry
    // set to null, overwriting the pointer from the lookup above.
    EXPECT_TRUE(table.findNumbered("$numIdx8", entry));
    EXPECT_EQ(entry, nullptr);
    EXPECT_FALSE(table.findNumbered("$numIdxPlain", entry));
    // A leading zero makes this a different name from "$numIdx7", so it must not be answered with
    // that variable.
    EXPECT_FALSE(table.findNumbered("$numIdx07", entry));

    // Later entries, on pages far apart, and removals.
    char name[32];
    // Makes 0, 3, 6 and so on up to 1998, which is 3 * 666. The last one is then used for the
    // checks, and 3 is used further down.
    for (int i = 0; i < 2000; i += 3)
    {
        std::snprintf(name, sizeof(name), "$numIdx%d", i);
        table.setVariable(dictIntern(name), "x");
    }
    ASSERT_TRUE(table.findNumbered("$NUMIDX1998", entry));
    EXPECT_EQ(entry, table.find(dictIntern("$numIdx1998")));
    // The removal goes by interned name, yet the index has to drop the entry too, or the lookup
    // below would return a pointer to freed or reused memory.
    EXPECT_TRUE(table.removeVariable(dictIntern("$numIdx1998")));
    EXPECT_TRUE(table.findNumbered("$numIdx1998", entry));
    EXPECT_EQ(entry, nullptr);
    // Takes away the whole series at once, so the index must follow a deletion by pattern as well
    // as one by name.
    table.deleteMatching("$numIdx*");
    EXPECT_TRUE(table.findNumbered("$numIdx3", entry));
    EXPECT_EQ(entry, nullptr);
    // A slot emptied by the deletion can be filled again, and the lookup must give the new entry
    // with its new text.
    table.setVariable(dictIntern("$numIdx3"), "back");
    ASSERT_TRUE(table.findNumbered("$numIdx3", entry));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->mValue.getText(), "back");

    // After a reset the index still answers, with true and a null entry, and holds nothing from
    // before.
    table.reset();
    EXPECT_TRUE(table.findNumbered("$numIdx3", entry));
    EXPECT_EQ(entry, nullptr);
}

// Elements waiting for their names are not in the buckets: plain variables
// made beside them grow the buckets by their own count, and settling the
// elements' names sizes the buckets for everything.
TEST(VariableTable, PendingElementsLeaveTheBucketsToNamedVariables)
{
    // Counts the runs in this process. Names stay interned after a test ends, so a repeated run
    // needs new ones for its elements to start out without an interned name.
    static int run = 0;
    const std::string tag = std::to_string(++run);
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    ASSERT_EQ(table.getBucketCount(), 15u);
    VariableEntry* element = nullptr;
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(table.findNumbered(("$wait" + tag + "El" + std::to_string(i)).c_str(), element, true));
    // Five hundred elements would exceed the 30 entries that 15 buckets carry, so an unchanged
    // count shows that they are not yet in the buckets.
    EXPECT_EQ(table.getBucketCount(), 15u);
    for (int i = 1; i <= 31; ++i)
    {
        // The closing "x" keeps the name from ending in a digit, as in "$wait1Plain31x". Without
        // it the name would split into a base and a number and be an array element itself.
        table.setVariable(dictIntern(("$wait" + tag + "Plain" + std::to_string(i) + "x").c_str()), "v");
        // The plain variables follow the usual rule on their own count: 30 fit into 15 buckets and
        // the 31st brings 59, whatever the number of waiting elements.
        EXPECT_EQ(table.getBucketCount(), i <= 30 ? 15u : 59u) << i;
    }
    // The entry count does include the waiting elements: 500 + 31.
    EXPECT_EQ(table.getEntryCount(), 531);
    // Asked by name: every element is named and the buckets hold them all.
    const std::string asked = "$wait" + tag + "El321";
    VariableEntry* found = table.find(dictIntern(asked.c_str()));
    ASSERT_NE(found, nullptr);
    // With everything in the buckets, 531 entries need at least 266 of them; 235 would carry just
    // 470.
    EXPECT_GE(table.getBucketCount() * 2, 531u);
    // Takes every 37th element from 0 to 481 as a sample. They were not the one asked for, yet the
    // lookup of number 321 must have put them into the buckets too.
    for (int i = 0; i < 500; i += 37)
        EXPECT_NE(table.find(dictIntern(("$wait" + tag + "El" + std::to_string(i)).c_str())), nullptr) << i;
    for (int i = 1; i <= 31; ++i)
        EXPECT_NE(table.find(dictIntern(("$wait" + tag + "Plain" + std::to_string(i) + "x").c_str())),
                  nullptr);
}

// Follows elements made from a base and a number, which get an interned name only when something
// asks by name. The order matters: the checks that elements are still unnamed have to come before
// the first lookup that names them, because naming one settles the others as well.
TEST(VariableTable, ArrayElementsMadeByNumberGetTheirNamesWhenAsked)
{
    // The string table outlives the test: every run (--gtest_repeat) takes
    // names of its own, so none of them is interned before it starts.
    static int run = 0;
    const std::string tag = std::to_string(++run);
    // name("LazyEl", 3) is "$Lazy<run>El3": case kept, the run between.
    auto name = [&](const char* base, int number)
    { return "$" + std::string(base, 4) + tag + std::string(base + 4) + std::to_string(number); };
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    const std::string other = "$lazy" + tag + "Other";
    table.setVariable(dictIntern(other.c_str()), "x");
    VariableEntry* made[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        const std::string element = name("LazyEl", i);
        ASSERT_TRUE(table.findNumbered(element.c_str(), made[i], true)) << element;
        ASSERT_NE(made[i], nullptr);
        // Element 0 gets a text of 300 characters, so that a long owned text is also carried
        // through the naming; the others hold their own names.
        made[i]->mValue.setText(i == 0 ? std::string(300, 'v').c_str() : element.c_str());
    }
    // Six elements and the one plain variable; elements count from the moment they are made, named
    // or not.
    EXPECT_EQ(table.getEntryCount(), 7);
    // Reads by base and number and hits by other names leave them unnamed.
    VariableEntry* found = nullptr;
    ASSERT_TRUE(table.findNumbered(name("lazyel", 4).c_str(), found));
    EXPECT_EQ(found, made[4]);
    EXPECT_NE(table.find(dictIntern(other.c_str())), nullptr);
    // This name looks like an element of the base "$lazy1Other" (in the first run), which has no
    // elements. A miss on such a name must not cause the waiting elements of other bases to be
    // named.
    EXPECT_EQ(table.find(dictIntern((other + "9").c_str())), nullptr);
    // lookup() searches the string table without inserting. A null result proves that the reads
    // above left element 4 without an interned name.
    EXPECT_TRUE(StringTable::get().lookup(name("lazyel", 4).c_str()).isNull());

    // A lookup by name finds them in any case, named as first written, as
    // are the texts of names interned in another spelling meanwhile.
    EXPECT_EQ(dictIntern(name("LAZYEL", 3).c_str()).c_str(), name("LazyEl", 3));
    EXPECT_EQ(table.find(dictIntern(name("LAZYEL", 2).c_str())), made[2]);
    // Element 5 was not asked for by name, yet it has its name after the lookup of element 2. The
    // spelling is the one the elements were made with, not the "LAZYEL" of the request.
    EXPECT_EQ(made[2]->mName.c_str(), name("LazyEl", 2));
    EXPECT_EQ(made[5]->mName.c_str(), name("LazyEl", 5));

    // Enumeration, removal and deletion see the unnamed ones too.
    VariableEntry* seventh = nullptr;
    // Three more elements, this time written "$lazy1El6" and so on in the first run. Number 7 goes
    // into a variable of its own because found is overwritten by the next one.
    for (int i = 6; i < 9; ++i)
        ASSERT_TRUE(table.findNumbered(name("lazyEl", i).c_str(), i == 7 ? seventh : found, true));
    // Engine lookups that intern nothing find them as well.
    EXPECT_TRUE(table.lookupName(name("lazyEl", 77).c_str()).isNull());
    EXPECT_EQ(table.find(table.lookupName(name("LAZYEL", 7).c_str())), seventh);
    // The name carries the spelling used when this element was made, "lazyEl", although elements 0
    // to 5 of the same base were made as "LazyEl".
    EXPECT_EQ(table.lookupName(name("LAZYEL", 7).c_str()).c_str(), name("lazyEl", 7));
    Vector<String> names;
    // Elements 0 to 8 match, including 6 and 8, which were not asked for by name. The plain
    // variable ending in "Other" does not match.
    EXPECT_EQ(table.collectMatchingNames(("$lazy" + tag + "el*").c_str(), &names), 9u);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[8].c_str(), name("lazyEl", 8));

    // An element is removed through its entry straight after it was made, without any lookup by
    // name in between, and the index must forget it.
    ASSERT_TRUE(table.findNumbered(name("lazyEl", 9).c_str(), found, true));
    table.removeEntry(found);
    ASSERT_TRUE(table.findNumbered(name("lazyEl", 9).c_str(), found));
    EXPECT_EQ(found, nullptr);
    ASSERT_TRUE(table.findNumbered(name("lazyEl", 10).c_str(), found, true));
    // The pattern takes elements 1 and 10. What remains is the plain variable and the elements 0
    // and 2 to 8, which makes the 9 counted below.
    table.deleteMatching(("$lazy" + tag + "El1*").c_str());
    EXPECT_EQ(table.find(dictIntern(name("lazyEl", 10).c_str())), nullptr);
    EXPECT_EQ(table.getEntryCount(), 9);

    // A reset drops elements still waiting for their names (their values freed).
    ASSERT_TRUE(table.findNumbered(name("lazyEl", 11).c_str(), found, true));
    // A long text gives the waiting element memory of its own, which the reset has to release
    // along with the entry.
    found->mValue.setText(std::string(300, 'w').c_str());
    table.reset();
    EXPECT_EQ(table.getEntryCount(), 0);
    ASSERT_TRUE(table.findNumbered(name("lazyEl", 11).c_str(), found));
    EXPECT_EQ(found, nullptr);
}

// Elements made under two spellings must each keep their own, even when the index they wait in is
// given up.
TEST(VariableTable, ArrayElementsKeepTheirSpellingAcrossPagesAndADroppedIndex)
{
    static int run = 0;
    // In the first run this is "$pend1X". Its first five characters are "$pend", so substr(5)
    // leaves "1X" and the other spelling becomes "$PEND1X".
    const std::string tag = "$pend" + std::to_string(++run) + "X";
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    // Two spellings of one base, numbers on several pages of the index.
    const struct
    {
        std::string name;
        VariableEntry* entry;
    } cases[] = {{tag + "0", nullptr},
                 {"$PEND" + tag.substr(5) + "511", nullptr},
                 {tag + "512", nullptr},
                 {tag + "1000000", nullptr},
                 {"$PEND" + tag.substr(5) + "4194303", nullptr}};
    std::vector<VariableEntry*> made;
    for (const auto& c : cases)
    {
        VariableEntry* entry = nullptr;
        ASSERT_TRUE(table.findNumbered(c.name.c_str(), entry, true)) << c.name;
        entry->mValue.setText(c.name.c_str());
        made.push_back(entry);
    }
    // A case-sensitive later spelling cannot be indexed: the index goes, and
    // the elements waiting in it are named first.
    const std::string plain = tag + "7";
    // The lower-case spelling has to be interned first. The upper-case one, inserted
    // case-sensitively afterwards, is then a separate string that the plain text does not lead to.
    dictIntern(plain.c_str());
    std::string variant = plain;
    // The cast to unsigned char is needed because toupper() is undefined for negative values,
    // which a plain char can hold.
    for (char& ch : variant)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_NE(table.findOrAdd(StringTable::get().insert(variant.c_str(), true)), nullptr);
    VariableEntry* entry = nullptr;
    // With the index gone, findNumbered() gives false even for an element it found before. The
    // elements still exist and are reached by name, as the loop below shows.
    EXPECT_FALSE(table.findNumbered(cases[0].name.c_str(), entry));
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ(made[i]->mName.c_str(), cases[i].name);
        EXPECT_EQ(table.find(table.lookupName(cases[i].name.c_str())), made[i]) << cases[i].name;
        EXPECT_EQ(made[i]->mValue.getText(), cases[i].name);
    }
    // The five elements and the variable with the upper-case spelling.
    EXPECT_EQ(table.getEntryCount(), 6);
}

// The index may hold an entry only if the text of base and number, interned without case, leads to
// that entry's name. Here three entries compete for one slot, and each refusal has to leave the
// first one in place.
TEST(NumberedVariableIndex, RefusesNamesItCannotStandFor)
{
    // The text "$numIdxCase1" interns to its first spelling; a variable named
    // by a case-sensitive later spelling is not the one that text selects.
    VariableEntry first(dictIntern("$numIdxCase1"));
    VariableEntry variant(StringTable::get().insert("$NUMIDXCASE1", true));
    // This interns to the same string as first.mName, so twin has an acceptable name but is
    // another entry, and the slot is already taken.
    VariableEntry twin(dictIntern("$NumIdxCase1"));
    ASSERT_NE(first.mName, variant.mName);
    NumberedVariableIndex index;
    EXPECT_TRUE(index.add(&first));
    // Adding the entry that already holds the slot succeeds and changes nothing, so callers need
    // not check beforehand.
    EXPECT_TRUE(index.add(&first));
    EXPECT_FALSE(index.add(&variant));
    EXPECT_FALSE(index.add(&twin));
    // The base "$numIdxCase" has 11 characters and the number is passed separately, so just the
    // first 11 characters of the text matter, in any case.
    EXPECT_EQ(index.find("$NUMIDXcase1", 11, 1).entry(), &first);
    // Removing an entry that does not hold the slot must not empty it, or the variable that does
    // hold it would be lost from the index.
    index.remove(&twin);
    EXPECT_EQ(index.find("$numidxcase1", 11, 1).entry(), &first);
    index.remove(&first);
    EXPECT_TRUE(index.find("$numidxcase1", 11, 1).isEmpty());
    // The refusal above was due to the occupied slot alone: once that is free, the same entry is
    // accepted.
    EXPECT_TRUE(index.add(&twin));
}

// A base is found again by any spelling that differs only in the case of
// its letters, at every length (words of eight and four and single bytes
// compared), and never by one that differs by the same bit in a byte that
// is no letter ('@' and '`', '[' and '{', bytes past 0x7F).
TEST(NumberedVariableIndex, BasesMatchWithoutCaseOfLettersOnly)
{
    // Letters are mixed with bytes that differ from one another by bit 0x20 but are no letters:
    // '@' with '`', '[' with '{', and 0xC1 with 0xE1. There are 13 characters, and the step of 7
    // used below shares no factor with 13, so long bases run through all of them.
    const std::string letters = "aB@[c\xC1zZ`{\xE1Mq";
    NumberedVariableIndex index;
    // The index is given plain pointers, so the entries are held by unique_ptr: their addresses
    // stay the same when the vector grows.
    std::vector<std::unique_ptr<VariableEntry>> entries;
    // Exactly one base is added for each length, so a lookup with a changed byte cannot succeed by
    // meeting another base of that length.
    for (std::size_t length = 2; length <= 30; ++length)
    {
        std::string base = "$";
        for (std::size_t i = 1; i < length; ++i)
            base += letters[(i * 7 + length) % letters.size()];
        base[length - 1] = 'k'; // no digit ends a base
        entries.push_back(std::make_unique<VariableEntry>(dictIntern((base + "7").c_str())));
        ASSERT_TRUE(index.add(entries.back().get())) << base;
        VariableEntry* const entry = entries.back().get();
        EXPECT_EQ(index.find(base.c_str(), length, 7).entry(), entry) << base;
        // Starts at 1 because the '$' in front stays as it is. Changing one byte at a time shows
        // that each position is compared.
        for (std::size_t at = 1; at < length; ++at)
        {
            std::string other = base;
            const char c = other[at];
            // Tests the ASCII ranges directly, since isalpha() depends on the locale and could
            // count bytes above 0x7F as letters.
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // Flipping bit 0x20 turns 'k' into 'K', which must still match, but also turns '@'
            // (0x40) into '`' (0x60), which must not.
            other[at] = static_cast<char>(c ^ 0x20);
            // Asked again after the base itself, the recent one answers.
            EXPECT_EQ(index.find(base.c_str(), length, 7).entry(), entry) << base;
            EXPECT_EQ(index.find(other.c_str(), length, 7).entry(), letter ? entry : nullptr)
                << base << " as " << other;
        }
    }
}

// Buffers are sized in steps of 16 with the closing zero included: 15 characters need 16 bytes,
// and 17 characters need 18, which rounds up to 32. A shorter text keeps the buffer, while a null
// text gives it back and leaves an empty text.
TEST(ScriptValue, TextBuffersGrowInSixteensAndAreKept)
{
    ScriptValue value;
    value.setText("123456789012345");
    EXPECT_EQ(value.getBufferSize(), 16u);
    value.setText("1234567890");
    EXPECT_EQ(value.getBufferSize(), 16u);
    EXPECT_STREQ(value.getText(), "1234567890");
    value.setText("12345678901234567");
    EXPECT_EQ(value.getBufferSize(), 32u);
    value.setText(nullptr);
    EXPECT_EQ(value.getBufferSize(), 0u);
    EXPECT_STREQ(value.getText(), "");
}

// Texts of 255 characters are still read as numbers and those of 256 are not. Here 3 digits and
// 253 spaces make 256 and read as 0, while one space less gives 123.
TEST(ScriptValue, LongTextsCarryNoNumbers)
{
    ScriptValue value;
    const std::string longText = "123" + std::string(253, ' ');
    value.setText(longText.c_str());
    EXPECT_EQ(value.getInt(), 0u);
    EXPECT_EQ(value.getFloat(), 0.0f);
    const std::string shortText = "123" + std::string(252, ' ');
    value.setText(shortText.c_str());
    EXPECT_EQ(value.getInt(), 123u);
}

// The number readings of a text are the C library's atof and strtoul (base
// 10) of it, whichever way they are computed.
TEST(ScriptValue, TextReadingsMatchTheCLibrary)
{
    const char* const texts[] = {"07",
                                 "42",
                                 "99",
                                 "100",
                                 "5x",
                                 "0",
                                 "7",
                                 "-7",
                                 "+7",
                                 "  42",
                                 "\t\n-3",
                                 "12abc",
                                 "3.14159",
                                 "-0",
                                 "-0.0",
                                 ".5",
                                 "-.5",
                                 "5.",
                                 ".",
                                 "-",
                                 "+",
                                 "+-1",
                                 "1.5e3",
                                 "2E-2",
                                 "1e",
                                 "0x1A",
                                 "0X10",
                                 "0x",
                                 "inf",
                                 "-Infinity",
                                 "INFx",
                                 "nan",
                                 "NaN(1)",
                                 "name",
                                 "item",
                                 "item3",
                                 "in",
                                 "i",
                                 "Inf5",
                                 "iNfo",
                                 "NaN",
                                 "nax",
                                 "n",
                                 "Na",
                                 "index",
                                 "_x",
                                 "abc",
                                 "4294967295",
                                 "4294967296",
                                 "-4294967296",
                                 "18446744073709551615",
                                 "18446744073709551616",
                                 "99999999999999999999",
                                 "9007199254740993",
                                 "123456789012345678",
                                 "0.1",
                                 "0.30000000000000004",
                                 "1234567.891",
                                 "1.0000000000000000000001",
                                 "000000000000000000000012",
                                 "16777217",
                                 "3.4e39",
                                 "1e-50",
                                 "$t1",
                                 "1:2",
                                 "12.34.56"};
    // Each text is set as it is and with its length given.
    for (const char* text : texts)
        for (const bool lengthGiven : {false, true})
        {
            // Names the text in every failure below, since the loops would otherwise not show
            // which one failed.
            SCOPED_TRACE(text);
            ScriptValue value;
            if (lengthGiven)
                value.setText(text, std::strlen(text));
            else
                value.setText(text);
            EXPECT_STREQ(value.getText(), text);
            // The expected value comes from the same library call, so it follows the width of
            // unsigned long on the platform. For "-7" strtoul wraps around, and the lower 32 bits
            // are 4294967289.
            EXPECT_EQ(value.getInt(), static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)));
            // atof works in double and the result is then narrowed: "16777217" becomes 16777216,
            // because a float cannot hold 2^24 + 1.
            const float expected = static_cast<float>(std::atof(text));
            // A NaN is unequal to itself, so this picks out texts such as "nan", for which an
            // equality check would fail even with a correct result.
            if (expected != expected)
                EXPECT_NE(value.getFloat(), value.getFloat());
            else
            {
                EXPECT_EQ(value.getFloat(), expected);
                // -0.0 and 0.0 compare equal, so the sign is compared separately for texts such as
                // "-0".
                EXPECT_EQ(std::signbit(value.getFloat()), std::signbit(expected));
            }
        }
}

// A text is true if it is the word "true" in any case or reads as a number other than zero.
// "1e-50" is true although its float reading is 0, so the truth cannot be taken from getFloat().
// In " 2x" the blank in front and the letter behind are ignored, and "abc" gives no number and is
// false.
TEST(ScriptValue, TextTruthIsTrueOrANonzeroNumber)
{
    const struct
    {
        const char* text;
        bool truth;
    } cases[] = {{"0", false},   {"0.0", false}, {"-0", false},   {"0.5", true},
                 {"abc", false}, {"TRUE", true}, {"1e-50", true}, {" 2x", true},
                 {"nan", true},  {"0x0", false}, {".", false}};
    for (const auto& c : cases)
    {
        ScriptValue value;
        value.setText(c.text);
        EXPECT_EQ(value.getBool(), c.truth) << c.text;
    }
}

// Moves one cell through its kinds in turn, so each store also has to replace what the one before
// it left.
TEST(ScriptValue, KindsAndReadings)
{
    ScriptValue value;
    value.setInt(7);
    EXPECT_EQ(value.getKind(), ScriptValue::KindInt);
    EXPECT_STREQ(value.getText(), "7");
    value.setFloat(2.5f);
    EXPECT_EQ(value.getKind(), ScriptValue::KindFloat);
    EXPECT_STREQ(value.getText(), "2.5");
    // The integer reading drops the fraction: 2.5 gives 2.
    EXPECT_EQ(value.getInt(), 2u);
    EXPECT_TRUE(value.getBool());

    static const char referenced[] = "TRUE";
    value.setInternedText(referenced);
    EXPECT_EQ(value.getKind(), ScriptValue::KindReferencedText);
    // Compares addresses, not characters: the cell refers to the given text instead of copying it.
    // The text must therefore live as long as the cell uses it, which is why it is static.
    EXPECT_EQ(value.getText(), referenced);
    EXPECT_TRUE(value.getBool());
    value.setText("abc");
    EXPECT_FALSE(value.getBool());

    // The string stack is shared by the whole process. After init() its current string starts at
    // offset 0, which is the offset expected from the cell below.
    scriptStringStack().init();
    scriptStringStack().setText("99");
    // The cell keeps an offset into the stack rather than the characters, so its text is valid
    // while the stack still holds that string.
    value.setStringStackText(scriptStringStack().getStart());
    EXPECT_EQ(value.getKind(), ScriptValue::KindStringStack);
    EXPECT_EQ(value.getStackStringOffset(), 0);
    EXPECT_STREQ(value.getText(), "99");
    EXPECT_EQ(value.getInt(), 99u);
}

TEST(ScriptValue, ReadingsOfATextWaitUntilAskedAndFollowEveryStore)
{
    // A text is read when a number is first asked of it; every store of a
    // text makes it wait again. A signalling NaN, which marks a waiting text,
    // is an ordinary number in a number cell, and a text given it as its
    // reading is read from its text.
    constexpr std::uint32_t signallingBits = 0x7F800001u;
    float signalling;
    // The bits are copied with memcpy to build the float: all exponent bits are set and the top
    // bit of the fraction is clear, which makes it a signalling NaN.
    std::memcpy(&signalling, &signallingBits, sizeof(signalling));
    ScriptValue value;
    value.setText("12.5");
    EXPECT_EQ(value.getInt(), 12u);
    EXPECT_EQ(value.getFloat(), 12.5f);
    // A reading of "12.5" was already worked out above. The new text must discard it, or this
    // would give 12.
    value.setText("7");
    EXPECT_EQ(value.getSignedInt(), 7);
    value.setInternedText("-3");
    EXPECT_EQ(value.getFloat(), -3.0f);
    // This store supplies the float and integer readings along with the text.
    value.setInternedNumberText("41", 41.0f, 41);
    EXPECT_EQ(value.getInt(), 41u);
    // The float given here is the very pattern that marks a text as not yet read. The cell must
    // then read "nan" itself, which gives a NaN and the integer 0.
    value.setInternedNumberText("nan", signalling, 0);
    EXPECT_TRUE(std::isnan(value.getFloat()));
    EXPECT_EQ(value.getInt(), 0u);
    // In a cell of the float kind the same bits are an ordinary value and come back unchanged,
    // which the comparison of bit patterns shows where comparing floats could not.
    value.setFloat(signalling);
    EXPECT_EQ(value.getKind(), ScriptValue::KindFloat);
    float kept = value.getFloat();
    std::uint32_t keptBits;
    std::memcpy(&keptBits, &kept, sizeof(keptBits));
    EXPECT_EQ(keptBits, signallingBits);
    EXPECT_STREQ(value.getText(), "nan");
    value.setText("nan");
    EXPECT_TRUE(std::isnan(value.getFloat()));
    value.clear();
    EXPECT_EQ(value.getInt(), 0u);
    EXPECT_STREQ(value.getText(), "");
}

// The type number is 1 << 20, or 1048576, which no console type has. Reading gives an empty text,
// both stores leave the native variable at 3, and the reading and the text store log an error
// naming the number.
TEST(ScriptValue, UnknownConsoleTypeIsAnErrorNotACrash)
{
    ConsoleBaseType::initialize();
    test::LogCapture log;
    std::int32_t storage = 3;
    ScriptValue value;
    value.bindTyped(1 << 20, &storage, nullptr);
    EXPECT_STREQ(value.getText(), "");
    value.setText("5");
    value.setInt(6);
    EXPECT_EQ(storage, 3);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptValue::getText - unknown console type 1048576"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptValue::setText - unknown console type 1048576"));
    value.clear();
}

// A bound constant refuses an assignment from the script side: the native variable keeps its 5, an
// error is logged and the listener is not called, since nothing was stored.
TEST(VariableTable, ConstantsRefuseAssignmentWithoutNotifying)
{
    ConsoleBaseType::initialize();
    ScriptEvalState state;
    test::LogCapture log;
    std::int32_t storage = 5;
    // The name is given without '$' and the table puts it in front, so the calls below use
    // "$Const::five".
    VariableEntry* entry = state.getGlobals().bindVariable("Const::five", TypeS32, &storage, "five");
    ASSERT_NE(entry, nullptr);
    state.getGlobals().setConstant(entry, true);
    gNotified = 0;
    state.getGlobals().addNotify("$Const::five", countNotify);
    state.getGlobals().setVariable(dictIntern("$Const::five"), "6");
    EXPECT_EQ(storage, 5);
    EXPECT_EQ(gNotified, 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Cannot assign value to constant '$Const::five'."));
}

// A bound variable has no value of its own: writes from script go to the native bool and reads
// come from it.
TEST(VariableTable, BoundVariablesReadAndWriteNativeStorage)
{
    ConsoleBaseType::initialize();
    ScriptEvalState state;
    bool warn = false;
    VariableEntry* entry =
        state.getGlobals().bindVariable("Con::warnUndefinedVariables", TypeBool, &warn, "docs");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->mName, "$Con::warnUndefinedVariables");
    EXPECT_STREQ(entry->getUsage(), "docs");
    state.getGlobals().setVariable(dictIntern("$con::WARNundefinedvariables"), "true");
    EXPECT_TRUE(warn);
    // Changed directly in C++, without telling the table. The read below gives "0" because the
    // text is made from the native value at the time of the read.
    warn = false;
    EXPECT_STREQ(state.getGlobals().getVariableText(dictIntern("$Con::warnUndefinedVariables")), "0");
}

// A binding that cannot be made returns null instead of an entry, so callers have to check the
// result.
TEST(VariableTable, BindingRefusesUnknownTypesAndOverlongNames)
{
    ConsoleBaseType::initialize();
    ScriptEvalState state;
    test::LogCapture log;
    std::int32_t storage = 0;
    EXPECT_EQ(state.getGlobals().bindVariable("bad", -1, &storage, nullptr), nullptr);
    EXPECT_EQ(state.getGlobals().bindVariable("bad", 1 << 20, &storage, nullptr), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "VariableTable::bindVariable - unknown console type -1 for 'bad'"));
    // With the '$' put in front this is 1024 characters and is refused. The 1022 characters below
    // make 1023 and are accepted, so that is the longest name that can be bound.
    const std::string longName(1023, 'n');
    EXPECT_EQ(state.getGlobals().bindVariable(longName.c_str(), TypeS32, &storage, nullptr), nullptr);
    const std::string fitting(1022, 'n');
    EXPECT_NE(state.getGlobals().bindVariable(fitting.c_str(), TypeS32, &storage, nullptr), nullptr);
}

// The listener runs once for each store made while it is attached: not for the first value, stored
// before it was added, nor for the last, stored after its removal, which leaves 2.
TEST(VariableTable, ChangeSignalFiresAfterEveryStore)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    gNotified = 0;
    table.addNotify("$absent", countNotify); // nothing: no such variable
    table.setVariable(dictIntern("$watched"), "1");
    table.addNotify("$watched", countNotify);
    table.setVariable(dictIntern("$watched"), "2");
    table.setVariable(dictIntern("$watched"), "3");
    EXPECT_EQ(gNotified, 2);
    table.removeNotify("$watched", countNotify);
    table.setVariable(dictIntern("$watched"), "4");
    EXPECT_EQ(gNotified, 2);
}

// Listeners, the constant mark and the namespace group live in a side record
// that the table reuses: a variable made again in the same memory has none.
TEST(VariableTable, SideRecordsEndWithTheirEntries)
{
    // Listeners and similar data that few variables need are kept outside the entry. This fails to
    // compile if a new member makes the entry larger than 64 bytes.
    static_assert(sizeof(VariableEntry) <= 64);
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    table.setVariable(dictIntern("$sideRec::a"), "1");
    table.setVariable(dictIntern("$sideRec::b"), "2");
    // Matches nothing; its purpose is to make the table build its groups by namespace, so that the
    // removals below have to keep them right.
    table.deleteMatching("$sideNone::*"); // groups from here on
    VariableEntry* entry = table.find(dictIntern("$sideRec::a"));
    ASSERT_NE(entry, nullptr);
    table.addNotify("$sideRec::a", countNotify);
    table.setConstant(entry, true);
    EXPECT_TRUE(entry->isConstant());
    gNotified = 0;
    // Removes one member of the group singly before the pattern deletes the rest, so the group
    // must no longer list it.
    EXPECT_TRUE(table.removeVariable(dictIntern("$sideRec::b")));
    // The constant mark prevents assignment but not deletion, so "$sideRec::a" goes as well.
    table.deleteMatching("$SIDEREC::*");
    EXPECT_EQ(table.getEntryCount(), 0);
    // These variables may take over the memory just freed. One of them even has the old name, and
    // still none may inherit the mark, the listener or a usage text.
    for (const char* name : {"$sideRec::c", "$sideRec::a", "$sideRecPlain"})
    {
        table.setVariable(dictIntern(name), "3");
        VariableEntry* made = table.find(dictIntern(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_FALSE(made->isConstant()) << name;
        EXPECT_EQ(made->getNotify(), nullptr) << name;
        EXPECT_EQ(made->getUsage(), nullptr) << name;
    }
    table.setVariable(dictIntern("$sideRec::a"), "4");
    EXPECT_EQ(gNotified, 0);
    // Clearing a mark that was never set must be harmless for a variable that has no side record.
    table.setConstant(table.find(dictIntern("$sideRecPlain")), false);
    // Removes "$sideRec::c" and "$sideRec::a". "$sideRecPlain" has no "::" after the prefix and
    // stays.
    table.deleteMatching("$sideRec::*");
    EXPECT_EQ(table.getEntryCount(), 1);
    EXPECT_STREQ(table.getVariableText(dictIntern("$sideRecPlain")), "3");
}

// An element found by its interned base and number is the variable its
// written name selects, made pending and named when asked, in any case.
TEST(VariableTable, ElementsByBaseAndNumberMatchTheirNames)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    const InternedString base = dictIntern("$byBaseArr");
    VariableEntry* made = nullptr;
    // The arguments are the interned base, its length (10 for "$byBaseArr"), the number, the
    // result, and whether to make the element if it is missing.
    ASSERT_TRUE(table.findElement(base, 10, 12, made, true));
    ASSERT_NE(made, nullptr);
    made->mValue.setText("twelve");
    VariableEntry* found = nullptr;
    ASSERT_TRUE(table.findNumbered("$BYBASEARR12", found));
    EXPECT_EQ(found, made);
    ASSERT_TRUE(table.findElement(dictIntern("$BYBASEarr"), 10, 12, found, false));
    EXPECT_EQ(found, made);
    // With the last argument false a missing element gives true and null and is not made, which is
    // why the count at the end is 2 and not 3.
    ASSERT_TRUE(table.findElement(base, 10, 13, found, false));
    EXPECT_EQ(found, nullptr);
    // The other direction: made from its written name, then found by base and number.
    ASSERT_TRUE(table.findNumbered("$byBaseArr0", found, true));
    ASSERT_TRUE(table.findElement(base, 10, 0, made, false));
    EXPECT_EQ(found, made);
    EXPECT_STREQ(table.getVariableText(dictIntern("$bybasearr12")), "twelve");
    EXPECT_EQ(table.find(dictIntern("$byBaseArr12")), table.find(dictIntern("$BYBASEARR12")));
    EXPECT_EQ(table.getEntryCount(), 2);
}

// The inline lookup answers only for the base findElement was given last and
// an element its index holds; every other case is left to findElement, and
// a removed element is no longer answered.
TEST(VariableTable, KnownElementsAreTheIndexedOnes)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    // The index does not exist until a numbered lookup needs it, so code that uses it directly has
    // to allow for null.
    EXPECT_EQ(table.madeNumberedIndex(), nullptr);
    const InternedString base = dictIntern("$knownArr");
    const InternedString other = dictIntern("$knownOther");
    VariableEntry* five = nullptr;
    ASSERT_TRUE(table.findElement(base, 9, 5, five, true));
    ASSERT_NE(five, nullptr);
    VariableEntry* far = nullptr;
    // The largest number the index takes, far from 5, so that the two elements lie on different
    // pages.
    ASSERT_TRUE(table.findElement(base, 9, NumberedVariableIndex::MaxNumber - 1, far, true));
    const NumberedVariableIndex* index = table.madeNumberedIndex();
    ASSERT_NE(index, nullptr);

    // The base's length comes with every answer about the last base.
    struct Case
    {
        InternedString base;
        std::uint32_t number;
        VariableEntry* expected;
        std::size_t length;
    };
    const Case cases[] = {
        {base, 5, five, 9},
        {base, NumberedVariableIndex::MaxNumber - 1, far, 9},
        {base, 6, nullptr, 9},                                   // same page, empty slot
        {base, NumberedVariableIndex::PageSize * 7, nullptr, 9}, // page never made
        {dictIntern("$KNOWNARR"), 5, five, 9},                   // interns to the first spelling
        {other, 5, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Set to 0 for each case, so that a length left over from the case before cannot pass; for
        // a base that is not at hand it stays 0.
        std::size_t length = 0;
        EXPECT_EQ(index->knownElement(c.base.c_str(), c.number, length), c.expected)
            << c.base.c_str() << c.number;
        EXPECT_EQ(length, c.length) << c.base.c_str() << c.number;
    }

    // Another base given to findElement takes the place of the first,
    // which is still found where its series is remembered.
    VariableEntry* otherFive = nullptr;
    ASSERT_TRUE(table.findElement(other, 11, 5, otherFive, true));
    std::size_t length = 0;
    EXPECT_EQ(index->knownElement(other.c_str(), 5, length), otherFive);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(index->knownElement(base.c_str(), 5, length), five);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(index->knownElement(base.c_str(), NumberedVariableIndex::MaxNumber - 1, length), far);
    EXPECT_EQ(index->knownElement(base.c_str(), 6, length), nullptr);

    // Removed by name, although the element was made by base and number. The inline lookup must
    // not give out the old entry.
    ASSERT_TRUE(table.removeVariable(dictIntern("$knownOther5")));
    EXPECT_EQ(index->knownElement(other.c_str(), 5, length), nullptr);
    // The first base, found again by findElement, is the last again.
    VariableEntry* again = nullptr;
    ASSERT_TRUE(table.findElement(base, 9, 5, again, false));
    EXPECT_EQ(again, five);
    EXPECT_EQ(index->knownElement(base.c_str(), 5, length), five);
    // The element was made but no text was stored in it, so it reads as empty.
    EXPECT_STREQ(table.getVariableText(dictIntern("$knownArr5")), "");
    EXPECT_EQ(table.getEntryCount(), 2);
}

// Bases are remembered by their names' hashes, two to a place: as many
// bases as there are ways, two of each place, all stay at hand whatever
// addresses the heap gave their names, while read in turn; a third base of
// a place pushes out the older of its two, which findElement finds again;
// an array deleted and made again is read from its new entries.
TEST(VariableTable, BasesSharingAPlaceStayAtHandTwoAtATime)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    // The place is taken from the top 6 bits of a 32-bit hash (shifted right by 26), and 6 bits
    // give 64 places.
    constexpr std::uint32_t Places = 64;
    std::vector<InternedString> byPlace[Places];
    std::vector<InternedString> bases;
    // Tries names until each place has two bases and one place has a third, 129 in all. The limit
    // of 100000 ends the loop if the hashes do not spread that far, and the assertion below then
    // fails instead of the test hanging.
    for (std::uint32_t i = 0; bases.size() < 2 * Places + 1 && i < 100000; ++i)
    {
        std::string name = "$wayArr";
        // Writes i in base 26 with the lowest digit first: 27 gives "bb", and 0 adds nothing. The
        // last letter is never 'a', so no two values of i give the same name.
        for (std::uint32_t n = i; n; n /= 26)
            name += static_cast<char>('a' + n % 26);
        const InternedString base = dictIntern(name.c_str());
        std::vector<InternedString>& mates = byPlace[StringTable::hashOfEntry(base.c_str()) >> 26];
        // Two of each place, then one more of the first base's place.
        if (mates.size() < 2 || (bases.size() == 2 * Places && mates.front() == bases.front()))
        {
            mates.push_back(base);
            bases.push_back(base);
        }
    }
    ASSERT_EQ(bases.size(), 2 * Places + 1);
    const InternedString third = bases.back();
    // The extra base is set aside so that the first round uses exactly two bases for each place.
    bases.pop_back();

    std::vector<VariableEntry*> elements;
    for (const InternedString base : bases)
    {
        VariableEntry* made = nullptr;
        ASSERT_TRUE(table.findElement(base, StringTable::lengthOf(base), 3, made, true));
        ASSERT_NE(made, nullptr);
        elements.push_back(made);
    }
    const NumberedVariableIndex* index = table.madeNumberedIndex();
    ASSERT_NE(index, nullptr);
    for (std::size_t i = 0; i < bases.size(); ++i)
    {
        std::size_t length = 0;
        // Each base must still be answered after all 128 were used in turn, so no place may have
        // lost one of its two.
        EXPECT_EQ(index->knownElement(bases[i].c_str(), 3, length), elements[i]) << bases[i].c_str();
        EXPECT_EQ(length, StringTable::lengthOf(bases[i])) << bases[i].c_str();
    }

    // The third of the first base's place: the first base, the older of
    // the two, is no longer at hand, the second is.
    VariableEntry* made = nullptr;
    ASSERT_TRUE(table.findElement(third, StringTable::lengthOf(third), 3, made, true));
    std::size_t length = 0;
    EXPECT_EQ(index->knownElement(third.c_str(), 3, length), made);
    // The second base found for the same place. It was used later than the first and so must have
    // survived the third.
    const InternedString second = byPlace[StringTable::hashOfEntry(third.c_str()) >> 26][1];
    EXPECT_EQ(index->knownElement(second.c_str(), 3, length),
              table.find(dictIntern((std::string(second.c_str()) + "3").c_str())));
    // The null here means only that the base is no longer at hand. Its element still exists, and
    // findElement() gives it and brings the base back.
    EXPECT_EQ(index->knownElement(bases.front().c_str(), 3, length), nullptr);
    VariableEntry* found = nullptr;
    ASSERT_TRUE(table.findElement(bases.front(), StringTable::lengthOf(bases.front()), 3, found, false));
    EXPECT_EQ(found, elements.front());
    EXPECT_EQ(index->knownElement(bases.front().c_str(), 3, length), elements.front());

    // Deleted and made again: the known slot answers nothing, then the new
    // entry.
    const std::string name = std::string(bases[5].c_str()) + "3";
    ASSERT_TRUE(table.removeVariable(dictIntern(name.c_str())));
    EXPECT_EQ(index->knownElement(bases[5].c_str(), 3, length), nullptr);
    // Made again by its plain name, not through findElement(), and yet the inline lookup must see
    // the new entry.
    table.setVariable(dictIntern(name.c_str()), "again");
    VariableEntry* remade = index->knownElement(bases[5].c_str(), 3, length);
    ASSERT_NE(remade, nullptr);
    EXPECT_STREQ(remade->mValue.getText(), "again");
    // The 128 elements of the first round and the one of the third base; the element removed above
    // was made again.
    EXPECT_EQ(table.getEntryCount(), static_cast<int>(2 * Places + 1));
}

// A page of the last base's slots stays where it is while elements are made
// into it; an element made straight into its empty slot is the one
// findElement and its name find afterwards.
TEST(VariableTable, ElementsMadeIntoTheirPageSlot)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    const InternedString base = dictIntern("$pageArr");
    VariableEntry* five = nullptr;
    ASSERT_TRUE(table.findElement(base, 8, 5, five, true));
    const NumberedVariableIndex* index = table.madeNumberedIndex();
    ASSERT_NE(index, nullptr);
    // Gives the start of the page that holds number 5. On this first page a number is also its
    // position, so the element is page[5].
    ElementSlot* page = index->knownPage(base.c_str(), 5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page[5].entry(), five);
    // The last number of the first page gives the same page; numbers from PageSize on lie on
    // others.
    EXPECT_EQ(index->knownPage(base.c_str(), NumberedVariableIndex::PageSize - 1), page);
    EXPECT_EQ(index->knownPage(base.c_str(), NumberedVariableIndex::PageSize * 7), nullptr); // never made
    EXPECT_EQ(index->knownPage(dictIntern("$pageOther").c_str(), 5), nullptr);

    ASSERT_TRUE(page[6].isEmpty());
    // The number is not passed: the table has to derive 6 from the position of the slot, as the
    // lookups by number and by name below confirm.
    VariableEntry* six = table.makeElementAt(&page[6], base, 8);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(page[6].entry(), six);
    six->mValue.setFloat(6.5f);
    VariableEntry* found = nullptr;
    ASSERT_TRUE(table.findElement(base, 8, 6, found, false));
    EXPECT_EQ(found, six);
    // Pages made after it leave it where it is.
    VariableEntry* far = nullptr;
    ASSERT_TRUE(table.findElement(base, 8, NumberedVariableIndex::PageSize * 40, far, true));
    // The pointer taken before the distant page was made must still be valid, since callers may
    // keep it while they fill the page.
    EXPECT_EQ(index->knownPage(base.c_str(), 6), page);
    EXPECT_STREQ(table.getVariableText(dictIntern("$pageArr6")), "6.5");
    EXPECT_EQ(table.find(dictIntern("$PAGEARR6")), six);
    EXPECT_EQ(table.getEntryCount(), 3);
}

// Elements made as floats in their slots are variables like any other:
// found by number and by name with their float and the spelling their base
// had, counted, exported, deleted by pattern and dropped by a reset.
TEST(VariableTable, ElementsKeptAsFloatsInTheirSlots)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    const InternedString base = dictIntern("$FlSlot");
    bool takesFloats = false;
    // Asks for the page that holds number 3, makes it if needed, and reports in the last argument
    // whether floats may be put straight into its slots for this spelling of the base.
    ElementSlot* page = table.elementPage(base, 7, 3, true, takesFloats);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(takesFloats);
    EXPECT_EQ(table.elementPage(base, 7, 5, false, takesFloats), page);
    // The next page has not been made and the call does not ask for it, so the result is null.
    EXPECT_EQ(table.elementPage(base, 7, NumberedVariableIndex::PageSize, false, takesFloats), nullptr);
    for (std::uint32_t i = 0; i < 12; ++i)
        table.addElementFloat(page[i], static_cast<float>(i) + 0.5f);
    EXPECT_EQ(table.getEntryCount(), 12);
    EXPECT_TRUE(page[3].holdsFloat());
    std::size_t baseLength = 0;
    // A slot that holds a bare float has no entry to return, so null here does not mean that the
    // element is missing.
    EXPECT_EQ(table.madeNumberedIndex()->knownElement(base.c_str(), 3, baseLength), nullptr);

    // Asked for by number, an element gets its entry and keeps its float.
    struct Case
    {
        const char* name;
        float value;
    };
    for (const Case& c : {Case{"$FLSLOT3", 3.5f}, Case{"$flslot4", 4.5f}, Case{"$FlSlot3", 3.5f}})
    {
        VariableEntry* entry = nullptr;
        ASSERT_TRUE(table.findNumbered(c.name, entry)) << c.name;
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->mValue.getKind(), ScriptValue::KindFloat) << c.name;
        EXPECT_EQ(entry->mValue.getFloat(), c.value) << c.name;
    }
    VariableEntry* three = page[3].entry();
    ASSERT_NE(three, nullptr);
    VariableEntry* found = nullptr;
    ASSERT_TRUE(table.findElement(dictIntern("$FLSLOT"), 7, 3, found, false));
    EXPECT_EQ(found, three);
    // Asking for elements 3 and 4 gave entries to those two; their neighbours keep their floats in
    // the slots.
    EXPECT_TRUE(page[5].holdsFloat());
    EXPECT_EQ(table.getEntryCount(), 12);

    // Exported, deleted and read by name: every element named as its base
    // was first spelled, whatever spelling asks.
    test::LogCapture log;
    // Without a path the assignments go to the log. The pattern matches the elements 1, 10 and 11,
    // hence three lines.
    EXPECT_TRUE(table.exportMatching("$flslot1*", nullptr, false));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "$FlSlot1 = 1.5;"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "$FlSlot11 = 11.5;"));
    // Removes the same three, and 12 - 3 leaves 9.
    table.deleteMatching("$FLSLOT1*");
    EXPECT_EQ(table.getEntryCount(), 9);
    EXPECT_STREQ(table.getVariableText(dictIntern("$flslot5")), "5.5");
    EXPECT_STREQ(table.getVariableText(dictIntern("$flslot10")), "");
    EXPECT_STREQ(dictIntern("$flslot6").c_str(), "$FlSlot6");
    // Element 3 had its entry before the elements were named, and the naming must keep that entry,
    // since callers may hold a pointer to it.
    EXPECT_EQ(table.find(dictIntern("$FLSLOT3")), three);

    // Floats made after the names were settled, in the slots left empty and
    // in a page of their own, go with a reset.
    table.addElementFloat(page[10], 10.25f);
    ElementSlot* far = table.elementPage(base, 7, 5000, true, takesFloats);
    ASSERT_NE(far, nullptr);
    // A number beyond the first page has to be reduced to its position in its own page.
    table.addElementFloat(far[5000 % NumberedVariableIndex::PageSize], 2.0f);
    EXPECT_EQ(table.getEntryCount(), 11);
    EXPECT_EQ(table.lookupName("$FlSlot5000"), dictIntern("$FlSlot5000"));
    EXPECT_STREQ(table.getVariableText(dictIntern("$FlSlot10")), "10.25");
    // This element is still waiting for its name when the reset comes, so both the named and the
    // unnamed ones are dropped.
    table.addElementFloat(far[7], 7.0f);
    table.reset();
    EXPECT_EQ(table.getEntryCount(), 0);
    EXPECT_EQ(table.find(dictIntern("$FlSlot5000")), nullptr);
}

// Only one spelling of a base keeps floats in its slots: a later one kept
// apart by the string table (inserted case-sensitively) makes entries.
TEST(VariableTable, ElementFloatsKeepOneSpellingOfTheirBase)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    const InternedString base = dictIntern("$flSpell");
    const InternedString variant = StringTable::get().insert("$FLSPELL", true);
    ASSERT_NE(base, variant);
    bool takesFloats = false;
    ElementSlot* page = table.elementPage(base, 8, 1, true, takesFloats);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(takesFloats);
    table.addElementFloat(page[1], 1.0f);
    // Both spellings lead to the same page, but a slot has no room for a spelling of its own. The
    // flag is therefore false for the variant, and the caller must make an entry instead of
    // storing a float.
    EXPECT_EQ(table.elementPage(variant, 8, 2, true, takesFloats), page);
    EXPECT_FALSE(takesFloats);
    // The refusal concerns the other spelling alone; the first one may go on storing floats.
    EXPECT_EQ(table.elementPage(base, 8, 2, true, takesFloats), page);
    EXPECT_TRUE(takesFloats);
    EXPECT_STREQ(table.getVariableText(dictIntern("$flSpell1")), "1");
}

// Elements are cut from runs of entries: runs, single variables made between
// them and a reset that gives the memory back must keep every value apart.
TEST(VariableTable, ElementsMadeInRunsAcrossAReset)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    const InternedString base = dictIntern("$runArr");
    // The second round builds everything again in memory that the reset gave back.
    for (int round = 0; round < 2; ++round)
    {
        // Forty runs' worth of elements and 5 more, so that the count does not end on a full run.
        constexpr std::uint32_t count = 40 * VariableTable::BucketData::ElementRunCount + 5;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            VariableEntry* element = nullptr;
            ASSERT_TRUE(table.findElement(base, 7, i, element, true));
            ASSERT_NE(element, nullptr);
            // Values of round 0 are multiples of 3 and those of round 1 are one more: element 14
            // holds 42 and then 43. A value left over from the first round can therefore not pass
            // for a correct one.
            element->mValue.setText(std::to_string(i * 3 + round).c_str());
            // A single variable is made between the elements now and then, so that entries of both
            // sorts are taken alternately.
            if (i % 7 == 0)
                table.setVariable(dictIntern(("$runSingle" + std::to_string(i)).c_str()), "single");
        }
        // The multiples of 7 below count number count / 7 rounded up, which (count + 6) / 7 gives:
        // for 15 they are 0, 7 and 14, and 21 / 7 is 3.
        EXPECT_EQ(table.getEntryCount(), std::int32_t(count + (count + 6) / 7));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::string name = "$runArr" + std::to_string(i);
            EXPECT_EQ(std::string(table.getVariableText(dictIntern(name.c_str()))),
                      std::to_string(i * 3 + round));
        }
        EXPECT_STREQ(table.getVariableText(dictIntern("$runSingle14")), "single");
        table.reset();
        EXPECT_EQ(table.getEntryCount(), 0);
    }
}

// '*' stands for any run of characters, even an empty one, and '?' for exactly one, so "$a?c" does
// not match "$ac". Case is ignored and the whole name has to match: "$exact" does not match
// "$exactly".
TEST(VariableTable, WildcardPatterns)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"$pref::*", "$pref::x", true}, {"$pref::*", "$PREF::Y::z", true},
        {"$pref::*", "$prefs", false},  {"$a?c", "$abc", true},
        {"$a?c", "$ac", false},         {"*", "", true},
        {"$a*b*c", "$aXbYbZc", true},   {"$a*b*c", "$aXbYbZ", false},
        {"$x**", "$x", true},           {"$exact", "$EXACT", true},
        {"$exact", "$exactly", false},  {"", "$a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesVariablePattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// "$prefs" begins like the pattern but lacks the "::", so it must survive, while the name in
// capitals goes.
TEST(VariableTable, DeleteMatchingRemovesOnlyMatches)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    table.setVariable(dictIntern("$pref::x"), "1");
    table.setVariable(dictIntern("$PREF::Y::z"), "2");
    table.setVariable(dictIntern("$prefs"), "3");
    table.deleteMatching("$pref::*");
    EXPECT_EQ(table.find(dictIntern("$pref::x")), nullptr);
    EXPECT_EQ(table.find(dictIntern("$PREF::Y::z")), nullptr);
    EXPECT_NE(table.find(dictIntern("$prefs")), nullptr);
    EXPECT_EQ(table.getEntryCount(), 1);
}

// Namespace patterns are answered from an index by namespace; whatever the
// pattern, the same names go as the matcher says, including names made
// after the index.
TEST(VariableTable, DeleteMatchingAgreesWithTheMatcher)
{
    const char* names[] = {"$ns::a", "$NS::B",  "$ns::a::deep", "$ns:",      "$ns",     "$nsx::a",
                           "$ns::",  "$ns:::x", "$n::s::a",     "$other::a", "$ns::ab", "$Ns::b::C"};
    const char* patterns[] = {"$ns::*",  "$NS::A*", "$ns::a**", "$ns:::*", "$n::*",   "$ns::a::*",
                              "$other*", "$ns::?*", "*",        "$ns*",    "$ns::b*", "$ns::a"};
    for (const char* pattern : patterns)
    {
        ScriptEvalState state;
        VariableTable& table = state.getGlobals();
        // The second round adds the deleted names again on the same table, so names made after the
        // first deletion are checked as well.
        for (int round = 0; round < 2; ++round)
        {
            for (const char* name : names)
                table.setVariable(dictIntern(name), "1");
            table.deleteMatching(pattern);
            std::int32_t kept = 0;
            for (const char* name : names)
            {
                const bool gone = table.find(dictIntern(name)) == nullptr;
                // Counts the survivors by lookup, to be compared with the table's own count. For
                // "$ns:::*" just "$ns:::x" goes and 11 of the 12 names are kept.
                kept += gone ? 0 : 1;
                EXPECT_EQ(gone, matchesVariablePattern(pattern, name))
                    << pattern << " " << name << " " << round;
            }
            EXPECT_EQ(table.getEntryCount(), kept) << pattern;
        }
    }
}

TEST(VariableTable, NamespaceDeletionFollowsRemovalsElementsAndReset)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    table.setVariable(dictIntern("$grp::a"), "1");
    table.setVariable(dictIntern("$grp::b"), "2");
    // Matches nothing, but a pattern of this form makes the table set up its index by namespace,
    // which the following steps then have to keep up to date.
    table.deleteMatching("$none::*");
    // Removed one by one after the index exists, then made again.
    EXPECT_TRUE(table.removeVariable(dictIntern("$grp::a")));
    VariableEntry* element = nullptr;
    // Array elements inside the namespace, made without a lookup by name, have to be found by the
    // deletion too.
    ASSERT_TRUE(table.findNumbered("$grp::arr1", element, true));
    ASSERT_TRUE(table.findNumbered("$grp::arr2", element, true));
    table.setVariable(dictIntern("$grp::a"), "3");
    table.setVariable(dictIntern("$keep"), "4");
    table.deleteMatching("$GRP::*");
    EXPECT_EQ(table.getEntryCount(), 1);
    EXPECT_NE(table.find(dictIntern("$keep")), nullptr);
    EXPECT_EQ(table.find(dictIntern("$grp::arr2")), nullptr);

    // The reset also has to empty the index by namespace; a variable made afterwards must be
    // listed in it anew.
    table.reset();
    table.setVariable(dictIntern("$grp::c"), "5");
    table.deleteMatching("$grp::*");
    EXPECT_EQ(table.getEntryCount(), 0);
}

TEST(VariableTable, ExportWritesSortedEscapedAssignments)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    // Stored as a float and, further down, as an integer: such values are written without quotes,
    // while texts are quoted and escaped.
    table.findOrAdd(dictIntern("$pref::Audio::volume"))->mValue.setFloat(0.5f);
    table.setVariable(dictIntern("$pref::Player::name"), "Ann\t");
    table.findOrAdd(dictIntern("$pref::count"))->mValue.setInt(3);
    table.setVariable(dictIntern("$other"), "x");

    const std::string path = tempPath("export.cs");
    // Removes what an earlier run with the same process number may have left, so that the file
    // read below is the one written here.
    std::remove(path.c_str());
    ASSERT_TRUE(table.exportMatching("$pref::*", path.c_str(), false));
    // The order ignores case: "count" comes before "Player", although the byte value of 'P' is
    // lower than that of 'c'. The tab is written as a backslash and a 't'.
    EXPECT_EQ(readFile(path), "$pref::Audio::volume = 0.5;\r\n"
                              "$pref::count = 3;\r\n"
                              "$pref::Player::name = \"Ann\\t\";\r\n");

    table.setVariable(dictIntern("$pref::zz"), "z");
    // The last argument appends: the three earlier lines stay and the match is added behind them,
    // so the order holds within one export and not across the file.
    ASSERT_TRUE(table.exportMatching("$pref::z*", path.c_str(), true));
    EXPECT_EQ(readFile(path), "$pref::Audio::volume = 0.5;\r\n"
                              "$pref::count = 3;\r\n"
                              "$pref::Player::name = \"Ann\\t\";\r\n"
                              "$pref::zz = \"z\";\r\n");
    std::remove(path.c_str());
}

// In byte order 'B' (0x42) would come before 'a' (0x61), so finding "$a2" first shows that case is
// ignored.
TEST(VariableTable, ExportSortsWithoutCase)
{
    ScriptEvalState state;
    test::LogCapture log;
    state.getGlobals().setVariable(dictIntern("$B1"), "b");
    state.getGlobals().setVariable(dictIntern("$a2"), "a");
    state.getGlobals().exportMatching("*", nullptr, false);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "$a2 = \"a\";");
    EXPECT_EQ(log.lines()[1].text, "$B1 = \"b\";");
}

// Finding nothing to write counts as success, but the file must not be made, so an existing path
// cannot be taken as proof of an export by its return value alone.
TEST(VariableTable, ExportWithoutMatchCreatesNoFile)
{
    ScriptEvalState state;
    state.getGlobals().setVariable(dictIntern("$something"), "1");
    const std::string path = tempPath("nomatch.cs");
    std::remove(path.c_str());
    EXPECT_TRUE(state.getGlobals().exportMatching("$nothing*", path.c_str(), false));
    EXPECT_FALSE(fileExists(path));
}

TEST(VariableTable, ExportToAnUnwritablePlaceFailsWithTheMessage)
{
    ScriptEvalState state;
    test::LogCapture log;
    state.getGlobals().setVariable(dictIntern("$x"), "1");
    // The slashes make the last part a file in folders that do not exist, so opening it fails.
    const std::string path = tempPath("no/such/folder/out.cs");
    EXPECT_FALSE(state.getGlobals().exportMatching("$x", path.c_str(), false));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Unable to open file '" + path + " for writing."));
}

// Exported lines are script source, so a value must come back from them as the same text, and a
// name that the script language could not read as a variable must not be written at all.
TEST(VariableTable, ExportCannotBeTurnedIntoStatements)
{
    ScriptEvalState state;
    test::LogCapture log;
    VariableTable& table = state.getGlobals();
    // The value holds both characters that need care: a quote, which would end the string early,
    // and a backslash at its very end, which would swallow the closing quote. Both are written
    // with a backslash in front.
    table.setVariable(dictIntern("$inject"), "\"; quit(); //\\");
    table.setVariable(dictIntern("$bad\"; quit(); $x"), "1");
    table.exportMatching("*", nullptr, false);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "$inject = \"\\\"; quit(); //\\\\\";"));
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Normal, "$bad\"; quit(); $x = \"1\";"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "VariableTable::exportMatching - skipped a variable whose name is not a script name: "
                     "'$bad\"; quit(); $x'"));

    // The written value reads back as the very same text.
    const char* exported = "\\\"; quit(); //\\\\";
    std::string body(exported);
    // collapseEscapes() works in place on a zero-terminated text, so it needs a writable copy; the
    // terminator is added by hand because the copied range does not include it.
    std::vector<char> text(body.begin(), body.end());
    text.push_back(0);
    ASSERT_TRUE(collapseEscapes(text.data()));
    EXPECT_STREQ(text.data(), "\"; quit(); //\\");
}

// The text has 3000 characters and has to appear complete, closing quote and semicolon included,
// so the line may not pass through a shorter fixed buffer.
TEST(VariableTable, ExportWritesLongValuesWhole)
{
    ScriptEvalState state;
    test::LogCapture log;
    const std::string longValue(3000, 'q');
    state.getGlobals().setVariable(dictIntern("$long"), longValue.c_str());
    state.getGlobals().exportMatching("$long", nullptr, false);
    EXPECT_TRUE(log.contains("$long = \"" + longValue + "\";"));
}

// Returns the number of matches and fills the vector in an order that ignores case, with
// "$Acollected" ahead of "$b".
TEST(VariableTable, CollectMatchingNamesSorted)
{
    ScriptEvalState state;
    state.getGlobals().setVariable(dictIntern("$c"), "1");
    state.getGlobals().setVariable(dictIntern("$Acollected"), "1");
    state.getGlobals().setVariable(dictIntern("$b"), "1");
    Vector<String> names;
    EXPECT_EQ(state.getGlobals().collectMatchingNames("*", &names), 3u);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0].c_str(), "$Acollected");
    EXPECT_STREQ(names[1].c_str(), "$b");
    EXPECT_STREQ(names[2].c_str(), "$c");
}

// The first 7 characters are the fixed prefix, and what follows tells where in the sorted matches
// the search stands. Forwards it goes from "$pref::a" to "$pref::c" and then gives null; backwards
// from the bare prefix it starts at the last match. "$other" never takes part.
TEST(VariableTable, TabCompletionCyclesThroughThePrefix)
{
    ScriptEvalState state;
    VariableTable& table = state.getGlobals();
    table.setVariable(dictIntern("$pref::a"), "1");
    table.setVariable(dictIntern("$pref::b"), "1");
    table.setVariable(dictIntern("$pref::c"), "1");
    table.setVariable(dictIntern("$other"), "1");
    const std::uint32_t base = 7; // "$pref::"
    const char* first = table.tabComplete("$pref::", base, true);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "$pref::a");
    EXPECT_STREQ(table.tabComplete(first, base, true), "$pref::b");
    EXPECT_STREQ(table.tabComplete("$pref::b", base, true), "$pref::c");
    EXPECT_EQ(table.tabComplete("$pref::c", base, true), nullptr);
    EXPECT_STREQ(table.tabComplete("$pref::c", base, false), "$pref::b");
    EXPECT_STREQ(table.tabComplete("$pref::", base, false), "$pref::c");
}

// A name set in one frame is not visible in the frame above it, and popping the inner frame leaves
// the outer values untouched. Frame 0 is the one pushed first.
TEST(ScriptEvalState, FramesHaveTheirOwnLocals)
{
    ScriptEvalState state;
    state.pushFrame(dictIntern("outer"), nullptr);
    state.getFrame(0)->setVariable(dictIntern("%x"), "outer");
    state.pushFrame(dictIntern("inner"), nullptr);
    EXPECT_EQ(state.getFrame(1)->find(dictIntern("%x")), nullptr);
    state.popFrame();
    EXPECT_STREQ(state.getFrame(0)->getVariableText(dictIntern("%x")), "outer");
    state.popFrame();
    EXPECT_EQ(state.getStackDepth(), 0u);
}

// A frame pushed as a reference works on the variables of the frame it names. "%b" is set through
// frame 1 and is still there in frame 0 after the pop, so popping a reference must not delete what
// it shares.
TEST(ScriptEvalState, FrameRefSharesTheVariablesOfItsFrame)
{
    ScriptEvalState state;
    state.pushFrame(dictIntern("f"), nullptr);
    state.getFrame(0)->setVariable(dictIntern("%a"), "1");
    ASSERT_TRUE(state.pushFrameRef(0));
    EXPECT_STREQ(state.getFrame(1)->getVariableText(dictIntern("%a")), "1");
    state.getFrame(1)->setVariable(dictIntern("%b"), "2");
    state.popFrame();
    EXPECT_STREQ(state.getFrame(0)->getVariableText(dictIntern("%a")), "1");
    EXPECT_STREQ(state.getFrame(0)->getVariableText(dictIntern("%b")), "2");
    state.popFrame();
}

// Both calls on an empty stack log an error and leave it empty. A refused pushFrameRef() opens no
// frame, so a caller must not pop for it.
TEST(ScriptEvalState, FrameRefOnAMissingFrameIsRefused)
{
    ScriptEvalState state;
    test::LogCapture log;
    EXPECT_FALSE(state.pushFrameRef(0));
    EXPECT_EQ(state.getStackDepth(), 0u);
    state.popFrame();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptEvalState::pushFrameRef - no frame 0 (depth 0)"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "ScriptEvalState::popFrame - no frame is open"));
}

TEST(ScriptEvalState, BacktraceNamesPackagesAndNamespaces)
{
    test::LogCapture log;
    Namespace foo;
    foo.mName = dictIntern("TraceFoo");

    // printScriptBacktrace() takes no state and reports the shared one, so the frames go there.
    // They must be popped again before foo goes out of scope, and so that later tests find the
    // stack empty.
    scriptEvalState().pushFrame(dictIntern("start"), nullptr);
    scriptEvalState().pushFrame(dictIntern("tracedBar"), &foo, dictIntern("TraceP"));
    printScriptBacktrace();
    scriptEvalState().popFrame();
    scriptEvalState().popFrame();
    // Each frame is written as "->" followed by its package in brackets, its namespace with "::"
    // and its function name; the parts that a frame lacks are left out, as for "start".
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "BackTrace: ->start->[TraceP]TraceFoo::tracedBar"));
}

// Walks the linked list of registered functions for one that has no class and is called
// "backtrace". The test for a class name comes first, so that a method of the same name in a class
// is passed over.
TEST(ScriptEvalState, BacktraceIsAScriptFunction)
{
    const ConsoleConstructor* record = ConsoleConstructor::getFirst();
    while (record && (record->mClassName || std::string(record->mFuncName) != "backtrace"))
        record = record->mNext;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mMinArgs, 0);
    EXPECT_EQ(record->mMaxArgs, 0);
    ASSERT_NE(record->mVoidCallback, nullptr);
    ASSERT_NE(record->mHeader, nullptr);
    EXPECT_STREQ(record->mHeader->mReturnType, "void");
    EXPECT_STREQ(record->mHeader->mArguments, "( )");

    test::LogCapture log;
    scriptEvalState().pushFrame(dictIntern("only"), nullptr);
    // Called directly, as the console would, but with a null argument list, so the callback must
    // not read its arguments.
    record->mVoidCallback(nullptr, 1, nullptr);
    scriptEvalState().popFrame();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Normal, "BackTrace: ->only"));
}

// Number stores take a short path for cells that own no buffer; whatever the
// cell held before, the stored number reads and prints the same.
TEST(ScriptValue, NumberStoresOverEveryEarlierKind)
{
    scriptStringStack().init();
    scriptStringStack().setText("17");
    const std::uint32_t stackOffset = scriptStringStack().getStart();
    static const char referenced[] = "55";
    // Each function leaves a new cell in a different state: untouched, owning a buffer, referring
    // to an outside text or to the string stack, or holding a number. The last one also asks a
    // float for its text, so a number cell owns a buffer when the next store arrives.
    const std::function<void(ScriptValue&)> earlier[] = {
        [](ScriptValue&) {},
        [](ScriptValue& v) { v.setText("owned text"); },
        [](ScriptValue& v) { v.setInternedText(referenced); },
        [&](ScriptValue& v) { v.setStringStackText(stackOffset); },
        [](ScriptValue& v) { v.setInt(3); },
        [](ScriptValue& v) { v.setFloat(1.25f); },
        [](ScriptValue& v)
        {
            v.setFloat(-8.5f);
            (void)v.getText(); // the printed text now sits in a buffer of the cell
        },
    };
    for (std::size_t i = 0; i < std::size(earlier); ++i)
    {
        SCOPED_TRACE(i);
        ScriptValue asFloat;
        earlier[i](asFloat);
        asFloat.setFloat(-2.5f);
        EXPECT_EQ(asFloat.getKind(), ScriptValue::KindFloat);
        EXPECT_EQ(asFloat.getFloat(), -2.5f);
        // -2.5 is cut to -2, which as an unsigned value is 4294967294.
        EXPECT_EQ(asFloat.getInt(), static_cast<std::uint32_t>(-2));
        EXPECT_STREQ(asFloat.getText(), "-2.5");
        // 1e10 does not fit into 32 bits, and its integer reading is then 0; the float and its
        // text are unaffected.
        asFloat.setFloat(1e10f);
        EXPECT_EQ(asFloat.getInt(), 0u);
        EXPECT_STREQ(asFloat.getText(), "1e+10");

        ScriptValue asInt;
        earlier[i](asInt);
        asInt.setInt(4000000000u);
        EXPECT_EQ(asInt.getKind(), ScriptValue::KindInt);
        EXPECT_EQ(asInt.getInt(), 4000000000u);
        EXPECT_EQ(asInt.getFloat(), 4e9f);
        // The text shows the value as a signed number: 4000000000 - 4294967296 is -294967296,
        // although getInt() returns it unsigned.
        EXPECT_STREQ(asInt.getText(), "-294967296");
        // Going back from a number to a text must work as well, whether or not the cell has a
        // buffer by then.
        asInt.setText("x");
        EXPECT_STREQ(asInt.getText(), "x");
    }
    // Empties the shared string stack again, so that the next test does not start with the string
    // left here.
    scriptStringStack().init();
}

// Texts are read as numbers when first asked, whichever way they were stored,
// and a later store replaces the pending reading.
TEST(ScriptValue, TextsOfEveryKindReadOnFirstUse)
{
    scriptStringStack().init();
    scriptStringStack().setText("-12.5");
    const std::uint32_t stackOffset = scriptStringStack().getStart();
    // The blank in front is skipped and reading stops at the first letter, so this gives 42 in
    // both number readings.
    static const char referenced[] = " 42abc";

    ScriptValue owned;
    owned.setText("2049");
    ScriptValue interned;
    interned.setInternedText(referenced);
    ScriptValue stacked;
    stacked.setStringStackText(stackOffset);
    EXPECT_EQ(owned.getInt(), 2049u);
    EXPECT_EQ(owned.getFloat(), 2049.0f);
    EXPECT_EQ(interned.getFloat(), 42.0f);
    EXPECT_EQ(interned.getSignedInt(), 42);
    EXPECT_EQ(stacked.getFloat(), -12.5f);
    EXPECT_EQ(stacked.getSignedInt(), -12);
    // The integer reading of "-12.5" is -12, here seen through the unsigned getter.
    EXPECT_EQ(stacked.getInt(), static_cast<std::uint32_t>(-12));

    ScriptValue replaced;
    replaced.setText("77");
    // Stored before any number was asked of "77". The pending reading must be dropped, or the next
    // line would give 77.
    replaced.setFloat(3.0f);
    EXPECT_EQ(replaced.getInt(), 3u);
    // Two texts in a row with no reading between them: only the later one may count.
    replaced.setText("5");
    replaced.setText("6");
    EXPECT_EQ(replaced.getInt(), 6u);
    // An empty text has no digits and reads as 0.
    replaced.setText("");
    EXPECT_EQ(replaced.getFloat(), 0.0f);
    scriptStringStack().init();
}
