// Number readings of script texts without the C library for the shapes
// scripts produce (words, plain decimals); the rest is left to strtod and
// strtol, whose results these readings reproduce exactly.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The conversions that keep a table are hidden: each binary keeps its own copy
// of a function and its constant table, which it then reads at its place, not
// through the table of addresses.
namespace ScriptNumbers
{
inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

inline bool isCSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Reads text as strtod and as strtol/strtoul (base 10, cut to 32 bits) do.
/// Texts that cannot start a number read as 0. False, with nothing read, for
/// hex, "inf"/"nan", more than 18 digits, a power of ten beyond 22 or a
/// value strtod rounds (where the C library has to read it).
[[gnu::visibility("hidden")]] inline bool readSimple(const char* text, double& value, std::uint32_t& integer)
{
    // Powers of ten a double holds exactly: with a mantissa below 2^53, one
    // division by them is the correctly rounded value strtod gives.
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (isCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!isDigit(*p) && !(*p == '.' && isDigit(p[1])))
    {
        const unsigned char c = *p | 0x20;
        // Only "inf…" and "nan…" read as numbers; other words read as 0.
        if ((c == 'i' && (p[1] | 0x20) == 'n' && (p[2] | 0x20) == 'f') ||
            (c == 'n' && (p[1] | 0x20) == 'a' && (p[2] | 0x20) == 'n'))
            return false;
        value = 0.0;
        integer = 0;
        return true;
    }
    if (p[0] == '0' && (p[1] | 0x20) == 'x')
        return false;

    std::uint64_t mantissa = 0;
    std::uint32_t digits = 0;
    for (; isDigit(*p); ++p, ++digits)
    {
        if (digits == 18)
            return false;
        mantissa = mantissa * 10 + (*p - '0');
    }
    const std::uint64_t whole = mantissa;
    std::uint32_t fraction = 0;
    if (*p == '.')
    {
        for (++p; isDigit(*p); ++p, ++fraction)
        {
            if (digits + fraction == 18)
                return false;
            mantissa = mantissa * 10 + (*p - '0');
        }
    }
    // An exponent ("%g" prints one past a million): "e" followed by no
    // digit is no part of the number.
    std::int32_t scale = -static_cast<std::int32_t>(fraction);
    if ((*p | 0x20) == 'e')
    {
        const unsigned char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';
        if (isDigit(*q))
        {
            std::int32_t exponent = 0;
            for (; isDigit(*q); ++q)
                if (exponent < 100000)
                    exponent = exponent * 10 + (*q - '0');
            scale += negativeExponent ? -exponent : exponent;
        }
    }
    if (mantissa >= (std::uint64_t(1) << 53))
        return false;
    // A mantissa a double holds exactly, times or divided by a power of ten
    // it holds exactly, rounds once: the correctly rounded value strtod gives.
    double magnitude = static_cast<double>(mantissa);
    if (mantissa != 0 && scale > 0)
    {
        if (scale > 22)
            return false;
        magnitude *= powersOfTen[scale];
    }
    else if (mantissa != 0 && scale < 0)
    {
        if (scale < -22)
            return false;
        magnitude /= powersOfTen[-scale];
    }
    value = negative ? -magnitude : magnitude;
    integer = static_cast<std::uint32_t>(negative ? std::uint64_t(0) - whole : whole);
    return true;
}

/// number / 100, exact for every 32-bit number (checked for all of them
/// when written). The multiply is written out: the interpreter's handlers
/// are compiled as rarely run code, where the compiler keeps a division by
/// a constant as a division, some ten cycles for each step of a print.
constexpr std::uint32_t hundredthOf(std::uint32_t number)
{
    return static_cast<std::uint32_t>((std::uint64_t(number) * 0x51EB851Fu) >> 37);
}
static_assert(hundredthOf(99) == 0 && hundredthOf(100) == 1 && hundredthOf(999999999) == 9999999 &&
              hundredthOf(0xFFFFFFFFu) == 42949672);

/// How many decimal digits number prints as (1 for 0), without a loop: the
/// count of its bits times log10(2) (1233 / 4096) gives the count of digits
/// or one more, which one compare settles.
[[gnu::visibility("hidden")]] inline std::uint32_t digitCountOf(std::uint32_t number)
{
    static constexpr std::uint32_t kPowers[] = {0,         10,         100,       1000,
                                                10000,     100000,     1000000,   10000000,
                                                100000000, 1000000000};
    const std::uint32_t guess = (static_cast<std::uint32_t>(std::bit_width(number)) * 1233) >> 12;
    return guess + 1 - (number < kPowers[guess] ? 1 : 0);
}

/// Writes the decimal digits of number into the bytes just before end;
/// returns where they start (1 to 10 bytes before end). Two digits a step,
/// from a table of the hundred pairs: each step waits on the division
/// before, so half as many steps take half as long.
[[gnu::visibility("hidden")]] inline char* writeDigitsBefore(char* end, std::uint32_t number)
{
    static constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                                          "25262728293031323334353637383940414243444546474849"
                                          "50515253545556575859606162636465666768697071727374"
                                          "75767778798081828384858687888990919293949596979899";
    while (number >= 100)
    {
        const std::uint32_t rest = hundredthOf(number);
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (number - 100 * rest), 2);
        number = rest;
    }
    if (number >= 10)
    {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * number, 2);
    }
    else
        *--end = static_cast<char>('0' + number);
    return end;
}

/// Writes "%d" of value and its terminating zero into out (at least 12
/// bytes); returns the length.
inline std::uint32_t formatDecimal(std::int32_t value, char* out)
{
    char digits[10];
    char* const end = digits + sizeof(digits);
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const char* first = writeDigitsBefore(end, magnitude);
    std::uint32_t length = 0;
    if (value < 0)
        out[length++] = '-';
    while (first != end)
        out[length++] = *first++;
    out[length] = 0;
    return length;
}

/// Room formatFloat needs: the longest "%g" text ("-1.17549e-308") and its end.
inline constexpr std::uint32_t kFloatTextSize = 16;

/// The six digits "%g" prints for a value in fixed notation with a fraction
/// (its six digits rounded give a number from 1e-4 up to a million): the
/// value scaled to six digits and rounded, and how many of them follow the
/// point. False where that reading is not certain (a sixth digit's rounding
/// too close to a half for the double product to tell, or a value at the
/// ends of the range), for the general way.
[[gnu::visibility("hidden")]] inline bool fixedDigits(double value, std::uint32_t& digits,
                                                      std::uint32_t& decimals)
{
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // The powers of ten from 1e-4 up, where each count of decimals starts.
    static constexpr double firstOfDecimals[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double magnitude = value < 0 ? -value : value;
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
        return false;
    // X, the power of ten of the first digit, gives 5 - X digits after the
    // point. The binary exponent gives X or one less (log10(2) is about
    // 1233 / 4096, rounded down), which one compare settles.
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    const std::int32_t binaryExponent = static_cast<std::int32_t>(bits >> 52) - 1023;
    std::int32_t exponent = (binaryExponent * 1233) >> 12;
    exponent = exponent < -4 ? -4 : exponent > 5 ? 5 : exponent;
    if (exponent < 5 && magnitude >= firstOfDecimals[exponent + 5])
        ++exponent;
    decimals = static_cast<std::uint32_t>(5 - exponent);
    // Below 2^20, the product is within 2^-33 of the exact one.
    const double scaled = magnitude * powersOfTen[decimals];
    const double floor = static_cast<double>(static_cast<std::int64_t>(scaled));
    const double part = scaled - floor;
    if (part > 0.5 - 1e-9 && part < 0.5 + 1e-9)
        return false;
    digits = static_cast<std::uint32_t>(floor) + (part > 0.5 ? 1u : 0u);
    // Six digits exactly, or the first digit is not where X says.
    return digits >= 100000u && digits < 1000000u;
}

/// The readings of the "%g" text of value (what readSimple gives for it,
/// the float narrowed), worked out from fixedDigits without printing or
/// reading the text; false where fixedDigits is. The digits over a power of
/// ten a double holds exactly round once, as reading the text rounds them;
/// the int reading is the text's whole part, its sign applied.
inline bool fixedTextReadings(double value, float& floatReading, std::uint32_t& intReading)
{
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr std::uint32_t wholePowersOfTen[] = {1,      10,      100,      1000,      10000,
                                                         100000, 1000000, 10000000, 100000000, 1000000000};
    std::uint32_t digits, decimals;
    if (!fixedDigits(value, digits, decimals))
        return false;
    const double magnitude = static_cast<double>(digits) / powersOfTen[decimals];
    const std::uint32_t whole = digits / wholePowersOfTen[decimals];
    floatReading = static_cast<float>(value < 0 ? -magnitude : magnitude);
    intReading = value < 0 ? 0u - whole : whole;
    return true;
}

/// "%g" of a value printed in fixed notation with a fraction, from its
/// fixedDigits, the point set in; false where fixedDigits is.
inline bool formatFixed(double value, char (&out)[kFloatTextSize], std::uint32_t& length)
{
    std::uint32_t digits, decimals;
    if (!fixedDigits(value, digits, decimals))
        return false;
    char text[8];
    writeDigitsBefore(text + 6, digits);
    std::uint32_t at = 0;
    if (value < 0)
        out[at++] = '-';
    // The digits before the point, then "0." and the zeros a small value needs.
    const std::uint32_t whole = decimals <= 5 ? 6 - decimals : 0;
    if (whole == 0)
    {
        out[at++] = '0';
        out[at++] = '.';
        for (std::uint32_t i = 6; i < decimals; ++i)
            out[at++] = '0';
    }
    else
        for (std::uint32_t i = 0; i < whole; ++i)
            out[at++] = text[i];
    // The fraction without its trailing zeros, and the point only before one.
    std::uint32_t last = 6;
    while (last > whole && text[last - 1] == '0')
        --last;
    if (whole != 0 && last > whole)
        out[at++] = '.';
    for (std::uint32_t i = whole; i < last; ++i)
        out[at++] = text[i];
    out[at] = 0;
    length = at;
    return true;
}

/// True for a number "%g" prints as the "%d" digits of its int32: a whole
/// number below a million, not -0 (which keeps its sign).
inline bool printsAsWhole(double value)
{
    return value > -1e6 && value < 1e6 && value == static_cast<double>(static_cast<std::int32_t>(value)) &&
           !(value == 0.0 && std::signbit(value));
}

/// Writes "%g" of value, the text printf gives, and its terminating zero;
/// returns the length. std::to_chars in general form with six digits is
/// specified as that same text, and costs a fraction of a printf call.
inline std::uint32_t formatFloat(double value, char (&out)[kFloatTextSize])
{
    // Whole numbers below a million, most numbers scripts make, print as
    // their digits.
    if (printsAsWhole(value))
        return formatDecimal(static_cast<std::int32_t>(value), out);
    // A NaN's sign depends on how each executor ordered the operands that
    // made it; every NaN prints as one text.
    if (value != value)
    {
        std::memcpy(out, "nan", 4);
        return 3;
    }
    if (std::uint32_t length; formatFixed(value, out, length))
        return length;
    const std::to_chars_result written =
        std::to_chars(out, out + kFloatTextSize - 1, value, std::chars_format::general, 6);
    *written.ptr = 0;
    return static_cast<std::uint32_t>(written.ptr - out);
}

/// Texts of one or two digits (flags, states, counters: most numbers that
/// fields hold) read without the general reader; false for any other text.
[[gnu::always_inline]] inline bool readSmallNumber(const char* text, std::uint32_t& number)
{
    const std::uint32_t first = static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) - '0';
    if (first > 9)
        return false;
    if (text[1] == '\0')
    {
        number = first;
        return true;
    }
    const std::uint32_t second = static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) - '0';
    if (second > 9 || text[2] != '\0')
        return false;
    number = first * 10 + second;
    return true;
}

/// strtol of the text, cut to 32 bits.
inline std::uint32_t textToInt(const char* text)
{
    double value;
    std::uint32_t integer;
    if (readSmallNumber(text, integer) || ScriptNumbers::readSimple(text, value, integer))
        return integer;
    return static_cast<std::uint32_t>(std::strtol(text, nullptr, 10));
}

/// atof of the text, narrowed to single precision.
inline float textToFloat(const char* text)
{
    double value;
    std::uint32_t integer;
    if (readSmallNumber(text, integer))
        return static_cast<float>(integer);
    if (ScriptNumbers::readSimple(text, value, integer))
        return static_cast<float>(value);
    return static_cast<float>(std::atof(text));
}
} // namespace ScriptNumbers
