// Scalar script functions of the group Math, and the polynomial root finders
// they share with the rest of the math library. All arithmetic is single
// precision unless noted.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <type_traits>
#include <utility>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "math/mathTypes.h"

// ===========================================================================
// Polynomial roots

namespace
{
// Solves polynomials of degree two to four and offers the results, along with everyday scalar
// maths, as script functions. Each solver passes its work to the next lower degree when its
// leading coefficient is within 1e-6 of zero, and leaves its roots in an array of the caller,
// which formatRoots turns into text in the script string stack. The number functions take another
// path: one plain scalar function holds the maths, NumberNative wraps it for script cells and for
// bare floats, and numberHeader puts the bare-float entries in the header that goes with the
// registration. The only shared state touched here is the scratch space of that string stack.
bool nearZero(float x)
{
    return x > -1e-6 && x < 1e-6;
}

// std::pow answers not-a-number for a negative base with a fractional exponent, so the sign is
// taken off first and put back afterwards: -8 becomes -(8^(1/3)), about -2.
float cubeRoot(float x)
{
    return x < 0.0f ? -std::pow(-x, 0.33333334f) : std::pow(x, 0.33333334f);
}

// Last step of the cubic and quartic solvers: undoes the substitution that removed the
// second-highest term, then orders the roots. capacity is the full length of the array, and count
// must not exceed it.
void finishRoots(float* roots, std::int32_t count, std::int32_t capacity, float shift)
{
    for (std::int32_t i = 0; i < count; ++i)
        roots[i] -= shift;
    // Only the first count entries are sorted. Sorting the padding too would mix zeros that are
    // not roots in among the real ones.
    std::sort(roots, roots + count);
    // Callers print every slot whatever the count, so the unused ones must hold a defined value.
    std::fill(roots + count, roots + capacity, 0.0f);
}
} // namespace

// Writes both slots of roots in every case and returns how many of them are roots, in ascending
// order. A double root counts once: x^2 - 2x + 1 has discriminant 0 and gives count 1 with roots 1
// and 0, where the 0 is padding.
std::int32_t solveQuadratic(float a, float b, float c, float* roots)
{
    // Clearing comes first because the early returns below fill one slot or none. The quartic
    // solver also relies on this when it passes a pointer into the middle of its own array.
    roots[0] = roots[1] = 0.0f;
    if (nearZero(a))
    {
        // With a and b both near zero only the constant is left. The answer is then no roots, even
        // for c = 0, where every x would satisfy the equation.
        if (nearZero(b))
            return 0;
        // What remains is b*x + c = 0; the test above keeps the division away from a zero b.
        roots[0] = -c / b;
        return 1;
    }
    const float discriminant = b * b - 4.0f * a * c;
    // This test must precede the sign test, so that a discriminant rounded to slightly below zero
    // still yields the double root.
    if (nearZero(discriminant))
    {
        roots[0] = -b / (2.0f * a);
        return 1;
    }
    if (discriminant < 0.0f)
        return 0;
    const float s = std::sqrt(discriminant);
    roots[0] = (s - b) / (2.0f * a);
    roots[1] = (-b - s) / (2.0f * a);
    // For a positive a the first formula gives the larger root, so the pair is swapped: x^2 - 3x +
    // 2 has s = 1 and yields 2, then 1. For a negative a the order is already ascending.
    if (roots[1] < roots[0])
        std::swap(roots[0], roots[1]);
    return 2;
}

// roots needs three slots, and all three are written on every path. The equation is divided by a,
// its square term is removed by a shift, and the sign of the discriminant of what is left picks
// the formula. Repeated roots are listed once: x^3 - 3x + 2 = (x - 1)^2 (x + 2) gives count 2 with
// -2 and 1.
std::int32_t solveCubic(float a, float b, float c, float d, float* roots)
{
    if (nearZero(a))
    {
        const std::int32_t count = solveQuadratic(b, c, d, roots);
        // solveQuadratic knows of two slots only, so the third has to be cleared here.
        roots[2] = 0.0f;
        return count;
    }
    // Substituting x = y - A/3 leaves y^3 + 3p y + 2q = 0.
    const float A = b / a;
    const float B = c / a;
    const float C = d / a;
    const float A2 = A * A;
    // p and q are a third of the linear coefficient and half of the constant of the shifted cubic;
    // 0.074074075 is 2/27. For x^3 - 6x^2 + 11x - 6, A is -6, which makes p = (11 - 12) / 3 = -1/3
    // and q = (-16 + 22 - 6) / 2 = 0.
    const float p = (B - A2 / 3.0f) / 3.0f;
    const float q = (0.074074075f * A * A2 - (A / 3.0f) * B + C) / 2.0f;
    const float p3 = p * p * p;
    const float discriminant = q * q + p3;

    std::int32_t count;
    if (nearZero(discriminant))
    {
        // Discriminant and q both near zero put p near zero as well, so the shifted equation is
        // close to y^3 = 0 and has the single root 0, which finishRoots moves to -A/3.
        if (nearZero(q))
        {
            roots[0] = 0.0f;
            count = 1;
        }
        else
        {
            // One simple root 2u and one double root -u. With p = -1 and q = 1, u is -1 and the
            // roots are -2 and 1.
            const float u = cubeRoot(-q);
            roots[0] = 2.0f * u;
            roots[1] = -u;
            count = 2;
        }
    }
    else if (discriminant < 0.0f)
    {
        // Three real roots. Rounding can push the cosine just past 1; acos
        // would then answer not-a-number for roots that exist.
        const float cosine = std::clamp(-q / std::sqrt(-p3), -1.0f, 1.0f);
        // A negative discriminant means p^3 < -q^2, so p is below zero and both square roots here
        // have positive arguments. In the example with p = -1/3 and q = 0, the cosine is 0, phi is
        // pi/6 and t is about 1.155; the three lines below then give about 1, 0 and -1, and the
        // shift by A/3 = -2 turns these into 3, 2 and 1 before sorting.
        const float phi = std::acos(cosine) / 3.0f;
        const float t = 2.0f * std::sqrt(-p);
        constexpr double ThirdPi = 1.0471975511965976;
        roots[0] = t * std::cos(phi);
        roots[1] = static_cast<float>(-t * std::cos(phi + ThirdPi));
        roots[2] = static_cast<float>(-t * std::cos(phi - ThirdPi));
        count = 3;
    }
    else
    {
        // The single real root by Cardano's formula. For x^3 + 3x - 4, p = 1 and q = -2, so s =
        // sqrt(5) and the root is cbrt(4.236) - cbrt(0.236), about 1.618 - 0.618 = 1. Either
        // argument can be negative when p is, which cubeRoot allows for.
        const float s = std::sqrt(discriminant);
        roots[0] = cubeRoot(s - q) - cubeRoot(s + q);
        count = 1;
    }
    // The roots so far are values of y, and x = y - A/3. The shift also has to be applied before
    // the sort and padding, or the padding zeros would be moved too.
    finishRoots(roots, count, 3, A / 3.0f);
    return count;
}

// roots needs four slots, all of them written on every path. As in the cubic, the equation is
// divided by a and shifted so that its second-highest term vanishes; the rest is handled either as
// y times a cubic or as a product of two quadratics.
std::int32_t solveQuartic(float a, float b, float c, float d, float e, float* roots)
{
    if (nearZero(a))
    {
        const std::int32_t count = solveCubic(b, c, d, e, roots);
        // solveCubic fills three slots, so the fourth is cleared here.
        roots[3] = 0.0f;
        return count;
    }
    // Substituting x = y - A/4 leaves y^4 + p y^2 + q y + r = 0.
    const float A = b / a;
    const float B = c / a;
    const float C = d / a;
    const float D = e / a;
    const float A2 = A * A;
    // Coefficients of the shifted quartic; 0.375 is 3/8 and 0.01171875 is 3/256. When A is 0 they
    // reduce to B, C and D unchanged.
    const float p = B - 0.375f * A2;
    const float q = 0.125f * A2 * A - 0.5f * A * B + C;
    const float r = 0.0625f * A2 * B - 0.01171875f * A2 * A2 - 0.25f * A * C + D;

    std::int32_t count;
    if (nearZero(r))
    {
        // Without a constant term the equation is y * (y^3 + p y + q) = 0. The cubic returns at
        // most three roots, so the appended zero always has a slot. It is appended even if the
        // cubic has found 0 itself, so x^4 = 0 is reported with count 2.
        count = solveCubic(1.0f, 0.0f, p, q, roots);
        roots[count++] = 0.0f;
    }
    else
    {
        // One root of the resolvent cubic splits the quartic into two quadratics.
        float resolvent[3];
        solveCubic(1.0f, -0.5f * p, -r, 0.5f * r * p - 0.125f * q * q, resolvent);
        const float z = resolvent[0];
        float u = z * z - r;
        float v = 2.0f * z - p;
        if (nearZero(u))
            u = 0.0f;
        else if (u > 0.0f)
            u = std::sqrt(u);
        else
        {
            // Nothing has been written to roots on this path yet; the call with count 0 serves
            // only to clear the four slots.
            finishRoots(roots, 0, 4, 0.0f);
            return 0;
        }
        if (nearZero(v))
            v = 0.0f;
        else if (v > 0.0f)
            v = std::sqrt(v);
        else
        {
            finishRoots(roots, 0, 4, 0.0f);
            return 0;
        }
        // Multiplying out (y^2 + w y + z - u)(y^2 - w y + z + u) gives a linear term of 2 w u. As
        // u is not negative, w must carry the sign of q; with the other sign the two quadratics
        // would belong to the equation with -q.
        const float w = q < 0.0f ? -v : v;
        // The second call writes just behind the roots of the first, and needs two free slots
        // there; the first returns at most 2, so four are enough. For x^4 - 1, z = 0, u = 1 and w
        // = 0: y^2 - 1 gives -1 and 1, y^2 + 1 gives none, and count is 2.
        count = solveQuadratic(1.0f, w, z - u, roots);
        count += solveQuadratic(1.0f, -w, z + u, roots + count);
    }
    // Each quadratic sorted only its own pair, so the combined list still needs the sort done
    // here.
    finishRoots(roots, count, 4, 0.25f * A);
    return count;
}

// ===========================================================================
// Script functions

namespace
{
// An argument beyond argc reads as 0 instead of indexing past the cells. The script functions here
// count their arguments from 1.
float argFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getFloat() : 0.0f;
}

std::uint32_t argInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getInt() : 0u;
}

/// Rounded values beyond 32 bits saturate and not-a-number gives 0: the
/// plain conversion of such floats is undefined.
std::int32_t toInt(float value)
{
    // The limits are compared in double because 2147483647 has no exact float form; it would round
    // up to 2147483648.
    const double v = value;
    // Not-a-number differs from itself. It also fails both range tests below, so without this
    // check it would reach the cast.
    if (!(v == v))
        return 0;
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

// Writes the count followed by shown roots, each with the six significant digits of %g. shown must
// match the length of the array behind roots, since any value other than 2 or 3 reads four
// entries.
const char* formatRoots(std::int32_t count, const float* roots, std::int32_t shown)
{
    constexpr std::uint32_t Capacity = 256;
    // The text has to outlive this call, so it is built in the script string stack and not in a
    // local array. If no space is handed out, the answer is an empty string.
    char* text = gScriptStringStack.reserveScratch(Capacity);
    if (!text)
        return "";
    const double r0 = roots[0], r1 = roots[1];
    if (shown == 2)
        std::snprintf(text, Capacity, "%d %g %g", count, r0, r1);
    else if (shown == 3)
        std::snprintf(text, Capacity, "%d %g %g %g", count, r0, r1, static_cast<double>(roots[2]));
    else
        std::snprintf(text, Capacity, "%d %g %g %g %g", count, r0, r1, static_cast<double>(roots[2]),
                      static_cast<double>(roots[3]));
    return text;
}

constexpr float Pi = 3.1415927f;

// The maths of the natives that compute only numbers, each written once:
// the script function reads its arguments from its cells, and its typed
// entry (ConsoleFunctionHeader::mNumberEntry) takes them as the floats such
// cells hold, so both give the same number for every input.
std::int32_t scalarFloor(float v)
{
    return toInt(std::floor(v));
}
// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives floor(-2.0) = -2, where
// std::round would give -3.
std::int32_t scalarRound(float v)
{
    return toInt(std::floor(v + 0.5f));
}
std::int32_t scalarCeil(float v)
{
    return toInt(std::ceil(v));
}
float scalarAbs(float v)
{
    return std::fabs(v);
}
// The result takes its sign from v, so -7 and 3 give -1, not 2. A zero divisor gives not-a-number.
float scalarFMod(float v, float d)
{
    return std::fmod(v, d);
}
float scalarSqrt(float v)
{
    return std::sqrt(v);
}
// A negative base with a fractional exponent gives not-a-number, while any base with exponent 0
// gives 1.
float scalarPow(float v, float p)
{
    return std::pow(v, p);
}
// 0 gives negative infinity and a negative input not-a-number.
float scalarLog(float v)
{
    return std::log(v);
}
float scalarSin(float v)
{
    return std::sin(v);
}
float scalarCos(float v)
{
    return std::cos(v);
}
float scalarTan(float v)
{
    return std::tan(v);
}
float scalarAsin(float v)
{
    return std::asin(v);
}
float scalarAcos(float v)
{
    return std::acos(v);
}
// atan2 uses the signs of both inputs to find the quadrant and does not divide by run: rise 1 with
// run 0 gives pi/2, and rise 1 with run -1 gives 3 pi/4.
float scalarAtan(float rise, float run)
{
    return std::atan2(rise, run);
}
float scalarRadToDeg(float radians)
{
    return radians * 180.0f / Pi;
}
float scalarDegToRad(float degrees)
{
    return degrees * Pi / 180.0f;
}
// The upper bound is applied first and the lower one last, so min wins when the bounds are
// crossed: v = 5, min = 10, max = 0 goes to 0 and then to 10. A not-a-number v fails both
// comparisons and comes out as min.
float scalarClamp(float v, float min, float max)
{
    const float m = max < v ? max : v;
    return m > min ? m : min;
}
// The order of the comparison operands matters for not-a-number, which fails both tests and
// therefore becomes 0.
float scalarSaturate(float v)
{
    const float m = v > 1.0f ? 1.0f : v;
    return m > 0.0f ? m : 0.0f;
}
// Any comparison with not-a-number is false, so if either input is one, the result is v2.
// scalarMin returns v1 in that case.
float scalarMax(float v1, float v2)
{
    return v1 > v2 ? v1 : v2;
}
float scalarMin(float v1, float v2)
{
    return v2 < v1 ? v2 : v1;
}
// Weighting both ends makes t = 1 give exactly v2 for finite inputs, which v1 + t * (v2 - v1) may
// miss by rounding. A t outside 0 to 1 extrapolates: 10, 20 and 1.5 give -5 + 30 = 25.
float scalarLerp(float v1, float v2, float t)
{
    return (1.0f - t) * v1 + t * v2;
}
float scalarPi()
{
    return Pi;
}
float scalarTwoPi()
{
    return 6.2831855f;
}
// v & (v - 1) clears the lowest set bit, which leaves 0 when there was only one: 8 & 7 is 0, but 6
// & 5 is 4. Zero needs its own test, because it would pass the bit test as well.
bool scalarIsPow2(std::uint32_t v)
{
    // Unsigned, so the most negative integer (bit 31 alone) counts too.
    return v != 0 && (v & (v - 1u)) == 0;
}

/// A native of numbers made from Maths, a function of float (or, for an S32
/// argument, std::uint32_t) arguments with a float, std::int32_t or bool
/// result: onCells is its script function's body, typed its typed entry.
template <auto Maths>
struct NumberNative;

// The primary template has no body, so only a plain function pointer, matched here, compiles. The
// result and argument types are deduced from it, which means a new scalar function needs no
// wrapper of its own.
template <class Result, class... Arguments, Result (*Maths)(Arguments...)>
struct NumberNative<Maths>
{
    static Result onCells(std::int32_t argc, ScriptValueRef* argv)
    {
        return onCells(argc, argv, std::index_sequence_for<Arguments...>{});
    }
    // The double return holds each result kind in use, float, 32-bit integer or bool, without
    // loss. Floats missing from the array count as 0, just as missing cells do in onCells.
    static double typed(const float* arguments, std::uint32_t count)
    {
        const Result result = typed(arguments, count, std::index_sequence_for<Arguments...>{});
        if constexpr (std::is_same_v<Result, bool>)
            return result ? 1.0 : 0.0;
        else
            return static_cast<double>(result);
    }
    /// typed for a float result, as that float.
    static float typedFloat(const float* arguments, std::uint32_t count)
    {
        return typed(arguments, count, std::index_sequence_for<Arguments...>{});
    }
    // Null unless Maths returns a float, as with scalarFloor and scalarIsPow2, so whoever uses the
    // entry has to allow for null. typedFloat is instantiated only where its address is taken
    // here.
    static constexpr FloatEntry floatEntry()
    {
        if constexpr (std::is_same_v<Result, float>)
            return &typedFloat;
        else
            return nullptr;
    }
    // Hands out Maths itself, with no argument array in between, when it takes exactly one float
    // and returns a float. scalarSin qualifies; scalarPow with two arguments and scalarPi with
    // none give null. Comparing tuples checks the number and the types of the arguments together.
    static constexpr UnaryFloatEntry unaryFloatEntry()
    {
        if constexpr (std::is_same_v<Result, float> && std::is_same_v<std::tuple<Arguments...>, std::tuple<float>>)
            return Maths;
        else
            return nullptr;
    }

private:
    /// Argument i (from 1) of a cell vector, as argFloat and argInt read it.
    template <class Argument>
    static Argument fromCell(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
    {
        // Every argument type other than float is read as an unsigned integer, so a Maths function
        // with a further kind of argument needs a branch here and in fromFloat.
        if constexpr (std::is_same_v<Argument, float>)
            return argFloat(argc, argv, i);
        else
            return argInt(argc, argv, i);
    }
    /// Argument i (from 0) of the floats, as a float cell holding it reads.
    template <class Argument>
    static Argument fromFloat(const float* arguments, std::uint32_t count, std::uint32_t i)
    {
        const float value = i < count ? arguments[i] : 0.0f;
        // The integer reading is left to ScriptValue so that this route converts a float by the
        // rule of the cells. A cast written here could differ from it for fractions or values out
        // of range.
        if constexpr (std::is_same_v<Argument, float>)
            return value;
        else
            return i < count ? ScriptValue::intReadingOf(value) : 0u;
    }
    // Expands to one fromCell call per argument, with I + 1 because arguments start at cell 1. For
    // a function without arguments the pack is empty and neither parameter is used, hence the
    // maybe_unused marks.
    template <std::size_t... I>
    static Result onCells([[maybe_unused]] std::int32_t argc, [[maybe_unused]] ScriptValueRef* argv,
                          std::index_sequence<I...>)
    {
        return Maths(fromCell<Arguments>(argc, argv, static_cast<std::int32_t>(I + 1))...);
    }
    // The counterpart for bare floats, where the first argument is at index 0 and no offset is
    // added.
    template <std::size_t... I>
    static Result typed([[maybe_unused]] const float* arguments, [[maybe_unused]] std::uint32_t count,
                        std::index_sequence<I...>)
    {
        return Maths(fromFloat<Arguments>(arguments, count, static_cast<std::uint32_t>(I))...);
    }
};

/// The header of the native of numbers made from Maths.
template <auto Maths>
constexpr ConsoleFunctionHeader numberHeader(const char* returnType, const char* arguments)
{
    // The values fill the header's fields by position, so they must stay in the order in which
    // ConsoleFunctionHeader declares them.
    return {returnType, arguments, "", true, &NumberNative<Maths>::typed, false, NumberNative<Maths>::floatEntry(),
            NumberNative<Maths>::unaryFloatEntry()};
}
// The headers of the root solvers and of mFloatLength carry no number entries, because those
// functions return text.
const ConsoleFunctionHeader gQuadraticHeader = {"const char*", "( F32 a, F32 b, F32 c )", ""};
const ConsoleFunctionHeader gCubicHeader = {"const char*", "( F32 a, F32 b, F32 c, F32 d )", ""};
const ConsoleFunctionHeader gQuarticHeader = {"const char*", "( F32 a, F32 b, F32 c, F32 d, F32 e )", ""};
const ConsoleFunctionHeader gFloatLengthHeader = {"const char*", "( F32 v, U32 precision )", ""};
// The type strings are written by hand, while the template takes its types from the scalar
// function. Changing the signature of a scalar function therefore means changing its string here
// too.
const ConsoleFunctionHeader gFloorHeader = numberHeader<scalarFloor>("S32", "( F32 v )");
const ConsoleFunctionHeader gRoundHeader = numberHeader<scalarRound>("S32", "( F32 v )");
const ConsoleFunctionHeader gCeilHeader = numberHeader<scalarCeil>("S32", "( F32 v )");
const ConsoleFunctionHeader gAbsHeader = numberHeader<scalarAbs>("F32", "( F32 v )");
const ConsoleFunctionHeader gFModHeader = numberHeader<scalarFMod>("F32", "( F32 v, F32 d )");
const ConsoleFunctionHeader gSqrtHeader = numberHeader<scalarSqrt>("F32", "( F32 v )");
const ConsoleFunctionHeader gPowHeader = numberHeader<scalarPow>("F32", "( F32 v, F32 p )");
const ConsoleFunctionHeader gLogHeader = numberHeader<scalarLog>("F32", "( F32 v )");
const ConsoleFunctionHeader gSinHeader = numberHeader<scalarSin>("F32", "( F32 v )");
const ConsoleFunctionHeader gCosHeader = numberHeader<scalarCos>("F32", "( F32 v )");
const ConsoleFunctionHeader gTanHeader = numberHeader<scalarTan>("F32", "( F32 v )");
const ConsoleFunctionHeader gAsinHeader = numberHeader<scalarAsin>("F32", "( F32 v )");
const ConsoleFunctionHeader gAcosHeader = numberHeader<scalarAcos>("F32", "( F32 v )");
const ConsoleFunctionHeader gAtanHeader = numberHeader<scalarAtan>("F32", "( F32 rise, F32 run )");
const ConsoleFunctionHeader gRadToDegHeader = numberHeader<scalarRadToDeg>("F32", "( F32 radians )");
const ConsoleFunctionHeader gDegToRadHeader = numberHeader<scalarDegToRad>("F32", "( F32 degrees )");
const ConsoleFunctionHeader gClampHeader = numberHeader<scalarClamp>("F32", "( F32 v, F32 min, F32 max )");
const ConsoleFunctionHeader gSaturateHeader = numberHeader<scalarSaturate>("F32", "( F32 v )");
const ConsoleFunctionHeader gMaxHeader = numberHeader<scalarMax>("F32", "( F32 v1, F32 v2 )");
const ConsoleFunctionHeader gMinHeader = numberHeader<scalarMin>("F32", "( F32 v1, F32 v2 )");
const ConsoleFunctionHeader gLerpHeader = numberHeader<scalarLerp>("F32", "( F32 v1, F32 v2, F32 time )");
const ConsoleFunctionHeader gPiHeader = numberHeader<scalarPi>("F32", "()");
const ConsoleFunctionHeader gTwoPiHeader = numberHeader<scalarTwoPi>("F32", "()");
// The script type is S32 although scalarIsPow2 takes an unsigned value; the conversion keeps the
// bit pattern.
const ConsoleFunctionHeader gIsPow2Header = numberHeader<scalarIsPow2>("bool", "( S32 v )");
} // namespace

// The counts 4, 4 include cell 0, so they are one more than the number of coefficients. Scripts
// must go by the first number of the answer: x^2 + 1 yields "0 0 0", in which neither zero after
// the count is a root.
ConsoleFunction(mSolveQuadratic, const char*, 4, 4,
                "Solve a quadratic equation (2nd degree polynomial) of form a*x^2 + b*x + c = 0.\n"
                "@param a The coefficient of x^2.\n"
                "@param b The coefficient of x.\n"
                "@param c The constant.\n"
                "@returns A string holding the number of real roots followed by two root values in ascending "
                "order, \"num root1 root2\".\n"
                "@ingroup Math",
                false, &gQuadraticHeader)
{
    // Left uninitialised, since solveQuadratic writes both slots before any return.
    float roots[2];
    const std::int32_t count =
        solveQuadratic(argFloat(argc, argv, 1), argFloat(argc, argv, 2), argFloat(argc, argv, 3), roots);
    return formatRoots(count, roots, 2);
}

// For the coefficients 1, 0, -3 and 2 the answer is "2 -2 1 0": two distinct roots and one padding
// zero.
ConsoleFunction(mSolveCubic, const char*, 5, 5,
                "Solve a cubic equation (3rd degree polynomial) of form a*x^3 + b*x^2 + c*x + d = 0.\n"
                "@param a The coefficient of x^3.\n"
                "@param b The coefficient of x^2.\n"
                "@param c The coefficient of x.\n"
                "@param d The constant.\n"
                "@returns A string holding the number of real roots followed by three root values in "
                "ascending order, \"num root1 root2 root3\".\n"
                "@ingroup Math",
                false, &gCubicHeader)
{
    float roots[3];
    const std::int32_t count = solveCubic(argFloat(argc, argv, 1), argFloat(argc, argv, 2),
                                          argFloat(argc, argv, 3), argFloat(argc, argv, 4), roots);
    return formatRoots(count, roots, 3);
}

// For x^4 - 1 the answer is "2 -1 1 0 0".
ConsoleFunction(
    mSolveQuartic, const char*, 6, 6,
    "Solve a quartic equation (4th degree polynomial) of form a*x^4 + b*x^3 + c*x^2 + d*x + e = 0.\n"
    "@param a The coefficient of x^4.\n"
    "@param b The coefficient of x^3.\n"
    "@param c The coefficient of x^2.\n"
    "@param d The coefficient of x.\n"
    "@param e The constant.\n"
    "@returns A string holding the number of real roots followed by four root values in "
    "ascending order, \"num root1 root2 root3 root4\".\n"
    "@ingroup Math",
    false, &gQuarticHeader)
{
    float roots[4];
    const std::int32_t count =
        solveQuartic(argFloat(argc, argv, 1), argFloat(argc, argv, 2), argFloat(argc, argv, 3),
                     argFloat(argc, argv, 4), argFloat(argc, argv, 5), roots);
    return formatRoots(count, roots, 4);
}

ConsoleFunction(mFloor, std::int32_t, 2, 2,
                "Round v down to the nearest integer.\n"
                "@param v Number to be rounded down.\n"
                "@returns The largest integer not greater than v.\n"
                "@ingroup Math",
                false, &gFloorHeader)
{
    // The scalar function named here has to be the one gFloorHeader was made from. If they
    // differed, a call through cells and a call through the number entry would give different
    // results. The same holds for each pair below.
    return NumberNative<scalarFloor>::onCells(argc, argv);
}

ConsoleFunction(mRound, std::int32_t, 2, 2,
                "Round v to the nth decimal place or the nearest whole number by default.\n"
                "@param v Value to round.\n"
                "@returns The nearest whole number; halves round up.\n"
                "@ingroup Math",
                false, &gRoundHeader)
{
    return NumberNative<scalarRound>::onCells(argc, argv);
}

ConsoleFunction(mCeil, std::int32_t, 2, 2,
                "Round v up to the nearest integer.\n"
                "@param v Number to be rounded up.\n"
                "@returns The smallest integer not less than v.\n"
                "@ingroup Math",
                false, &gCeilHeader)
{
    return NumberNative<scalarCeil>::onCells(argc, argv);
}

ConsoleFunction(mFloatLength, const char*, 3, 3,
                "Formats the specified number to the given number of decimal places.\n"
                "@param v Number to format.\n"
                "@param precision Number of decimal places to format to (0-9).\n"
                "@returns The number formatted to the given number of decimal places.\n"
                "@ingroup Math",
                false, &gFloatLengthHeader)
{
    // Precisions of 9 and more keep nine decimals.
    const std::uint32_t precision = std::min(argInt(argc, argv, 2), 9u);
    // Ample for any float: the largest has 39 digits before the point, and sign, point and nine
    // decimals bring it to 50 characters.
    constexpr std::uint32_t Capacity = 256;
    char* text = gScriptStringStack.reserveScratch(Capacity);
    if (!text)
        return "";
    // The * in the format takes the precision as an int argument, hence the cast from unsigned.
    // 3.14159 with precision 2 gives "3.14".
    std::snprintf(text, Capacity, "%.*f", static_cast<int>(precision),
                  static_cast<double>(argFloat(argc, argv, 1)));
    return text;
}

ConsoleFunction(mAbs, float, 2, 2,
                "Calculate absolute value of specified value.\n"
                "@param v Input value.\n"
                "@returns Absolute value of v.\n"
                "@ingroup Math",
                false, &gAbsHeader)
{
    return NumberNative<scalarAbs>::onCells(argc, argv);
}

ConsoleFunction(mFMod, float, 3, 3,
                "Calculate the remainder of v/d.\n"
                "@param v Input value.\n"
                "@param d Divisor value.\n"
                "@returns The remainder, with the sign of v.\n"
                "@ingroup Math",
                false, &gFModHeader)
{
    return NumberNative<scalarFMod>::onCells(argc, argv);
}

ConsoleFunction(mSqrt, float, 2, 2,
                "Calculate the square-root of v.\n"
                "@param v Input value.\n"
                "@returns The square-root of v.\n"
                "@ingroup Math",
                false, &gSqrtHeader)
{
    return NumberNative<scalarSqrt>::onCells(argc, argv);
}

ConsoleFunction(mPow, float, 3, 3,
                "Calculate b raised to the p-th power.\n"
                "@param v Base value.\n"
                "@param p Exponent value.\n"
                "@returns v raised to the p-th power.\n"
                "@ingroup Math",
                false, &gPowHeader)
{
    return NumberNative<scalarPow>::onCells(argc, argv);
}

ConsoleFunction(mLog, float, 2, 2,
                "Calculate the natural logarithm of v.\n"
                "@param v Input value.\n"
                "@returns The natural logarithm of v.\n"
                "@ingroup Math",
                false, &gLogHeader)
{
    return NumberNative<scalarLog>::onCells(argc, argv);
}

ConsoleFunction(mSin, float, 2, 2,
                "Calculate the sine of v.\n"
                "@param v Input value, in radians.\n"
                "@returns The sine of v.\n"
                "@ingroup Math",
                false, &gSinHeader)
{
    return NumberNative<scalarSin>::onCells(argc, argv);
}

ConsoleFunction(mCos, float, 2, 2,
                "Calculate the cosine of v.\n"
                "@param v Input value, in radians.\n"
                "@returns The cosine of v.\n"
                "@ingroup Math",
                false, &gCosHeader)
{
    return NumberNative<scalarCos>::onCells(argc, argv);
}

ConsoleFunction(mTan, float, 2, 2,
                "Calculate the tangent of v.\n"
                "@param v Input value, in radians.\n"
                "@returns The tangent of v.\n"
                "@ingroup Math",
                false, &gTanHeader)
{
    return NumberNative<scalarTan>::onCells(argc, argv);
}

// Inputs outside -1 to 1 give not-a-number, here and in mAcos; nothing is clamped first.
ConsoleFunction(mAsin, float, 2, 2,
                "Calculate the arc-sine of v.\n"
                "@param v Input value.\n"
                "@returns The arc-sine of v, in radians.\n"
                "@ingroup Math",
                false, &gAsinHeader)
{
    return NumberNative<scalarAsin>::onCells(argc, argv);
}

ConsoleFunction(mAcos, float, 2, 2,
                "Calculate the arc-cosine of v.\n"
                "@param v Input value.\n"
                "@returns The arc-cosine of v, in radians.\n"
                "@ingroup Math",
                false, &gAcosHeader)
{
    return NumberNative<scalarAcos>::onCells(argc, argv);
}

ConsoleFunction(mAtan, float, 3, 3,
                "Calculate the arc-tangent (slope) of a line defined by rise and run.\n"
                "@param rise Vertical component of a line.\n"
                "@param run Horizontal component of a line.\n"
                "@returns The slope of the line, in radians.\n"
                "@ingroup Math",
                false, &gAtanHeader)
{
    return NumberNative<scalarAtan>::onCells(argc, argv);
}

ConsoleFunction(mRadToDeg, float, 2, 2,
                "Convert specified radians into degrees.\n"
                "@param radians Angle in radians.\n"
                "@returns The angle in degrees.\n"
                "@ingroup Math",
                false, &gRadToDegHeader)
{
    return NumberNative<scalarRadToDeg>::onCells(argc, argv);
}

ConsoleFunction(mDegToRad, float, 2, 2,
                "Convert specified degrees into radians.\n"
                "@param degrees Angle in degrees.\n"
                "@returns The angle in radians.\n"
                "@ingroup Math",
                false, &gDegToRadHeader)
{
    return NumberNative<scalarDegToRad>::onCells(argc, argv);
}

ConsoleFunction(mClamp, float, 4, 4,
                "Clamp the specified value between two bounds.\n"
                "@param v Input value.\n"
                "@param min Minimum bound.\n"
                "@param max Maximum bound.\n"
                "@returns The value clamped to the bounds; min when min is greater than max.\n"
                "@ingroup Math",
                false, &gClampHeader)
{
    return NumberNative<scalarClamp>::onCells(argc, argv);
}

ConsoleFunction(mSaturate, float, 2, 2,
                "Clamp the specified value between 0 and 1 (inclusive).\n"
                "@param v Input value.\n"
                "@returns The value clamped to 0 to 1.\n"
                "@ingroup Math",
                false, &gSaturateHeader)
{
    return NumberNative<scalarSaturate>::onCells(argc, argv);
}

ConsoleFunction(getMax, float, 3, 3,
                "Calculate the greater of two specified numbers.\n"
                "@param v1 Input value.\n"
                "@param v2 Input value.\n"
                "@returns The greater value of the two specified values.\n"
                "@ingroup Math",
                false, &gMaxHeader)
{
    return NumberNative<scalarMax>::onCells(argc, argv);
}

ConsoleFunction(getMin, float, 3, 3,
                "Calculate the lesser of two specified numbers.\n"
                "@param v1 Input value.\n"
                "@param v2 Input value.\n"
                "@returns The lesser value of the two specified values.\n"
                "@ingroup Math",
                false, &gMinHeader)
{
    return NumberNative<scalarMin>::onCells(argc, argv);
}

ConsoleFunction(mLerp, float, 4, 4,
                "Calculate linearly interpolated value between two specified numbers using specified "
                "normalized time.\n"
                "@param v1 Interpolate from this value.\n"
                "@param v2 Interpolate to this value.\n"
                "@param time Normalized time used to interpolate values (0-1); not clamped.\n"
                "@returns The interpolated value.\n"
                "@ingroup Math",
                false, &gLerpHeader)
{
    return NumberNative<scalarLerp>::onCells(argc, argv);
}

// With no arguments to read, the body ignores argc and argv altogether, and so does m2Pi.
ConsoleFunction(mPi, float, 0, 0,
                "Return the value of PI (half-circle in radians).\n"
                "@returns The value of PI.\n"
                "@ingroup Math",
                false, &gPiHeader)
{
    return NumberNative<scalarPi>::onCells(argc, argv);
}

ConsoleFunction(m2Pi, float, 0, 0,
                "Return the value of 2*PI (full-circle in radians).\n"
                "@returns The value of 2*PI.\n"
                "@ingroup Math",
                false, &gTwoPiHeader)
{
    return NumberNative<scalarTwoPi>::onCells(argc, argv);
}

// Through cells the result is a bool; through the number entry the same answer arrives as 1.0 or
// 0.0.
ConsoleFunction(mIsPow2, bool, 2, 2,
                "Returns whether the value is an exact power of two.\n"
                "@param v Input value.\n"
                "@returns Whether the specified value is an exact power of two.\n"
                "@ingroup Math",
                false, &gIsPow2Header)
{
    return NumberNative<scalarIsPow2>::onCells(argc, argv);
}
