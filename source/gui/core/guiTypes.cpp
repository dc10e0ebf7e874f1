// Value tables of the sizing modes, in value order, and the console type of
// the spacing record.
#include "gui/core/guiTypes.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"

namespace
{
// Describes three GUI value types to the console: the two sizing enums and the four-sided spacing
// record. An enum's value table goes into an EnumTable, then into a type description built on its
// first request, and a namespace-scope console type object takes that description along with the
// address of the type's id variable. The spacing record follows the same path with a field table,
// but its console type does its own conversion between text and numbers. The type objects are
// built during static initialisation, so what their constructors ask for has to be available by
// then.
constexpr EnumTable::Value kHorizSizingValues[] = {
    {horizResizeRight, "right", nullptr},       {horizResizeWidth, "width", nullptr},
    {horizResizeLeft, "left", nullptr},         {horizResizeCenter, "center", nullptr},
    {horizResizeRelative, "relative", nullptr}, {horizResizeWindowRelative, "windowRelative", nullptr},
};
constexpr EnumTable::Value kVertSizingValues[] = {
    {vertResizeBottom, "bottom", nullptr},     {vertResizeHeight, "height", nullptr},
    {vertResizeTop, "top", nullptr},           {vertResizeCenter, "center", nullptr},
    {vertResizeRelative, "relative", nullptr}, {vertResizeWindowRelative, "windowRelative", nullptr},
};
// The count is written by hand: a row added to either value array must be counted here too, or the
// table ends before it.
constexpr EnumTable kHorizSizingTable{6, kHorizSizingValues};
constexpr EnumTable kVertSizingTable{6, kVertSizingValues};
} // namespace

// The unnamed parameter only selects the overload. The description is a function-local static
// because the type object below asks for it during static initialisation, when a namespace-scope
// object might not be built yet.
const EngineTypeInfo& engineEnumType(GuiHorizontalSizing)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiHorizontalSizing>> sType(
        "GuiHorizontalSizing", &EngineExportScope::root(), "Horizontal sizing behavior of a GuiControl.",
        EngineTypeKindEnum, &kHorizSizingTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(GuiVerticalSizing)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiVerticalSizing>> sType(
        "GuiVerticalSizing", &EngineExportScope::root(), "Vertical sizing behavior of a GuiControl.",
        EngineTypeKindEnum, &kVertSizingTable);
    return *sType;
}

// A constant initialiser is in place before any constructor runs, so it cannot overwrite an id
// stored through the address that the type objects below receive.
std::int32_t TypeGuiHorizontalSizing = -1;
std::int32_t TypeGuiVerticalSizing = -1;

namespace
{
EnumConsoleBaseType gTypeGuiHorizontalSizing(&TypeGuiHorizontalSizing, "TypeGuiHorizontalSizing",
                                             "GuiHorizontalSizing", &engineEnumType(GuiHorizontalSizing{}));
EnumConsoleBaseType gTypeGuiVerticalSizing(&TypeGuiVerticalSizing, "TypeGuiVerticalSizing",
                                           "GuiVerticalSizing", &engineEnumType(GuiVerticalSizing{}));
} // namespace

// ---- RectSpacingI ---------------------------------------------------------------

namespace
{
using SpacingField = EngineFieldTable::Field;

// One integer as strtol reads it, held to the 32-bit range; false (and
// nothing read) when the text at *cursor does not start with a number.
bool readSpacingNumber(const char*& cursor, std::int32_t& out)
{
    char* end = nullptr;
    const long value = std::strtol(cursor, &end, 10);
    // strtol skips leading white space and leaves end at the start when it finds no digits, which
    // tells "no number" apart from a real 0.
    if (end == cursor)
        return false;
    cursor = end;
    // Matters where long has 64 bits: "3000000000" becomes 2147483647 instead of wrapping to a
    // negative number.
    out = static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return true;
}

// Null text and text without a leading number both give 0. Anything after the number is ignored,
// so "12px" gives 12.
std::int32_t spacingNumberOrZero(const char* text)
{
    std::int32_t value = 0;
    return text && readSpacingNumber(text, value) ? value : 0;
}

class RectSpacingIType : public ConsoleBaseType
{
public:
    RectSpacingIType()
        : ConsoleBaseType(sizeof(RectSpacingI), &TypeRectSpacingI, "TypeRectSpacingI",
                          &engineStructType(RectSpacingI{}))
    {
    }

    // One text: "t b l r", read from the front; what the text lacks keeps its
    // value. Four texts: t, b, l, r, each a number or 0.
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        auto& spacing = *static_cast<RectSpacingI*>(dest);
        // Slots in script order (top, bottom, left, right), which differs from the member order of
        // the struct. Both input forms below write through it, and getData must print in the same
        // order for a value to survive a round trip.
        std::int32_t* order[] = {&spacing.top, &spacing.bottom, &spacing.left, &spacing.right};
        if (argc == 1)
        {
            const char* cursor = argv[0] ? argv[0] : "";
            // Stops at the first slot without a number: "5 6" sets top to 5 and bottom to 6 and
            // leaves left and right alone. A comma also stops it, so "1,2" sets only top.
            for (std::int32_t* slot : order)
                if (!readSpacingNumber(cursor, *slot))
                    break;
        }
        else if (argc == 4)
        {
            // Unlike the single text form, this one overwrites all four sides; an unusable text
            // stores 0 rather than keeping the old value.
            for (std::int32_t i = 0; i < 4; ++i)
                *order[i] = spacingNumberOrZero(argv[i]);
        }
        else
        {
            Con::printLine("RectSpacingI must be set as { t, b, l, r } or \"t b l r\"");
        }
    }

    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const auto& spacing = *static_cast<const RectSpacingI*>(src);
        // Four 32-bit numbers with signs, three spaces and the terminator need at most 48 bytes,
        // so 256 cannot truncate. The text lies in the shared scratch area and is not the caller's
        // to free.
        char* text = gScriptStringStack.reserveScratch(256);
        if (!text)
            return "";
        std::snprintf(text, 256, "%d %d %d %d", spacing.top, spacing.bottom, spacing.left, spacing.right);
        return text;
    }

    const char* typeClassName() override { return "RectSpacingI"; }
    void* newNativeValue() override { return new RectSpacingI(); }
    // The cast back to the real type has to match the new in newNativeValue, since the value
    // travels as void*.
    void deleteNativeValue(void* value) override { delete static_cast<RectSpacingI*>(value); }
};
} // namespace

const EngineTypeInfo& engineStructType(RectSpacingI)
{
    // Offsets come from offsetof, so the rows need not follow the member order. The null row ends
    // the list and is not part of the count of 4 given to the table.
    static const SpacingField sFields[] = {
        {"leftPadding", "", 1, &EngineTypes::intType(), offsetof(RectSpacingI, left)},
        {"rightPadding", "", 1, &EngineTypes::intType(), offsetof(RectSpacingI, right)},
        {"topPadding", "", 1, &EngineTypes::intType(), offsetof(RectSpacingI, top)},
        {"bottomPadding", "", 1, &EngineTypes::intType(), offsetof(RectSpacingI, bottom)},
        {nullptr, nullptr, 0, nullptr, 0},
    };
    static const EngineFieldTable sTable = {4, sFields};
    static EngineAPI::Lasting<EngineStructTypeInfo<RectSpacingI>> sType(
        "RectSpacingI", &EngineExportScope::root(), "", &sTable);
    return *sType;
}

std::int32_t TypeRectSpacingI = -1;

namespace
{
RectSpacingIType gTypeRectSpacingI;
} // namespace
