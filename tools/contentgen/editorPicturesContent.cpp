// The level editor's pictures under tools/: the world editor's object
// handles, the inspector's check box (a bitmap array of its six states) and
// the buttons of its rows (each in its normal, highlighted, pressed and
// inactive state), the scroll bars of its panels, the backdrop of a
// see-through picture, the mission area map's edge handle and the menu
// bar's check mark.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contentParts.h"
#include "math/mPoint2.h"
#include "pictureDrawing.h"

namespace contentgen
{
namespace
{
const Rgba kClear{0, 0, 0, 0};

/// A round handle of the colour with a dark rim, as the world editor draws
/// one over every object it can select.
void drawHandle(ContentOutput& out, const std::string& relative, const Rgba& colour, bool crossed)
{
    drawPicture(out, relative, 16, 16, true,
                [&](float u, float v, std::uint32_t, std::uint32_t)
                {
                    const float d = std::hypot(u - 0.5f, v - 0.5f);
                    if (d > 0.47f)
                        return kClear;
                    if (d > 0.36f)
                        return Rgba{0.1f, 0.1f, 0.1f, 1.0f};
                    // A lock's cross over what cannot be moved.
                    if (crossed && (std::fabs(u - v) < 0.09f || std::fabs(u + v - 1.0f) < 0.09f))
                        return Rgba{0.1f, 0.1f, 0.1f, 1.0f};
                    return colour;
                });
}

/// A button face in one state: raised and light, lit, pressed and dark, or
/// greyed; with the mark the shape function gives (true where it lies).
template <typename Mark>
void drawButton(ContentOutput& out, const std::string& base, const Rgba& markColour, Mark mark)
{
    const struct
    {
        const char* suffix;
        float face;
        bool pressed;
        float markShade;
    } states[] = {{"", 0.55f, false, 1.0f},
                  {"_n", 0.55f, false, 1.0f},
                  {"_h", 0.7f, false, 1.0f},
                  {"_d", 0.4f, true, 1.0f},
                  {"_i", 0.45f, false, 0.45f}};
    for (const auto& state : states)
        drawPicture(out, base + state.suffix + ".png", 16, 16, true,
                    [&](float u, float v, std::uint32_t, std::uint32_t)
                    {
                        const bool edge = u < 0.08f || v < 0.08f || u > 0.92f || v > 0.92f;
                        if (edge)
                        {
                            const bool lightEdge = (u < 0.08f || v < 0.08f) != state.pressed;
                            const float shade = lightEdge ? state.face + 0.25f : state.face - 0.3f;
                            return Rgba{shade, shade, shade, 1.0f};
                        }
                        if (mark(u, v))
                            return Rgba{markColour.r * state.markShade, markColour.g * state.markShade,
                                        markColour.b * state.markShade, 1.0f};
                        return Rgba{state.face, state.face, state.face, 1.0f};
                    });
}

/// The check box's bitmap array: six 16 x 16 pieces in a row under a
/// separator row, each followed by a separator column (magenta): off, on,
/// off pressed, on pressed, off inactive, on inactive.
void drawCheckBox(ContentOutput& out, const std::string& relative)
{
    constexpr std::uint32_t kPiece = 16;
    constexpr std::uint32_t kPieces = 6;
    drawPicture(out, relative, kPieces * (kPiece + 1), kPiece + 1, true,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const std::uint32_t piece = x / (kPiece + 1);
                    const std::uint32_t px = x % (kPiece + 1);
                    if (y == 0 || px == kPiece)
                        return Rgba{1.0f, 0.0f, 1.0f, 1.0f};
                    const float u = (float(px) + 0.5f) / float(kPiece);
                    const float v = (float(y - 1) + 0.5f) / float(kPiece);
                    const bool on = piece % 2 == 1;
                    const bool pressed = piece == 2 || piece == 3;
                    const bool inactive = piece >= 4;
                    const float dim = inactive ? 0.5f : 1.0f;
                    if (u < 0.12f || v < 0.12f || u > 0.88f || v > 0.88f)
                        return Rgba{0.75f * dim, 0.75f * dim, 0.75f * dim, 1.0f};
                    // A tick from the lower left up to the right.
                    const bool tick =
                        on &&
                        ((u > 0.22f && u < 0.45f && std::fabs(v - (0.45f + (u - 0.22f))) < 0.09f) ||
                         (u >= 0.45f && u < 0.8f && std::fabs(v - (0.68f - (u - 0.45f) * 1.2f)) < 0.09f));
                    if (tick)
                        return Rgba{0.2f * dim, 0.85f * dim, 0.25f * dim, 1.0f};
                    const float face = pressed ? 0.35f : 0.15f;
                    return Rgba{face, face, face, 1.0f};
                });
}
/// A bitmap array: pieces of the sizes side by side in one band under a
/// separator row (magenta), each followed by a separator column; shade
/// paints piece i at (u, v) inside it.
template <typename Shade>
void drawBitmapArray(ContentOutput& out, const std::string& relative, const std::vector<Point2I>& sizes,
                     Shade shade)
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::vector<std::uint32_t> lefts;
    for (const Point2I& size : sizes)
    {
        lefts.push_back(width - 1);
        width += std::uint32_t(size.x) + 1;
        height = std::max(height, std::uint32_t(size.y) + 2);
    }
    drawPicture(out, relative, width, height, true,
                [&](float, float, std::uint32_t x, std::uint32_t y)
                {
                    for (std::size_t i = 0; i < sizes.size(); ++i)
                        if (x >= lefts[i] && x < lefts[i] + std::uint32_t(sizes[i].x) && y >= 1 &&
                            y < 1 + std::uint32_t(sizes[i].y))
                            return shade(i, (float(x - lefts[i]) + 0.5f) / float(sizes[i].x),
                                         (float(y - 1) + 0.5f) / float(sizes[i].y));
                    return Rgba{1.0f, 0.0f, 1.0f, 1.0f};
                });
}

/// The scroll bars: thirteen pieces (the up and down arrows, the thumb's
/// top, middle and bottom, the track; the same across; the corner), each in
/// its normal, highlighted and pressed state. Thumb pieces are 4 high.
void drawScrollSkin(ContentOutput& out, const std::string& relative)
{
    std::vector<Point2I> sizes;
    for (std::int32_t entry = 0; entry < 39; ++entry)
    {
        const std::int32_t piece = entry / 3;
        const bool thumb = piece == 2 || piece == 3 || piece == 4 || piece == 8 || piece == 9 || piece == 10;
        sizes.push_back(Point2I(16, thumb ? 4 : 16));
    }
    drawBitmapArray(
        out, relative, sizes,
        [](std::size_t entry, float u, float v)
        {
            const std::size_t piece = entry / 3;
            const float lift = 0.08f * float(entry % 3);
            const bool track = piece == 5 || piece == 11;
            const bool corner = piece == 12;
            if (track || corner)
                return Rgba{0.16f, 0.16f, 0.17f, 1.0f};
            const bool arrow = piece == 0 || piece == 1 || piece == 6 || piece == 7;
            if (arrow)
            {
                // A triangle pointing up, down, left or right.
                const float along = piece == 0 ? 1.0f - v : piece == 1 ? v : piece == 6 ? 1.0f - u : u;
                const float across = piece == 0 || piece == 1 ? u : v;
                if (along > 0.3f && along < 0.7f && std::fabs(across - 0.5f) < (along - 0.3f))
                    return Rgba{0.85f, 0.85f, 0.85f, 1.0f};
            }
            return Rgba{0.38f + lift, 0.38f + lift, 0.4f + lift, 1.0f};
        });
}
/// The tree view's lines and buttons: thirteen 16 x 20 pieces. 0-2 the
/// line into a leaf (first, last, middle of its siblings), 3-6 the button of
/// an open parent (a minus) and 7-10 of a closed one (a plus), each in the
/// four ways its line runs on, 11 an ancestor's line running past, 12 the
/// hover mark behind a button.
void drawTreeSkin(ContentOutput& out, const std::string& relative)
{
    const std::vector<Point2I> sizes(13, Point2I(16, 20));
    drawBitmapArray(out, relative, sizes,
                    [](std::size_t piece, float u, float v)
                    {
                        const Rgba line{0.55f, 0.55f, 0.6f, 1.0f};
                        const bool vertical = std::fabs(u - 0.5f) < 0.05f;
                        const bool across = std::fabs(v - 0.5f) < 0.04f && u > 0.5f;
                        if (piece == 12)
                            return Rgba{0.6f, 0.7f, 0.95f, 0.5f};
                        if (piece == 11)
                            return vertical ? line : kClear;
                        if (piece <= 2)
                        {
                            const bool up = piece != 0 || v > 0.5f;
                            const bool down = piece != 1 || v < 0.5f;
                            const bool stem = vertical && ((v < 0.5f && up) || (v >= 0.5f && down));
                            return stem || across ? line : kClear;
                        }
                        // A button: a box with a minus, or a plus when closed.
                        const bool open = piece <= 6;
                        const float du = std::fabs(u - 0.5f);
                        const float dv = std::fabs(v - 0.5f);
                        if (du < 0.28f && dv < 0.22f)
                        {
                            const bool rim = du > 0.2f || dv > 0.15f;
                            const bool minus = dv < 0.04f && du < 0.16f;
                            const bool bar = !open && du < 0.05f && dv < 0.13f;
                            if (rim || minus || bar)
                                return Rgba{0.85f, 0.85f, 0.9f, 1.0f};
                            return Rgba{0.3f, 0.3f, 0.34f, 1.0f};
                        }
                        const std::size_t way = (piece - 3) % 4;
                        const bool runsOn = way == 1 || way == 3;
                        const bool comesIn = way >= 2;
                        if (vertical && ((v < 0.5f && comesIn) || (v >= 0.5f && runsOn)))
                            return line;
                        return kClear;
                    });
}
/// The menu bar's check mark: one bitmap triplet (normal, highlighted,
/// inactive) of a 12 x 12 tick, for the row of the choice in force.
void drawMenuCheck(ContentOutput& out, const std::string& relative)
{
    const std::vector<Point2I> sizes(3, Point2I(12, 12));
    drawBitmapArray(out, relative, sizes,
                    [](std::size_t piece, float u, float v)
                    {
                        const bool tick = (u > 0.15f && u < 0.42f && std::fabs(v - (0.5f + (u - 0.15f))) < 0.1f) ||
                                          (u >= 0.42f && u < 0.88f && std::fabs(v - (0.77f - (u - 0.42f) * 1.3f)) < 0.1f);
                        if (!tick)
                            return kClear;
                        if (piece == 2)
                            return Rgba{0.5f, 0.5f, 0.5f, 1.0f};
                        return piece == 1 ? Rgba{1.0f, 1.0f, 1.0f, 1.0f} : Rgba{0.55f, 0.9f, 0.55f, 1.0f};
                    });
}
} // namespace

void makeEditorPictures(ContentOutput& out)
{
    drawMenuCheck(out, "tools/gui/images/menuCheck.png");
    drawTreeSkin(out, "tools/gui/images/treeView.png");
    drawScrollSkin(out, "tools/gui/images/scrollBar.png");
    drawHandle(out, "tools/worldEditor/images/DefaultHandle.png", Rgba{0.95f, 0.95f, 0.95f, 1.0f}, false);
    drawHandle(out, "tools/worldEditor/images/SelectHandle.png", Rgba{1.0f, 0.85f, 0.1f, 1.0f}, false);
    drawHandle(out, "tools/worldEditor/images/LockedHandle.png", Rgba{0.9f, 0.25f, 0.2f, 1.0f}, true);
    drawHandle(out, "tools/missionAreaEditor/images/DefaultHandle.png", Rgba{0.2f, 0.5f, 1.0f, 1.0f}, false);

    drawCheckBox(out, "tools/gui/images/checkBox.png");
    const Rgba light{0.95f, 0.95f, 0.9f, 1.0f};
    // A triangle pointing down: the row opens a list.
    drawButton(out, "tools/gui/images/arrowBtn", light,
               [](float u, float v)
               { return v > 0.35f && v < 0.7f && std::fabs(u - 0.5f) < (0.7f - v) * 0.9f; });
    // Four squares: the row opens the texture coordinate editor.
    drawButton(out, "tools/gui/images/uv-editor-btn", light,
               [](float u, float v) {
                   return std::fmod(u * 3.0f, 1.0f) > 0.3f && std::fmod(v * 3.0f, 1.0f) > 0.3f && u > 0.3f &&
                          v > 0.3f;
               });
    drawButton(out, "tools/gui/images/iconAdd", Rgba{0.3f, 0.85f, 0.3f, 1.0f},
               [](float u, float v)
               {
                   return (std::fabs(u - 0.5f) < 0.09f && std::fabs(v - 0.5f) < 0.3f) ||
                          (std::fabs(v - 0.5f) < 0.09f && std::fabs(u - 0.5f) < 0.3f);
               });
    drawButton(out, "tools/gui/images/iconDelete", Rgba{0.9f, 0.3f, 0.25f, 1.0f},
               [](float u, float v) {
                   return (std::fabs(u - v) < 0.1f || std::fabs(u + v - 1.0f) < 0.1f) &&
                          std::fabs(u - 0.5f) < 0.3f;
               });
    // A crate's outline: the row opens the shape preview.
    drawButton(out, "tools/worldEditor/images/toolbar/shape-editor", light,
               [](float u, float v)
               {
                   const bool box = u > 0.25f && u < 0.75f && v > 0.25f && v < 0.75f;
                   const bool inner = u > 0.33f && u < 0.67f && v > 0.33f && v < 0.67f;
                   return box && !inner;
               });
    // A brush over a swatch: the row opens the material's choice.
    drawButton(out, "tools/materialEditor/gui/change-material-btn", Rgba{0.95f, 0.7f, 0.3f, 1.0f},
               [](float u, float v)
               { return u > 0.25f && u < 0.75f && v > 0.25f && v < 0.75f && u + v < 1.2f; });
    // Three stacked layers: the row opens the layers of a terrain material.
    drawButton(out, "tools/gui/images/layers-btn", light,
               [](float u, float v)
               {
                   const float band = std::fmod(v * 4.0f, 1.0f);
                   return u > 0.25f && u < 0.75f && v > 0.2f && v < 0.8f && band < 0.5f;
               });
    // Grey squares, behind a picture that lets the backdrop through.
    drawPicture(out, "tools/gui/images/transp_grid.png", 32, 32, false,
                [](float, float, std::uint32_t x, std::uint32_t y)
                {
                    const float shade = ((x / 8) + (y / 8)) % 2 == 0 ? 0.75f : 0.5f;
                    return Rgba{shade, shade, shade, 1.0f};
                });
}
} // namespace contentgen
