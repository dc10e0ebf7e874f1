/*
 * Drives field validators through a small SimObject class and checks which value ends up stored
 * and which warning is logged. Validated::registerFields ties each validator to a field, and
 * initValidatorRegistry must run before fields are written by name. setDataField then stores the
 * parsed text and lets the validator correct it in place. Some tests hand validateType a local
 * value instead; a registered validator still names its own field in the warning. The stock colour
 * tests at the end call script functions through their console records, without running a script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/stockColor.h"
#include "console/engine/typeValidators.h"
#include "console/runtime/consoleNamespace.h"
#include "console/sim/simObject.h"
#include "support/logCapture.h"

namespace
{
InternedString validatorIntern(const char* text)
{
    return StringTable::get().insert(text);
}

// The field records point at these objects, so they must live as long as the class record does. A
// validator holds one field index, so each serves a single field.
FRangeValidator gUnitRange(0.0f, 1.0f);
IRangeValidator gTenRange(1, 10);
// Lowest, highest and divisor: the value is divided by 10 first and then held within 0 to 5.
ScaledIRangeValidator gScaledRange(0, 5, 10);

class Validated : public SimObject
{
public:
    using Parent = SimObject;
    static ConcreteClassRep<Validated> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    // The order of these calls fixes the field indexes: plain 0, ratio 1, level 2, scaled 3,
    // direction 4. The parent's fields come after them, so moving a line or calling the parent
    // first would change the numbers that the registration test expects.
    static void registerFields()
    {
        addTypedField("plain", TypeS32, fieldOffset(&Validated::mPlain));
        addValidatedField("ratio", TypeF32, fieldOffset(&Validated::mRatio), &gUnitRange);
        addValidatedField("level", TypeS32, fieldOffset(&Validated::mLevel), &gTenRange);
        addValidatedField("scaled", TypeS32, fieldOffset(&Validated::mScaled), &gScaledRange);
        // Registered as one float at the array's first element; the normalizing tests pass the
        // validator three-float arrays of their own.
        addValidatedField("direction", TypeF32, fieldOffset(&Validated::mDirection),
                          &CommonValidators::NormalizedPoint3);
        Parent::registerFields();
    }

    std::int32_t mPlain = 0;
    float mRatio = 0.0f;
    // Starts at 1 because 0 lies outside this field's range of 1 to 10.
    std::int32_t mLevel = 1;
    std::int32_t mScaled = 0;
    float mDirection[3] = {0.0f, 0.0f, 1.0f};
};
ConcreteClassRep<Validated> Validated::sClassRep("ValidatedThing", "TypeValidatedThing",
                                                 &SimObject::sClassRep);

// The registry as the console's start-up finishes it; again after any test
// that shut the script engine down.
void initValidatorRegistry()
{
    // A namespace on the class record is the sign that set-up has been done, so a test can call
    // this first whether or not another ran before it.
    if (Validated::sClassRep.getNamespace())
        return;
    ConsoleBaseType::initialize();
    Namespace::init();
    AbstractClassRep::initializeAll();
}

// Builds the whole expected line. An object without a name and with id 7 gives "ValidatedThing -
// unnamed(7) - invalid value for ratio: Must be between 0 and 1".
std::string warningFor(const Validated& object, const char* field, const char* message)
{
    const char* name = object.getName().isNull() ? "unnamed" : object.getName().c_str();
    return "ValidatedThing - " + std::string(name) + "(" + object.getIdString() + ") - invalid value for " +
           field + ": " + message;
}

// Searches the list of console records for a global function. Records with a class name are passed
// over, so a method of the same name is not mistaken for it; null means no match.
ConsoleConstructor* findValidatorFunction(const char* name)
{
    for (ConsoleConstructor* walk = ConsoleConstructor::getFirst(); walk; walk = walk->mNext)
        if (!walk->mClassName && std::strcmp(walk->mFuncName, name) == 0)
            return walk;
    return nullptr;
}

std::string callText(const char* function, const char* argument)
{
    ConsoleConstructor* record = findValidatorFunction(function);
    EXPECT_NE(record, nullptr) << function;
    ScriptValue values[2];
    // The function's own name takes place 0, so the first real argument is at 1 and the count
    // passed is 2.
    values[0].setText(function);
    values[1].setText(argument);
    ScriptValueRef argv[2] = {ScriptValueRef(&values[0]), ScriptValueRef(&values[1])};
    return record->mStringCallback(nullptr, 2, argv);
}
} // namespace

TEST(TypeValidator, RegistrationStoresTheFieldIndex)
{
    initValidatorRegistry();
    EXPECT_EQ(gUnitRange.fieldIndex, 1);
    EXPECT_EQ(gTenRange.fieldIndex, 2);
    EXPECT_EQ(CommonValidators::NormalizedPoint3.fieldIndex, 4);
    // The record holds the validator's address, not a copy, and a field added without a validator
    // holds null.
    EXPECT_EQ(Validated::sClassRep.lookupField(validatorIntern("ratio"))->validator, &gUnitRange);
    EXPECT_EQ(Validated::sClassRep.lookupField(validatorIntern("plain"))->validator, nullptr);
}

TEST(FRangeValidator, ClampsWithOneWarning)
{
    initValidatorRegistry();
    Validated object;
    ASSERT_TRUE(object.addToSim());
    struct Case
    {
        const char* text;
        float stored;
        bool warned;
    };
    // Both limits belong to the range: "0" and "1" are stored without a warning.
    const Case cases[] = {{"1.5", 1.0f, true},
                          {"-2", 0.0f, true},
                          {"0.5", 0.5f, false},
                          {"0", 0.0f, false},
                          {"1", 1.0f, false}};
    for (const Case& c : cases)
    {
        // A fresh capture per case, so the line count belongs to this one write.
        test::LogCapture log;
        object.setDataField(validatorIntern("ratio"), nullptr, c.text);
        EXPECT_FLOAT_EQ(object.mRatio, c.stored) << c.text;
        EXPECT_EQ(log.lines().size(), c.warned ? 1u : 0u) << c.text;
        if (c.warned)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                     warningFor(object, "ratio", "Must be between 0 and 1")));
        }
    }

    test::LogCapture log;
    float nan = std::nanf("");
    // NaN compares false with both limits, so neither clamp applies: the value stays and nothing
    // is logged.
    gUnitRange.validateType(&object, &nan);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_TRUE(log.lines().empty());
}

TEST(TypeValidator, RunsAlsoForAWriteOutsideTheField)
{
    initValidatorRegistry();
    Validated object;
    ASSERT_TRUE(object.addToSim());
    // Assigned directly, which bypasses the validator and leaves a value out of range. The write
    // below stores its 0.25 nowhere, yet it brings this 3 down to 1.
    object.mRatio = 3.0f;
    test::LogCapture log;
    // Index 1 of a one-element field stores nothing, but the validator is
    // told: it checks the first element.
    object.setDataField(validatorIntern("ratio"), "1", "0.25");
    EXPECT_FLOAT_EQ(object.mRatio, 1.0f);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, warningFor(object, "ratio", "Must be between 0 and 1")));
}

TEST(IRangeValidator, ClampsNamedObjects)
{
    initValidatorRegistry();
    Validated object;
    ASSERT_TRUE(object.addToSim());
    // With a name set, the warning shows "Checked" in place of "unnamed".
    ASSERT_TRUE(object.assignName("Checked"));
    test::LogCapture log;
    object.setDataField(validatorIntern("level"), nullptr, "10");
    EXPECT_EQ(object.mLevel, 10);
    EXPECT_TRUE(log.lines().empty());
    object.setDataField(validatorIntern("level"), nullptr, "11");
    EXPECT_EQ(object.mLevel, 10);
    object.setDataField(validatorIntern("level"), nullptr, "0");
    EXPECT_EQ(object.mLevel, 1);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, warningFor(object, "level", "Must be between 1 and 10")));
    // One warning each for 11 and 0; the 10 before them was within the range.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(ScaledIRangeValidator, DividesThenClamps)
{
    initValidatorRegistry();
    Validated object;
    ASSERT_TRUE(object.addToSim());
    test::LogCapture log;
    // 37 / 10 is 3 in whole numbers, which is in range: the value changes but no warning is due.
    // The 90 below gives 9, which is held at 5 and warned about.
    object.setDataField(validatorIntern("scaled"), nullptr, "37");
    EXPECT_EQ(object.mScaled, 3);
    EXPECT_TRUE(log.lines().empty());
    object.setDataField(validatorIntern("scaled"), nullptr, "90");
    EXPECT_EQ(object.mScaled, 5);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             warningFor(object, "scaled", "Scaled value must be between 0 and 5")));

    // A zero factor leaves the value unscaled instead of dividing by zero.
    ScaledIRangeValidator zero(0, 100, 0);
    std::int32_t value = 50;
    zero.validateType(&object, &value);
    EXPECT_EQ(value, 50);
}

TEST(Point3NormalizeValidator, ScalesToLength)
{
    initValidatorRegistry();
    Validated object;
    ASSERT_TRUE(object.addToSim());
    {
        test::LogCapture log;
        // The length is the root of 9 + 16, which is 5, so dividing gives 0, 0.6 and 0.8.
        float v[3] = {0.0f, 3.0f, 4.0f};
        CommonValidators::NormalizedPoint3.validateType(&object, v);
        EXPECT_FLOAT_EQ(v[0], 0.0f);
        EXPECT_FLOAT_EQ(v[1], 0.6f);
        EXPECT_FLOAT_EQ(v[2], 0.8f);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 warningFor(object, "direction", "Vector length must be 1")));
    }
    {
        test::LogCapture log;
        // Neither 0.6 nor 0.8 is exact as a float, so this also shows that a tiny error in the
        // length does not raise a warning.
        float v[3] = {0.0f, 0.6f, 0.8f};
        CommonValidators::NormalizedPoint3.validateType(&object, v);
        EXPECT_FLOAT_EQ(v[1], 0.6f);
        EXPECT_TRUE(log.lines().empty());
    }
    {
        // A zero vector has no direction: warned about, left as it is.
        test::LogCapture log;
        float v[3] = {0.0f, 0.0f, 0.0f};
        Point3NormalizeValidator(2.0f).validateType(&object, v);
        EXPECT_FLOAT_EQ(v[0], 0.0f);
        // This validator was never tied to a field, so the number of warnings is checked and not
        // their text.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    {
        // A unit vector passes whatever the length asked for; others are scaled to it.
        float unit[3] = {0.0f, 0.0f, 1.0f};
        Point3NormalizeValidator(2.0f).validateType(&object, unit);
        EXPECT_FLOAT_EQ(unit[2], 1.0f);
        // Length 3 is neither 1 nor the 2 asked for, so the vector is scaled by 2 / 3.
        float longer[3] = {0.0f, 0.0f, 3.0f};
        Point3NormalizeValidator(2.0f).validateType(&object, longer);
        EXPECT_FLOAT_EQ(longer[2], 2.0f);
    }
}

TEST(StockColor, NamesParseAndPrint)
{
    test::LogCapture log;
    EXPECT_EQ(StockColor::count, 142u);
    EXPECT_STREQ(StockColor::getName(0), "InvisibleBlack");
    EXPECT_STREQ(StockColor::getName(141), "YellowGreen");
    // The last valid index is 141, so 142 is the first to give null and the warning below.
    EXPECT_EQ(StockColor::getName(142), nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "StockColor::getName() - Specified color index '142' is out of range.  Range is 0 "
                     "to 141."));
    EXPECT_TRUE(StockColor::isStockName("cornflowerblue"));
    EXPECT_FALSE(StockColor::isStockName("Grey"));
    EXPECT_STREQ(StockColor::nameOfColor(ColorI(0, 255, 255, 255)), "Aqua");
    EXPECT_STREQ(StockColor::nameOfColor(ColorI(255, 0, 255, 255)), "Fuchsia");
    EXPECT_STREQ(StockColor::nameOfColor(ColorI(1, 2, 3, 4)), "");
    EXPECT_TRUE(StockColor::findColorI("DarkSeaGreen") == ColorI(143, 188, 139, 255));
    // An unknown name gives opaque white and a warning. The colour alone cannot tell this from a
    // real white; isStockName can.
    EXPECT_TRUE(StockColor::findColorI("NoSuchColour") == ColorI(255, 255, 255, 255));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Could not find stock color name 'NoSuchColour'."));
}

TEST(StockColorFunctions, ScriptQueries)
{
    test::LogCapture log;
    struct Case
    {
        const char* function;
        const char* argument;
        const char* result;
    };
    // Unlike findColorI, the script functions answer an unknown name with empty text. An index
    // outside the table, negative ones included, also gives empty text.
    const Case cases[] = {
        {"getStockColorF", "WHITE", "1 1 1 1"},
        {"getStockColorF", "nonsense", ""},
        {"getStockColorI", "TransparentWhite", "255 255 255 0"},
        {"getStockColorI", "nonsense", ""},
        {"getStockColorName", "0", "InvisibleBlack"},
        {"getStockColorName", "142", ""},
        {"getStockColorName", "-1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callText(c.function, c.argument), c.result) << c.function << " " << c.argument;
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "StockColor::getName() - Specified color index '142' is out of range.  Range is 0 "
                     "to 141."));

    ConsoleConstructor* count = findValidatorFunction("getStockColorCount");
    ASSERT_NE(count, nullptr);
    // The count function reads no arguments, so a null array is enough.
    EXPECT_EQ(count->mIntCallback(nullptr, 1, nullptr), 142);
    ConsoleConstructor* isStock = findValidatorFunction("isStockColor");
    ASSERT_NE(isStock, nullptr);
    ScriptValue values[2];
    values[1].setText("gold");
    // The references point at the values, so changing the text of values[1] below is enough for
    // the second call. Place 0 stays unset, as the function does not need its own name.
    ScriptValueRef argv[2] = {ScriptValueRef(&values[0]), ScriptValueRef(&values[1])};
    EXPECT_TRUE(isStock->mBoolCallback(nullptr, 2, argv));
    values[1].setText("grey");
    EXPECT_FALSE(isStock->mBoolCallback(nullptr, 2, argv));
}
