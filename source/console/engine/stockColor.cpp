// The stock colour table and its lookups.
#include "console/engine/stockColor.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/module.h"
#include "core/strings/stringFunctions.h"

namespace
{
// Maps colour names to fixed colours and back, for native callers and for scripts. Searches by
// name or by colour ask for the hash maps first and walk the table when the module is not running;
// both routes end at an entry of the same constant table. The maps store table indices, not
// copies, and are filled by the first search after the module starts. Script functions at the end
// wrap the StockColor functions and turn their results into text.
struct StockColorItem
{
    // Points at a string literal, so names handed out by the lookups stay valid after the maps are
    // cleared and are not freed by callers.
    const char* name;
    ColorI color;
};

// Order fixed: where two names share a colour, the first one is printed.
const StockColorItem gStockColors[] = {
    {"InvisibleBlack", ColorI(0, 0, 0, 0)},
    {"TransparentWhite", ColorI(255, 255, 255, 0)},
    {"AliceBlue", ColorI(240, 248, 255, 255)},
    {"AntiqueWhite", ColorI(250, 235, 215, 255)},
    {"Aqua", ColorI(0, 255, 255, 255)},
    {"Aquamarine", ColorI(127, 255, 212, 255)},
    {"Azure", ColorI(240, 255, 255, 255)},
    {"Beige", ColorI(245, 245, 220, 255)},
    {"Bisque", ColorI(255, 228, 196, 255)},
    {"Black", ColorI(0, 0, 0, 255)},
    {"BlanchedAlmond", ColorI(255, 235, 205, 255)},
    {"Blue", ColorI(0, 0, 255, 255)},
    {"BlueViolet", ColorI(138, 43, 226, 255)},
    {"Brown", ColorI(165, 42, 42, 255)},
    {"BurlyWood", ColorI(222, 184, 135, 255)},
    {"CadetBlue", ColorI(95, 158, 160, 255)},
    {"Chartreuse", ColorI(127, 255, 0, 255)},
    {"Chocolate", ColorI(210, 105, 30, 255)},
    {"Coral", ColorI(255, 127, 80, 255)},
    {"CornflowerBlue", ColorI(100, 149, 237, 255)},
    {"Cornsilk", ColorI(255, 248, 220, 255)},
    {"Crimson", ColorI(220, 20, 60, 255)},
    {"Cyan", ColorI(0, 255, 255, 255)},
    {"DarkBlue", ColorI(0, 0, 139, 255)},
    {"DarkCyan", ColorI(0, 139, 139, 255)},
    {"DarkGoldenrod", ColorI(184, 134, 11, 255)},
    {"DarkGray", ColorI(169, 169, 169, 255)},
    {"DarkGreen", ColorI(0, 100, 0, 255)},
    {"DarkKhaki", ColorI(189, 183, 107, 255)},
    {"DarkMagenta", ColorI(139, 0, 139, 255)},
    {"DarkOliveGreen", ColorI(85, 107, 47, 255)},
    {"DarkOrange", ColorI(255, 140, 0, 255)},
    {"DarkOrchid", ColorI(153, 50, 204, 255)},
    {"DarkRed", ColorI(139, 0, 0, 255)},
    {"DarkSalmon", ColorI(233, 150, 122, 255)},
    {"DarkSeaGreen", ColorI(143, 188, 139, 255)},
    {"DarkSlateBlue", ColorI(72, 61, 139, 255)},
    {"DarkSlateGray", ColorI(47, 79, 79, 255)},
    {"DarkTurquoise", ColorI(0, 206, 209, 255)},
    {"DarkViolet", ColorI(148, 0, 211, 255)},
    {"DeepPink", ColorI(255, 20, 147, 255)},
    {"DeepSkyBlue", ColorI(0, 191, 255, 255)},
    {"DimGray", ColorI(105, 105, 105, 255)},
    {"DodgerBlue", ColorI(30, 144, 255, 255)},
    {"Firebrick", ColorI(178, 34, 34, 255)},
    {"FloralWhite", ColorI(255, 250, 240, 255)},
    {"ForestGreen", ColorI(34, 139, 34, 255)},
    {"Fuchsia", ColorI(255, 0, 255, 255)},
    {"Gainsboro", ColorI(220, 220, 220, 255)},
    {"GhostWhite", ColorI(248, 248, 255, 255)},
    {"Gold", ColorI(255, 215, 0, 255)},
    {"Goldenrod", ColorI(218, 165, 32, 255)},
    {"Gray", ColorI(128, 128, 128, 255)},
    {"Green", ColorI(0, 128, 0, 255)},
    {"GreenYellow", ColorI(173, 255, 47, 255)},
    {"Honeydew", ColorI(240, 255, 240, 255)},
    {"HotPink", ColorI(255, 105, 180, 255)},
    {"IndianRed", ColorI(205, 92, 92, 255)},
    {"Indigo", ColorI(75, 0, 130, 255)},
    {"Ivory", ColorI(255, 255, 240, 255)},
    {"Khaki", ColorI(240, 230, 140, 255)},
    {"Lavender", ColorI(230, 230, 250, 255)},
    {"LavenderBlush", ColorI(255, 240, 245, 255)},
    {"LawnGreen", ColorI(124, 252, 0, 255)},
    {"LemonChiffon", ColorI(255, 250, 205, 255)},
    {"LightBlue", ColorI(173, 216, 230, 255)},
    {"LightCoral", ColorI(240, 128, 128, 255)},
    {"LightCyan", ColorI(224, 255, 255, 255)},
    {"LightGoldenrodYellow", ColorI(250, 250, 210, 255)},
    {"LightGray", ColorI(211, 211, 211, 255)},
    {"LightGreen", ColorI(144, 238, 144, 255)},
    {"LightPink", ColorI(255, 182, 193, 255)},
    {"LightSalmon", ColorI(255, 160, 122, 255)},
    {"LightSeaGreen", ColorI(32, 178, 170, 255)},
    {"LightSkyBlue", ColorI(135, 206, 250, 255)},
    {"LightSlateGray", ColorI(119, 136, 153, 255)},
    {"LightSteelBlue", ColorI(176, 196, 222, 255)},
    {"LightYellow", ColorI(255, 255, 224, 255)},
    {"Lime", ColorI(0, 255, 0, 255)},
    {"LimeGreen", ColorI(50, 205, 50, 255)},
    {"Linen", ColorI(250, 240, 230, 255)},
    {"Magenta", ColorI(255, 0, 255, 255)},
    {"Maroon", ColorI(128, 0, 0, 255)},
    {"MediumAquamarine", ColorI(102, 205, 170, 255)},
    {"MediumBlue", ColorI(0, 0, 205, 255)},
    {"MediumOrchid", ColorI(186, 85, 211, 255)},
    {"MediumPurple", ColorI(147, 112, 219, 255)},
    {"MediumSeaGreen", ColorI(60, 179, 113, 255)},
    {"MediumSlateBlue", ColorI(123, 104, 238, 255)},
    {"MediumSpringGreen", ColorI(0, 250, 154, 255)},
    {"MediumTurquoise", ColorI(72, 209, 204, 255)},
    {"MediumVioletRed", ColorI(199, 21, 133, 255)},
    {"MidnightBlue", ColorI(25, 25, 112, 255)},
    {"MintCream", ColorI(245, 255, 250, 255)},
    {"MistyRose", ColorI(255, 228, 225, 255)},
    {"Moccasin", ColorI(255, 228, 181, 255)},
    {"NavajoWhite", ColorI(255, 222, 173, 255)},
    {"Navy", ColorI(0, 0, 128, 255)},
    {"OldLace", ColorI(253, 245, 230, 255)},
    {"Olive", ColorI(128, 128, 0, 255)},
    {"OliveDrab", ColorI(107, 142, 35, 255)},
    {"Orange", ColorI(255, 165, 0, 255)},
    {"OrangeRed", ColorI(255, 69, 0, 255)},
    {"Orchid", ColorI(218, 112, 214, 255)},
    {"PaleGoldenrod", ColorI(238, 232, 170, 255)},
    {"PaleGreen", ColorI(152, 251, 152, 255)},
    {"PaleTurquoise", ColorI(175, 238, 238, 255)},
    {"PaleVioletRed", ColorI(219, 112, 147, 255)},
    {"PapayaWhip", ColorI(255, 239, 213, 255)},
    {"PeachPuff", ColorI(255, 218, 185, 255)},
    {"Peru", ColorI(205, 133, 63, 255)},
    {"Pink", ColorI(255, 192, 203, 255)},
    {"Plum", ColorI(221, 160, 221, 255)},
    {"PowderBlue", ColorI(176, 224, 230, 255)},
    {"Purple", ColorI(128, 0, 128, 255)},
    {"Red", ColorI(255, 0, 0, 255)},
    {"RosyBrown", ColorI(188, 143, 143, 255)},
    {"RoyalBlue", ColorI(65, 105, 225, 255)},
    {"SaddleBrown", ColorI(139, 69, 19, 255)},
    {"Salmon", ColorI(250, 128, 114, 255)},
    {"SandyBrown", ColorI(244, 164, 96, 255)},
    {"SeaGreen", ColorI(46, 139, 87, 255)},
    {"SeaShell", ColorI(255, 245, 238, 255)},
    {"Sienna", ColorI(160, 82, 45, 255)},
    {"Silver", ColorI(192, 192, 192, 255)},
    {"SkyBlue", ColorI(135, 206, 235, 255)},
    {"SlateBlue", ColorI(106, 90, 205, 255)},
    {"SlateGray", ColorI(112, 128, 144, 255)},
    {"Snow", ColorI(255, 250, 250, 255)},
    {"SpringGreen", ColorI(0, 255, 127, 255)},
    {"SteelBlue", ColorI(70, 130, 180, 255)},
    {"Tan", ColorI(210, 180, 140, 255)},
    {"Teal", ColorI(0, 128, 128, 255)},
    {"Thistle", ColorI(216, 191, 216, 255)},
    {"Tomato", ColorI(255, 99, 71, 255)},
    {"Turquoise", ColorI(64, 224, 208, 255)},
    {"Violet", ColorI(238, 130, 238, 255)},
    {"Wheat", ColorI(245, 222, 179, 255)},
    {"White", ColorI(255, 255, 255, 255)},
    {"WhiteSmoke", ColorI(245, 245, 245, 255)},
    {"Yellow", ColorI(255, 255, 0, 255)},
    {"YellowGreen", ColorI(154, 205, 50, 255)},
};
// Keeps the table and the declared count in step. The map-filling loop and the range check in
// getName both index up to count, so adding a colour means changing both places.
static_assert(sizeof(gStockColors) / sizeof(gStockColors[0]) == StockColor::count);

// Scales each 0 to 255 component to the 0 to 1 range; 128 becomes about 0.50196. The float
// searches convert table entries through this same function, so a colour obtained from findColorF
// matches its entry exactly.
ColorF toColorF(const ColorI& color)
{
    constexpr float scale = 1.0f / 255.0f;
    return ColorF(color.red * scale, color.green * scale, color.blue * scale, color.alpha * scale);
}

// The lookups the "StockColors" module allows; until it runs (or after its
// shutdown) lookups walk the table. They are made at the first lookup after
// the module's start-up, not at the start-up itself: a script that names no
// stock colour never makes them.
struct StockColorMaps
{
    // Set while the module runs; it permits the maps but does not mean they are filled. That is
    // what made records.
    bool initialized = false;
    bool made = false;
    std::unordered_map<std::string, std::uint32_t> byName;
    std::unordered_map<std::uint32_t, std::uint32_t> byColorI;
    std::unordered_map<std::string, std::uint32_t> byColorF;
};

// A function-local static is built at its first use, so the maps exist whenever they are asked
// for, whatever the order of static initialisation between source files.
StockColorMaps& stockColorMaps()
{
    static StockColorMaps sMaps;
    return sMaps;
}

// Lower-cases the name so that map searches ignore case as strcasecmp does in the table walk:
// "AliceBlue" and "ALICEBLUE" both become "aliceblue". Filling and searching must both use this
// key. The name must not be null.
std::string stockColorNameKey(const char* name)
{
    std::string key(name);
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::uint32_t stockColorIKey(const ColorI& color)
{
    // Packs red, green, blue and alpha from the highest byte down, so Red (255, 0, 0, 255) gives
    // 0xFF0000FF. Each component is widened before its shift, since a red of 128 or more shifted
    // by 24 would not fit a signed int. Alpha is part of the key, which keeps InvisibleBlack (0)
    // apart from Black (0xFF).
    return (std::uint32_t{color.red} << 24) | (std::uint32_t{color.green} << 16) |
           (std::uint32_t{color.blue} << 8) | color.alpha;
}

// Components compared by value: 0.0 and -0.0 are one key.
std::string stockColorFKey(const ColorF& color)
{
    const float parts[4] = {color.red + 0.0f, color.green + 0.0f, color.blue + 0.0f, color.alpha + 0.0f};
    // The length is given explicitly because the raw float bytes contain zeros; a string built
    // from the pointer alone would end at the first one.
    return std::string(reinterpret_cast<const char*>(parts), sizeof(parts));
}

ColorF toColorF(const ColorI& color);

// Only opens the way for the maps; the cost of filling them falls on the first search.
void initStockColorMaps()
{
    stockColorMaps().initialized = true;
}

/// The lookups while the module runs, made at the first ask; null otherwise.
const StockColorMaps* madeStockColorMaps()
{
    StockColorMaps& maps = stockColorMaps();
    // Null tells the caller to walk the table instead, so searches also work before start-up and
    // after shutdown.
    if (!maps.initialized)
        return nullptr;
    if (!maps.made)
    {
        for (std::uint32_t i = 0; i < StockColor::count; ++i)
        {
            // emplace keeps the first item of a shared colour.
            maps.byName.emplace(stockColorNameKey(gStockColors[i].name), i);
            maps.byColorI.emplace(stockColorIKey(gStockColors[i].color), i);
            maps.byColorF.emplace(stockColorFKey(toColorF(gStockColors[i].color)), i);
        }
        // Set after the loop, so the maps count as ready only once every table entry has been
        // offered to them.
        maps.made = true;
    }
    return &maps;
}

void shutdownStockColorMaps()
{
    StockColorMaps& maps = stockColorMaps();
    maps.byName.clear();
    maps.byColorI.clear();
    maps.byColorF.clear();
    // Must be reset together with the clearing. If it stayed true, a restarted module would skip
    // the filling and search empty maps, finding no colour at all.
    maps.made = false;
    maps.initialized = false;
}

// Finds a table entry by name, ignoring case, or returns null when there is none. The result
// points into the constant table, so it outlives the maps.
const StockColorItem* findItem(const char* name)
{
    // Tested before either route, since neither std::string nor strcasecmp accepts a null pointer.
    if (!name)
        return nullptr;
    if (const StockColorMaps* maps = madeStockColorMaps())
    {
        const auto found = maps->byName.find(stockColorNameKey(name));
        // A miss in the maps is final; the table is not walked again, because the maps hold every
        // name in it.
        return found == maps->byName.end() ? nullptr : &gStockColors[found->second];
    }
    for (const StockColorItem& item : gStockColors)
    {
        if (strcasecmp(item.name, name) == 0)
            return &item;
    }
    return nullptr;
}

// Gives the colour getters a result for any input: an unknown or null name logs a warning and
// yields White.
const StockColorItem& itemOrWhite(const char* name)
{
    if (const StockColorItem* item = findItem(name))
        return *item;
    Con::warnLine("Could not find stock color name '%s'.", name ? name : "");
    // Relies on the table having an entry named "White". Renaming or removing it would make this
    // dereference a null pointer.
    return *findItem("White");
}
} // namespace

namespace StockColor
{
// Tests a name without the warning that the colour getters log, so callers can check first.
bool isStockName(const char* name)
{
    return findItem(name) != nullptr;
}

ColorF findColorF(const char* name)
{
    return toColorF(itemOrWhite(name).color);
}

ColorI findColorI(const char* name)
{
    return itemOrWhite(name).color;
}

// The match is exact, with no tolerance: a grey of 0.5 is not found as Gray, whose components are
// about 0.50196. An unknown colour gives an empty string, not null.
const char* nameOfColor(const ColorF& color)
{
    if (const StockColorMaps* maps = madeStockColorMaps())
    {
        const auto found = maps->byColorF.find(stockColorFKey(color));
        return found == maps->byColorF.end() ? "" : gStockColors[found->second].name;
    }
    // Walking in table order returns the first of several names for one colour, the same answer
    // the maps give. Full cyan is therefore reported as "Aqua" and full magenta as "Fuchsia".
    for (const StockColorItem& item : gStockColors)
    {
        if (toColorF(item.color) == color)
            return item.name;
    }
    return "";
}

// Compares all four components, so White with an alpha of 0 is reported as "TransparentWhite".
const char* nameOfColor(const ColorI& color)
{
    if (const StockColorMaps* maps = madeStockColorMaps())
    {
        const auto found = maps->byColorI.find(stockColorIKey(color));
        return found == maps->byColorI.end() ? "" : gStockColors[found->second].name;
    }
    for (const StockColorItem& item : gStockColors)
    {
        if (item.color == color)
            return item.name;
    }
    return "";
}

// Reads the table directly by position and needs no maps. Unlike nameOfColor, it returns null on
// failure.
const char* getName(std::uint32_t index)
{
    // A negative index from a script arrives as a huge unsigned number and is caught by this one
    // test; -1 becomes 4294967295, and the cast in the warning shows it as -1 again.
    if (index >= count)
    {
        Con::warnLine(
            "StockColor::getName() - Specified color index '%d' is out of range.  Range is 0 to %d.",
            static_cast<int>(index), static_cast<int>(count - 1));
        return nullptr;
    }
    return gStockColors[index].name;
}
} // namespace StockColor

namespace _StockColors
{
struct _ModuleInst final : Module
{
    // Orders this module's initialisation after that of the module named "GFX".
    Dependency mAfterGfx{this, ModeInitialize, Dependency::DependencyAfter, "GFX"};
    const char* getName() const override { return "StockColors"; }
    void initialize() override { initStockColorMaps(); }
    void shutdown() override { shutdownStockColorMaps(); }
} gModuleInst;
} // namespace _StockColors

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(getStockColorCount, std::int32_t, 1, 1, "")
{
    return static_cast<std::int32_t>(StockColor::count);
}

ConsoleFunction(getStockColorName, const char*, 2, 2, "")
{
    const char* name = StockColor::getName(argv[1].getInt());
    // Turns the null for an index out of range into an empty string, so the script receives text
    // either way.
    return name ? name : "";
}

ConsoleFunction(isStockColor, bool, 2, 2, "")
{
    return StockColor::isStockName(argv[1].getText());
}

ConsoleFunction(getStockColorF, const char*, 2, 2, "")
{
    const char* name = argv[1].getText();
    // Checked first because findColorF would log a warning and return White, which a script could
    // not tell from a real match.
    if (!StockColor::isStockName(name))
        return "";
    const ColorF color = StockColor::findColorF(name);
    // Ample for four components from 0 to 1: %g prints at most ten characters here, as in
    // 0.00392157, so with three spaces and the terminator the text needs no more than 44 bytes.
    constexpr std::uint32_t size = 64;
    char* text = Con::reserveReturnText(size);
    if (!text)
        return "";
    (void)formatToBuffer(text, size, "%g %g %g %g", static_cast<double>(color.red),
                         static_cast<double>(color.green), static_cast<double>(color.blue),
                         static_cast<double>(color.alpha));
    return text;
}

ConsoleFunction(getStockColorI, const char*, 2, 2, "")
{
    const char* name = argv[1].getText();
    // As in getStockColorF, an unknown name gives an empty string without a warning.
    if (!StockColor::isStockName(name))
        return "";
    const ColorI color = StockColor::findColorI(name);
    // The longest text, "255 255 255 255", takes 16 bytes with its terminator.
    constexpr std::uint32_t size = 32;
    char* text = Con::reserveReturnText(size);
    if (!text)
        return "";
    (void)formatToBuffer(text, size, "%d %d %d %d", color.red, color.green, color.blue, color.alpha);
    return text;
}
