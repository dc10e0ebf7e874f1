// Script functions over vectors, transforms and the global random generator.
// Arguments arrive as script texts and go through the math console types;
// text results are printed by the same types into the conversion scratch
// buffer.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mTransform.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"

namespace
{
// ===========================================================================
// Arguments. The interpreter checks the counts before a body runs; bodies
// still read a missing argument as the empty text (or 0) rather than beyond
// the array.

const char* argText(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // Index 1 is the first script parameter. Slot 0 is counted in argc but holds no parameter,
    // which is why a function of two vectors registers 3 as both its lowest and its highest count.
    // The empty text given for a missing slot yields no numbers, so the starting values set by the
    // helpers below stand.
    return i < argc ? argv[i].getText() : "";
}

// Reads the value as a number directly, without the math console types. A missing slot gives 0,
// which would make VectorScale return a zero vector.
float scriptArgFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getFloat() : 0.0f;
}

// A slot that is present but null reads 0 too, and the null test has to come before the arrow that
// reaches through the reference. A caller that must tell a missing argument from a real 0 has to
// look at argc first, as setRandomSeed and getRandom do.
std::int32_t argSigned(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc && !argv[i].isNull() ? argv[i]->getSignedInt() : 0;
}

/// Components the text does not give are 0.
Point3F argPoint(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // The starting value matters because the parser writes just the components it finds: "1 2"
    // comes back as (1, 2, 0), and "1 x 3" as (1, 0, 0), since scanning stops at the first part
    // that is no number.
    Point3F p(0.0f, 0.0f, 0.0f);
    fromScriptText(p, argText(argc, argv, i));
    return p;
}

/// "x y z angle" with the angle in degrees; missing components are 0.
AngAxisF argAngAxis(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // Callers receive radians: the parser converts the angle once it has read all four numbers, so
    // "0 0 1 180" gives an angle of about 3.14159. With three numbers the angle stays at the 0 set
    // here, which is the same in both units.
    AngAxisF aa(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
    fromScriptText(aa, argText(argc, argv, i));
    return aa;
}

/// "px py pz x y z angle" with the angle in radians, over the identity.
TransformF argTransform(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // No degree conversion happens on this path. With fewer than seven numbers, those that were
    // read still replace the identity's, but mHasRotation ends up false: "5 0 0" gives a position
    // of x = 5 and no rotation.
    TransformF t = TransformF::Identity;
    fromScriptText(t, argText(argc, argv, i));
    return t;
}

Box3F argBox(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // The corners are stored as given, without sorting. A short text leaves the rest at 0, so "1 2
    // 3" becomes a box whose minimum is (1, 2, 3) and whose maximum is (0, 0, 0).
    Box3F box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    fromScriptText(box, argText(argc, argv, i));
    return box;
}

// ===========================================================================
// Headers

const ConsoleFunctionHeader gTwoVectorsToVector = {"VectorF", "( VectorF a, VectorF b )", ""};
// The three texts are the return type, the parameter list and the defaults. Headers are handed
// over by address, so one can serve several functions, as this one does for VectorDot and
// VectorDist. Nothing in the language ties the texts to a body, so a changed parameter has to be
// changed here as well.
const ConsoleFunctionHeader gTwoVectorsToFloat = {"F32", "( VectorF a, VectorF b )", ""};
const ConsoleFunctionHeader gVectorScaleHeader = {"VectorF", "( VectorF a, F32 scalar )", ""};
const ConsoleFunctionHeader gVectorNormalizeHeader = {"VectorF", "( VectorF v )", ""};
const ConsoleFunctionHeader gVectorLenHeader = {"F32", "( VectorF v )", ""};
const ConsoleFunctionHeader gVectorOrthoBasisHeader = {"MatrixF", "( AngAxisF aa )", ""};
const ConsoleFunctionHeader gVectorRotHeader = {"const char*", "(Point3F v, F32 angle)", ""};
const ConsoleFunctionHeader gVectorLerpHeader = {"VectorF", "( VectorF a, VectorF b, F32 t )", ""};
const ConsoleFunctionHeader gMatrixCreateHeader = {"TransformF", "( VectorF position, AngAxisF orientation )",
                                                   ""};
const ConsoleFunctionHeader gMatrixCreateFromEulerHeader = {"TransformF", "( Point3F angles )", ""};
const ConsoleFunctionHeader gMatrixMultiplyHeader = {"TransformF", "( TransformF left, TransformF right )",
                                                     ""};
const ConsoleFunctionHeader gMatrixMulVectorHeader = {"VectorF", "( TransformF transform, VectorF vector )",
                                                      ""};
const ConsoleFunctionHeader gMatrixMulPointHeader = {"Point3F", "( TransformF transform, Point3F point )",
                                                     ""};
const ConsoleFunctionHeader gGetBoxCenterHeader = {"Point3F", "( Box3F box )", ""};
// Typed with the signature, unlike the plain headers, because SetRandomSeedExport takes its
// parameter record, function type and defaults from this type. Changing the signature here
// therefore changes what fnsetRandomSeed receives.
const ConsoleExportHeader<void(std::int32_t)> gSetRandomSeedHeader = {"void", "( S32 seed )", "( -1 )"};
const ConsoleExportHeader<std::int32_t()> gGetRandomSeedHeader = {"S32", "()", ""};
const ConsoleFunctionHeader gGetRandomHeader = {"F32", "(S32 a, S32 b)", "(S32_MAX, S32_MAX)"};

// Stands for a parameter that was not given, and matches the S32_MAX defaults in the getRandom
// header. The same number passed on purpose cannot be told apart from it: as a it selects the
// float form, as b the form with one bound.
constexpr std::int32_t AbsentArgument = 2147483647;

/// -1 asks for a seed from the clock.
void seedGlobalRandom(std::int32_t seed)
{
    // Both the script function and the native export come through here, so -1 means the same to
    // both. The clock reading is cut to its low 32 bits; other seeds, 0 and the remaining
    // negatives included, pass unchanged.
    if (seed == -1)
        seed = static_cast<std::int32_t>(Platform::getRealMilliseconds());
    setGlobalRandomSeed(seed);
}
} // namespace

// ===========================================================================
// Vectors

ConsoleFunction(VectorAdd, const char*, 3, 3,
                "Add two vectors.\n"
                "@param a The first vector.\n"
                "@param b The second vector.\n"
                "@return The vector @a a + @a b.\n\n"
                "@zirazuzaz\n"
                "//-----------------------------------------------------------------------------\n"
                "// VectorAdd( %a, %b );\n"
                "// The sum of vector a, (ax, ay, az), and vector b, (bx, by, bz) is:\n"
                "//     a + b = ( ax + bx, ay + by, az + bz )\n"
                "//-----------------------------------------------------------------------------\n"
                "%a = \"1 0 0\";\n"
                "%b = \"0 1 0\";\n\n"
                "// %r = \"( 1 + 0, 0 + 1, 0 + 0 )\";\n"
                "// %r = \"1 1 0\";\n"
                "%r = VectorAdd( %a, %b );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gTwoVectorsToVector)
{
    // C++ leaves open which operand is read first. That does not matter here, because each
    // argPoint call finishes its parse and returns a value of its own, and printing starts after
    // both.
    return toScriptText(argPoint(argc, argv, 1) + argPoint(argc, argv, 2));
}

ConsoleFunction(VectorSub, const char*, 3, 3,
                "Subtract two vectors.\n"
                "@param a The first vector.\n"
                "@param b The second vector.\n"
                "@return The vector @a a - @a b.\n\n"
                "@zirazuzaz\n"
                "%a = \"1 0 0\";\n"
                "%b = \"0 1 0\";\n\n"
                "// %r = \"1 -1 0\";\n"
                "%r = VectorSub( %a, %b );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gTwoVectorsToVector)
{
    // Results leave as text with six significant digits, so a chain of script calls works on
    // rounded numbers: a component of 1234567 prints as 1.23457e+06.
    return toScriptText(argPoint(argc, argv, 1) - argPoint(argc, argv, 2));
}

ConsoleFunction(VectorScale, const char*, 3, 3,
                "Scales a vector by a scalar.\n"
                "@param a The vector to scale.\n"
                "@param scalar The scale factor.\n"
                "@return The vector @a a * @a scalar.\n\n"
                "@zirazuzaz\n"
                "%a = \"1 1 0\";\n"
                "%b = 2;\n\n"
                "// %r = \"2 2 0\";\n"
                "%r = VectorScale( %a, %b );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gVectorScaleHeader)
{
    // A negative factor also flips the sign of a zero component, and the printed text shows it: "1
    // 1 0" scaled by -1 gives "-1 -1 -0".
    return toScriptText(argPoint(argc, argv, 1) * scriptArgFloat(argc, argv, 2));
}

ConsoleFunction(VectorNormalize, const char*, 2, 2,
                "Brings a vector into its unit form, i.e. such that it has the magnitute 1.\n"
                "@param v The vector to normalize.\n"
                "@return The vector @a v scaled to length 1, or @a v unchanged when it is (nearly) zero.\n\n"
                "@zirazuzaz\n"
                "%a = \"3 4 0\";\n\n"
                "// %r = \"0.6 0.8 0\";\n"
                "%r = VectorNormalize( %a );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gVectorNormalizeHeader)
{
    Point3F v = argPoint(argc, argv, 1);
    // Works in place on the local copy. Dividing by the length without a guard would turn "0 0 0"
    // into not-a-number components; the safe form lets such a vector through as it came.
    v.normalizeSafe();
    return toScriptText(v);
}

ConsoleFunction(VectorDot, float, 3, 3,
                "Compute the dot product of two vectors.\n"
                "@param a The first vector.\n"
                "@param b The second vector.\n"
                "@return The dot product @a a * @a b.\n\n"
                "@zirazuzaz\n"
                "%a = \"1 1 0\";\n"
                "%b = \"2 0 1\";\n\n"
                "// %r = 2;\n"
                "%r = VectorDot( %a, %b );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gTwoVectorsToFloat)
{
    const Point3F a = argPoint(argc, argv, 1);
    const Point3F b = argPoint(argc, argv, 2);
    // The result is a float rather than text, so it needs no scratch buffer and is not rounded to
    // six digits by printing.
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

ConsoleFunction(VectorCross, const char*, 3, 3,
                "Calculcate the cross product of two vectors.\n"
                "@param a The first vector.\n"
                "@param b The second vector.\n"
                "@return The cross product @a a x @a b.\n\n"
                "@zirazuzaz\n"
                "%a = \"1 1 0\";\n"
                "%b = \"2 0 1\";\n\n"
                "// %r = \"1 -1 -2\";\n"
                "%r = VectorCross( %a, %b );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gTwoVectorsToVector)
{
    const Point3F a = argPoint(argc, argv, 1);
    const Point3F b = argPoint(argc, argv, 2);
    // The operand order sets the sign: swapping a and b negates the result. For the sample in the
    // usage text, x = 1*1 - 0*0 = 1, y = 0*2 - 1*1 = -1 and z = 1*0 - 1*2 = -2.
    return toScriptText(Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x));
}

ConsoleFunction(VectorDist, float, 3, 3,
                "Compute the distance between two vectors.\n"
                "@param a The first vector.\n"
                "@param b The second vector.\n"
                "@return The length of @a b - @a a.\n\n"
                "@zirazuzaz\n"
                "%a = \"1 1 0\";\n"
                "%b = \"2 0 1\";\n\n"
                "// %r = 1.73205;\n"
                "%r = VectorDist( %a, %b );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gTwoVectorsToFloat)
{
    const Point3F d = argPoint(argc, argv, 2) - argPoint(argc, argv, 1);
    // For the usage sample d is (1, -1, 1), the squares add up to 3 and the root is 1.73205.
    // Squaring drops the signs, so swapping the two arguments gives the same distance.
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

ConsoleFunction(VectorLen, float, 2, 2,
                "Calculate the magnitude of the given vector.\n"
                "@param v A vector.\n"
                "@return The length of @a v.\n\n"
                "@zirazuzaz\n"
                "%v = \"3 4 0\";\n\n"
                "// %r = 5;\n"
                "%r = VectorLen( %v );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gVectorLenHeader)
{
    const Point3F v = argPoint(argc, argv, 1);
    // A zero vector gives 0. There is no division here, so this needs no guard of the kind
    // VectorNormalize relies on.
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

ConsoleFunction(
    VectorOrthoBasis, const char*, 2, 2,
    "Create an orthogonal basis from the given vector.\n"
    "@param aa The vector to create the orthogonal basis from, as \"x y z angle\" with the angle in "
    "degrees.\n"
    "@return A matrix representing the orthogonal basis.\n"
    "@ingroup Vectors",
    false, &gVectorOrthoBasisHeader)
{
    MatrixF m;
    // The angle is already in radians when toMatrix gets it. The matrix is printed as nine
    // rotation numbers, column by column, so the first three numbers of the result are the first
    // column of the basis.
    AngAxis::toMatrix(argAngAxis(argc, argv, 1), m);
    return toScriptText(m);
}

ConsoleFunction(VectorRot, const char*, 3, 3, "(Vector3F, float) rotate a vector in 2d", false,
                &gVectorRotHeader)
{
    // Turns the vector about the z axis, so z passes through unchanged. The angle goes straight to
    // std::cos and is therefore in radians, while the axis-and-angle arguments of this file are in
    // degrees. For "1 0 5" the result is the cosine, the sine and 5, so a positive angle turns x
    // towards y.
    const Point3F v = argPoint(argc, argv, 1);
    const float angle = scriptArgFloat(argc, argv, 2);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Prints by hand in the same "%g" form that toScriptText gives a Point3F. The size passed to
    // snprintf has to equal the size reserved here. A failed reservation yields the empty text
    // instead of a write through null.
    char* text = gScriptStringStack.reserveScratch(256);
    if (!text)
        return "";
    std::snprintf(text, 256, "%g %g %g", static_cast<double>(v.x * c - v.y * s),
                  static_cast<double>(v.x * s + v.y * c), static_cast<double>(v.z));
    return text;
}

ConsoleFunction(VectorLerp, const char*, 4, 4,
                "Linearly interpolate between two vectors by @a t.\n"
                "@param a Vector to start interpolation from.\n"
                "@param b Vector to interpolate to.\n"
                "@param t Interpolation factor; not clamped, so values outside 0 to 1 extrapolate.\n"
                "@return The vector ( 1 - t ) * a + t * b.\n\n"
                "@zirazuzaz\n"
                "%a = \"1 1 0\";\n"
                "%b = \"2 0 1\";\n"
                "%t = \"0.25\";\n\n"
                "// %r = \"1.25 0.75 0.25\";\n"
                "%r = VectorLerp( %a, %b, %t );\n"
                "@devirurevade\n\n"
                "@ingroup Vectors",
                false, &gVectorLerpHeader)
{
    Point3F out;
    // The result comes back through the last argument, so out needs no starting value. In the
    // usage sample x is 0.75*1 + 0.25*2 = 1.25. With t = 2 the same vectors extrapolate to "3 -1
    // 2".
    gMathFunctions.lerpPoint3F(argPoint(argc, argv, 1), argPoint(argc, argv, 2), scriptArgFloat(argc, argv, 3),
                               out);
    return toScriptText(out);
}

// ===========================================================================
// Transforms

ConsoleFunction(MatrixCreate, const char*, 3, 3,
                "Create a transform from the given translation and orientation.\n"
                "@param position The translation vector of the new transform.\n"
                "@param orientation The rotation as \"x y z angle\", the angle in degrees.\n"
                "@return A transform, \"px py pz x y z angle\" with the angle in radians.\n"
                "@ingroup Matrices",
                false, &gMatrixCreateHeader)
{
    // The angle changes unit on the way through: an orientation of "0 0 1 90" reaches the
    // TransformF as about 1.5708. Feeding the angle of the result back in as an orientation would
    // therefore shrink it.
    return toScriptText(TransformF(argPoint(argc, argv, 1), argAngAxis(argc, argv, 2)));
}

ConsoleFunction(MatrixCreateFromEuler, const char*, 2, 2,
                "@Create a matrix from the given rotations.\n"
                "@param angles The rotations about the x, y and z axes, in radians.\n"
                "@return A transform at the origin with that orientation.\n"
                "@ingroup Matrices",
                false, &gMatrixCreateFromEulerHeader)
{
    QuaternionF q;
    // The angles are passed on as radians, with no conversion. The quaternion is a stepping stone:
    // TransformF holds its orientation as axis and angle, so fromQuaternion has to fill that form
    // before the transform is built.
    q.setFromEuler(argPoint(argc, argv, 1));
    AngAxisF orientation;
    AngAxis::fromQuaternion(orientation, q);
    return toScriptText(TransformF(Point3F(0.0f, 0.0f, 0.0f), orientation));
}

ConsoleFunction(MatrixMultiply, const char*, 3, 3,
                "@brief Multiply the two matrices.\n"
                "@param left The left transform.\n"
                "@param right The right transform, applied first.\n"
                "@return The product of the two transforms.\n"
                "@ingroup Matrices",
                false, &gMatrixMultiplyHeader)
{
    // Both transforms become matrices so that one product combines rotation and translation. Two
    // pure moves simply add up: positions "1 0 0" and "0 2 0" give "1 2 0". With a rotation on the
    // left, the position on the right is rotated before the left position is added.
    const MatrixF left = argTransform(argc, argv, 1).getMatrix();
    const MatrixF right = argTransform(argc, argv, 2).getMatrix();
    MatrixF product;
    gMathFunctions.matrixMultiply(left, right, product);
    AngAxisF orientation;
    // Splits the product back into the parts a TransformF is made from. The printed angle is in
    // radians, as argTransform expects, so the result can go straight into another MatrixMultiply
    // or MatrixMulPoint call.
    AngAxis::fromMatrix(orientation, product);
    return toScriptText(TransformF(product.getPosition(), orientation));
}

ConsoleFunction(MatrixMulVector, const char*, 3, 3,
                "@brief Multiply the vector by the transform assuming that w=0.\n"
                "@param transform The transform; its position is ignored.\n"
                "@param vector The vector.\n"
                "@return The vector rotated by the transform.\n"
                "@ingroup Matrices",
                false, &gMatrixMulVectorHeader)
{
    const MatrixF m = argTransform(argc, argv, 1).getMatrix();
    Point3F v = argPoint(argc, argv, 2);
    // Overwrites the local v. A direction is not moved by the position: the transform "10 0 0 0 0
    // 1 0" leaves "1 2 3" as it is, while MatrixMulPoint turns it into "11 2 3".
    m.mulV(v);
    return toScriptText(v);
}

ConsoleFunction(MatrixMulPoint, const char*, 3, 3,
                "@brief Multiply the given point by the given transform assuming that w=1.\n"
                "@param transform The transform.\n"
                "@param point The point.\n"
                "@return The point rotated and moved by the transform.\n"
                "@ingroup Matrices",
                false, &gMatrixMulPointHeader)
{
    const MatrixF m = argTransform(argc, argv, 1).getMatrix();
    Point3F p = argPoint(argc, argv, 2);
    // Also works in place. Rotation comes first and the position is added afterwards, so the
    // position itself is not rotated.
    m.mulP(p);
    return toScriptText(p);
}

// ===========================================================================
// Boxes

ConsoleFunction(getBoxCenter, const char*, 2, 2,
                "Get the center point of an axis-aligned box.\n"
                "@param box The box, as \"xMin yMin zMin xMax yMax zMax\".\n"
                "@return The center of the box.\n"
                "@ingroup Math",
                false, &gGetBoxCenterHeader)
{
    const Box3F box = argBox(argc, argv, 1);
    // Each coordinate is the midpoint of its two ends, so the order of the corners has no effect:
    // "0 0 0 2 4 6" and "2 4 6 0 0 0" both give "1 2 3".
    return toScriptText(Point3F((box.minExtents.x + box.maxExtents.x) * 0.5f,
                                (box.minExtents.y + box.maxExtents.y) * 0.5f,
                                (box.minExtents.z + box.maxExtents.z) * 0.5f));
}

// ===========================================================================
// Random numbers

namespace
{
// Held as one constant because the script function and the export record below both show this
// text.
constexpr const char* SetRandomSeedUsage =
    "Set the current seed for the random number generator.\n"
    "Based on this seed, a repeatable sequence of numbers will be produced by getRandom().\n"
    "@param seed The seed to initialize the random number generator with. The same seed always "
    "leads to the same sequence of pseudo-random numbers.\n"
    "If -1, the current timestamp will be used as the seed which is a good basis for randomization.\n"
    "@ingroup Random";
using SetRandomSeedExport = EngineAPI::ExportOf<decltype(&gSetRandomSeedHeader)>;
} // namespace

// A script passes the seed as a script number, read as every script integer
// argument is (through its float reading); the export below takes it as the
// 32-bit integer it is, so the two share the seeding but not the argument.
ConsoleFunction(setRandomSeed, void, 1, 2, SetRandomSeedUsage, false, &gSetRandomSeedHeader)
{
    // A call without a seed is turned into -1 here, which seedGlobalRandom replaces with the clock
    // reading. A seed that is present but null reads as 0 and gives the fixed sequence of seed 0.
    seedGlobalRandom(argc > 1 ? argSigned(argc, argv, 1) : -1);
}

QUENOR_EXPORT void fnsetRandomSeed(SetRandomSeedExport::Param record)
{
    // Leaves the generator untouched when the initialisation check fails. The seed is unpacked
    // from the parameter record by position, so index 0 has to stay in step with the signature in
    // gSetRandomSeedHeader.
    if (EngineAPI::checkInitialized("setRandomSeed"))
        seedGlobalRandom(EngineAPI::packedGet<0>(EngineAPI::recordRef(record)));
}

// Ties the name, usage text, signature and defaults to the native entry point. The address is
// stored as a plain pointer, which loses its type, so functionType() has to describe the very
// function whose address is given here.
static EngineAPI::ScriptBodyExportRecord consoleExportRecord_setRandomSeed(
    "setRandomSeed", &EngineExportScope::root(), SetRandomSeedUsage, &gSetRandomSeedHeader, false,
    "fnsetRandomSeed", SetRandomSeedExport::functionType(),
    SetRandomSeedExport::defaults(&gSetRandomSeedHeader), reinterpret_cast<void*>(&fnsetRandomSeed));

ConsoleFunction(getRandomSeed, std::int32_t, 0, 0,
                "Get the current seed used by the random number generator.\n"
                "@return The current random number generator seed value.\n"
                "@ingroup Random",
                Exported, &gGetRandomSeedHeader)
{
    // Asks the generator itself, so a script can also learn the seed after the clock has supplied
    // it.
    return globalRandom.getSeed();
}

ConsoleFunction(
    getRandom, float, 1, 3,
    "( int a, int b ) @brief Returns a random number based on parameters passed in..\n\n"
    "If no parameters are passed in, getRandom() will return a float between 0.0 and 1.0. If one "
    "parameter is passed an integer between 0 and the passed in value will be returned. Two "
    "parameters will return an integer between the specified numbers.\n\n"
    "@param a If this is the only parameter, a number between 0 and a is returned. Elsewise "
    "represents the lower bound.\n"
    "@param b Upper bound on the random number.  The random number will be <= b.\n"
    "@return A pseudo-random integer between @a a and @a b, between 0 and a, or a float between 0.0 "
    "and 1.0 depending on usage.\n\n"
    "@note All parameters are optional.\n\n"
    "@ingroup Random",
    false, &gGetRandomHeader)
{
    // The missing case is decided from argc before argSigned is called, because argSigned would
    // return 0 and make the call look like getRandom(0).
    const std::int32_t a = argc > 1 ? argSigned(argc, argv, 1) : AbsentArgument;
    const std::int32_t b = argc > 2 ? argSigned(argc, argv, 2) : AbsentArgument;
    if (a == AbsentArgument)
        return globalRandom.nextFloat();
    if (b == AbsentArgument)
    {
        // A zero or negative bound becomes 0, and the result is then 0 as well. For a = 5 the
        // divisor is 6 and the remainders run from 0 to 5, so the bound itself can come up. Since
        // a is not the marker here, top + 1 cannot overflow.
        const std::uint32_t top = a > 0 ? static_cast<std::uint32_t>(a) : 0u;
        return static_cast<float>(globalRandom.nextInt() % (top + 1u));
    }
    // The bounds may come in either order. For getRandom(3, -2), lo is -2, hi is 3 and the span is
    // 6, counting both ends.
    const std::int32_t lo = a < b ? a : b;
    const std::int32_t hi = a < b ? b : a;
    // Neither end is the absent marker, so the span never wraps to 0.
    const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
    const std::uint32_t offset = globalRandom.nextInt() % span;
    // The sum is made in unsigned arithmetic, where wrapping is defined: with lo = -2 and offset 4
    // it is 4294967294 + 4, which wraps to 2. The float result holds whole numbers exactly up to
    // 16777216 and rounds larger ones.
    return static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + offset));
}
