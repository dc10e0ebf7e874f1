// The markup text control's layout: tag reading, line breaking around
// floating bitmaps, and the font and bitmap caches.
#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "console/console.h"
#include "core/resource.h"
#include "core/strings/unicode.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiControlProfile.h"

namespace
{
// Markup text becomes positioned lines, runs and bitmaps here. reflow() clears the old layout,
// sets up a base style from the profile and lets LayoutState::run() walk the text once. Plain
// stretches collect in pending; a line break, a tab or a tag that affects placement flushes them
// through fitRuns into lineRuns, and newLine turns those into a finished Line. Bitmaps are
// obstacles that narrow the following lines until the layout has passed their lower edge. Runs,
// styles and placed bitmaps hold pointers into the control's containers, so those must not
// relocate their elements.
GFXTexProfile gMLTextureProfile("GFXMLTextureProfile", GFXTexProfile::DiffuseMap,
                                GFXTexProfile::KeepSize | GFXTexProfile::Static);

// Height of the wall at the control's right edge. newLine also uses this exact value to recognise
// the wall and never remove it.
constexpr std::int32_t kSentinelHeight = 0x7FFFFF;

char mlLower(char16_t c)
{
    // Folds only A to Z; other characters keep their value.
    return (c >= u'A' && c <= u'Z') ? static_cast<char>(c - u'A' + 'a') : static_cast<char>(c);
}

bool mlFieldEnd(char16_t c)
{
    // The zero matters as much as the delimiters: it stops the unbounded scans at the terminator
    // of the text.
    return c == 0 || c == u'\n' || c == u':' || c == u'>';
}

// Letters count on from 10 beyond F as well, so z is 35, and other characters give 255. Callers
// get a number in every case, and colour() reduces the result modulo 256.
std::int32_t mlHexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    return 255;
}

/// A signed decimal from the start of the field, saturated to 32 bits.
std::int32_t mlNumber(const char16_t* at)
{
    // One sign is accepted in front of the digits. Reading stops at the first other character, so
    // "12px" gives 12, and a field without digits gives 0.
    bool negative = false;
    if (*at == u'-' || *at == u'+')
        negative = *at++ == u'-';
    long long value = 0;
    while (*at >= u'0' && *at <= u'9')
    {
        // Capping at each step keeps the next multiplication by ten inside 64 bits however many
        // digits follow. The cap lies above the 32-bit range, so the clamp below still turns it
        // into INT_MAX or INT_MIN.
        value = std::min<long long>(value * 10 + (*at++ - u'0'), 1LL << 32);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

/// A bitmap name may only name a file inside the mounted game folders:
/// relative, and with no ".." step out of them.
bool mlSafeBitmapName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    std::size_t start = 0;
    // Checks the name part by part, splitting at both kinds of slash. "a/../b" is refused for its
    // middle part, while "a..b" passes because only a whole part equal to ".." counts. The bound
    // includes size() so that an empty part after a final slash is still a valid position to
    // compare from.
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

// ---- Layout state ----------------------------------------------------------------

struct GuiMLTextCtrl::LayoutState
{
    struct Obstacle
    {
        std::int32_t x, y, width, height;
    };

    GuiMLTextCtrl& c;
    // Points into the control's mText, so the text must not change while a layout is running.
    const char16_t* text;
    std::uint32_t n;
    std::int32_t width;
    // The next character to read. It is also passed to newLine as the end of a line that received
    // no runs.
    std::uint32_t scan = 0;
    Style* style = nullptr;
    std::int32_t leftMargin = 0, rightMargin = 0;
    std::int32_t justify = 0;
    std::int32_t divValue = 0;
    std::int32_t height = 0;
    // An absolute x at which text is cut, with 0 meaning no clipping.
    std::int32_t clip = 0;
    std::int32_t x = 0;
    std::vector<std::int32_t> tabs;
    // Counts the tab characters met on the current line, not the stops actually used.
    std::uint32_t tabIndex = 0;
    Link* link = nullptr;
    // Runs read but not yet placed. They wait here because the wrapping of one run depends on what
    // is placed before it.
    std::vector<Run> pending;
    // Runs already placed on the line being built; their y stays open until newLine knows the
    // tallest one.
    std::vector<Run> lineRuns;
    std::uint32_t lineStart = 0;
    // Sorted by x, with the right edge's wall last. flushRuns reads the gaps between them from
    // left to right.
    std::vector<Obstacle> obstacles;

    explicit LayoutState(GuiMLTextCtrl& control)
        : c(control), text(control.mText.c_str()), n(static_cast<std::uint32_t>(control.mText.size())),
          width(control.getExtent().x)
    {
        rightMargin = width;
        // A wall with no width at the right edge closes the last gap, so the loops over gaps need
        // no special case for a line without bitmaps.
        obstacles.push_back({width, 0, 0, kSentinelHeight});
    }

    // ---- Matching ------------------------------------------------------------------

    bool keyword(std::uint32_t at, const char* word) const
    {
        // Only the text is folded to lower case, so the word must be given in lower case. A match
        // that would run past the end of the text fails.
        for (; *word; ++word, ++at)
            if (at >= n || mlLower(text[at]) != *word)
                return false;
        return true;
    }
    /// The index of the delimiter ending a non-empty field at `at`, or 0
    /// when the field is empty or ends elsewhere (a field never ends at 0).
    std::uint32_t field(std::uint32_t at, char16_t delimiter) const
    {
        std::uint32_t end = at;
        while (!mlFieldEnd(text[end]))
            ++end;
        return (end != at && text[end] == delimiter) ? end : 0;
    }
    bool colour(std::uint32_t at, std::uint32_t& end, ColorI& out) const
    {
        end = field(at, u'>');
        // Six digits give red, green and blue with alpha left at 255; eight set alpha too.
        if (!end || (end - at != 6 && end - at != 8))
            return false;
        std::uint8_t channels[4] = {0, 0, 0, 255};
        // Two digits make one channel: "c43c12" gives 12 * 16 + 4 = 196, then 60 and 18.
        for (std::uint32_t i = 0; i < (end - at) / 2; ++i)
            channels[i] = static_cast<std::uint8_t>(
                (16 * mlHexValue(text[at + 2 * i]) + mlHexValue(text[at + 2 * i + 1])) % 256);
        out = ColorI(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }

    Style* writableStyle()
    {
        // Runs keep a pointer to their style, so a style that a run already uses must not change.
        // A copy takes its place, with the same below pointer, so a later spop still returns to
        // the style under the matching spush. An unused style is edited directly, which lets
        // several tags in a row share one entry.
        if (style->used)
        {
            Style copy = *style;
            copy.used = false;
            c.mStyles.push_back(copy);
            style = &c.mStyles.back();
        }
        return style;
    }
    void pushStyle(FontEntry* font)
    {
        Style copy = *style;
        copy.used = false;
        // Links the copy to the current style; spop and the closing face tags walk back along this
        // chain.
        copy.below = style;
        if (font)
            copy.font = font;
        c.mStyles.push_back(copy);
        style = &c.mStyles.back();
    }
    bool faceHas(const char* part) const { return style->font->face.find(part) != std::string::npos; }

    // ---- Lines -----------------------------------------------------------------------

    void newLine(std::uint32_t end)
    {
        // Clipping lasts for one line at most.
        clip = 0;
        Line line;
        line.top = height;
        // The height of an empty line comes from the current font; a line with runs replaces it
        // below.
        line.height = static_cast<std::int32_t>(style->font->font->getHeight());
        line.divValue = divValue;
        line.textIndex = lineStart;
        line.length = end > lineStart ? end - lineStart : 0;
        lineStart = end;
        x = leftMargin;
        tabIndex = 0;
        if (!lineRuns.empty())
        {
            std::int32_t baseline = 0, descent = 0;
            // The line must hold the highest baseline and the deepest descent, which may come from
            // different runs. Baselines 12 and 20 with descents 3 and 5 make a line of 25.
            for (const Run& run : lineRuns)
            {
                baseline = std::max(baseline, run.baseline);
                descent = std::max(descent, run.descent);
            }
            line.height = baseline + descent;
            // With runs present, the line ends where its last run ends, not at the end passed in.
            // Wrapping closes lines while scan is already far ahead of the text that was placed.
            const std::uint32_t runsEnd = lineRuns.back().end();
            line.length = runsEnd > line.textIndex ? runsEnd - line.textIndex : 0;
            lineStart = runsEnd;
            // Puts all runs on one baseline. In the example above, the run with baseline 12 starts
            // 8 pixels below the one with baseline 20. Spacing is added before each line except
            // one at height 0.
            for (Run& run : lineRuns)
                run.y = height + baseline - run.baseline + (height != 0 ? c.mLineSpacing : 0);
            line.runs = std::move(lineRuns);
            lineRuns.clear();
        }
        // A line always moves the layout down, so that closing lines until
        // a bitmap expires ends even with a font of no height.
        const std::int32_t before = height;
        height = height + (height != 0 ? c.mLineSpacing : 0) + line.height;
        if (height <= before)
            height = before + 1;
        // A bitmap stops narrowing the text once its lower edge is at or above the new height.
        std::erase_if(obstacles, [this](const Obstacle& o)
                      { return o.height != kSentinelHeight && o.y + o.height <= height; });
        c.mMaxY = std::max(c.mMaxY, height);
        c.mLines.push_back(std::move(line));
    }

    void closeLinesPastBitmaps()
    {
        // One remaining obstacle is the right edge's wall. Without an active bitmap this closes no
        // line at all.
        while (obstacles.size() > 1)
            newLine(scan);
    }

    // ---- Runs ------------------------------------------------------------------------

    /// Places what fits of runs (taken from the front) in span pixels at x.
    void fitRuns(std::vector<Run>& runs, std::int32_t span)
    {
        // Works on one gap between obstacles. Without clipping, what does not fit stays in runs
        // for the next gap or line; with clipping, the excess is shortened or reduced to nothing
        // and still counts as placed.
        std::vector<Run> placed;
        std::vector<std::int32_t> blanks;
        std::int32_t used = 0;
        bool cut = false;
        std::ptrdiff_t lastWhole = -1;
        std::size_t next = 0;
        while (next < runs.size())
        {
            Run run = runs[next];
            GFont& font = *run.style->font->font;
            const std::int32_t remaining = std::max(0, span - used);
            std::uint32_t count = 0;
            bool partial = false;
            if (clip == 0)
            {
                count = font.findBreak(text + run.textIndex, run.length, remaining, true);
                if (count == 0)
                    break;
                // When something is already in the gap, a run that would break without a space at
                // the break waits whole for the next gap. As the first run it is split anyway,
                // since a word wider than the gap might otherwise never be placed.
                if (count < run.length && text[run.textIndex + count - 1] != u' ' && !placed.empty())
                    break;
                run.width = static_cast<std::int32_t>(font.measureTextTight(text + run.textIndex, count));
                partial = count < run.length;
            }
            else
            {
                count = font.findBreak(text + run.textIndex, run.length, remaining, false);
                if (count == 0)
                {
                    // Nothing fits any more. The run is kept with length 0, so it is used up here
                    // and not wrapped, and the cut is remembered so that an earlier run can show
                    // the dots.
                    cut = true;
                    run.width = 0;
                }
                else if (count == run.length)
                {
                    run.width = static_cast<std::int32_t>(font.measureTextTight(text + run.textIndex, count));
                    lastWhole = static_cast<std::ptrdiff_t>(placed.size());
                }
                else
                {
                    const std::int32_t dots = static_cast<std::int32_t>(font.measureTextTight(u"...", 3));
                    // Room for the dots is set aside first. With 40 pixels left and dots 9 wide,
                    // the text gets 31.
                    count = remaining > dots
                                ? font.findBreak(text + run.textIndex, run.length, remaining - dots, false)
                                : 0;
                    if (count == 0)
                    {
                        cut = true;
                        run.width = 0;
                    }
                    else
                    {
                        run.clipped = true;
                        run.width = remaining;
                        // This run carries the dots itself, so the correction after the loop must
                        // not add them to an earlier run.
                        lastWhole = -1;
                    }
                }
            }
            const std::uint32_t fullLength = run.length;
            run.length = count;
            placed.push_back(run);
            blanks.push_back(trailingBlank(run));
            used += run.width + blanks.back();
            if (clip == 0 && partial)
            {
                // The rest of the run starts the next span or line.
                runs[next].textIndex += count;
                runs[next].length = fullLength - count;
                break;
            }
            // Reached only when the run was used up, so next counts the runs to remove from the
            // front.
            ++next;
            if (used > span)
                break;
        }
        runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(next));

        // A cut fell exactly between two runs, so the last whole run gives up some of its end for
        // the dots. Its width stays as it was, because the dots fill the space that the removed
        // text leaves.
        if (cut && lastWhole >= 0)
        {
            Run& run = placed[static_cast<std::size_t>(lastWhole)];
            GFont& font = *run.style->font->font;
            const std::int32_t dots = static_cast<std::int32_t>(font.measureTextTight(u"...", 3));
            const std::uint32_t keep =
                run.width > dots ? font.findBreak(text + run.textIndex, run.length, run.width - dots, false)
                                 : 0;
            if (keep > 0)
            {
                run.length = keep;
                run.clipped = true;
                blanks[static_cast<std::size_t>(lastWhole)] = 0;
            }
        }
        // The blank ending the span's last run is no part of what is
        // justified; the others keep the runs after them apart.
        const std::int32_t unused = span - used + (blanks.empty() ? 0 : blanks.back());
        if (justify == 2 && unused > 0)
            x += unused / 2;
        else if (justify == 1 && unused > 0)
            x += unused;
        // x is left behind the last run and its blank, so the next flush on the same line carries
        // on from there.
        for (std::size_t i = 0; i < placed.size(); ++i)
        {
            placed[i].x = x;
            x += placed[i].width + blanks[i];
            lineRuns.push_back(placed[i]);
        }
    }

    /// What a run's tight width leaves out of the spaces ending it: a space
    /// has no ink, yet the text after it, in the next run, starts past its
    /// advance ("trains: <color>Sword" keeps its space).
    std::int32_t trailingBlank(const Run& run) const
    {
        // A clipped run ends in dots and an emptied one has no last character to look at, so
        // neither has a blank.
        if (run.clipped || run.length == 0 || text[run.end() - 1] != u' ')
            return 0;
        GFont& font = *run.style->font->font;
        const std::int32_t advance =
            static_cast<std::int32_t>(font.measureText(text + run.textIndex, run.length));
        return std::max(0, advance - run.width);
    }

    void flushRuns()
    {
        if (pending.empty())
            return;
        // Taking the runs out leaves pending empty for the text that follows, even when this call
        // gives up early.
        std::vector<Run> runs = std::move(pending);
        pending.clear();
        int emptyPasses = 0;
        for (;;)
        {
            bool placedAny = false;
            // Each obstacle ends the gap that reaches from x to its left edge. Those wholly left
            // of x are skipped, and one that covers x pushes x to its right edge.
            for (std::size_t i = 0; i < obstacles.size() && !runs.empty(); ++i)
            {
                const Obstacle o = obstacles[i];
                if (o.x + o.width <= x)
                    continue;
                if (x >= o.x)
                {
                    x = o.x + o.width;
                    continue;
                }
                std::int32_t end = std::min(o.x, rightMargin);
                if (clip != 0)
                    end = std::min(end, clip);
                // The right margin or the clip edge has been reached, so no gap further right can
                // help on this line.
                if (end <= x)
                    break;
                const std::size_t before = runs.size();
                const std::size_t lineBefore = lineRuns.size();
                fitRuns(runs, end - x);
                placedAny = placedAny || lineRuns.size() != lineBefore || runs.size() != before;
                // Text is left over, so the search goes on behind this obstacle. When everything
                // fitted, x stays behind the text instead.
                if (!runs.empty())
                    x = o.x + o.width;
            }
            if (runs.empty())
                return;
            // With no bitmap in the way, one empty pass may just mean that x started too far
            // right. A second one means the remaining runs do not fit between the margins either,
            // so they are dropped and the loop ends. While bitmaps remain, the new lines below
            // move past them.
            if (obstacles.size() == 1 && !placedAny && ++emptyPasses == 2)
                return;
            newLine(scan);
        }
    }

    void addRun(std::uint32_t start, std::uint32_t end)
    {
        // For margins that are not negative, a left margin at or beyond the right one leaves no
        // room, so the text is dropped here.
        if (static_cast<std::uint32_t>(leftMargin) >= static_cast<std::uint32_t>(rightMargin))
            return;
        Run run;
        run.textIndex = start;
        run.length = end - start;
        run.style = style;
        // From now on writableStyle() copies this style and no longer edits it. The run also takes
        // the current link, so opening or closing a link needs no flush.
        style->used = true;
        run.baseline = static_cast<std::int32_t>(style->font->font->getBaseline());
        run.descent = static_cast<std::int32_t>(style->font->font->getDescent());
        run.link = link;
        pending.push_back(run);
    }

    // ---- Bitmaps -----------------------------------------------------------------------

    void placeBitmap(BitmapEntry* bitmap, bool below)
    {
        const std::int32_t w = static_cast<std::int32_t>(bitmap->texture->getWidth());
        const std::int32_t h = static_cast<std::int32_t>(bitmap->texture->getHeight());
        // Wider than the space between the margins means that no later line could hold it either,
        // so the bitmap is left out.
        if (w > std::min(rightMargin, width) - leftMargin)
            return;
        if (below)
            closeLinesPastBitmaps();
        for (;;)
        {
            std::int32_t at = x;
            for (std::size_t i = 0; i < obstacles.size(); ++i)
            {
                const Obstacle o = obstacles[i];
                if (o.x > at)
                {
                    const std::int32_t gapEnd = std::min(o.x, rightMargin);
                    // For a gap from 100 to 300 and a bitmap 50 wide, spare is 150: the bitmap
                    // goes to 100 when aligned left, 250 when right and 175 when centred.
                    const std::int32_t spare = gapEnd - at - w;
                    if (spare >= 0)
                    {
                        const std::int32_t bx = justify == 1   ? gapEnd - w
                                                : justify == 2 ? at + spare / 2
                                                               : at;
                        // Inserting in front of the obstacle that closes the gap keeps the list
                        // sorted by x, as flushRuns needs.
                        obstacles.insert(obstacles.begin() + static_cast<std::ptrdiff_t>(i),
                                         {bx, height, w, h});
                        c.mPlaced.push_back({bx, height, w, h, bitmap});
                        // A bitmap may reach below the last line of text, and the control's height
                        // has to include it.
                        c.mMaxY = std::max(c.mMaxY, height + h);
                        return;
                    }
                }
                at = std::max(at, o.x + o.width);
            }
            // No gap was wide enough at this height. The new line resets x to the left margin and
            // may let a bitmap expire, which widens the gaps.
            newLine(scan);
        }
    }

    void setLeftMargin(std::int32_t value)
    {
        const std::int32_t old = leftMargin;
        // The unsigned comparison catches negative values together with those beyond the width,
        // and both become width - 1.
        leftMargin =
            static_cast<std::uint32_t>(value) >= static_cast<std::uint32_t>(width) ? width - 1 : value;
        // Moves x only if it stood at the old margin or is now left of the new one, so a tag in
        // the middle of a line leaves placed text alone.
        if (x == old || x < leftMargin)
            x = leftMargin;
    }
    void setRightMargin(std::int32_t value)
    {
        rightMargin = value;
        if (static_cast<std::uint32_t>(leftMargin) >= static_cast<std::uint32_t>(width))
            leftMargin = width;
        if (clip > rightMargin)
            clip = rightMargin;
    }
    std::int32_t percentOfWidth(std::int32_t percent) const
    {
        // Any percentage stands, a negative one too (the margins judge the
        // result); only a product past the 32-bit range is held at its end.
        const long long value = static_cast<long long>(percent) * width / 100;
        // The product is formed in 64 bits. For a width of 300, 50 percent gives 150 and -10
        // percent gives -30, which setLeftMargin then turns into 299.
        return static_cast<std::int32_t>(std::clamp<long long>(
            value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }

    // ---- Tags -------------------------------------------------------------------------

    /// Applies the well-formed tag whose body starts at `at` (after '<');
    /// the index after it, or 0 when the text there is no tag.
    std::uint32_t tag(std::uint32_t at);
    void run();
};

std::uint32_t GuiMLTextCtrl::LayoutState::tag(std::uint32_t at)
{
    std::uint32_t end = 0;
    if (keyword(at, "br>"))
    {
        flushRuns();
        // The line ends at the '<' of the tag, so the tag's own characters are not part of it.
        newLine(at - 1);
        divValue = 0;
        return at + 3;
    }
    if (keyword(at, "font:"))
    {
        const std::uint32_t nameEnd = field(at + 5, u':');
        if (!nameEnd || !(end = field(nameEnd + 1, u'>')))
            return 0;
        const std::int32_t size = mlNumber(text + nameEnd + 1);
        // A size outside 1 to 64 makes the whole tag invalid, so it appears as ordinary text. A
        // font that cannot be created is treated differently: the tag is consumed and the old font
        // stays.
        if (size < 1 || size > 64)
            return 0;
        const std::string face = GuiMLTextCtrl::utf8Of(text + at + 5, nameEnd - at - 5);
        if (FontEntry* font = c.allocFont(face.c_str(), face.size(), size))
            writableStyle()->font = font;
        return end + 1;
    }
    if (keyword(at, "tag:"))
    {
        if (!(end = field(at + 4, u'>')))
            return 0;
        const std::int32_t id = mlNumber(text + at + 4);
        // The first position stored for an id is kept. A duplicate only warns, and its tag is
        // still consumed.
        if (std::any_of(c.mTags.begin(), c.mTags.end(), [id](const ScrollTag& t) { return t.id == id; }))
            Con::warnLine("GuiMLTextCtrl - can't add duplicate line tags!");
        else
            c.mTags.push_back({id, height});
        return end + 1;
    }
    struct ColourTag
    {
        const char* word;
        ColorI Style::*member;
    };
    static const ColourTag kColourTags[] = {{"color:", &Style::color},
                                            {"shadowcolor:", &Style::shadowColor},
                                            {"linkcolor:", &Style::linkColor},
                                            {"linkcolorhl:", &Style::linkColorHL},
                                            {"linkcolorhover:", &Style::linkColorHover}};
    // The colon is part of each word, so "linkcolor:" cannot match the start of "linkcolorhl:" and
    // the order of the table does not matter.
    for (const ColourTag& colourTag : kColourTags)
        if (keyword(at, colourTag.word))
        {
            ColorI value;
            if (!colour(at + static_cast<std::uint32_t>(std::strlen(colourTag.word)), end, value))
                return 0;
            writableStyle()->*colourTag.member = value;
            return end + 1;
        }
    if (keyword(at, "shadow:"))
    {
        const std::uint32_t xEnd = field(at + 7, u':');
        if (!xEnd || !(end = field(xEnd + 1, u'>')))
            return 0;
        writableStyle()->shadowOffset = Point2I(mlNumber(text + at + 7), mlNumber(text + xEnd + 1));
        return end + 1;
    }
    if (keyword(at, "bitmap"))
    {
        std::uint32_t nameAt = at + 6;
        // "bitmapk:" is the variant that first closes lines until the earlier bitmaps are passed.
        const bool below = mlLower(text[nameAt]) == 'k';
        if (below)
            ++nameAt;
        if (text[nameAt] != u':')
            return 0;
        end = ++nameAt;
        while (text[end] != 0 && text[end] != u'>' && text[end] != u':' && text[end] != u'\n')
            ++end;
        if (end == nameAt || text[end] != u'>')
            return 0;
        // Text read so far must be placed first, because the bitmap is set relative to x and the
        // current height.
        flushRuns();
        const std::string name = GuiMLTextCtrl::utf8Of(text + nameAt, end - nameAt);
        if (BitmapEntry* bitmap = c.allocBitmap(name.c_str(), name.size()))
            placeBitmap(bitmap, below);
        return end + 1;
    }
    if (keyword(at, "spush>"))
    {
        pushStyle(nullptr);
        return at + 6;
    }
    if (keyword(at, "spop>"))
    {
        // With nothing below, the tag is consumed and the style stays.
        if (style->below)
            style = style->below;
        return at + 5;
    }
    if (keyword(at, "sbreak>"))
    {
        flushRuns();
        closeLinesPastBitmaps();
        return at + 7;
    }
    // The position in this table is the value stored in justify: 0 left, 1 right, 2 centre.
    // fitRuns and placeBitmap test for 1 and 2, so the order is fixed.
    static const char* const kJustify[] = {"just:left>", "just:right>", "just:center>"};
    for (std::int32_t j = 0; j < 3; ++j)
        if (keyword(at, kJustify[j]))
        {
            // Waiting text still belongs to the old alignment and must be placed before it
            // changes.
            flushRuns();
            justify = j;
            return at + static_cast<std::uint32_t>(std::strlen(kJustify[j]));
        }
    if (keyword(at, "strikethrough>"))
    {
        flushRuns();
        // No tag switches this off directly, and later styles copy it; it ends when the style
        // returns to a lower one without it.
        writableStyle()->strikethrough = true;
        return at + 14;
    }
    struct FaceTag
    {
        const char* open;
        const char* close;
        const char* part;
    };
    static const FaceTag kFaceTags[] = {{"b>", "/b>", " bold"}, {"i>", "/i>", " italic"}};
    for (const FaceTag& faceTag : kFaceTags)
    {
        if (keyword(at, faceTag.open))
        {
            if (!faceHas(faceTag.part))
            {
                // The style is expressed through the face name: "Arial" becomes "Arial bold", and
                // an italic tag inside it asks for "Arial bold italic". At most 63 characters of
                // the old name are kept.
                const std::string face = (style->font->face.substr(0, 63) + faceTag.part);
                if (FontEntry* font = c.allocFont(face.c_str(), face.size(), style->font->size))
                    pushStyle(font);
            }
            return at + static_cast<std::uint32_t>(std::strlen(faceTag.open));
        }
        if (keyword(at, faceTag.close))
        {
            if (faceHas(faceTag.part) && style->below)
            {
                style = style->below;
                // An spush inside the bold part leaves more than one bold style on the chain, so
                // this goes down until the face no longer has the part.
                while (faceHas(faceTag.part) && style->below)
                    style = style->below;
            }
            return at + static_cast<std::uint32_t>(std::strlen(faceTag.close));
        }
    }
    if (keyword(at, "a:"))
    {
        end = at + 2;
        while (text[end] != 0 && text[end] != u'\n' && text[end] != u'>')
            ++end;
        if (end == at + 2 || text[end] != u'>')
            return 0;
        Link newLink;
        // The link stores where its target stands in the text, not a copy of it, so it is valid
        // only for the text that was laid out.
        newLink.textIndex = at + 2;
        newLink.length = end - at - 2;
        static const char kGame[] = "gamelink";
        newLink.gameLink = keyword(at + 2, kGame);
        c.mLinks.push_back(newLink);
        // Later runs receive this pointer until the closing tag or another link replaces it,
        // across line breaks too.
        link = &c.mLinks.back();
        return end + 1;
    }
    if (keyword(at, "/a>"))
    {
        link = nullptr;
        return at + 3;
    }
    struct MarginTag
    {
        const char* word;
        bool percent;
        bool left;
    };
    static const MarginTag kMargins[] = {{"lmargin%:", true, true},
                                         {"lmargin:", false, true},
                                         {"rmargin%:", true, false},
                                         {"rmargin:", false, false}};
    for (const MarginTag& margin : kMargins)
        if (keyword(at, margin.word))
        {
            const std::uint32_t valueAt = at + static_cast<std::uint32_t>(std::strlen(margin.word));
            if (!(end = field(valueAt, u'>')))
                return 0;
            // Waiting text is placed with the old margins before they change.
            flushRuns();
            std::int32_t value = mlNumber(text + valueAt);
            if (margin.percent)
                value = percentOfWidth(value);
            if (margin.left)
                setLeftMargin(value);
            else
                setRightMargin(value);
            return end + 1;
        }
    if (keyword(at, "clip:"))
    {
        if (!(end = field(at + 5, u'>')))
            return 0;
        flushRuns();
        const std::int32_t w = mlNumber(text + at + 5);
        // The width becomes an absolute edge, held at the right margin: at x 40 a clip of 100 ends
        // at 140, or at 120 if the margin is there.
        clip =
            w == 0
                ? 0
                : static_cast<std::int32_t>(std::min<long long>(static_cast<long long>(x) + w, rightMargin));
        return end + 1;
    }
    if (keyword(at, "/clip>"))
    {
        flushRuns();
        clip = 0;
        return at + 6;
    }
    if (keyword(at, "div:"))
    {
        if (!(end = field(at + 4, u'>')))
            return 0;
        // Applies to each line closed from here on. Wrapped lines keep it, while a newline or br
        // resets it to 0.
        divValue = mlNumber(text + at + 4);
        return end + 1;
    }
    if (keyword(at, "tab:"))
    {
        // The whole tag must close with '>' before the line or text ends.
        std::uint32_t close = at + 4;
        while (text[close] != 0 && text[close] != u'\n' && text[close] != u'>')
            ++close;
        if (text[close] != u'>' || close == at + 4)
            return 0;
        tabs.clear();
        std::uint32_t item = at + 4;
        for (;;)
        {
            std::uint32_t itemEnd = item;
            while (!mlFieldEnd(text[itemEnd]) && text[itemEnd] != u',')
                ++itemEnd;
            // "tab:100,200>" gives the stops 100 and 200. They replace the earlier list and hold
            // until another tab tag.
            tabs.push_back(itemEnd == item ? 0 : mlNumber(text + item));
            if (itemEnd == item || text[itemEnd] != u',')
                return itemEnd + 1;
            item = itemEnd + 1;
        }
    }
    return 0;
}

void GuiMLTextCtrl::LayoutState::run()
{
    while (scan < n)
    {
        const char16_t ch = text[scan];
        if (ch == u'\n')
        {
            ++scan;
            flushRuns();
            // The line ends before the newline character itself.
            newLine(scan - 1);
            divValue = 0;
            continue;
        }
        if (ch == u'\t')
        {
            ++scan;
            flushRuns();
            if (!tabs.empty())
            {
                // A stop only moves x to the right. With stops at 100 and 200 and x at 120, the
                // first tab has no effect and the second goes to 200. Without any stops a tab adds
                // no space.
                if (tabIndex < tabs.size() && x < tabs[tabIndex])
                    x = tabs[tabIndex];
                ++tabIndex;
            }
            continue;
        }
        if (ch == u'<' && c.mProcessTags)
            if (const std::uint32_t next = tag(scan + 1))
            {
                scan = next;
                continue;
            }
        // Steps over the first character before looking for the next special one. A '<' that
        // opened no valid tag is thus shown as text and cannot stop the scan at the same place
        // again.
        const std::uint32_t start = scan++;
        while (scan < n && text[scan] != u'<' && text[scan] != u'\t' && text[scan] != u'\n')
            ++scan;
        addRun(start, scan);
    }
    flushRuns();
    // The last line is closed even when the text is empty or ends in a newline, so a finished
    // layout has at least one line.
    newLine(n);
}

// ---- The control's side ---------------------------------------------------------------

void GuiMLTextCtrl::forgetLayout()
{
    mStyles.clear();
    mLinks.clear();
    mLines.clear();
    mPlaced.clear();
    mTags.clear();
    // Both point into mLinks, which has just been emptied.
    mPressedLink = nullptr;
    mHoveredLink = nullptr;
    mMaxY = 0;
}

void GuiMLTextCtrl::reflow()
{
    // Cleared before the early returns as well: without a profile or a font the layout stays empty
    // until something marks it dirty again.
    mDirty = false;
    forgetLayout();
    if (!mProfile)
        return;
    FontEntry* font =
        allocFont(mProfile->mFontType.c_str(), std::strlen(mProfile->mFontType.c_str()), mProfile->mFontSize);
    if (!font)
        return;
    Style bottom;
    bottom.color = mProfile->mFontColors[0];
    bottom.shadowColor = mProfile->mFontColors[0];
    bottom.linkColor = mProfile->mFontColors[4];
    bottom.linkColorHL = mProfile->mFontColors[5];
    bottom.linkColorHover = mProfile->mFontColors[6];
    bottom.font = font;
    mStyles.push_back(bottom);

    LayoutState state(*this);
    // LayoutState starts without a style, and reading the text uses it at once, so this has to
    // come before run().
    state.style = &mStyles.back();
    state.run();

    // These follow the layout because they depend on its final height and lines.
    setHeight(mMaxY);
    onResize(getExtent().x, mMaxY);
    keepCursorVisible();
}

GuiMLTextCtrl::FontEntry* GuiMLTextCtrl::allocFont(const char* face, std::size_t faceLength,
                                                   std::int32_t size)
{
    const std::string name(face ? face : "", face ? faceLength : 0);
    // An entry is reused only for the same size and exactly the same name. Failed attempts are not
    // stored, so they are tried again next time.
    for (FontEntry& entry : mFonts)
        if (entry.size == size && entry.face == name)
            return &entry;
    if (size <= 0)
        return nullptr;
    Resource<GFont> font = GFont::create(name.c_str(), static_cast<std::uint32_t>(size));
    if (font.isNull())
        return nullptr;
    mFonts.push_back({name, size, font});
    return &mFonts.back();
}

GuiMLTextCtrl::BitmapEntry* GuiMLTextCtrl::allocBitmap(const char* name, std::size_t nameLength)
{
    const std::string whole(name ? name : "", name ? nameLength : 0);
    for (BitmapEntry& entry : mBitmapCache)
        if (entry.name == whole)
            return &entry;
    BitmapEntry entry;
    entry.name = whole;
    // The name is checked before any file is opened, and only a texture that loaded enters the
    // cache.
    if (!mlSafeBitmapName(whole) ||
        !entry.texture.setFromFile(String(whole.c_str()), &gMLTextureProfile, "GuiMLTextCtrl::allocBitmap") ||
        entry.texture.isNull())
        return nullptr;
    mBitmapCache.push_back(std::move(entry));
    return &mBitmapCache.back();
}

void GuiMLTextCtrl::releaseResources()
{
    // The layout goes first, since its styles and placed bitmaps point into the two caches cleared
    // next. Marking it dirty makes the next use build both again.
    forgetLayout();
    mFonts.clear();
    mBitmapCache.clear();
    mDirty = true;
}
