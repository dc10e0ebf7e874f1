/*
 * Checks how the math types are described to the engine and how their values travel between script
 * text and native memory. The registration tests read type objects and engine type records, while
 * the text tests create a native value, set it from one or several texts, print it back and look
 * at the console lines produced. One text is parsed as a whole, whereas several texts are taken as
 * one component apiece, and the two paths treat missing or unreadable numbers differently. The
 * remaining tests cover the conversions used directly from C++ code and the layout of rotations
 * inside matrices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "math/mBox.h"
#include "math/mEase.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "math/mRect.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "mathTestUtil.h"
#include "support/logCapture.h"

namespace
{
using Texts = std::vector<const char*>;

// Makes sure the type table is set up before looking an id up in it. The null check does not stop
// the function and the result is dereferenced, so the id has to be one of the registered types.
ConsoleBaseType& typeOf(std::int32_t id)
{
    ConsoleBaseType::initialize();
    ConsoleBaseType* type = ConsoleBaseType::getType(id);
    EXPECT_NE(type, nullptr);
    return *type;
}

// Hands the texts over in the form scripts use, a count and an array of pointers. The count
// decides how they are read: {"1 2 3"} is one text to parse, {"1", "2", "3"} is three components.
// The vector holds bare pointers, so the strings must live until the call returns.
void set(ConsoleBaseType& type, void* value, Texts texts)
{
    type.setData(value, static_cast<std::int32_t>(texts.size()), texts.data(), nullptr, 0);
}

/// A native value of the type that frees itself.
struct NativeValue
{
    // The type is declared before the value because members are initialized in declaration order,
    // and creating the value goes through the type.
    ConsoleBaseType& type;
    void* value;

    explicit NativeValue(std::int32_t id) : type(typeOf(id)), value(type.newNativeValue()) {}
    // The type that allocated the value also frees it, since only it knows what lies behind the
    // void pointer.
    ~NativeValue() { type.deleteNativeValue(value); }
    // Copying is ruled out because two copies would both free the same value.
    NativeValue(const NativeValue&) = delete;
    NativeValue& operator=(const NativeValue&) = delete;

    // The leading :: is needed, as the plain name would find this member and not the helper above.
    void set(Texts texts) { ::set(type, value, std::move(texts)); }
    // Returns a std::string, so the text can still be compared after the value has been changed.
    std::string text() { return type.getData(value, nullptr, 0); }
    // Views the value as its native type without a check, so T must match the id: MatrixF for the
    // three matrix types, TransformF for TypeTransformF. The reference is valid as long as this
    // object lives.
    template <class T>
    T& as()
    {
        return *static_cast<T*>(value);
    }
};

constexpr auto N = ConsoleLogEntry::Normal;
constexpr auto W = ConsoleLogEntry::Warning;
constexpr auto E = ConsoleLogEntry::Error;
} // namespace

// The rows stand in registration order, and that order is part of what is tested. A type inserted
// between two of them shifts the ids of the ones after it.
TEST(MathTypes, RegisteredInOrderWithNamesAndSizes)
{
    struct Row
    {
        const std::int32_t* id;
        const char* name;
        const char* className;
        std::int32_t size;
        const EngineTypeInfo* engineType;
    };
    // The plain, position and rotation matrix types share one 64-byte layout and one engine type,
    // and differ just in how they read and print it. A transform is 32 bytes: 12 for the position
    // and 16 for the orientation leave 4 for the rotation flag and padding.
    const Row rows[] = {
        {&TypePoint2I, "TypePoint2I", "Point2I", 8, &EngineTypes::point2IType()},
        {&TypePoint2F, "TypePoint2F", "Point2F", 8, &EngineTypes::point2FType()},
        {&TypePoint3I, "TypePoint3I", "Point3I", 12, &EngineTypes::point3IType()},
        {&TypePoint3F, "TypePoint3F", "Point3F", 12, &EngineTypes::point3FType()},
        {&TypePoint4F, "TypePoint4F", "Point4F", 16, &EngineTypes::point4FType()},
        {&TypeRectI, "TypeRectI", "RectI", 16, &EngineTypes::rectIType()},
        {&TypeRectF, "TypeRectF", "RectF", 16, &EngineTypes::rectFType()},
        {&TypeMatrixF, "TypeMatrixF", "MatrixF", 64, &EngineTypes::matrixFType()},
        {&TypeMatrixPosition, "TypeMatrixPosition", "MatrixPosition", 64, &EngineTypes::matrixFType()},
        {&TypeMatrixRotation, "TypeMatrixRotation", "MatrixRotation", 64, &EngineTypes::matrixFType()},
        {&TypeAngAxisF, "TypeAngAxisF", "AngAxisF", 16, &EngineTypes::angAxisFType()},
        {&TypeTransformF, "TypeTransformF", "TransformF", 32, &EngineTypes::transformFType()},
        {&TypeBox3F, "TypeBox3F", "Box3F", 24, &EngineTypes::box3FType()},
        {&TypeEaseF, "TypeEaseF", "EaseF", 16, &EngineTypes::easeFType()},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        ConsoleBaseType& type = typeOf(*row.id);
        // Ids are consecutive from the first row, so the row with index 3, TypePoint3F, must be
        // the id of TypePoint2I plus 3.
        EXPECT_EQ(*row.id, *rows[0].id + static_cast<std::int32_t>(i));
        EXPECT_STREQ(type.getTypeName(), row.name);
        EXPECT_STREQ(type.typeClassName(), row.className);
        EXPECT_EQ(type.getTypeSize(), row.size);
        EXPECT_EQ(type.getEngineTypeInfo(), row.engineType);
        // Looking the type up by name has to lead to the same object as looking it up by id, hence
        // the comparison of addresses.
        EXPECT_EQ(ConsoleBaseType::getTypeByName(row.name), &type);
        EXPECT_FALSE(type.isDatablockType());
        EXPECT_STREQ(type.typePrefix(), "");
    }
}

// Checks the engine's own description of the structs, separate from the console types above. There
// is one record for MatrixF here, where the console has three types.
TEST(MathTypes, EngineStructTypesDescribeTheLayout)
{
    struct Row
    {
        const EngineTypeInfo* type;
        const char* name;
        std::uint32_t size;
        // Just the point types list their components. The others have a table with no fields,
        // which is still present and not null.
        std::uint32_t fields;
    };
    const Row rows[] = {
        {&EngineTypes::point2IType(), "Point2I", 8, 2},
        {&EngineTypes::point2FType(), "Point2F", 8, 2},
        {&EngineTypes::point3IType(), "Point3I", 12, 3},
        {&EngineTypes::point3FType(), "Point3F", 12, 3},
        {&EngineTypes::point4FType(), "Point4F", 16, 4},
        {&EngineTypes::rectIType(), "RectI", 16, 0},
        {&EngineTypes::rectFType(), "RectF", 16, 0},
        {&EngineTypes::matrixFType(), "MatrixF", 64, 0},
        {&EngineTypes::angAxisFType(), "AngAxisF", 16, 0},
        {&EngineTypes::transformFType(), "TransformF", 32, 0},
        {&EngineTypes::box3FType(), "Box3F", 24, 0},
        {&EngineTypes::easeFType(), "EaseF", 16, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.type->getExportName(), row.name);
        EXPECT_EQ(row.type->getExportScope(), &EngineScopes::math());
        EXPECT_EQ(row.type->getTypeKind(), EngineTypeKindStruct);
        EXPECT_EQ(row.type->getInstanceSize(), row.size);
        EXPECT_STREQ(row.type->getDocString(), "");
        // Asserted because the table is dereferenced on the next line.
        ASSERT_NE(row.type->getFieldTable(), nullptr);
        const EngineFieldTable& table = *row.type->getFieldTable();
        EXPECT_EQ(table.getNumFields(), row.fields);
        // The table ends in an all-empty entry.
        EXPECT_EQ(table.mFields[row.fields].mName, nullptr);
        // The entry at the index equal to the field count is the end marker, so reading it stays
        // inside the table. For Point4F that is entry 4, after x, y, z and w.
        EXPECT_EQ(table.mFields[row.fields].mType, nullptr);
    }

    const EngineFieldTable& point4 = *EngineTypes::point4FType().getFieldTable();
    const char* names[] = {"x", "y", "z", "w"};
    const char* docs[] = {"X coordinate.", "Y coordinate.", "Z coordinate.", "W coordinate."};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(point4[i].mName, names[i]);
        EXPECT_STREQ(point4[i].mDocString, docs[i]);
        // The components are floats of 4 bytes laid out without gaps, so z, at index 2, lies at
        // offset 8.
        EXPECT_EQ(point4[i].mOffset, 4 * i);
        EXPECT_EQ(point4[i].mNumElements, 1u);
        EXPECT_EQ(point4[i].mType, &EngineTypes::floatType());
    }
    EXPECT_EQ((*EngineTypes::point3IType().getFieldTable())[2].mType, &EngineTypes::intType());

    // The Math scope lists the struct types.
    int found = 0;
    // Walks the scope's linked list of exports and counts two of the structs as samples. A type
    // that was missing, or listed twice, would change the total from 2.
    for (EngineExport* e = EngineScopes::math().getExports(); e; e = e->getNextExport())
        found += e == &EngineTypes::transformFType() || e == &EngineTypes::point2IType();
    EXPECT_EQ(found, 2);
}

// The objects start with values other than the defaults, so the comparison afterwards shows that
// constructing really writes them.
TEST(MathTypes, StructTypesConstructDefaults)
{
    TransformF transform(Point3F(1, 2, 3), AngAxisF(Point3F(1, 0, 0), 2.0f));
    transform.mHasRotation = false;
    ASSERT_TRUE(EngineTypes::transformFType().constructValue(&transform));
    EXPECT_EQ(transform, TransformF::Identity);

    EaseF ease(2, 3, 4.0f, 5.0f);
    ASSERT_TRUE(EngineTypes::easeFType().constructValue(&ease));
    // The two ease parameters default to -1 and not to 0.
    EXPECT_EQ(ease, EaseF(0, 0, -1.0f, -1.0f));

    Point3F point(1, 2, 3);
    ASSERT_TRUE(EngineTypes::point3FType().constructValue(&point));
    EXPECT_EQ(point, Point3F(0, 0, 0));
}

// Values created through the console types start with the same defaults: a transform has the axis
// 0 0 1 with angle 0 and counts as having a rotation, and an ease has parameters of -1.
TEST(MathTypes, NewNativeValues)
{
    NativeValue transform(TypeTransformF);
    EXPECT_EQ(transform.text(), "0 0 0 0 0 1 0");
    EXPECT_TRUE(transform.as<TransformF>().mHasRotation);
    NativeValue ease(TypeEaseF);
    EXPECT_EQ(ease.text(), "0 0 -1 -1");
    NativeValue box(TypeBox3F);
    EXPECT_EQ(box.text(), "0 0 0 0 0 0");
}

// Sets a value, sets it again with the texts under test, and compares the printed result and the
// console output. The starting value makes visible which components a short or refused text leaves
// alone.
TEST(MathTypes, TextsSetAndPrint)
{
    struct Case
    {
        const char* label;
        const std::int32_t* type;
        Texts before;
        Texts set;
        const char* expected;
        const char* message; // exact console line, or null for none
        ConsoleLogEntry::Level level;
    };
    // These strings have to outlive the table, which stores just their character pointers. At
    // 100000 characters they go beyond any small fixed buffer: the digits overflow to inf, while
    // the blanks are skipped and the 5 is read.
    const std::string longDigits(100000, '7');
    const std::string longBlank = std::string(100000, ' ') + "5";
    // In one text "1 x 3" reading stops at the word, so 7 8 9 becomes 1 8 9, but given as separate
    // texts an x counts as 0. Integers keep their low 32 bits: 4294967297 is 2 to the power 32
    // plus 1 and gives 1. A number beyond 64 bits gives -1, the low half of the largest signed
    // 64-bit value. An ease differs from the points: its parameters go back to -1 even when the
    // count is refused.
    const Case cases[] = {
        // points: partial texts keep what they do not reach
        {"point3F partial", &TypePoint3F, {"7 8 9"}, {"1 2"}, "1 2 9", nullptr, N},
        {"point3F extra ignored", &TypePoint3F, {"7 8 9"}, {"1 2 3 4"}, "1 2 3", nullptr, N},
        {"point3F stops at a word", &TypePoint3F, {"7 8 9"}, {"1 x 3"}, "1 8 9", nullptr, N},
        {"point3F texts", &TypePoint3F, {"7 8 9"}, {"1", "x", " -3.5e1"}, "1 0 -35", nullptr, N},
        {"point3F printing", &TypePoint3F, {}, {"0.1 100000 1234567"}, "0.1 100000 1.23457e+06", nullptr, N},
        {"point3F two texts",
         &TypePoint3F,
         {"7 8 9"},
         {"1", "2"},
         "7 8 9",
         "Point3F must be set as { x, y, z } or \"x y z\"",
         N},
        {"point3F huge float", &TypePoint3F, {"0 0 0"}, {"1e999 -1e999 1e-999"}, "inf -inf 0", nullptr, N},
        {"point3F many digits", &TypePoint3F, {"0 0 0"}, {longDigits.c_str()}, "inf 0 0", nullptr, N},
        {"point3F long blank", &TypePoint3F, {"0 0 0"}, {longBlank.c_str()}, "5 0 0", nullptr, N},
        {"point2I word", &TypePoint2I, {"5 5"}, {"3 x"}, "3 5", nullptr, N},
        {"point2I texts", &TypePoint2I, {"5 5"}, {"3", "x"}, "3 0", nullptr, N},
        {"point2I no separator", &TypePoint2I, {}, {"1-2"}, "1 -2", nullptr, N},
        {"point2I wraps", &TypePoint2I, {}, {"4294967297 -4294967298"}, "1 -2", nullptr, N},
        {"point2I beyond 64 bits", &TypePoint2I, {}, {"99999999999999999999999 1"}, "-1 1", nullptr, N},
        {"point2I count",
         &TypePoint2I,
         {"5 5"},
         {"1", "2", "3"},
         "5 5",
         "Point2I must be set as { x, y } or \"x y\"",
         N},
        {"point2F", &TypePoint2F, {}, {"0.5 -2"}, "0.5 -2", nullptr, N},
        {"point2F count", &TypePoint2F, {"1 1"}, {}, "1 1", "Point2F must be set as { x, y } or \"x y\"", N},
        {"point3I", &TypePoint3I, {}, {"1 -2 3"}, "1 -2 3", nullptr, N},
        {"point3I texts", &TypePoint3I, {}, {"4", "5.9", "-6"}, "4 5 -6", nullptr, N},
        {"point3I count",
         &TypePoint3I,
         {"1 1 1"},
         {"1", "2"},
         "1 1 1",
         "Point3I must be set as { x, y, z } or \"x y z\"",
         N},
        {"point4F", &TypePoint4F, {}, {"1 2 3 4"}, "1 2 3 4", nullptr, N},
        {"point4F texts", &TypePoint4F, {}, {"1", "2", "3", "4"}, "1 2 3 4", nullptr, N},
        {"point4F count",
         &TypePoint4F,
         {"1 1 1 1"},
         {"1", "2", "3"},
         "1 1 1 1",
         "Point4F must be set as { x, y, z, w } or \"x y z w\"",
         N},
        // rectangles
        {"rectI", &TypeRectI, {}, {"0 0 640 480"}, "0 0 640 480", nullptr, N},
        {"rectI texts", &TypeRectI, {}, {"1", "2", "3", "4"}, "1 2 3 4", nullptr, N},
        {"rectI count",
         &TypeRectI,
         {"1 2 3 4"},
         {"1", "2"},
         "1 2 3 4",
         "RectI must be set as { x, y, w, h } or \"x y w h\"",
         N},
        {"rectF", &TypeRectF, {}, {"0.5 0.25 10 20"}, "0.5 0.25 10 20", nullptr, N},
        {"rectF count",
         &TypeRectF,
         {"1 2 3 4"},
         {"1", "2", "3", "4", "5"},
         "1 2 3 4",
         "RectF must be set as { x, y, w, h } or \"x y w h\"",
         N},
        // boxes
        {"box3F", &TypeBox3F, {}, {"0 0 0 2 4 6"}, "0 0 0 2 4 6", nullptr, N},
        {"box3F partial", &TypeBox3F, {"1 1 1 1 1 1"}, {"5 6"}, "5 6 1 1 1 1", nullptr, N},
        {"box3F six texts",
         &TypeBox3F,
         {"1 2 3 4 5 6"},
         {"0", "0", "0", "1", "1", "1"},
         "1 2 3 4 5 6",
         "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"",
         N},
        // axis and angle, degrees in text
        {"angAxisF", &TypeAngAxisF, {}, {"0 0 1 180"}, "0 0 1 180", nullptr, N},
        {"angAxisF unnormalised", &TypeAngAxisF, {}, {"0 0 2 45"}, "0 0 2 45", nullptr, N},
        {"angAxisF texts", &TypeAngAxisF, {}, {"1", "0", "0", "90"}, "1 0 0 90", nullptr, N},
        {"angAxisF partial keeps the angle", &TypeAngAxisF, {"0 0 1 30"}, {"1 0"}, "1 0 1 30", nullptr, N},
        {"angAxisF count",
         &TypeAngAxisF,
         {"0 0 1 30"},
         {"1", "2"},
         "0 0 1 30",
         "AngAxisF must be set as { x, y, z, angle } or \"x y z angle\"",
         N},
        // transforms, radians in text
        {"transformF", &TypeTransformF, {}, {"1 2 3 0 0 1 1.5708"}, "1 2 3 0 0 1 1.5708", nullptr, N},
        {"transformF position only",
         &TypeTransformF,
         {"9 9 9 1 0 0 2"},
         {"1 2 3"},
         "1 2 3 1 0 0 2",
         nullptr,
         N},
        {"transformF texts",
         &TypeTransformF,
         {},
         {"1", "2", "3", "0", "1", "0", "0.5"},
         "1 2 3 0 1 0 0.5",
         nullptr,
         N},
        {"transformF count",
         &TypeTransformF,
         {"1 2 3 0 0 1 1"},
         {"1", "2"},
         "1 2 3 0 0 1 1",
         "TransformF must be set as { px, py, pz, x, y, z, angle } or \"px py pz x y z angle\"",
         E},
        // eases
        {"easeF two", &TypeEaseF, {"1 1 5 5"}, {"2 3"}, "2 3 -1 -1", nullptr, N},
        {"easeF four", &TypeEaseF, {}, {"1 8 0.5 2"}, "1 8 0.5 2", nullptr, N},
        {"easeF one",
         &TypeEaseF,
         {"1 7 5 5"},
         {"2"},
         "2 7 -1 -1",
         "Warning, EaseF probably not read properly",
         W},
        {"easeF word",
         &TypeEaseF,
         {"1 7 5 5"},
         {"abc"},
         "1 7 -1 -1",
         "Warning, EaseF probably not read properly",
         W},
        {"easeF blank", &TypeEaseF, {"1 7 5 5"}, {"  "}, "1 7 -1 -1", nullptr, N},
        {"easeF count",
         &TypeEaseF,
         {"1 7 5 5"},
         {"1", "2"},
         "1 7 -1 -1",
         "EaseF must be set as \"dir type [param0 param1]\"",
         N},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh value for each case keeps one case from affecting the next.
        NativeValue value(*c.type);
        // Without starting texts the value keeps the defaults it was created with.
        if (!c.before.empty())
            value.set(c.before);
        // Capturing starts after the starting value is set, so the lines counted below come from
        // the texts under test.
        test::LogCapture log;
        value.set(c.set);
        EXPECT_EQ(value.text(), c.expected);
        if (c.message)
        {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(c.level, c.message)) << log.lines()[0].text;
        }
        else
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
    }
}

// The text is in degrees but the struct holds radians, so 180 is stored as 3.1415927 and turned
// back into 180 for printing. C++ code that fills in the angle directly has to use radians.
TEST(MathTypes, AngAxisHoldsRadians)
{
    AngAxisF aa;
    ASSERT_TRUE(fromScriptText(aa, "0 0 1 180"));
    EXPECT_EQ(aa.angle, 3.1415927f);
    EXPECT_EQ(aa.axis, Point3F(0, 0, 1));
    EXPECT_STREQ(toScriptText(aa), "0 0 1 180");
}

// The flag tells whether a transform's text gave an orientation. It follows the single-text form:
// three numbers clear it and seven set it.
TEST(MathTypes, TransformRotationFlag)
{
    TransformF t;
    ASSERT_TRUE(fromScriptText(t, "1 2 3"));
    EXPECT_FALSE(t.mHasRotation);
    EXPECT_EQ(t.mPosition, Point3F(1, 2, 3));
    // With no orientation in the text, the default axis stays in place.
    EXPECT_EQ(t.mOrientation.axis, Point3F(0, 0, 1));

    ASSERT_TRUE(fromScriptText(t, "1 2 3 0 0 1 1.5708"));
    EXPECT_TRUE(t.mHasRotation);
    EXPECT_FLOAT_EQ(t.mOrientation.angle, 1.5708f);

    // Seven separate texts leave the flag as it was.
    NativeValue value(TypeTransformF);
    // Cleared first, because a new value starts with the flag set and an unchanged flag could not
    // be told from one that was set again.
    value.as<TransformF>().mHasRotation = false;
    value.set({"1", "2", "3", "0", "0", "1", "0"});
    EXPECT_FALSE(value.as<TransformF>().mHasRotation);

    // Setting position and orientation keeps the flag; construction sets it.
    t.mHasRotation = false;
    t.set(Point3F(4, 5, 6), AngAxisF(Point3F(1, 0, 0), 1.0f));
    EXPECT_FALSE(t.hasRotation());
    // A transform built from a position and an orientation counts as rotated even when both are
    // default values.
    EXPECT_TRUE(TransformF(Point3F(), AngAxisF()).hasRotation());
}

// A matrix prints as its three rotation columns, one after another, and leaves the position out.
TEST(MathTypes, MatrixTextIsTheRotationColumns)
{
    MatrixF m(true);
    m(0, 0) = 1;
    m(0, 1) = 2;
    m(0, 2) = 3;
    // Element 3 is the x position, so the 40 must not appear in the text. The 2 and 3 sit in row 0
    // at columns 1 and 2, so they print as the first number of the second and third triple.
    m[3] = 40;
    EXPECT_STREQ(toScriptText(m), "1 0 0 2 1 0 3 0 1");

    MatrixF back = test::rows({9, 9, 9, 7, 9, 9, 9, 8, 9, 9, 9, 6, 0, 0, 0, 1});
    ASSERT_TRUE(fromScriptText(back, "1 0 0 0 1 0 0 0 1"));
    // The rotation is replaced while the position 7 8 6 stays. The tolerance of 0 demands exact
    // values.
    test::expectNear(back, test::rows({1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 6, 0, 0, 0, 1}), 0.0f);

    // A short text keeps the elements it does not reach.
    ASSERT_TRUE(fromScriptText(back, "5 6"));
    EXPECT_EQ(back(0, 0), 5.0f);
    // The second number goes down the first column and not along the first row.
    EXPECT_EQ(back(1, 0), 6.0f);
    EXPECT_EQ(back(2, 0), 0.0f);

    test::LogCapture log;
    NativeValue value(TypeMatrixF);
    // The nine elements may come as one text or as nine, so two texts are refused.
    value.set({"1", "2"});
    EXPECT_TRUE(log.contains(E, "MatrixF must be set as \"c0x c0y c0z c1x c1y c1z c2x c2y c2z\""));
    EXPECT_EQ(value.text(), "0 0 0 0 0 0 0 0 0");
}

// This type reads and prints just the position elements of a matrix plus its last element, which
// acts as a fourth component w.
TEST(MathTypes, MatrixPosition)
{
    NativeValue value(TypeMatrixPosition);
    // The reference points into the native value, so writes through m show up in the next printed
    // text.
    MatrixF& m = value.as<MatrixF>();
    m.identity();
    // Set to something other than 1 to show that a text of three numbers puts w back to 1.
    m[15] = 7;
    value.set({"1 2 3"});
    EXPECT_EQ(m[3], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(value.text(), "1 2 3");
    // A w of 1 is left out of the text, and another value is printed as a fourth number.
    m[15] = 2;
    EXPECT_EQ(value.text(), "1 2 3 2");

    // Unlike the point types, a short text here does not keep the old components: y and z become
    // 0, and w returns from 2 to 1.
    value.set({"5"});
    EXPECT_EQ(value.text(), "5 0 0");

    value.set({"8", "9"});
    EXPECT_EQ(value.text(), "8 9 0");
    // A fourth text sets w, which then prints because it is not 1. Five texts, as below, are
    // refused and leave the value as it was.
    value.set({"1", "2", "3", "4"});
    EXPECT_EQ(value.text(), "1 2 3 4");

    test::LogCapture log;
    value.set({"1", "1", "1", "1", "1"});
    EXPECT_TRUE(log.contains(N, "Matrix position must be set as { x, y, z, w } or \"x y z w\""));
    EXPECT_EQ(value.text(), "1 2 3 4");
}

// This type reads and prints the rotation of a matrix as an axis and an angle in degrees. The
// position is set beforehand to show that changing the rotation keeps it.
TEST(MathTypes, MatrixRotation)
{
    NativeValue value(TypeMatrixRotation);
    MatrixF& m = value.as<MatrixF>();
    m.identity();
    m.setPosition(Point3F(4, 5, 6));
    value.set({"0 0 1 90"});
    EXPECT_EQ(value.text(), "0 0 1 90");
    // The same rotation as the Euler matrix of a quarter turn about z.
    MatrixF euler(Point3F(0, 0, 3.1415927f / 2));
    // The position is copied into the expected matrix as well, because the comparison covers all
    // 16 elements.
    euler.setPosition(Point3F(4, 5, 6));
    test::expectNear(m, euler);
    EXPECT_EQ(m.getPosition(), Point3F(4, 5, 6));

    value.set({"1", "0", "0", "45"});
    EXPECT_EQ(value.text(), "1 0 0 45");

    // An axis of length 2 scales instead of rotating purely.
    value.set({"0 0 2 90"});
    // Starts as the x axis and is transformed in place by mulV. A pure rotation would keep its
    // length at 1, so a length that is off by more than 0.5 shows the scaling.
    Point3F y(1, 0, 0);
    m.mulV(y);
    EXPECT_GT(std::fabs(std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z) - 1.0f), 0.5f);

    test::LogCapture log;
    // A refused count still has an effect here: the rotation is reset to the identity, while the
    // position 4 5 6 remains.
    value.set({"0", "0", "1"});
    EXPECT_TRUE(log.contains(N, "Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\""));
    test::expectNear(m, test::rows({1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1}), 0.0f);
    // The identity prints an axis of (1, 0, 0) after the quaternion's zero axis.
    EXPECT_EQ(value.text(), "1 0 0 0");
}

// Covers the functions that C++ code calls without a console type object. They use the same text
// forms, such as width and height after the corner of a rectangle.
TEST(MathTypes, ConversionsForEngineCode)
{
    EXPECT_STREQ(toScriptText(Point2I(3, -4)), "3 -4");
    EXPECT_STREQ(toScriptText(Point3I(1, 2, 3)), "1 2 3");
    EXPECT_STREQ(toScriptText(Point4F(1, 2, 3, 4)), "1 2 3 4");
    EXPECT_STREQ(toScriptText(Box3F(0, 1, 2, 3, 4, 5)), "0 1 2 3 4 5");
    EXPECT_STREQ(toScriptText(TransformF::Identity), "0 0 0 0 0 1 0");
    EXPECT_STREQ(toScriptText(EaseF(1, 2, 0.5f, 3.0f)), "1 2 0.5 3");

    RectI r;
    EXPECT_TRUE(fromScriptText(r, "1 2 3 4"));
    EXPECT_STREQ(toScriptText(r), "1 2 3 4");
    RectF rf;
    // A null text is read like an empty one. The call still answers true, as it does for the word
    // below, so the result does not tell whether any number was found.
    EXPECT_TRUE(fromScriptText(rf, nullptr));
    EXPECT_STREQ(toScriptText(rf), "0 0 0 0");
    Point2F p2;
    EXPECT_TRUE(fromScriptText(p2, "garbage"));
    EXPECT_STREQ(toScriptText(p2), "0 0");
}

// Checks the conversions between axis and angle, quaternions and matrices, with angles in radians
// throughout.
TEST(MathTypes, AngAxisConversions)
{
    AngAxisF aa;
    AngAxis::fromQuaternion(aa, QuaternionF(0, 0, 0, 1));
    // A quaternion without rotation has a zero vector part, from which no axis can be derived, so
    // the x axis is given with angle 0.
    EXPECT_EQ(aa.axis, Point3F(1, 0, 0));
    EXPECT_EQ(aa.angle, 0.0f);

    MatrixF m;
    AngAxis::toMatrix(AngAxisF(Point3F(0, 0, 1), 3.1415927f / 2), m);
    // Going to a matrix and back must return the same axis and angle, which checks that both
    // directions agree on the sense of the turn.
    AngAxis::fromMatrix(aa, m);
    test::expectNear(aa.axis, Point3F(0, 0, 1));
    EXPECT_NEAR(aa.angle, 3.1415927f / 2, 1e-5f);

    // A w a rounding step beyond 1 still gives angle 0, not not-a-number.
    AngAxis::fromQuaternion(aa, QuaternionF(0, 0, 0, 1.0000001f));
    // A not-a-number would fail this check, since it equals nothing.
    EXPECT_EQ(aa.angle, 0.0f);
}
