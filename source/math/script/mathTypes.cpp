// The console types and engine struct types of the math values.
#include "math/mathTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <span>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/stringStack.h"
#include "math/mBox.h"
#include "math/mEase.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"
#include "math/mQuat.h"
#include "math/mRect.h"
#include "math/mTransform.h"

// Converts math values between native structs and script text, and describes those structs to the
// engine's type system. Static initialisation builds the engine struct types, then the console
// type objects, which take these id variables by address. Incoming text goes through setData,
// which scans numbers into references to the value's components; outgoing text goes through
// getData, which prints from a copy into the shared scratch buffer. The toScriptText and
// fromScriptText overloads use the same objects, so engine code and scripts share one format.
// Angles are degrees in axis-angle and matrix rotation texts, but radians in transform texts.
std::int32_t TypePoint2I;
std::int32_t TypePoint2F;
std::int32_t TypePoint3I;
std::int32_t TypePoint3F;
std::int32_t TypePoint4F;
std::int32_t TypeRectI;
std::int32_t TypeRectF;
// This id and the next two all describe a MatrixF and share its engine type. They differ in the
// part they read and write: the nine rotation numbers, the translation column, or the rotation as
// axis and angle.
std::int32_t TypeMatrixF;
std::int32_t TypeMatrixPosition;
std::int32_t TypeMatrixRotation;
std::int32_t TypeAngAxisF;
std::int32_t TypeTransformF;
std::int32_t TypeBox3F;
std::int32_t TypeEaseF;

// ===========================================================================
// Engine struct types

namespace
{
using Field = EngineFieldTable::Field;

// Every field table ends in an all-empty entry that the count leaves out.
constexpr Field EndField = {nullptr, nullptr, 0, nullptr, 0};

// Shared by the types made through opaqueStruct. The count of 0 says there are no fields to walk,
// while the end entry keeps the array from being empty, which C++ does not allow.
const Field gOpaqueFields[] = {EndField};
const EngineFieldTable gOpaqueTable = {0, gOpaqueFields};

template <class T>
const EngineTypeInfo& opaqueStruct(const char* name)
{
    // There is one such static per T, made on the first call, so the name counts just that once: a
    // second call with the same T and another name would return the type under its first name.
    static EngineAPI::Lasting<EngineStructTypeInfo<T>> sType(name, &EngineScopes::math(), "", &gOpaqueTable);
    return *sType;
}
} // namespace

namespace EngineTypes
{
const EngineTypeInfo& point2IType()
{
    // The offsets follow the struct by themselves, but the count in sTable does not follow this
    // list: adding a field means raising that number too.
    static const Field sFields[] = {
        {"x", "X coordinate.", 1, &intType(), offsetof(Point2I, x)},
        {"y", "Y coordinate.", 1, &intType(), offsetof(Point2I, y)},
        EndField,
    };
    static const EngineFieldTable sTable = {2, sFields};
    // The three statics point at one another, fields to table to type, and are made in that order
    // on first use. Callers may keep the returned reference, since it refers to static storage.
    static EngineAPI::Lasting<EngineStructTypeInfo<Point2I>> sType("Point2I", &EngineScopes::math(), "",
                                                                   &sTable);
    return *sType;
}

const EngineTypeInfo& point2FType()
{
    static const Field sFields[] = {
        {"x", "X coordinate.", 1, &floatType(), offsetof(Point2F, x)},
        {"y", "Y coordinate.", 1, &floatType(), offsetof(Point2F, y)},
        EndField,
    };
    static const EngineFieldTable sTable = {2, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<Point2F>> sType("Point2F", &EngineScopes::math(), "",
                                                                   &sTable);
    return *sType;
}

const EngineTypeInfo& point3IType()
{
    static const Field sFields[] = {
        {"x", "X coordinate.", 1, &intType(), offsetof(Point3I, x)},
        {"y", "Y coordinate.", 1, &intType(), offsetof(Point3I, y)},
        {"z", "Z coordinate.", 1, &intType(), offsetof(Point3I, z)},
        EndField,
    };
    static const EngineFieldTable sTable = {3, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<Point3I>> sType("Point3I", &EngineScopes::math(), "",
                                                                   &sTable);
    return *sType;
}

const EngineTypeInfo& point3FType()
{
    // The type given for a field has to match the member at that offset, so the float points name
    // floatType() where the integer points name intType().
    static const Field sFields[] = {
        {"x", "X coordinate.", 1, &floatType(), offsetof(Point3F, x)},
        {"y", "Y coordinate.", 1, &floatType(), offsetof(Point3F, y)},
        {"z", "Z coordinate.", 1, &floatType(), offsetof(Point3F, z)},
        EndField,
    };
    static const EngineFieldTable sTable = {3, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<Point3F>> sType("Point3F", &EngineScopes::math(), "",
                                                                   &sTable);
    return *sType;
}

const EngineTypeInfo& point4FType()
{
    static const Field sFields[] = {
        {"x", "X coordinate.", 1, &floatType(), offsetof(Point4F, x)},
        {"y", "Y coordinate.", 1, &floatType(), offsetof(Point4F, y)},
        {"z", "Z coordinate.", 1, &floatType(), offsetof(Point4F, z)},
        {"w", "W coordinate.", 1, &floatType(), offsetof(Point4F, w)},
        EndField,
    };
    static const EngineFieldTable sTable = {4, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<Point4F>> sType("Point4F", &EngineScopes::math(), "",
                                                                   &sTable);
    return *sType;
}

const EngineTypeInfo& rectIType()
{
    // The types from here on list no fields, so their members cannot be found through the engine
    // type; the console types below reach them as text.
    return opaqueStruct<RectI>("RectI");
}

const EngineTypeInfo& rectFType()
{
    return opaqueStruct<RectF>("RectF");
}

const EngineTypeInfo& matrixFType()
{
    return opaqueStruct<MatrixF>("MatrixF");
}

const EngineTypeInfo& angAxisFType()
{
    return opaqueStruct<AngAxisF>("AngAxisF");
}

const EngineTypeInfo& transformFType()
{
    return opaqueStruct<TransformF>("TransformF");
}

const EngineTypeInfo& box3FType()
{
    return opaqueStruct<Box3F>("Box3F");
}

const EngineTypeInfo& easeFType()
{
    return opaqueStruct<EaseF>("EaseF");
}
} // namespace EngineTypes

namespace
{
// Linked in this order, ahead of the console types that refer to them.
[[maybe_unused]] const bool gMathStructsMade =
    (EngineScopes::math(), EngineTypes::point2IType(), EngineTypes::point2FType(), EngineTypes::point3IType(),
     EngineTypes::point3FType(), EngineTypes::point4FType(), EngineTypes::rectIType(),
     EngineTypes::rectFType(), EngineTypes::matrixFType(), EngineTypes::angAxisFType(),
     EngineTypes::transformFType(), EngineTypes::box3FType(), EngineTypes::easeFType(), true);

// ===========================================================================
// Reading and printing numbers

constexpr float kPiF = 3.1415927f;
// Room for the longest printed text plus its terminator.
constexpr std::uint32_t TextCapacity = 256;

/// One component a text is read into: an integer or a float.
struct NumberRef
{
    // Exactly one of the two pointers is set, and the readers and printers choose the integer or
    // the float path by testing i.
    std::int32_t* i = nullptr;
    float* f = nullptr;

    // The constructors are left implicit so that a braced list of members, integers and floats
    // mixed, turns into references by itself. A reference points into the value it was made from
    // and must not outlive it. Since it takes a non-const reference, code that prints a const
    // value has to copy it first.
    NumberRef(std::int32_t& value) : i(&value) {}
    NumberRef(float& value) : f(&value) {}
};

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// Integers beyond 32 bits keep their low 32 bits, floats beyond range become
// infinite: both are defined, unlike the C library's scan of such numbers.
std::int32_t wrapToInt(long long value)
{
    // 4294967297 becomes 1 and 2147483648 becomes -2147483648. A number beyond 64 bits has already
    // been held at the limit by strtoll, so 99999999999999999999 becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value)));
}

/// Reads one number at text into target; returns where it ended, or text
/// itself when there is no number there.
const char* readNumber(const char* text, const NumberRef& target)
{
    char* end = nullptr;
    if (target.i)
    {
        // Base 10 stops at a decimal point: "1.5" stores 1 and returns a pointer to ".5". In an
        // integer list the next read then finds no number there, so "1.5 2" sets x of a Point2I
        // and leaves y alone.
        const long long value = std::strtoll(text, &end, 10);
        if (end != text)
            *target.i = wrapToInt(value);
    }
    else
    {
        // strtof sets end to text when it finds no number, and the target then keeps its old
        // value. The callers rely on this both to notice the failure and to keep earlier
        // components.
        const float value = std::strtof(text, &end);
        if (end != text)
            *target.f = value;
    }
    return end;
}

/// The one-text form: numbers separated by white space, read in order until
/// the first part that is no number. Returns how many were read, or -1 when
/// the text is empty or blank.
int scanNumbers(const char* text, std::span<const NumberRef> targets)
{
    text = orEmpty(text);
    int read = 0;
    for (const NumberRef& target : targets)
    {
        // The cast is needed because isspace is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        while (std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        // Keeps a blank text (-1) apart from one that starts with something other than a number
        // (0), a difference EaseFType uses for its warning. A text that ends early returns the
        // count so far: "1 2" for three targets gives 2 and leaves the third as it was.
        if (*text == 0)
            return read == 0 ? -1 : read;
        const char* end = readNumber(text, target);
        if (end == text)
            break;
        text = end;
        ++read;
    }
    // Text after the last target is ignored, so "1 2 3 4" read into a Point3F gives 3 and drops
    // the 4.
    return read;
}

/// The one-text-per-component form: a text without a number reads 0.
void readEach(const char* const* argv, std::span<const NumberRef> targets)
{
    for (const NumberRef& target : targets)
    {
        // Takes one text per target, so argv must hold at least as many entries as there are
        // targets; the callers check argc for this. A null entry counts as empty.
        const char* text = orEmpty(*argv++);
        if (target.i)
            *target.i = 0;
        else
            *target.f = 0.0f;
        // The end pointer is not needed here. The target was cleared just before, because
        // readNumber would otherwise leave the old value in place for a text such as "abc".
        readNumber(text, target);
    }
}

/// "%d" and "%g" numbers joined by single blanks, in the scratch buffer.
const char* printNumbers(std::span<const NumberRef> values)
{
    // The text lies in scratch space of the string stack, so the caller does not own it and must
    // not free it. If no space can be had, the empty text is returned.
    char* text = gScriptStringStack.reserveScratch(TextCapacity);
    if (!text)
        return "";
    std::uint32_t used = 0;
    text[0] = 0;
    for (const NumberRef& value : values)
    {
        const char* separator = used == 0 ? "" : " ";
        // "%g" keeps six significant digits, so a float that is printed and read back may come out
        // slightly different. The first number gets no separator, which keeps the text free of a
        // leading blank.
        const int written = value.i
                                ? std::snprintf(text + used, TextCapacity - used, "%s%d", separator, *value.i)
                                : std::snprintf(text + used, TextCapacity - used, "%s%g", separator,
                                                static_cast<double>(*value.f));
        if (written < 0)
            break;
        // snprintf returns the length it wanted, not the length it wrote. Holding used at 255
        // keeps the remaining size at 1 or more; without this the unsigned subtraction above could
        // wrap to a huge size.
        used = std::min<std::uint32_t>(used + static_cast<std::uint32_t>(written), TextCapacity - 1);
    }
    return text;
}

// Lets callers write the targets as a braced list, which does not convert to a span by itself. The
// list lives until the call returns, and that is as long as the span is used.
int scanNumbers(const char* text, std::initializer_list<NumberRef> targets)
{
    return scanNumbers(text, std::span(targets.begin(), targets.size()));
}

void readEach(const char* const* argv, std::initializer_list<NumberRef> targets)
{
    readEach(argv, std::span(targets.begin(), targets.size()));
}

const char* printNumbers(std::initializer_list<NumberRef> values)
{
    return printNumbers(std::span(values.begin(), values.size()));
}

float degreesToRadians(float degrees)
{
    // 90 becomes about 1.5708. Float rounding can leave a tiny difference after a trip through
    // both functions, which six printed digits normally hide.
    return degrees * kPiF / 180.0f;
}

float radiansToDegrees(float radians)
{
    return radians * 180.0f / kPiF;
}

// ===========================================================================
// Console types

/// One native value of T made with new; text conversions left to the type.
template <class T>
class MathType : public ConsoleBaseType
{
public:
    // The id variable goes to the base class by address, along with the size of T. The class name
    // is kept as a pointer and not copied, so it has to be a text that outlives the type, such as
    // the literals used below.
    MathType(std::int32_t* idVariable, const char* typeName, const char* className,
             const EngineTypeInfo& engineType)
        : ConsoleBaseType(sizeof(T), idVariable, typeName, &engineType), mClassName(className)
    {
    }
    const char* typeClassName() override { return mClassName; }
    /// Value-initialised: zero, except the identity transform and the default ease.
    void* newNativeValue() override { return new (std::nothrow) T(); }
    // Pairs with newNativeValue: the pointer must come from there, because the cast back to T is
    // unchecked.
    void deleteNativeValue(void* value) override { delete static_cast<T*>(value); }

protected:
    // The untyped pointer must really point at a T; nothing here can check that.
    static T& value(void* data) { return *static_cast<T*>(data); }
    static const T& value(const void* data) { return *static_cast<const T*>(data); }

private:
    const char* mClassName;
};

/// A value that is a plain list of numbers: one text scanned, or one text per
/// component when the type allows it. Traits give the components, the
/// message for other counts and its level.
template <class Traits>
class NumberListType : public MathType<typename Traits::Value>
{
    using Base = MathType<typename Traits::Value>;

public:
    using Base::Base;

    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        // The argument count picks the form. A single text may be short, and the components it
        // does not reach keep their values. One text per component overwrites them all. Another
        // count leaves the value untouched and prints the message.
        auto& v = Base::value(dest);
        if (argc == 1)
            scanNumbers(argv[0], Traits::components(v));
        else if (Traits::PerComponent && argc == Traits::Count)
            readEach(argv, Traits::components(v));
        else if (Traits::ErrorLevel)
            Con::errorLine("%s", Traits::Message);
        else
            Con::printLine("%s", Traits::Message);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        // The copy is there because Traits::components needs a non-const value to make its
        // references; src itself is not changed.
        auto copy = Base::value(src);
        return printNumbers(Traits::components(copy));
    }
};

// What NumberListType asks of a Traits struct: the value type, the counts and flags, the message,
// and components(), whose order is the order of the numbers in the text. Count sizes the array,
// and listing fewer members than that does not compile, since NumberRef has no default
// constructor.
struct Point2ITraits
{
    using Value = Point2I;
    static constexpr int Count = 2;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "Point2I must be set as { x, y } or \"x y\"";
    static auto components(Value& v) { return std::array<NumberRef, Count>{v.x, v.y}; }
};

struct Point2FTraits
{
    using Value = Point2F;
    static constexpr int Count = 2;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "Point2F must be set as { x, y } or \"x y\"";
    static auto components(Value& v) { return std::array<NumberRef, Count>{v.x, v.y}; }
};

struct Point3ITraits
{
    using Value = Point3I;
    static constexpr int Count = 3;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "Point3I must be set as { x, y, z } or \"x y z\"";
    static auto components(Value& v) { return std::array<NumberRef, Count>{v.x, v.y, v.z}; }
};

struct Point3FTraits
{
    using Value = Point3F;
    static constexpr int Count = 3;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "Point3F must be set as { x, y, z } or \"x y z\"";
    static auto components(Value& v) { return std::array<NumberRef, Count>{v.x, v.y, v.z}; }
};

struct Point4FTraits
{
    using Value = Point4F;
    static constexpr int Count = 4;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "Point4F must be set as { x, y, z, w } or \"x y z w\"";
    static auto components(Value& v) { return std::array<NumberRef, Count>{v.x, v.y, v.z, v.w}; }
};

struct RectITraits
{
    using Value = RectI;
    static constexpr int Count = 4;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "RectI must be set as { x, y, w, h } or \"x y w h\"";
    static auto components(Value& v)
    {
        // The last two numbers are a size, not a second corner: "10 20 30 40" puts the point at
        // (10, 20) and makes the extent 30 by 40.
        return std::array<NumberRef, Count>{v.point.x, v.point.y, v.extent.x, v.extent.y};
    }
};

struct RectFTraits
{
    using Value = RectF;
    static constexpr int Count = 4;
    static constexpr bool PerComponent = true;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "RectF must be set as { x, y, w, h } or \"x y w h\"";
    static auto components(Value& v)
    {
        return std::array<NumberRef, Count>{v.point.x, v.point.y, v.extent.x, v.extent.y};
    }
};

/// The rotation part, column by column; the translation column and row 3
/// are neither read nor written.
struct MatrixFTraits
{
    using Value = MatrixF;
    static constexpr int Count = 9;
    // With this off, nine separate texts are refused with the message, and a matrix has to come as
    // one text.
    static constexpr bool PerComponent = false;
    static constexpr bool ErrorLevel = true;
    static constexpr const char* Message = "MatrixF must be set as \"c0x c0y c0z c1x c1y c1z c2x c2y c2z\"";
    static auto components(Value& v)
    {
        // The elements are stored row by row, four to a row, so a step of 4 goes down a column: 0,
        // 4 and 8 make up the first column, and the translation sits at 3, 7 and 11.
        return std::array<NumberRef, Count>{v.m[0], v.m[4], v.m[8], v.m[1], v.m[5],
                                            v.m[9], v.m[2], v.m[6], v.m[10]};
    }
};

struct Box3FTraits
{
    using Value = Box3F;
    static constexpr int Count = 6;
    static constexpr bool PerComponent = false;
    static constexpr bool ErrorLevel = false;
    static constexpr const char* Message = "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"";
    static auto components(Value& v)
    {
        // Minimum corner first, then maximum, with no check that the first is the smaller. A short
        // text such as "1 2 3" changes just the minimum.
        return std::array<NumberRef, Count>{v.minExtents.x, v.minExtents.y, v.minExtents.z,
                                            v.maxExtents.x, v.maxExtents.y, v.maxExtents.z};
    }
};

/// The translation column: elements 3, 7, 11 and 15.
class MatrixPositionType : public MathType<MatrixF>
{
public:
    MatrixPositionType()
        : MathType(&TypeMatrixPosition, "TypeMatrixPosition", "MatrixPosition", EngineTypes::matrixFType())
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        MatrixF& m = value(dest);
        if (argc == 1)
        {
            // Clearing first makes a short text complete: "5 6" gives 5, 6, 0 and a last element
            // of 1, whatever the matrix held before. The rotation part is not touched.
            m[3] = m[7] = m[11] = 0.0f;
            m[15] = 1.0f;
            scanNumbers(argv[0], {m[3], m[7], m[11], m[15]});
        }
        else if (argc >= 2 && argc <= 4)
        {
            // Separate texts work differently from the single one: just the elements given are
            // written, so two texts set x and y and leave the other two as they were. The array
            // puts the scattered elements in argument order.
            float* slots[] = {&m[3], &m[7], &m[11], &m[15]};
            for (std::int32_t i = 0; i < argc; ++i)
                readEach(argv + i, {*slots[i]});
        }
        else if (argc > 4)
            Con::printLine("Matrix position must be set as { x, y, z, w } or \"x y z w\"");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        MatrixF m = value(src);
        // The fourth number is left out when it is exactly 1, since reading three numbers back
        // fills in that 1 again. Another value has to be printed or it would be lost.
        if (m[15] == 1.0f)
            return printNumbers({m[3], m[7], m[11]});
        return printNumbers({m[3], m[7], m[11], m[15]});
    }
};

/// The rotation part as an axis and an angle in degrees.
class MatrixRotationType : public MathType<MatrixF>
{
public:
    MatrixRotationType()
        : MathType(&TypeMatrixRotation, "TypeMatrixRotation", "MatrixRotation", EngineTypes::matrixFType())
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        // The zero start supplies whatever a short text does not give, so "0 0 1" means no turn
        // about z.
        AngAxisF aa(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
        if (argc == 1)
        {
            scanNumbers(argv[0], {aa.axis.x, aa.axis.y, aa.axis.z, aa.angle});
            // Converting without checking how many numbers were read is fine here, because an
            // angle that was not given is the 0 set above. AngAxisFType reads into an existing
            // value and therefore has to check.
            aa.angle = degreesToRadians(aa.angle);
        }
        else if (argc == 4)
        {
            readEach(argv, {aa.axis.x, aa.axis.y, aa.axis.z, aa.angle});
            aa.angle = degreesToRadians(aa.angle);
        }
        else
            Con::printLine("Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"");

        // A wrong count still lands here, with the zero rotation: the identity.
        MatrixF rotation;
        AngAxis::toMatrix(aa, rotation);
        MatrixF& m = value(dest);
        // Copies the 3 by 3 part alone, so the translation and the last row survive. Position and
        // rotation of one matrix can thus be set through their two types in either order.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m(row, col) = rotation(row, col);
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        AngAxisF aa;
        AngAxis::fromMatrix(aa, value(src));
        // Brings the axis to unit length in the local copy, so the printed axis shows a direction
        // and the angle alone carries the size of the turn.
        gMathFunctions.normalizePoint3F(aa.axis);
        // Needs a named variable, because a NumberRef cannot bind to the temporary that the
        // conversion returns.
        float degrees = radiansToDegrees(aa.angle);
        return printNumbers({aa.axis.x, aa.axis.y, aa.axis.z, degrees});
    }
};

class AngAxisFType : public MathType<AngAxisF>
{
public:
    AngAxisFType() : MathType(&TypeAngAxisF, "TypeAngAxisF", "AngAxisF", EngineTypes::angAxisFType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        // Reads straight into the caller's value, so its old contents matter when the text is
        // short: "1 0 0" replaces the axis and keeps the angle.
        AngAxisF& aa = value(dest);
        if (argc == 1)
        {
            // An angle the text does not reach keeps its radians: converting
            // it again would shrink it.
            if (scanNumbers(argv[0], {aa.axis.x, aa.axis.y, aa.axis.z, aa.angle}) == 4)
                aa.angle = degreesToRadians(aa.angle);
        }
        else if (argc == 4)
        {
            readEach(argv, {aa.axis.x, aa.axis.y, aa.axis.z, aa.angle});
            // No count check is needed on this path, since readEach has written the angle, as 0 if
            // the text held no number.
            aa.angle = degreesToRadians(aa.angle);
        }
        else
            Con::printLine("AngAxisF must be set as { x, y, z, angle } or \"x y z angle\"");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        AngAxisF aa = value(src);
        // Memory holds radians and text holds degrees: a stored 1.5708 prints as about 90. The
        // conversion goes to a separate variable and leaves the stored value alone.
        float degrees = radiansToDegrees(aa.angle);
        return printNumbers({aa.axis.x, aa.axis.y, aa.axis.z, degrees});
    }
};

class TransformFType : public MathType<TransformF>
{
public:
    TransformFType()
        : MathType(&TypeTransformF, "TypeTransformF", "TransformF", EngineTypes::transformFType())
    {
    }
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        TransformF& t = value(dest);
        AngAxisF& o = t.mOrientation;
        if (argc == 1)
        {
            // Only a complete text carries an orientation.
            const int read = scanNumbers(argv[0], {t.mPosition.x, t.mPosition.y, t.mPosition.z, o.axis.x,
                                                   o.axis.y, o.axis.z, o.angle});
            // With fewer than seven numbers the flag is cleared, but the components that were read
            // have been written: "1 2 3 0 0 1" changes the position and the axis and still counts
            // as having no rotation. The angle is taken as radians.
            t.mHasRotation = read == 7;
        }
        else if (argc == 7)
            readEach(argv,
                     {t.mPosition.x, t.mPosition.y, t.mPosition.z, o.axis.x, o.axis.y, o.axis.z, o.angle});
        else
            Con::errorLine(
                "TransformF must be set as { px, py, pz, x, y, z, angle } or \"px py pz x y z angle\"");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        // Prints all seven numbers whatever mHasRotation says, and the angle stays in radians,
        // unlike the AngAxisF text.
        TransformF t = value(src);
        AngAxisF& o = t.mOrientation;
        return printNumbers(
            {t.mPosition.x, t.mPosition.y, t.mPosition.z, o.axis.x, o.axis.y, o.axis.z, o.angle});
    }
};

class EaseFType : public MathType<EaseF>
{
public:
    EaseFType() : MathType(&TypeEaseF, "TypeEaseF", "EaseF", EngineTypes::easeFType()) {}
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        EaseF& ease = value(dest);
        // The parameters are reset before the count is checked, so a refused call changes them
        // too. Since -1 is in place before the scan, "1 2" leaves both at -1, and "1 2 0.5" sets
        // the first and leaves the second at -1.
        ease.mParam[0] = -1.0f;
        ease.mParam[1] = -1.0f;
        if (argc != 1)
        {
            Con::printLine("EaseF must be set as \"dir type [param0 param1]\"");
            return;
        }
        const int read = scanNumbers(argv[0], {ease.mDir, ease.mType, ease.mParam[0], ease.mParam[1]});
        // An empty or blank text returns -1 and passes without a warning, keeping the old
        // direction and type. The warning is for a text that held something but gave fewer than
        // two numbers.
        if (read >= 0 && read < 2)
            Con::warnLine("Warning, EaseF probably not read properly");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        EaseF ease = value(src);
        return printNumbers({ease.mDir, ease.mType, ease.mParam[0], ease.mParam[1]});
    }
};

// Registered in this order; each takes the next type id.
NumberListType<Point2ITraits> gTypePoint2I(&TypePoint2I, "TypePoint2I", "Point2I",
                                           EngineTypes::point2IType());
NumberListType<Point2FTraits> gTypePoint2F(&TypePoint2F, "TypePoint2F", "Point2F",
                                           EngineTypes::point2FType());
NumberListType<Point3ITraits> gTypePoint3I(&TypePoint3I, "TypePoint3I", "Point3I",
                                           EngineTypes::point3IType());
NumberListType<Point3FTraits> gTypePoint3F(&TypePoint3F, "TypePoint3F", "Point3F",
                                           EngineTypes::point3FType());
NumberListType<Point4FTraits> gTypePoint4F(&TypePoint4F, "TypePoint4F", "Point4F",
                                           EngineTypes::point4FType());
NumberListType<RectITraits> gTypeRectI(&TypeRectI, "TypeRectI", "RectI", EngineTypes::rectIType());
NumberListType<RectFTraits> gTypeRectF(&TypeRectF, "TypeRectF", "RectF", EngineTypes::rectFType());
NumberListType<MatrixFTraits> gTypeMatrixF(&TypeMatrixF, "TypeMatrixF", "MatrixF",
                                           EngineTypes::matrixFType());
// These objects are built during static initialisation, and the conversions below call straight
// into them. Code that runs in the static initialisers of another source file may come too early
// and must not use toScriptText or fromScriptText.
MatrixPositionType gTypeMatrixPosition;
MatrixRotationType gTypeMatrixRotation;
AngAxisFType gTypeAngAxisF;
TransformFType gTypeTransformF;
NumberListType<Box3FTraits> gTypeBox3F(&TypeBox3F, "TypeBox3F", "Box3F", EngineTypes::box3FType());
EaseFType gTypeEaseF;

template <class T>
const char* print(ConsoleBaseType& type, const T& value)
{
    // The types here ignore the enum table and the flags, so null and 0 will do. The returned text
    // is in scratch space and is not the caller's to free.
    return type.getData(&value, nullptr, 0);
}

template <class T>
bool parse(ConsoleBaseType& type, T& value, const char* text)
{
    // Null is turned into the empty text, which leaves most values as they were; EaseF still has
    // its parameters reset. Passing exactly one text selects the single-text form, so the messages
    // about wrong counts do not arise on this path.
    const char* argv[1] = {orEmpty(text)};
    type.setData(&value, 1, argv, nullptr, 0);
    // The result is true whatever the text held, so it says nothing about how much was read. A
    // caller that needs known values for missing parts has to set them beforehand.
    return true;
}
} // namespace

// ===========================================================================
// Conversions for engine code

const char* toScriptText(const Point2I& value)
{
    return print(gTypePoint2I, value);
}
const char* toScriptText(const Point2F& value)
{
    return print(gTypePoint2F, value);
}
const char* toScriptText(const Point3I& value)
{
    return print(gTypePoint3I, value);
}
const char* toScriptText(const Point3F& value)
{
    return print(gTypePoint3F, value);
}
const char* toScriptText(const Point4F& value)
{
    return print(gTypePoint4F, value);
}
const char* toScriptText(const RectI& value)
{
    return print(gTypeRectI, value);
}
const char* toScriptText(const RectF& value)
{
    return print(gTypeRectF, value);
}
// Gives the rotation part alone. Engine code that also needs the translation has to convert it
// separately, for instance as a Point3F.
const char* toScriptText(const MatrixF& value)
{
    return print(gTypeMatrixF, value);
}
const char* toScriptText(const AngAxisF& value)
{
    return print(gTypeAngAxisF, value);
}
// The angle is in radians here and in degrees in the AngAxisF overload above, so the last four
// numbers of this text are not a valid AngAxisF text for the same turn.
const char* toScriptText(const TransformF& value)
{
    return print(gTypeTransformF, value);
}
const char* toScriptText(const Box3F& value)
{
    return print(gTypeBox3F, value);
}
const char* toScriptText(const EaseF& value)
{
    return print(gTypeEaseF, value);
}

bool fromScriptText(Point2I& value, const char* text)
{
    return parse(gTypePoint2I, value, text);
}
bool fromScriptText(Point2F& value, const char* text)
{
    return parse(gTypePoint2F, value, text);
}
bool fromScriptText(Point3I& value, const char* text)
{
    return parse(gTypePoint3I, value, text);
}
// A short text changes the leading components alone: "7" read into (1, 2, 3) gives (7, 2, 3).
bool fromScriptText(Point3F& value, const char* text)
{
    return parse(gTypePoint3F, value, text);
}
bool fromScriptText(Point4F& value, const char* text)
{
    return parse(gTypePoint4F, value, text);
}
bool fromScriptText(RectI& value, const char* text)
{
    return parse(gTypeRectI, value, text);
}
bool fromScriptText(RectF& value, const char* text)
{
    return parse(gTypeRectF, value, text);
}
// Writes the nine rotation elements and nothing else, so the matrix should already hold a sensible
// translation and last row.
bool fromScriptText(MatrixF& value, const char* text)
{
    return parse(gTypeMatrixF, value, text);
}
bool fromScriptText(AngAxisF& value, const char* text)
{
    return parse(gTypeAngAxisF, value, text);
}
// Give this a filled transform, such as the identity, because a short text leaves the remaining
// members as they were.
bool fromScriptText(TransformF& value, const char* text)
{
    return parse(gTypeTransformF, value, text);
}
bool fromScriptText(Box3F& value, const char* text)
{
    return parse(gTypeBox3F, value, text);
}
bool fromScriptText(EaseF& value, const char* text)
{
    return parse(gTypeEaseF, value, text);
}
