/*
 * Assigns script text to the console's value types, reads it back as text, and compares both the
 * text and the console lines printed on the way. The main path is roundTrip(), which calls setData
 * and then getData on one native value. A large table of cases runs through it, with a fresh value
 * and a fresh log capture for each row. Other tests cover typed script cells, file names that are
 * too long, registry and scanner lookups, long lists and extreme input. Types are found through
 * ids that are read after ConsoleBaseType::initialize() has run, so that call comes first in each
 * of those tests. The last group checks helpers over ranges of String and needs no type registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/compiler/scriptLexer.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/engine/stringRange.h"
#include "console/runtime/scriptValue.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/dataBlock.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
// No label has the value 0. An unknown label stores 0, so it reads back as empty text; a label
// with value 0 would break the "enum unknown label stores 0" row and the typed cell test.
const EnumTable::Value gSideValues[] = {{1, "Left", ""}, {2, "Right", ""}};
const EnumTable gSideTable = {2, gSideValues};
// Carries the label table into gTypeTestSide, so that type finds its labels even though
// roundTrip() passes a null table.
EngineSimpleTypeInfo<std::int32_t> gSideInfo("TestSide", &EngineExportScope::root(), "", EngineTypeKindEnum,
                                             &gSideTable);
// The type object is given this variable's address, and the tests then use its content as the
// type's id.
std::int32_t TypeTestSide;
EnumConsoleBaseType gTypeTestSide(&TypeTestSide, "TypeTestSide", "TestSide", &gSideInfo);

// An enumeration whose labels come only from the table a value cell holds.
std::int32_t TypeTestCellSide;
// With null type info there is no built-in label list, so labels work only where a table is handed
// over, as bindTyped does with &gSideTable.
EnumConsoleBaseType gTypeTestCellSide(&TypeTestCellSide, "TypeTestCellSide", "TestCellSide", nullptr);

// Also built without type info: the cases write a bit set as a number and expect eight hex digits
// back, so "010" is read as octal 8 and prints 0x00000008.
std::int32_t TypeTestBits;
BitfieldConsoleBaseType gTypeTestBits(&TypeTestBits, "TypeTestBits", "TestBits", nullptr);

// The argument list of one assignment. Args{{}} holds no arguments at all, which differs from
// one(""), a single empty argument.
struct Args
{
    // Pointers only, not copies: the texts must outlive the case. Literals do, and strings built
    // at run time have to be kept in a variable.
    std::vector<const char*> texts;
};

// One row of the round trip table: prepare a value with before, assign set, then compare the text
// read back and the log.
struct Case
{
    const char* label;
    // The address of the id, dereferenced only when the loop looks up the type.
    const std::int32_t* type;
    // An empty list skips this step and leaves the value as newNativeValue made it, so a row can't
    // use an assignment of zero arguments as its preparation.
    Args before; // set first (not checked)
    Args set;    // the assignment under test
    const char* expected;
    // Null demands that nothing at all is logged. A text demands that this is the only line.
    const char* message; // exact console line, or null for none
    // Looked at only when message is set; the rows without a message fill in N as a placeholder.
    ConsoleLogEntry::Level level;
    // Goes to both setData and getData, so the TypeFlag rows write and read with the same 4.
    std::uint32_t flags;
};

// Builds the usual single-argument list, so argc is 1 even for an empty text.
Args one(const char* text)
{
    return Args{{text}};
}

// Assigns args to value and returns what the type then prints. When the type refuses the
// assignment, the result is whatever the value held before, which is how the "count" rows see that
// the old value was kept.
std::string roundTrip(ConsoleBaseType* type, void* value, const Args& args, std::uint32_t flags)
{
    // args is const, so its list is copied to get an array of pointers that can be passed on as
    // writable without touching the case itself.
    std::vector<const char*> argv = args.texts;
    type->setData(value, static_cast<std::int32_t>(argv.size()), argv.data(), nullptr, flags);
    // Copied into a std::string at once, so the result doesn't depend on how long the type keeps
    // its text. getData must not return null here, since a std::string can't be built from it.
    return type->getData(value, nullptr, flags);
}
} // namespace

// The simulation objects and the string table entry have to exist before the table runs, because
// rows refer to them by name, by id or by spelling.
TEST(ConsoleTypes, TextRoundTrips)
{
    // Repeated in each test of this suite so that any one can run alone; calling it again in the
    // same process must therefore do no harm.
    ConsoleBaseType::initialize();
    // Objects for the object types; the kernel's shutdown deletes them.
    test::SimKernel kernel;
    SimObject* target = test::newRegisteredObject("TypeTarget");
    // Having no name separates two behaviours: TypeSimObjectName prints an empty text for this
    // object, while TypeSimObjectRef falls back to its id.
    SimObject* nameless = test::newRegisteredObject();
    // A group passes as both a set and a group reference, while the plain set below passes only as
    // a set reference. The pair shows that the reference types check the class of the object they
    // find.
    auto* group = new SimGroup;
    ASSERT_TRUE(group->assignName("TypeGroup"));
    ASSERT_TRUE(group->addToSim());
    auto* set = new SimSet;
    ASSERT_TRUE(set->assignName("TypeSet"));
    ASSERT_TRUE(set->addToSim());
    ASSERT_NE(target, nullptr);
    ASSERT_NE(nameless, nullptr);
    // The casts give the braced list a single element type. Without them SimObject*, SimGroup* and
    // SimSet* would conflict and the loop would not compile.
    for (SimObject* object : {target, nameless, static_cast<SimObject*>(group), static_cast<SimObject*>(set)})
        Sim::getRootGroup()->addObject(object);
    auto* dataBlock = new SimDataBlock;
    ASSERT_TRUE(dataBlock->assignName("TypeData"));
    // The id is assigned before the object is added, and && stops at the first failure, so an
    // object without an id is never added.
    ASSERT_TRUE(dataBlock->assignId() && dataBlock->addToSim());
    // Kept in named strings because the rows store only c_str() pointers. A temporary would be
    // gone before the loop reads it.
    const std::string targetId = target->getIdString();
    const std::string namelessId = nameless->getIdString();
    // Must come before the rows run. TypeString matches regardless of case and returns the
    // spelling stored first, so "earlyspelling" reads back as "EarlySpelling", whereas
    // TypeCaseString keeps the text as given.
    StringTable::get().insert("EarlySpelling");
    constexpr auto N = ConsoleLogEntry::Normal;
    constexpr auto W = ConsoleLogEntry::Warning;
    // Integers keep their low bits: 300 in eight bits is 300 - 256 = 44, -1 becomes 255, and
    // 4294967295 in 32 signed bits is -1. Colour parts left out become 0, except alpha, which
    // becomes full: "1 0.5" gives "1 0.5 0 1". A wrong argument count doesn't have one outcome for
    // all types: TypeS32 keeps its 7, the integer list "1 2" is emptied, and the flag ends up
    // true. The log text is matched exactly, down to double spaces.
    const Case cases[] = {
        // integers, with wrap
        {"s8 wraps", &TypeS8, {}, one("-1"), "255", nullptr, N, 0},
        {"s8 low byte", &TypeS8, {}, one("300"), "44", nullptr, N, 0},
        {"s8 count", &TypeS8, one("5"), Args{{"1", "2"}}, "5",
         "(TypeU8) Cannot set multiple args to a single S8.", N, 0},
        {"s32 wraps", &TypeS32, {}, one("4294967295"), "-1", nullptr, N, 0},
        {"s32 leading digits", &TypeS32, {}, one("  -12abc"), "-12", nullptr, N, 0},
        {"s32 no number", &TypeS32, {}, one("abc"), "0", nullptr, N, 0},
        {"s32 count", &TypeS32, one("7"), Args{{}}, "7",
         "(TypeS32) Cannot set multiple args to a single S32.", N, 0},
        {"const s32 ignores", &TypeConstS32, {}, one("9"), "0", nullptr, N, 0},
        {"f32", &TypeF32, {}, one("2.5"), "2.5", nullptr, N, 0},
        {"f32 no number", &TypeF32, {}, one("x"), "0", nullptr, N, 0},
        {"f32 count", &TypeF32, one("1"), Args{{"1", "2"}}, "1",
         "(TypeF32) Cannot set multiple args to a single F32.", N, 0},
        // bools and flags
        {"bool TRUE", &TypeBool, {}, one("TRUE"), "1", nullptr, N, 0},
        {"bool 2", &TypeBool, {}, one("2"), "1", nullptr, N, 0},
        {"bool 0.5", &TypeBool, {}, one("0.5"), "1", nullptr, N, 0},
        {"bool yes", &TypeBool, one("1"), one("yes"), "0", nullptr, N, 0},
        {"bool empty", &TypeBool, one("1"), one(""), "0", nullptr, N, 0},
        {"bool count", &TypeBool, one("1"), Args{{"0", "0"}}, "1",
         "(TypeBool) Cannot set multiple args to a single bool.", N, 0},
        {"flag set", &TypeFlag, {}, one("true"), "true", nullptr, N, 4},
        {"flag clear", &TypeFlag, one("1"), one("0"), "false", nullptr, N, 4},
        {"flag count sets", &TypeFlag, {}, Args{{}}, "true", "flag must be true or false", N, 4},
        // colours
        {"colorF two numbers", &TypeColorF, {}, one("1 0.5"), "1 0.5 0 1", nullptr, N, 0},
        {"colorF four numbers", &TypeColorF, {}, one("0.5 0.5 0.5 0.25"), "0.5 0.5 0.5 0.25", nullptr, N, 0},
        {"colorF three leave alpha 1", &TypeColorF, {}, one("0.5 0.5 0.5"), "0.5 0.5 0.5 1", nullptr, N, 0},
        {"colorF name", &TypeColorF, {}, one("white"), "White", nullptr, N, 0},
        {"colorF stock value prints its name", &TypeColorF, {}, one("0 1 1 1"), "Aqua", nullptr, N, 0},
        {"colorF empty is black", &TypeColorF, {}, one(""), "Black", nullptr, N, 0},
        {"colorF unknown word",
         &TypeColorF,
         {},
         one("Blurple"),
         "White",
         "TypeColorF() - Invalid single argument of 'Blurple' could not be interpreted as a stock color "
         "name.  Using "
         "default.",
         W,
         0},
        {"colorF three args",
         &TypeColorF,
         {},
         Args{{"0.25", "0.5", "0.75"}},
         "0.25 0.5 0.75 1",
         nullptr,
         N,
         0},
        {"colorF four args",
         &TypeColorF,
         {},
         Args{{"0.25", "0.5", "0.75", "0.5"}},
         "0.25 0.5 0.75 0.5",
         nullptr,
         N,
         0},
        {"colorF count", &TypeColorF, one("0.1 0.2 0.3 0.4"), Args{{"1", "2"}}, "0.1 0.2 0.3 0.4",
         "Color must be set as { r, g, b [,a] }, { r g b [b] } or { stockColorName }", N, 0},
        {"colorI three args", &TypeColorI, {}, Args{{"10", "20", "30"}}, "10 20 30 255", nullptr, N, 0},
        {"colorI wraps", &TypeColorI, {}, one("300 0 0"), "44 0 0 255", nullptr, N, 0},
        {"colorI four", &TypeColorI, {}, one("1 2 3 4"), "1 2 3 4", nullptr, N, 0},
        {"colorI shared colour prints first name",
         &TypeColorI,
         {},
         one("0 255 255 255"),
         "Aqua",
         nullptr,
         N,
         0},
        {"colorI transparent", &TypeColorI, {}, one("TransparentWhite"), "TransparentWhite", nullptr, N, 0},
        {"colorI unknown",
         &TypeColorI,
         {},
         one("nope"),
         "White",
         "TypeColorF() - Invalid single argument of 'nope' could not be interpreted as a stock color name.  "
         "Using "
         "default.",
         W,
         0},
        {"colorI count", &TypeColorI, one("1 2 3 4"), Args{{"1", "2"}}, "1 2 3 4",
         "Color must be set as { r, g, b [,a] }, { r g b [b] }  or { stockColorName }", N, 0},
        // rectangles
        {"rect text", &TypeRectUV, {}, one("1 2 3 4"), "1 2 3 4", nullptr, N, 0},
        {"rect partial keeps the rest", &TypeRectUV, one("1 2 3 4"), one("5 6"), "5 6 3 4", nullptr, N, 0},
        {"rect four args", &TypeRectUV, {}, Args{{"0.5", "1", "2", "3"}}, "0.5 1 2 3", nullptr, N, 0},
        {"rect count", &TypeRectUV, one("1 2 3 4"), Args{{"1", "2"}}, "1 2 3 4",
         "RectUV must be set as { x, y, w, h } or \"x y w h\"", N, 0},
        // vectors of values
        {"s32 list blanks", &TypeS32Vector, {}, one("1  2   3"), "1 2 3", nullptr, N, 0},
        {"s32 list trailing blank", &TypeS32Vector, {}, one("1 2 "), "1 2", nullptr, N, 0},
        {"s32 list stops at junk", &TypeS32Vector, {}, one("1 x 3"), "1", nullptr, N, 0},
        {"s32 list goes on after the next blank",
         &TypeS32Vector,
         {},
         one("1.5 2x 3"),
         "1 2 3",
         nullptr,
         N,
         0},
        {"s32 list needs a blank", &TypeS32Vector, {}, one("1\t2"), "1", nullptr, N, 0},
        {"f32 list goes on after the next blank", &TypeF32Vector, {}, one("0.5e 2"), "0.5 2", nullptr, N, 0},
        {"s32 list args", &TypeS32Vector, {}, Args{{"4", "5", "6"}}, "4 5 6", nullptr, N, 0},
        {"s32 list none", &TypeS32Vector, one("1 2"), Args{{}}, "",
         "Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"", N, 0},
        {"f32 list", &TypeF32Vector, {}, one("0.5 1.5"), "0.5 1.5", nullptr, N, 0},
        {"f32 list none",
         &TypeF32Vector,
         {},
         Args{{}},
         "",
         "Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"",
         N,
         0},
        {"bool list text", &TypeBoolVector, {}, one("1 0 2"), "1 0 1", nullptr, N, 0},
        {"bool list args", &TypeBoolVector, {}, Args{{"true", "no"}}, "1 0", nullptr, N, 0},
        {"bool list none",
         &TypeBoolVector,
         {},
         Args{{}},
         "",
         "Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"",
         N,
         0},
        // enumerations and bit sets
        {"enum label any case", &TypeTestSide, {}, one("right"), "Right", nullptr, N, 0},
        {"enum unknown label stores 0", &TypeTestSide, one("Left"), one("Up"), "", nullptr, N, 0},
        {"enum count ignored", &TypeTestSide, one("Left"), Args{{"Right", "Left"}}, "Left", nullptr, N, 0},
        {"bits hex", &TypeTestBits, {}, one("0x10"), "0x00000010", nullptr, N, 0},
        {"bits octal", &TypeTestBits, {}, one("010"), "0x00000008", nullptr, N, 0},
        // identifiers
        {"uuid",
         &TypeUUID,
         {},
         one("0123ABCD-4567-89ab-cdef-0123456789AB"),
         "0123abcd-4567-89ab-cdef-0123456789ab",
         nullptr,
         N,
         0},
        {"uuid malformed becomes zero", &TypeUUID, one("0123abcd-4567-89ab-cdef-0123456789ab"),
         one("not-a-uuid"), "00000000-0000-0000-0000-000000000000", "Error parsing UUID: 'not-a-uuid'",
         ConsoleLogEntry::Error, 0},
        {"uuid count",
         &TypeUUID,
         {},
         Args{{"a", "b"}},
         "00000000-0000-0000-0000-000000000000",
         "(TypeUUID) Cannot set multiple args to a single uuid.",
         N,
         0},
        // texts
        {"string keeps first spelling",
         &TypeString,
         {},
         one("earlyspelling"),
         "EarlySpelling",
         nullptr,
         N,
         0},
        {"case string keeps case", &TypeCaseString, {}, one("earlyspelling"), "earlyspelling", nullptr, N, 0},
        {"real string", &TypeRealString, {}, one("Some Text"), "Some Text", nullptr, N, 0},
        {"string count", &TypeString, one("typeKeptText"), Args{{"b", "c"}}, "typeKeptText",
         "(TypeString) Cannot set multiple args to a single string.", N, 0},
        {"command count", &TypeCommand, one("keptcommand"), Args{{"b", "c"}}, "keptcommand",
         "(TypeCommand) Cannot set multiple args to a single command.", N, 0},
        {"name is set by its field",
         &TypeName,
         {},
         one("x"),
         "",
         "ConsoleSetType( TypeName ) should not be called. A ProtectedSetMethod does this work!",
         W,
         0},
        {"custom item list", &TypeCustomItemList, {}, one("x"), "true", nullptr, N, 0},
        // file names (no script runs, so plain names stay as they are)
        {"filename", &TypeFilename, {}, one("art/shapes/box.dts"), "art/shapes/box.dts", nullptr, N, 0},
        {"filename variable stays",
         &TypeFilename,
         {},
         one("$Pref::Folder/a.png"),
         "$Pref::Folder/a.png",
         nullptr,
         N,
         0},
        {"filename count", &TypeFilename, one("a.png"), Args{{"b", "c"}}, "a.png",
         "(TypeFilename) Cannot set multiple args to a single filename.", N, 0},
        {"string filename", &TypeStringFilename, {}, one("Art/A.png"), "Art/A.png", nullptr, N, 0},
        {"string filename count", &TypeStringFilename, one("a.png"), Args{{}}, "a.png",
         "(TypeStringFilename) Cannot set multiple args to a single filename.", N, 0},
        {"prefab filename",
         &TypePrefabFilename,
         {},
         one("levels/a.prefab"),
         "levels/a.prefab",
         nullptr,
         N,
         0},
        {"prefab filename count", &TypePrefabFilename, one("keptprefab"), Args{{"b", "c"}}, "keptprefab",
         "(TypeStringFilename) Cannot set multiple args to a single filename.", N, 0},
        {"image filename", &TypeImageFilename, {}, one("art/a.png"), "art/a.png", nullptr, N, 0},
        {"shape filename", &TypeShapeFilename, {}, one("art/b.dts"), "art/b.dts", nullptr, N, 0},
        {"shape filename count", &TypeShapeFilename, one("keptshape"), Args{{"b", "c"}}, "keptshape",
         "(TypeFilename) Cannot set multiple args to a single filename.", N, 0},
        // objects
        {"object by name", &TypeSimObjectName, {}, one("TypeTarget"), "TypeTarget", nullptr, N, 0},
        {"object by id", &TypeSimObjectName, {}, one(targetId.c_str()), "TypeTarget", nullptr, N, 0},
        {"nameless object", &TypeSimObjectName, {}, one(namelessId.c_str()), "", nullptr, N, 0},
        {"missing object", &TypeSimObjectName, one("TypeTarget"), one("NoSuchObject"), "", nullptr, N, 0},
        {"object count", &TypeSimObjectName, one("TypeTarget"), Args{{"TypeGroup", "x"}}, "TypeTarget",
         "(TypeSimObjectName) Cannot set multiple args to a single S32.", N, 0},
        {"reference by name", &TypeSimObjectRef, {}, one("TypeGroup"), "TypeGroup", nullptr, N, 0},
        {"reference by id", &TypeSimObjectRef, {}, one(targetId.c_str()), "TypeTarget", nullptr, N, 0},
        {"reference to nameless",
         &TypeSimObjectRef,
         {},
         one(namelessId.c_str()),
         namelessId.c_str(),
         nullptr,
         N,
         0},
        {"reference to missing", &TypeSimObjectRef, {}, one("NoSuchObject"), "", nullptr, N, 0},
        {"reference count", &TypeSimObjectRef, one("TypeTarget"), Args{{"TypeGroup", "x"}}, "TypeTarget",
         nullptr, N, 0},
        {"set reference to a group", &TypeSimSetRef, {}, one("TypeGroup"), "TypeGroup", nullptr, N, 0},
        {"set reference to a plain object", &TypeSimSetRef, {}, one("TypeTarget"), "", nullptr, N, 0},
        {"set reference to a plain set", &TypeSimSetRef, {}, one("TypeSet"), "TypeSet", nullptr, N, 0},
        {"group reference", &TypeSimGroupRef, {}, one("TypeGroup"), "TypeGroup", nullptr, N, 0},
        {"group reference to a plain set", &TypeSimGroupRef, {}, one("TypeSet"), "", nullptr, N, 0},
        {"group reference to a plain object", &TypeSimGroupRef, {}, one("TypeTarget"), "", nullptr, N, 0},
        {"datablock reference", &TypeSimDataBlockRef, {}, one("TypeData"), "TypeData", nullptr, N, 0},
        {"datablock reference to a group", &TypeSimDataBlockRef, {}, one("TypeGroup"), "", nullptr, N, 0},
    };

    // Rows are independent, so a failed EXPECT lets the following ones run. Only an unknown type
    // ends the test, because nothing can be called on a null type.
    for (const Case& c : cases)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(*c.type);
        ASSERT_NE(type, nullptr) << c.label;
        // A new value per row keeps results from leaking into the next. It also shows the starting
        // state: "const s32 ignores" expects 0 because the 9 is never stored.
        void* value = type->newNativeValue();
        // Runs before the log capture starts, so lines printed while preparing don't count against
        // the row.
        if (!c.before.texts.empty())
            roundTrip(type, value, c.before, c.flags);
        test::LogCapture log;
        // The left side is a std::string, so the comparison is by content although expected is a
        // plain pointer.
        EXPECT_EQ(roundTrip(type, value, c.set, c.flags), c.expected) << c.label;
        // Finding the line is not enough; the count of 1 also rules out extra output. In the other
        // branch lines()[0] is evaluated only when the check fails, and then there is at least one
        // line to show.
        if (c.message)
        {
            EXPECT_TRUE(log.contains(c.level, c.message)) << c.label;
            EXPECT_EQ(log.lines().size(), 1u) << c.label;
        }
        else
            EXPECT_TRUE(log.lines().empty()) << c.label << ": " << log.lines()[0].text;
        // The memory goes back through the type that created it, since only the type knows what
        // lies behind the void pointer.
        type->deleteNativeValue(value);
    }
}

// The cell writes through to storage, so each step can be checked from both sides: the number in
// storage and the text the cell prints.
TEST(ConsoleTypes, TypedCellsKeepTheEnumerationTableTheyWereBoundWith)
{
    // A typed cell holds its table where a number cell holds its readings:
    // no store or read of any kind disturbs it.
    ConsoleBaseType::initialize();
    // Declared before the cell so that it is destroyed after it, as the cell holds its address.
    std::int32_t storage = 0;
    ScriptValue cell;
    // This type has no labels of its own, so each label that reads correctly below proves that the
    // table given here is still in place.
    cell.bindTyped(TypeTestCellSide, &storage, &gSideTable);
    cell.setText("right");
    EXPECT_EQ(storage, 2);
    EXPECT_STREQ(cell.getText(), "Right");
    // Numbers name no label (the value becomes 0); the labels still read.
    cell.setInt(1);
    // 1 is the value of "Left", yet the number is not taken as a value: it is looked up as a
    // label, fails, and stores 0.
    EXPECT_EQ(storage, 0);
    cell.setInternedText("Left");
    // Also shows that the setInt before it didn't overwrite the table.
    EXPECT_EQ(storage, 1);
    cell.setFloat(2.0f);
    EXPECT_EQ(storage, 0);
    // Text and both number readings agree on 2, the value of "Right", and it still names no label.
    cell.setInternedNumberText("2", 2.0f, 2);
    EXPECT_EQ(storage, 0);
    cell.setText("RIGHT");
    EXPECT_EQ(storage, 2);
    EXPECT_EQ(cell.getInt(), 0u); // the label reads as 0
    EXPECT_EQ(cell.getFloat(), 0.0f);
    EXPECT_STREQ(cell.getText(), "Right");
    // The cell is still bound to the type, so none of the stores above turned it into a plain text
    // or number cell.
    EXPECT_EQ(cell.getKind(), TypeTestCellSide);
    // Cleared, it is a plain cell with plain readings again.
    cell.clear();
    EXPECT_STREQ(cell.getText(), "");
    EXPECT_EQ(cell.getInt(), 0u);
    cell.setFloat(7.0f);
    EXPECT_STREQ(cell.getText(), "7");
    // The 7 went into the cell alone. After clear() the binding is gone, and storage keeps the 2
    // from the last label.
    EXPECT_EQ(storage, 2);
}

// Covers assignment of names longer than the expansion buffer. A plain name is refused and the old
// value stays, while a name starting with $ is accepted in shortened form.
TEST(ConsoleTypes, FileNamesThatDoNotFitAreRefused)
{
    ConsoleBaseType::initialize();
    // 1100 letters plus ".png" make 1104 characters, beyond the 1023 that the last check of this
    // test shows to be the limit.
    const std::string tooLong = std::string(1100, 'a') + ".png";
    const std::string overflowLine = "Buffer overflow attempting to expand filename: " + tooLong;
    // Only the start of the warning is stored, as the long name is appended at run time. These
    // prefixes belong to assignment; prepData prints others, so the next test has its own table.
    struct Row
    {
        const std::int32_t* type;
        const char* warning;
    };
    const Row rows[] = {{&TypeFilename, "(TypeFilename) illegal filename detected: "},
                        {&TypeStringFilename, "(TypeStringFilename) illegal filename detected: "},
                        {&TypePrefabFilename, "(TypeStringFilename) illegal filename detected: "},
                        {&TypeImageFilename, "(TypeStringFilename) illegal filename detected: "},
                        {&TypeShapeFilename, "(TypeFilename) illegal filename detected: "}};
    for (const Row& row : rows)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(*row.type);
        ASSERT_NE(type, nullptr);
        void* value = type->newNativeValue();
        // Gives the value something to keep, and happens before the capture so that the line count
        // below covers only the refused name.
        roundTrip(type, value, one("kept.png"), 0);
        test::LogCapture log;
        // The old value stays; the name is neither stored nor written past the buffer.
        EXPECT_EQ(roundTrip(type, value, one(tooLong.c_str()), 0), "kept.png") << type->getTypeName().c_str();
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, overflowLine.c_str()));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, (row.warning + tooLong).c_str()));
        // One error from the expansion and one warning from the type, with nothing else.
        EXPECT_EQ(log.lines().size(), 2u);

        // A variable name is taken as it stands, cut to fit.
        const std::string variable = "$" + tooLong;
        // With the $ the text has 1105 characters. What remains is the $ and the first 1022
        // letters: 1023 characters, leaving one place for the terminator in a buffer of 1024.
        EXPECT_EQ(roundTrip(type, value, one(variable.c_str()), 0), variable.substr(0, 1023));
        type->deleteNativeValue(value);
    }
}

// prepData writes into memory supplied by the caller, so the size passed in decides the outcome.
// Each type is tried once with enough room and once without.
TEST(ConsoleTypes, FileNamesPrepareIntoTheCallersBuffer)
{
    ConsoleBaseType::initialize();
    struct Row
    {
        const std::int32_t* type;
        const char* warning;
    };
    const Row rows[] = {
        {&TypeFilename, "(TypeFilename) illegal filename detected: long/name.png"},
        {&TypeStringFilename, "(TypeFilename) illegal filename detected: long/name.png"},
        {&TypePrefabFilename, "(TypePrefabFilename) illegal filename detected: long/name.png"},
        {&TypeImageFilename, "(TypeImageFilename) illegal filename detected: long/name.png"},
        {&TypeShapeFilename, "(TypeShapeFilename) illegal filename detected: long/name.png"}};
    for (const Row& row : rows)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(*row.type);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->typeClassName(), "filename");
        // Ample room: "a/b.png" takes 7 characters and a terminator.
        char buffer[64] = {};
        EXPECT_STREQ(type->prepData("a/b.png", buffer, sizeof(buffer)), "a/b.png");
        // Too small on purpose: "long/name.png" needs 13 characters and a terminator.
        char small[8] = {};
        test::LogCapture log;
        const char* text = "long/name.png";
        // Compares pointers, not contents: when the name doesn't fit, the caller gets its own text
        // back rather than a cut copy in small. Code using the result must therefore not assume
        // that it points into the buffer.
        EXPECT_EQ(type->prepData(text, small, sizeof(small)), text);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, row.warning)) << type->getTypeName().c_str();
    }
}

// Lookups by name and by id must lead to the same object, and a failed lookup gives null instead
// of ending the program.
TEST(ConsoleTypes, RegistryLookups)
{
    ConsoleBaseType::initialize();
    // Names are matched with their case, so only "TypeS32" finds the type.
    EXPECT_EQ(ConsoleBaseType::getTypeByName("types32"), nullptr);
    ConsoleBaseType* s32 = ConsoleBaseType::getTypeByName("TypeS32");
    ASSERT_NE(s32, nullptr);
    EXPECT_EQ(s32->getTypeID(), TypeS32);
    EXPECT_EQ(ConsoleBaseType::getType(TypeS32), s32);
    EXPECT_STREQ(s32->typeClassName(), "int");
    EXPECT_EQ(s32->getTypeSize(), 4);
    // Ids outside the registry, negative or too large up to the highest 32-bit number, must be
    // rejected before they are used to find a type.
    EXPECT_EQ(ConsoleBaseType::getType(-1), nullptr);
    EXPECT_EQ(ConsoleBaseType::getType(-5), nullptr);
    EXPECT_EQ(ConsoleBaseType::getType(ConsoleBaseType::getTypeCount() + 1), nullptr);
    EXPECT_EQ(ConsoleBaseType::getType(0x7fffffff), nullptr);
    EXPECT_FALSE(s32->isDatablockType());
    char buffer[8];
    // The integer type does no preparation of its own, so the text comes back unchanged.
    EXPECT_STREQ(s32->prepData("same", buffer, sizeof(buffer)), "same");
    EXPECT_STREQ(s32->typePrefix(), "");
    EXPECT_STREQ(ConsoleBaseType::getType(TypeColorF)->typeClassName(), "ColorF");
    // Compares addresses: the type must point at the shared colour description, not at an equal
    // one.
    EXPECT_EQ(ConsoleBaseType::getType(TypeColorF)->getEngineTypeInfo(), &EngineTypes::colorFType());
    // Reference types report their class; none of them is a datablock type.
    EXPECT_STREQ(ConsoleBaseType::getType(TypeSimObjectRef)->typeClassName(), "SimObject");
    EXPECT_STREQ(ConsoleBaseType::getType(TypeSimGroupRef)->typeClassName(), "SimGroup");
    ConsoleBaseType* dataBlockRef = ConsoleBaseType::getTypeByName("TypeSimDataBlockRef");
    ASSERT_NE(dataBlockRef, nullptr);
    EXPECT_STREQ(dataBlockRef->typeClassName(), "SimDataBlock");
    EXPECT_FALSE(dataBlockRef->isDatablockType());
    EXPECT_STREQ(ConsoleBaseType::getType(TypeSimObjectName)->typeClassName(), "SimObject");
}

// Registered type names become tokens of their own in the script scanner, which is why the types
// are initialized before scanning.
TEST(ConsoleTypes, ScannerKnowsTypeNames)
{
    ConsoleBaseType::initialize();
    // The two words differ only in the case of the first letter. The buffer is set before the
    // scanner restarts, so scanning begins with this text.
    setScanBuffer("TypeS32 typeS32", nullptr);
    restartScanner();
    EXPECT_EQ(scanScriptToken(), ScriptToken::TypeIdent);
    // Must be read before the next scan, which moves on to another token. The value carried is the
    // type's id.
    EXPECT_EQ(getScanToken().intValue, TypeS32);
    EXPECT_NE(scanScriptToken(), ScriptToken::TypeIdent);
}

// Guards against a fixed-size output buffer: 1000 entries of a digit and a blank, less the last
// blank, print as 1999 characters.
TEST(ConsoleTypes, ListsOfAnyLengthPrintWhole)
{
    ConsoleBaseType::initialize();
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeBoolVector);
    void* value = type->newNativeValue();
    std::string text;
    std::string expected;
    for (int i = 0; i < 1000; ++i)
    {
        text += (i % 2) ? "1 " : "0 ";
        expected += (i % 2) ? "1 " : "0 ";
    }
    // The input keeps its trailing blank, but the printed list has none after its last entry.
    expected.pop_back();
    EXPECT_EQ(roundTrip(type, value, one(text.c_str()), 0), expected);
    type->deleteNativeValue(value);
}

// Checks only that each type copes with the input and still returns a text; what that text says is
// not compared. One value is reused for all inputs of a type, so each assignment also meets the
// state left by the one before.
TEST(ConsoleTypes, EveryTypeSurvivesHostileTexts)
{
    ConsoleBaseType::initialize();
    // Far more digits than any number type can hold, and longer than the file name limit.
    const std::string huge(100000, '9');
    const std::string blanks(5000, ' ');
    // Includes a null pointer as an argument, so setData has to accept null entries as well as odd
    // texts.
    const char* texts[] = {nullptr, "",    "-",        "0x",         "1e999999",    "-99999999999999999999",
                           "nan",   "inf", "\x01\xff", huge.c_str(), blanks.c_str()};
    test::LogCapture log; // the lines themselves are checked elsewhere
    // Walks the registry's own list, so a newly registered type is covered without a change here.
    for (ConsoleBaseType* type = ConsoleBaseType::getListHead(); type; type = type->getNextType())
    {
        void* value = type->newNativeValue();
        ASSERT_NE(value, nullptr) << type->getTypeName().c_str();
        for (const char* text : texts)
        {
            // All four slots are filled, so the largest argc below never reads past the array.
            const char* argv[4] = {text, text, text, text};
            // One argument takes the text parsing path; three and four reach the paths for
            // separate parts, such as r g b, r g b a, or x y w h.
            for (std::int32_t argc : {1, 3, 4})
            {
                type->setData(value, argc, argv, nullptr, 1);
                EXPECT_NE(type->getData(value, nullptr, 1), nullptr) << type->getTypeName().c_str();
            }
        }
        type->deleteNativeValue(value);
    }
}

// ---- The text helpers over script arguments and ranges of String

namespace string_range_test
{
// Copies a half-open range into standard strings so that whole ranges can be compared in one
// check. Equal pointers give an empty list.
std::vector<std::string> texts(const String* begin, const String* end)
{
    std::vector<std::string> out;
    for (const String* at = begin; at != end; ++at)
        out.emplace_back(at->c_str());
    return out;
}

// Quotes pass through without being escaped or stripped, and a null argument becomes an empty
// String.
TEST(StringRange, ScriptArgumentsBecomeStrings)
{
    test::ScriptEngine engine;
    EXPECT_STREQ(Con::consoleArgToString("a \"quoted\" text").c_str(), "a \"quoted\" text");
    EXPECT_TRUE(Con::consoleArgToString(nullptr).isEmpty());
}

TEST(StringRange, FindAndRemoveKeepTheOrder)
{
    std::vector<String> list = {String("b"), String("a"), String("b"), String("c"), String("b")};
    String* begin = list.data();
    String* end = begin + list.size();
    EXPECT_EQ(Con::findStringInRange(begin, end, String("c")), begin + 3);
    // Not found is reported as the end of the range, so the result must be compared with end
    // before it is read.
    EXPECT_EQ(Con::findStringInRange(begin, end, String("z")), end);
    // Works in place and returns the new end, here begin + 2 for "a" and "c". The vector still has
    // five elements, and dropping the rest is left to the caller.
    String* kept = Con::removeStringFromRange(begin, end, String("b"));
    EXPECT_EQ(texts(begin, kept), (std::vector<std::string>{"a", "c"}));
    // The texts behind the new end are released.
    EXPECT_EQ(texts(kept, end), (std::vector<std::string>{"", "", ""}));
    // An empty range returns its own start, even though the element there happens to be "a".
    EXPECT_EQ(Con::removeStringFromRange(begin, begin, String("a")), begin);
}

// Capacity grows to one and a half times the old one, or to the requested size if that is larger.
TEST(StringRange, GrowingTakesHalfAgainTheCapacity)
{
    std::vector<String> list;
    // The standard promises only at least 4, but the numbers below need exactly 4. Filling the
    // four reserved places then causes no further growth.
    list.reserve(4);
    list.resize(4, String("x"));
    Con::resizeStringVector(list, 5);
    EXPECT_EQ(list.size(), 5u);
    // 4 + 4 / 2 = 6, although only 5 elements were asked for.
    EXPECT_EQ(list.capacity(), 6u);
    EXPECT_TRUE(list[4].isEmpty());
    Con::resizeStringVector(list, 20);
    // Half again would be 6 + 3 = 9, too few for 20, so the requested size is used as it is.
    EXPECT_EQ(list.capacity(), 20u);
    // Shrinking cuts from the end and leaves the first elements untouched.
    Con::resizeStringVector(list, 2);
    EXPECT_EQ(texts(list.data(), list.data() + list.size()), (std::vector<std::string>{"x", "x"}));
}
} // namespace string_range_test
