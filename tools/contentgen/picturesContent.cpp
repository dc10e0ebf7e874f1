// The game's pictures, drawn procedurally: the surface textures and the
// "missing texture" picture, the icon of every item, the portrait of every
// character, and the pictures the pictures recipe lists (HUD icons,
// cursors, GUI skins, textures).
#include <iterator>
#include <set>
#include <string>

#include "contentParts.h"
#include "pictureDrawing.h"

namespace contentgen
{
namespace
{
Rgba hexColour(const std::string& text)
{
    const unsigned long value = std::stoul(text, nullptr, 16);
    return Rgba{float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                float(value & 0xFF) / 255.0f, 1.0f};
}

Rgba scaled(const Rgba& c, float by)
{
    return Rgba{c.r * by, c.g * by, c.b * by, c.a};
}

/// How far a point lies inside a rectangle with rounded corners of the
/// radius; negative outside.
float roundedInside(float u, float v, float half, float radius)
{
    const float dx = std::fmax(std::fabs(u - 0.5f) - (half - radius), 0.0f);
    const float dy = std::fmax(std::fabs(v - 0.5f) - (half - radius), 0.0f);
    return radius - std::hypot(dx, dy);
}

Rgba shadeIcon(const Rgba& colour, float u, float v)
{
    // A dark slate behind a diamond of the item's colour, lit from the top left.
    const float frame = roundedInside(u, v, 0.48f, 0.1f);
    if (frame < 0.0f)
        return Rgba{0, 0, 0, 0};
    const float diamond = 0.32f - (std::fabs(u - 0.5f) + std::fabs(v - 0.5f));
    if (diamond > 0.0f)
        return scaled(colour, 0.7f + 0.6f * (1.0f - u - v + 1.0f) * 0.5f * 0.6f);
    return Rgba{0.12f, 0.11f, 0.10f, frame < 0.02f ? 0.6f : 1.0f};
}

Rgba shadePortrait(const Rgba& colour, float u, float v)
{
    // Head and shoulders against a dim backdrop.
    const float head = std::hypot((u - 0.5f) * 1.2f, v - 0.38f);
    const float shoulders = std::hypot((u - 0.5f) * 0.7f, (v - 1.05f) * 1.1f);
    if (head < 0.2f || shoulders < 0.38f)
        return scaled(colour, 0.6f + 0.4f * (1.0f - v));
    return Rgba{0.18f + 0.1f * v, 0.16f + 0.1f * v, 0.2f + 0.1f * v, 1.0f};
}

Rgba shadeCursor(const Rgba& colour, float u, float v)
{
    // An arrow pointing to the top left corner, the cursor's hot spot.
    const bool inside = v >= u * 0.5f && u >= v * 0.5f && u + v < 0.95f;
    const bool edge = inside && (v < u * 0.5f + 0.06f || u < v * 0.5f + 0.06f || u + v > 0.87f);
    if (!inside)
        return Rgba{0, 0, 0, 0};
    return edge ? Rgba{0, 0, 0, 1} : colour;
}

Rgba shadeHud(const Rgba& colour, float u, float v)
{
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    if (d > 0.48f)
        return Rgba{0, 0, 0, 0};
    if (d > 0.4f)
        return Rgba{0.9f, 0.85f, 0.7f, 1.0f};
    return scaled(colour, 1.0f - d);
}

Rgba shadeSkin(const Rgba& colour, float u, float v)
{
    // A bevelled panel: light upper and left edges, dark lower and right.
    const float edge = 0.08f;
    if (u < edge || v < edge)
        return scaled(colour, 1.3f);
    if (u > 1.0f - edge || v > 1.0f - edge)
        return scaled(colour, 0.55f);
    return colour;
}

Rgba shadeFrame(const Rgba& colour, float u, float v)
{
    // An outline of the colour around a see-through middle: a marker laid
    // over what it marks.
    const float edge = 0.08f;
    if (u < edge || v < edge || u > 1.0f - edge || v > 1.0f - edge)
        return colour;
    return Rgba{colour.r, colour.g, colour.b, 0.0f};
}

Rgba shadeWarning(const Rgba& colour, float u, float v)
{
    // Diagonal stripes of the colour over a see-through ground inside a
    // solid frame: laid over an item, it marks it without hiding it.
    const float edge = 0.05f;
    if (u < edge || v < edge || u > 1.0f - edge || v > 1.0f - edge)
        return colour;
    const bool stripe = std::fmod((u + v) * 6.0f, 1.0f) < 0.35f;
    return Rgba{colour.r, colour.g, colour.b, stripe ? 0.45f : 0.12f};
}

Rgba shadeBadge(const Rgba& colour, float u, float v)
{
    // A small lit disc of the colour with a dark rim, readable beside a
    // number at the size of a line of text.
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    if (d > 0.48f)
        return Rgba{0, 0, 0, 0};
    if (d > 0.38f)
        return Rgba{0.08f, 0.07f, 0.06f, 1.0f};
    return scaled(colour, 1.15f - 0.9f * std::hypot(u - 0.4f, v - 0.4f));
}

Rgba shadeClear(const Rgba& colour, float, float)
{
    // Nothing shows: a picture a control shows while it marks nothing.
    return Rgba{colour.r, colour.g, colour.b, 0.0f};
}

using Shader = Rgba (*)(const Rgba&, float, float);

struct PictureStyle
{
    const char* name;
    Shader shade;
    bool alpha;
};

const PictureStyle kStyles[] = {
    {"icon", shadeIcon, true},   {"portrait", shadePortrait, false}, {"cursor", shadeCursor, true},
    {"hud", shadeHud, true},     {"skin", shadeSkin, false},         {"frame", shadeFrame, true},
    {"clear", shadeClear, true}, {"warning", shadeWarning, true},    {"badge", shadeBadge, true},
};

const PictureStyle* findStyle(const std::string& name)
{
    for (const PictureStyle& style : kStyles)
        if (name == style.name)
            return &style;
    return nullptr;
}

void drawStyled(ContentOutput& out, const std::string& relative, const PictureStyle& style,
                std::uint32_t width, std::uint32_t height, const Rgba& colour)
{
    drawPicture(out, relative, width, height, style.alpha,
                [&](float u, float v, std::uint32_t, std::uint32_t) { return style.shade(colour, u, v); });
}

/// The figure's colour of a portrait: women's warmer than men's, and each
/// portrait of a kind ("m01", "m02" ...) its own, so that two characters
/// never look alike on the screens.
Rgba portraitColour(const std::string& portrait)
{
    static const Rgba kMen[] = {{0.55f, 0.5f, 0.45f, 1},
                                {0.62f, 0.44f, 0.34f, 1},
                                {0.42f, 0.44f, 0.55f, 1},
                                {0.4f, 0.52f, 0.4f, 1},
                                {0.58f, 0.56f, 0.36f, 1}};
    static const Rgba kWomen[] = {
        {0.75f, 0.55f, 0.5f, 1}, {0.72f, 0.62f, 0.42f, 1}, {0.62f, 0.5f, 0.64f, 1}, {0.55f, 0.62f, 0.6f, 1}};
    std::size_t sum = 0;
    for (const char c : portrait)
        sum += static_cast<unsigned char>(c);
    if (!portrait.empty() && portrait[0] == 'f')
        return kWomen[sum % std::size(kWomen)];
    return kMen[sum % std::size(kMen)];
}

/// A colour of the item's kind, so that icons of one kind look alike.
Rgba itemColour(std::int64_t type)
{
    static const Rgba colours[] = {{0.8f, 0.7f, 0.3f, 1},  {0.75f, 0.78f, 0.82f, 1}, {0.6f, 0.45f, 0.3f, 1},
                                   {0.5f, 0.35f, 0.2f, 1}, {0.7f, 0.7f, 0.7f, 1},    {0.8f, 0.2f, 0.2f, 1}};
    return colours[std::size_t(type) % std::size(colours)];
}

} // namespace

std::vector<float> grainField(std::uint32_t size, std::uint32_t seed)
{
    Noise noise(seed);
    std::vector<float> field(std::size_t(size) * size);
    for (float& value : field)
        value = noise.next();
    // Two box blurs with wrap-around soften the grain into patches.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<float> blurred(field.size());
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
            {
                float sum = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += field[((x + size + dx) % size) + ((y + size + dy) % size) * size];
                blurred[x + y * size] = sum / 9.0f;
            }
        field.swap(blurred);
    }
    return field;
}

namespace
{
void drawTextures(ContentOutput& out)
{
    // The texture shown where one is missing: magenta and black squares.
    drawPicture(out, "core/art/warnmat.png", 64, 64, false,
                [](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const bool on = ((x / 16) + (y / 16)) % 2 == 0;
                    return on ? Rgba{1.0f, 0.0f, 1.0f, 1.0f} : Rgba{0.0f, 0.0f, 0.0f, 1.0f};
                });

    const std::vector<float> grass = grainField(128, 11);
    drawPicture(out, "art/terrain/grass.png", 128, 128, false,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const float g = grass[x + y * 128];
                    return Rgba{0.30f + 0.15f * g, 0.55f + 0.25f * g, 0.20f + 0.10f * g, 1.0f};
                });
    const std::vector<float> rock = grainField(128, 23);
    drawPicture(out, "art/terrain/rock.png", 128, 128, false,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const float g = rock[x + y * 128];
                    return Rgba{0.55f + 0.25f * g, 0.52f + 0.25f * g, 0.48f + 0.25f * g, 1.0f};
                });

    // Planks with dark seams and a frame, the crates' wood.
    drawPicture(out, "art/shapes/crate.png", 128, 128, false,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const bool frame = u < 0.08f || u > 0.92f || v < 0.08f || v > 0.92f;
                    const bool seam = std::fmod(v * 4.0f, 1.0f) < 0.04f;
                    const float grain = 0.9f + 0.1f * std::sin(u * 60.0f + std::sin(v * 9.0f) * 2.0f);
                    const float shade = frame ? 0.7f : seam ? 0.45f : grain;
                    return Rgba{0.75f * shade, 0.55f * shade, 0.32f * shade, 1.0f};
                });
    const std::vector<float> stone = grainField(64, 37);
    drawPicture(out, "art/shapes/stone.png", 64, 64, false,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const float g = stone[x + y * 64];
                    return Rgba{0.70f + 0.2f * g, 0.70f + 0.2f * g, 0.72f + 0.2f * g, 1.0f};
                });

    // A ring of dark scorch with soft edges.
    drawPicture(out, "art/decals/scorch.png", 64, 64, true,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                    const float a = std::fmax(0.0f, 1.0f - d) * 1.5f;
                    return Rgba{0.35f, 0.18f, 0.08f, std::fmin(a, 1.0f)};
                });
    // A dark red stain with a ragged edge, for the blood a hit leaves on the
    // floor.
    drawPicture(out, "art/decals/blood.png", 64, 64, true,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float angle = std::atan2(v - 0.5f, u - 0.5f);
                    const float edge = 0.8f + 0.12f * std::sin(angle * 5.0f) + 0.06f * std::sin(angle * 11.0f);
                    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f / edge;
                    const float a = std::fmax(0.0f, 1.0f - d * d * d) * 0.9f;
                    return Rgba{0.42f, 0.03f, 0.03f, std::fmin(a, 1.0f)};
                });
    // A round soft puff for the smoke particles.
    drawPicture(out, "art/particles/smoke.png", 64, 64, true,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
                    const float a = std::fmax(0.0f, 1.0f - d * d);
                    return Rgba{1.0f, 1.0f, 1.0f, a};
                });
    // Three blades of grass on clear ground, for the ground cover billboards.
    drawPicture(out, "art/foliage/grassBlades.png", 64, 64, true,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float height = 1.0f - v;
                    float a = 0.0f;
                    for (const float base : {0.3f, 0.5f, 0.7f})
                    {
                        const float centre = base + (base - 0.5f) * height * 0.5f;
                        const float width = 0.06f * (1.0f - height * 0.8f);
                        if (std::fabs(u - centre) < width && height < 0.9f)
                            a = 1.0f;
                    }
                    return Rgba{0.25f + 0.2f * height, 0.5f + 0.3f * height, 0.15f, a};
                });
    // Streaks of rain: the precipitation's four drop pictures in a 2 x 2 sheet.
    drawPicture(out, "art/weather/rain.png", 64, 64, true,
                [](float u, float, std::uint32_t x, std::uint32_t)
                {
                    const float cell = std::fmod(u * 2.0f, 1.0f);
                    const float a = std::fabs(cell - 0.5f) < 0.06f ? 0.8f : 0.0f;
                    (void)x;
                    return Rgba{0.8f, 0.85f, 1.0f, a};
                });
    // A drop's splash: a thin ring, the same in each cell of the 2 x 2 sheet.
    drawPicture(out, "art/weather/splash.png", 64, 64, true,
                [](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float d =
                        std::hypot(std::fmod(u * 2.0f, 1.0f) - 0.5f, std::fmod(v * 2.0f, 1.0f) - 0.5f);
                    const float a = std::fmax(0.0f, 1.0f - std::fabs(d - 0.3f) * 12.0f) * 0.7f;
                    return Rgba{0.8f, 0.85f, 1.0f, a};
                });
}

/// The item id of the metal material, the second entry of the item
/// database's material table.
constexpr std::int64_t kMetalMaterialId = 1400;
} // namespace

std::vector<Column> pictureColumns()
{
    return {
        textColumn("path", 200, false),
        textColumn("style", 16, false),
        rangeColumn("width", 1, 512, false),
        rangeColumn("height", 1, 512, false),
        Column{"colour", Column::Text, 6, 6, false, ""},
    };
}

void checkPictures(const Recipes& recipes, RecipeErrors& errors)
{
    for (const RecipeRow& row : recipes.pictures.rows)
    {
        if (!findStyle(row.text("style")))
            errors.report(recipes.pictures.file, row.line, "unknown style \"" + row.text("style") + "\"");
        const std::string& colour = row.text("colour");
        if (colour.size() != 6 || colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            errors.report(recipes.pictures.file, row.line, "colour \"" + colour + "\" is not rrggbb");
        const std::string& path = row.text("path");
        if (!isGameFileName(path, ".png"))
            errors.report(recipes.pictures.file, row.line,
                          "path \"" + path + "\" is not a .png inside the game");
    }
}

/// Whether the item's icon comes in one picture per metal: the metal
/// material itself and every item mostly made of it.
bool hasMetalIcons(const RecipeRow& row)
{
    if (row.integer("id") == kMetalMaterialId)
        return true;
    std::vector<ItemMaterial> materials;
    if (!parseItemMaterials(row.text("materials"), materials) || materials.empty())
        return false;
    const ItemMaterial* main = &materials[0];
    for (const ItemMaterial& material : materials)
        if (material.share > main->share)
            main = &material;
    return main->id == kMetalMaterialId;
}

void makePictures(const Recipes& recipes, ContentOutput& out)
{
    drawTextures(out);
    // The metals by their names, each with a tint of its own.
    static const std::pair<const char*, Rgba> metals[] = {
        {"bronze", {0.78f, 0.52f, 0.24f, 1}}, {"iron", {0.50f, 0.52f, 0.56f, 1}},
        {"steel", {0.72f, 0.76f, 0.82f, 1}},  {"mithril", {0.78f, 0.90f, 0.96f, 1}},
        {"meteor", {0.36f, 0.24f, 0.30f, 1}}, {"unknown", {0.55f, 0.40f, 0.65f, 1}},
    };
    // Items of one icon share its picture; one made of metal has a picture
    // per metal, which its metal picks.
    std::set<std::string> icons;
    for (const RecipeRow& row : recipes.items.rows)
    {
        const std::string& icon = row.text("icon");
        if (!icons.insert(icon).second)
            continue;
        if (!hasMetalIcons(row))
            drawStyled(out, "art/gui/inv/" + icon, *findStyle("icon"), 64, 64,
                       itemColour(row.integer("type")));
        else
            for (const auto& [metal, tint] : metals)
                drawStyled(out, "art/gui/inv/" + icon.substr(0, icon.size() - 4) + "_" + metal + ".png",
                           *findStyle("icon"), 64, 64, tint);
    }
    std::set<std::string> portraits;
    for (const RecipeRow& row : recipes.characters.rows)
    {
        const std::string& portrait = row.text("portrait");
        if (portrait.empty() || !portraits.insert(portrait).second)
            continue;
        drawStyled(out, "art/gui/portraits/" + portrait + ".png", *findStyle("portrait"), 64, 80,
                   portraitColour(portrait));
    }
    for (const RecipeRow& row : recipes.pictures.rows)
        drawStyled(out, row.text("path"), *findStyle(row.text("style")), std::uint32_t(row.integer("width")),
                   std::uint32_t(row.integer("height")), hexColour(row.text("colour")));
}
} // namespace contentgen
