// The chat view: attachment, per-line layout (matches, wrapping, runs),
// drawing, hit testing and clicks, and its script face.
#include "gui/game/guiMessageVectorCtrl.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/strings/unicode.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kChatDoc = "A chat HUD control that displays messages from a MessageVector.";

// Ends a match at white space or at the end of the text. The terminator has to be in the list:
// findMatches scans without a length check and relies on it to stop.
bool isMatchEnd(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\n';
}

// The UTF-16 form of a UTF-8 text and, for every byte, the unit of the
// character it belongs to (plus one entry for the terminator).
struct ChatWideText
{
    // One unit is stored for each decoded character, so an index into this text counts characters
    // as the decoder sees them.
    std::u16string text;
    // Translates the byte positions found by findMatches into unit positions. For a, a two-byte é,
    // a space and b the entries are 0, 1, 1, 2, 3, and 4 for the terminator.
    std::vector<std::int32_t> unitOfByte;

    explicit ChatWideText(const char* utf8)
    {
        const std::size_t bytes = std::strlen(utf8);
        unitOfByte.resize(bytes + 1);
        for (std::size_t at = 0; at < bytes;)
        {
            std::uint32_t length = 1;
            const std::uint32_t code = decodeUtf8Char(utf8 + at, &length);
            // Forces progress: a decoder reporting a length of 0 would otherwise keep the loop on
            // the same byte forever.
            length = std::max<std::uint32_t>(length, 1);
            // Every byte of the character gets the same unit. The test against bytes stops a
            // sequence cut short at the end of the text from writing past the vector.
            for (std::size_t k = at; k < at + length && k < bytes; ++k)
                unitOfByte[k] = static_cast<std::int32_t>(text.size());
            text.push_back(toUtf16Unit(code));
            at += length;
        }
        unitOfByte[bytes] = static_cast<std::int32_t>(text.size());
    }
};
} // namespace

ConcreteClassRep<GuiMessageVectorCtrl> GuiMessageVectorCtrl::sClassRep("GuiMessageVectorCtrl",
                                                                       "TypeGuiMessageVectorCtrl",
                                                                       &GuiControl::sClassRep, "Gui Game",
                                                                       kChatDoc);
std::int32_t TypeGuiMessageVectorCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiMessageVectorCtrl> gTypeGuiMessageVectorCtrlRef(&TypeGuiMessageVectorCtrlRef,
                                                                               "TypeGuiMessageVectorCtrlRef");

const EngineTypeInfo* GuiMessageVectorCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMessageVectorCtrl, _Private::_ConcreteClassBase<GuiMessageVectorCtrl>>>
        sType("GuiMessageVectorCtrl", &EngineExportScope::root(), kChatDoc, GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiMessageVectorCtrl::getType() const
{
    return staticGetType();
}

void GuiMessageVectorCtrl::registerFields()
{
    using C = GuiMessageVectorCtrl;
    addTypedField("lineSpacing", TypeS32, fieldOffset(&C::mLineSpacing));
    addTypedField("lineContinuedIndex", TypeS32, fieldOffset(&C::mLineContinuedIndex));
    // Registered as an array of MaxMatches elements, the same count that findMatches walks
    // through.
    addTypedField("allowedMatches", TypeString, fieldOffset(&C::mAllowedMatches), MaxMatches);
    addTypedField("matchColor", TypeColorI, fieldOffset(&C::mMatchColor));
    addTypedField("maxColorIndex", TypeS32, fieldOffset(&C::mMaxColorIndex));
    Parent::registerFields();
}

GuiMessageVectorCtrl::GuiMessageVectorCtrl()
{
    for (InternedString& pattern : mAllowedMatches)
        pattern = StringTable::get().insert("");
}

GuiMessageVectorCtrl::~GuiMessageVectorCtrl()
{
    // A control destroyed while attached (never put to sleep) must not stay
    // a spectator of a vector that outlives it.
    if (mVector && mVector->isSpectator(this))
        mVector->unregisterSpectator(this);
}

// The row pitch used by layout height, drawing and hit testing alike. Without a font it is the
// line spacing alone, so it can be zero; hitTestMatch checks for that before dividing by it.
std::int32_t GuiMessageVectorCtrl::getRowHeight() const
{
    const std::int32_t font =
        mProfile && !mProfile->mFont.isNull() ? static_cast<std::int32_t>(mProfile->mFont->getHeight()) : 0;
    return font + mLineSpacing;
}

void GuiMessageVectorCtrl::getScrollStep(std::int32_t& rowHeight, std::int32_t& columnWidth)
{
    rowHeight = getRowHeight();
    columnWidth = 30;
}

// ---- Attachment --------------------------------------------------------------------------

bool GuiMessageVectorCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The control does not wake without a font, since wrapping, drawing and hit testing all
    // measure text with it.
    return mProfile && !mProfile->mFont.isNull();
}

void GuiMessageVectorCtrl::onSleep()
{
    // Tested first because detach() warns when nothing is attached, and sleeping without a vector
    // is an ordinary case.
    if (mVector)
        detach();
    Parent::onSleep();
}

void GuiMessageVectorCtrl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    // The parent call comes first so that the control has its new width before the lines are
    // wrapped again.
    Parent::onParentResized(oldParentRect, newParentRect);
    // Wrapping depends on the width, so a resize drops the layout and attaches afresh. The pointer
    // is kept in a local because detach() clears mVector.
    if (MessageVector* vector = mVector)
    {
        detach();
        (void)attach(vector);
    }
}

// Only registers the control. The layout is filled solely by LineAdded notices, through
// onLineAdded. It fails while the control is asleep or when the vector is null, and replaces an
// earlier attachment with a warning.
bool GuiMessageVectorCtrl::attach(MessageVector* vector)
{
    if (!isAwake() || !vector)
        return false;
    if (mVector)
    {
        Con::warnLine("GuiMessageVectorCtrl::attach: overriding attachment");
        detach();
    }
    // Set before registering: onLineAdded ignores notices while mVector is null, so lines reported
    // during the registration itself would be lost.
    mVector = vector;
    mVector->registerSpectator(&GuiMessageVectorCtrl::spectatorNotice, this);
    return true;
}

void GuiMessageVectorCtrl::detach()
{
    if (!mVector)
    {
        Con::warnLine("GuiMessageVectorCtrl::detach: not attached!");
        return;
    }
    MessageVector* vector = mVector;
    // Unregistered while mVector is still set, so notices sent during this call find the control
    // in its attached state.
    vector->unregisterSpectator(this);
    mVector = nullptr;
    // Whatever the vector failed to report is dropped with the attachment.
    mLines.clear();
    // With no lines left the row count becomes 0, and fitHeight then shrinks the control to the
    // height of a single row.
    renumber();
    fitHeight();
}

// The static entry point given to the vector. user is the control that attach passed in, so the
// cast back is valid as long as the control unregisters before it dies, which detach and the
// destructor see to.
void GuiMessageVectorCtrl::spectatorNotice(void* user, std::uint32_t kind, std::uint32_t index)
{
    auto* self = static_cast<GuiMessageVectorCtrl*>(user);
    switch (kind)
    {
    case MessageVector::LineAdded:
        self->onLineAdded(index);
        break;
    case MessageVector::LineRemoved:
        self->onLineRemoved(index);
        break;
    case MessageVector::VectorDestroyed:
        self->onVectorDestroyed();
        break;
    default:
        break;
    }
}

// ---- Layout ------------------------------------------------------------------------------

void GuiMessageVectorCtrl::renumber()
{
    // Recomputes each line's first row as a running sum. Lines that wrap into 1, 3 and 2 rows
    // start at rows 0, 1 and 4, and the total is 6. It must run after every change to mLines,
    // because hitTestMatch finds lines by firstRow.
    std::uint32_t rows = 0;
    for (LineLayout& line : mLines)
    {
        line.firstRow = rows;
        rows += static_cast<std::uint32_t>(line.wraps.size());
    }
    mRowCount = rows;
}

void GuiMessageVectorCtrl::fitHeight()
{
    // Multiplied in 64 bits and capped at INT_MAX, so a very long chat cannot overflow the extent.
    // At least one row is counted, so an empty view keeps a row's height.
    const std::int64_t height = std::int64_t{getRowHeight()} * std::max<std::uint32_t>(mRowCount, 1);
    (void)setExtent(
        Point2I(getExtent().x, static_cast<std::int32_t>(std::min<std::int64_t>(height, INT_MAX))));
}

// Lays out one new line and inserts it at its index. The steps depend on each other: matches are
// found in bytes, converted to units, the text is wrapped, and only then are the rows cut into
// runs.
void GuiMessageVectorCtrl::onLineAdded(std::uint32_t index)
{
    // An index equal to mLines.size() is valid and appends. A larger one would leave a gap, and
    // one the vector does not have would have no text to lay out.
    if (!mVector || index > mLines.size() || index >= mVector->getNumLines())
        return;
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    // Taken before the control grows, since afterwards the old bottom would no longer count as the
    // bottom. A child at y -200 with height 500 ends at 300, which is at the bottom of a content
    // area from 0 to 300.
    const bool atBottom = scroll && scroll->getChildBoundsPos().y + scroll->getChildBoundsSize().y <=
                                        scroll->getContentPos().y + scroll->getContentSize().y;
    const char* text = mVector->getLineText(index);
    LineLayout layout;
    findMatches(text, layout);
    const ChatWideText wide(text);
    for (MatchSpan& match : layout.matches)
    {
        match.first = wide.unitOfByte[static_cast<std::size_t>(match.firstByte)];
        // The last position is inclusive. If the match ends in a character of several bytes, its
        // last byte still maps to that character's unit.
        match.last = wide.unitOfByte[static_cast<std::size_t>(match.lastByte)];
    }
    wrapLine(wide.text, layout);
    splitRuns(layout);
    mLines.insert(mLines.begin() + index, std::move(layout));
    renumber();
    fitHeight();
    // Follows new messages only if the end was in view before, so a user who has scrolled up to
    // read is not pulled down. The horizontal position is set to 0 as well.
    if (atBottom)
        scroll->setScrollPosition(0, INT_MAX);
}

void GuiMessageVectorCtrl::onLineRemoved(std::uint32_t index)
{
    if (index >= mLines.size())
        return;
    // Later lines move down one index, which keeps mLines parallel to the vector; renumber() then
    // corrects their first rows.
    mLines.erase(mLines.begin() + index);
    renumber();
    fitHeight();
}

void GuiMessageVectorCtrl::onVectorDestroyed()
{
    // Cleared without unregistering, because the vector is going away. It also keeps onSleep and
    // the destructor from using the dead pointer later.
    mVector = nullptr;
    mLines.clear();
    renumber();
    (void)setExtent(Point2I(getExtent().x, getRowHeight()));
}

// Collects matches from left to right without overlap. With the pattern "cmd:", the text "try
// CMD:go now" gives firstByte 4 and lastByte 9, and the search resumes at byte 10. The lower-cased
// copy makes capitals in the text match.
void GuiMessageVectorCtrl::findMatches(const char* text, LineLayout& layout) const
{
    // Patterns are used as stored: only the text is lower-cased, byte by
    // byte, so byte positions stay those of the original.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::size_t at = 0;
    while (at < lower.size())
    {
        std::size_t best = std::string::npos;
        std::int32_t bestPattern = -1;
        for (std::uint32_t p = 0; p < MaxMatches; ++p)
        {
            const char* pattern = mAllowedMatches[p] ? mAllowedMatches[p].c_str() : "";
            // An empty pattern would be found at every position, so unused slots are passed over.
            if (!*pattern)
                continue;
            const std::size_t found = lower.find(pattern, at);
            // The earliest hit wins. The comparison is strict, so when two patterns start at the
            // same byte the one in the lower slot is kept.
            if (found != std::string::npos && (best == std::string::npos || found < best))
            {
                best = found;
                bestPattern = static_cast<std::int32_t>(p);
            }
        }
        if (best == std::string::npos)
            break;
        // The pattern only fixes where a match starts; it runs on to the next match end. A match
        // therefore has at least one byte, and at always moves forward.
        std::size_t end = best + 1;
        while (!isMatchEnd(lower[end]))
            ++end;
        MatchSpan span;
        span.pattern = bestPattern;
        span.firstByte = static_cast<std::int32_t>(best);
        span.lastByte = static_cast<std::int32_t>(end - 1);
        layout.matches.push_back(span);
        at = end;
    }
}

// Splits the text into rows, first at newlines and then by width. Both ends of a span are
// inclusive, and the final one ends on the terminator: "ab\ncd" gives 0 to 1 and 3 to 5. Each span
// later becomes one screen row.
void GuiMessageVectorCtrl::wrapLine(const std::u16string& text, LineLayout& layout)
{
    const auto count = static_cast<std::int32_t>(text.size());
    std::vector<WrapSpan>& spans = layout.wraps;
    std::int32_t start = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (text[static_cast<std::size_t>(i)] == u'\n')
        {
            // The newline itself belongs to no span. An empty line gives a span whose last lies
            // before its first, which drawing and hit testing recognise as having nothing to show.
            spans.push_back(WrapSpan{start, i - 1});
            start = i + 1;
        }
    spans.push_back(WrapSpan{start, count});
    // Without a font nothing can be measured, so only the newline breaks are kept.
    if (!mProfile || mProfile->mFont.isNull())
        return;
    GFont& font = *mProfile->mFont;

    // Per unit: its advance and what it adds instead when it ends a measured
    // run (its glyph width); the terminator adds nothing. With prefix sums
    // every width below is the font's measure, found in one pass per row.
    std::vector<std::int64_t> advanceBefore(static_cast<std::size_t>(count) + 2, 0);
    std::vector<std::int64_t> lastWidth(static_cast<std::size_t>(count) + 1, 0);
    for (std::int32_t i = 0; i < count; ++i)
    {
        const char16_t* unit = text.data() + i;
        const std::int64_t advance = *unit == u'\n' ? 0 : font.measureText(unit, 1);
        advanceBefore[static_cast<std::size_t>(i) + 1] = advanceBefore[static_cast<std::size_t>(i)] + advance;
        lastWidth[static_cast<std::size_t>(i)] = *unit == u'\n' ? 0 : font.measureTextTight(unit, 1);
    }
    advanceBefore[static_cast<std::size_t>(count) + 1] = advanceBefore[static_cast<std::size_t>(count)];
    // Width of units first..first+n-1, the last counted by its glyph width.
    const auto widthOf = [&](std::int32_t first, std::int32_t n)
    {
        const std::int32_t last = first + n - 1;
        // With advances of 10 and glyph widths of 8, three units measure 10 + 10 + 8 = 28.
        return advanceBefore[static_cast<std::size_t>(last)] -
               advanceBefore[static_cast<std::size_t>(first)] + lastWidth[static_cast<std::size_t>(last)];
    };

    // Limits compare as unsigned: a control narrower than the indent never
    // wraps its continuation rows.
    std::uint32_t limit = static_cast<std::uint32_t>(getExtent().x);
    // The size is read again on each pass because the loop inserts into the vector: the remainder
    // of a split row becomes the next span and is wrapped in its turn.
    for (std::size_t s = 0; s < spans.size(); ++s)
    {
        // A copy, because the insert below may reallocate the vector and leave a reference
        // dangling.
        const WrapSpan span = spans[s];
        // A span of a single unit is never split, however narrow the control is.
        if (span.first < span.last)
        {
            const std::int32_t units = span.last - span.first + 1;
            if (widthOf(span.first, units) > static_cast<std::int64_t>(limit))
            {
                std::int32_t n = 1;
                while (n < units && widthOf(span.first, n) <= static_cast<std::int64_t>(limit))
                    ++n;
                // n is the first count that is too wide, so n - 1 units fit and the last of them
                // has offset n - 2. The floor of 0 keeps at least one unit on the row, without
                // which the loop would never finish.
                const std::int32_t fits = std::max(n - 2, 0);
                std::int32_t end = fits;
                // Searches back for a space or tab and breaks after it, so the blank stays on the
                // upper row. For "hello world" at 10 per unit and a limit of 80, n is 9 and fits
                // is 7; the space is at 5, giving rows 0 to 5 and 6 to 11. With no blank the word
                // is cut at fits.
                for (std::int32_t k = fits; k >= 0; --k)
                {
                    const char16_t c = text[static_cast<std::size_t>(span.first + k)];
                    if (c == u' ' || c == u'\t')
                    {
                        end = k;
                        break;
                    }
                }
                spans[s].last = span.first + end;
                spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(s) + 1,
                             WrapSpan{span.first + end + 1, span.last});
            }
        }
        // Only the line's very first row has the full width. Rows after it, whether from wrapping
        // or from a newline, are drawn indented by mLineContinuedIndex and lose that much room.
        if (s == 0)
            limit = static_cast<std::uint32_t>(getExtent().x - mLineContinuedIndex);
    }
}

// Cuts each row into plain runs (match -1) and match runs, which carry an index into
// layout.matches. It makes one entry in rows per wrap span, so the row counts from renumber() also
// hold for rows.
void GuiMessageVectorCtrl::splitRuns(LineLayout& layout)
{
    layout.rows.clear();
    for (const WrapSpan& span : layout.wraps)
    {
        std::vector<RowRun> row{RowRun{-1, span.first, span.last}};
        for (std::size_t r = 0; r < row.size() && !layout.matches.empty(); ++r)
        {
            // Copied because the row is erased from and inserted into below.
            const RowRun run = row[r];
            std::int32_t hit = -1;
            // Matches are in ascending order, so the first overlap is the leftmost one and the
            // plain piece before it cannot hold another.
            for (std::size_t m = 0; m < layout.matches.size(); ++m)
                if (run.first <= layout.matches[m].last && layout.matches[m].first <= run.last)
                {
                    hit = static_cast<std::int32_t>(m);
                    break;
                }
            if (hit < 0 || run.match >= 0)
                continue;
            const MatchSpan& match = layout.matches[static_cast<std::size_t>(hit)];
            std::vector<RowRun> pieces;
            // A row of 0 to 14 with a match at 4 to 9 becomes plain 0 to 3, match 4 to 9 and plain
            // 10 to 14. A match wrapped over two rows is clipped to each, and both parts keep the
            // same index, so either one stands for the whole match.
            if (run.first < match.first)
            {
                pieces.push_back(RowRun{-1, run.first, match.first - 1});
                if (match.last < run.last)
                {
                    pieces.push_back(RowRun{hit, match.first, match.last});
                    pieces.push_back(RowRun{-1, match.last + 1, run.last});
                }
                else
                    pieces.push_back(RowRun{hit, match.first, run.last});
            }
            else if (match.last < run.last)
            {
                pieces.push_back(RowRun{hit, run.first, match.last});
                pieces.push_back(RowRun{-1, match.last + 1, run.last});
            }
            else
                pieces.push_back(RowRun{hit, run.first, run.last});
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(r));
            // The pieces take the run's place and the loop goes on to the next one. Match runs are
            // skipped there, and a plain tail is searched for further matches.
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(r), pieces.begin(), pieces.end());
        }
        layout.rows.push_back(std::move(row));
    }
}

// ---- Drawing -----------------------------------------------------------------------------

void GuiMessageVectorCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    Parent::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!mVector || !draw || !mProfile || mProfile->mFont.isNull())
        return;
    GFont* font = mProfile->mFont;
    const ColorI fontColor = mProfile->mFontColors[0];
    const std::int32_t rowHeight = getRowHeight();
    const auto fontHeight = static_cast<std::int32_t>(font->getHeight());
    const std::int32_t top = updateRect.point.y;
    const std::int32_t bottom = updateRect.point.y + updateRect.extent.y;
    // Carried from run to run and across lines, because drawing text may change the modulation
    // colour and the following plain run has to go on with it.
    ColorI current = fontColor;
    std::int64_t rowIndex = 0;
    // The smaller of the two counts, so that neither the layout nor the vector is read past its
    // end if they differ.
    const std::uint32_t lines =
        std::min<std::uint32_t>(mVector->getNumLines(), static_cast<std::uint32_t>(mLines.size()));
    for (std::uint32_t l = 0; l < lines; ++l)
    {
        const LineLayout& layout = mLines[l];
        // The layout stores positions, not text, so the wide form is built again here and has to
        // outlive the pointer taken from it.
        const ChatWideText wide(mVector->getLineText(l));
        const char16_t* text = wide.text.c_str();
        // rowIndex advances in the loop header, so rows skipped as out of view still count towards
        // the position of those below.
        for (std::size_t r = 0; r < layout.rows.size(); ++r, ++rowIndex)
        {
            const std::int64_t rowTop = offset.y + rowIndex * rowHeight;
            // Skips rows wholly above or below the update rectangle; a row that only touches its
            // edge is still drawn.
            if (rowTop + fontHeight < top || rowTop > bottom)
                continue;
            std::int32_t pen = r == 0 ? 0 : mLineContinuedIndex;
            const auto y = static_cast<std::int32_t>(rowTop);
            for (const RowRun& run : layout.rows[r])
            {
                if (run.first > run.last)
                    break;
                const auto units = static_cast<std::uint32_t>(run.last - run.first + 1);
                const Point2I at(offset.x + pen, y);
                std::uint32_t stop = 0;
                if (run.match < 0)
                {
                    draw->setModulationColor(current);
                    draw->setSavedTextColor(fontColor);
                    stop = draw->drawTextN(font, at, text + run.first, units, mProfile->mFontColors,
                                           static_cast<std::uint32_t>(std::max(mMaxColorIndex, 0)));
                    current = draw->getModulationColor();
                }
                else
                {
                    // The colour in force is saved around the match and put back after it, so
                    // mMatchColor does not leak into the text that follows.
                    current = draw->getModulationColor();
                    draw->setModulationColor(mMatchColor);
                    draw->setSavedTextColor(fontColor);
                    stop = draw->drawTextN(font, at, text + run.first, units, nullptr, 9);
                    draw->setModulationColor(current);
                    const std::int32_t underline = y + static_cast<std::int32_t>(font->getBaseline()) + 1;
                    draw->drawLine(Point2I(at.x, underline),
                                   Point2I(static_cast<std::int32_t>(stop), underline), mMatchColor);
                }
                // stop is the x where the drawing ended. A run starting at x 10 that stops at 60
                // moves the pen by 50, the start of the next run.
                pen += static_cast<std::int32_t>(stop) - at.x;
            }
        }
    }
    // Modulation is shared by everything drawn with this helper; leaving the last text colour set
    // would tint what is drawn next.
    draw->setModulationColor(ColorI(255, 255, 255, 255));
}

// ---- Hit testing and clicks --------------------------------------------------------------

void GuiMessageVectorCtrl::hitTestMatch(const Point2I& local, std::int32_t& line, std::int32_t& match)
{
    // Both results start at -1, so each early return below means that no match was hit.
    line = -1;
    match = -1;
    const std::int32_t rowHeight = getRowHeight();
    if (!mVector || mLines.empty() || rowHeight <= 0 || local.x < 0 || local.y < 0 ||
        local.x >= getExtent().x || local.y >= getExtent().y)
        return;
    const auto row = static_cast<std::uint32_t>(local.y / rowHeight);
    std::size_t l = mLines.size() - 1;
    // Finds the last line that starts at or before the row. With first rows 0, 1 and 4, row 2
    // stops at the third line and picks the second, as its row 1. If no line starts later, the
    // last line stands.
    for (std::size_t i = 0; i < mLines.size(); ++i)
        if (mLines[i].firstRow > row)
        {
            l = i == 0 ? 0 : i - 1;
            break;
        }
    const LineLayout& layout = mLines[l];
    if (row < layout.firstRow || row - layout.firstRow >= layout.rows.size() || l >= mVector->getNumLines())
        return;
    const std::uint32_t r = row - layout.firstRow;
    std::int32_t pen = r == 0 ? 0 : mLineContinuedIndex;
    // The indent of a continuation row is not part of any run.
    if (local.x < pen)
        return;
    const std::vector<RowRun>& runs = layout.rows[r];
    if (runs.empty() || runs.front().first > runs.front().last)
        return;
    const ChatWideText wide(mVector->getLineText(static_cast<std::uint32_t>(l)));
    GFont& font = *mProfile->mFont;
    for (const RowRun& run : runs)
    {
        if (run.first > run.last)
            return;
        // Adds up the run widths from the left; the first run whose right edge lies beyond the
        // point is the one hit. A plain run ends the search with no match.
        pen += static_cast<std::int32_t>(font.measureText(
            wide.text.c_str() + run.first, static_cast<std::uint32_t>(run.last - run.first + 1)));
        if (local.x < pen)
        {
            if (run.match >= 0)
            {
                line = static_cast<std::int32_t>(l);
                match = run.match;
            }
            return;
        }
    }
}

void GuiMessageVectorCtrl::onMouseDown(const GuiInputEvent& event)
{
    Parent::onMouseDown(event);
    if (isMouseLocked())
        unlockMouse();
    mMouseDown = true;
    // Only remembers what lies under the press. Whether this is a click is decided in onMouseUp,
    // and a press on plain text stores -1.
    hitTestMatch(toLocalCoord(event.mousePoint), mPressedLine, mPressedMatch);
}

void GuiMessageVectorCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (isMouseLocked())
        unlockMouse();
    if (!mMouseDown)
        return;
    std::int32_t line = -1;
    std::int32_t match = -1;
    hitTestMatch(toLocalCoord(event.mousePoint), line, match);
    // The press is copied and cleared before the script callback runs, so code reached from the
    // callback finds no press pending.
    const std::int32_t pressedLine = mPressedLine;
    const std::int32_t pressedMatch = mPressedMatch;
    mMouseDown = false;
    mPressedLine = -1;
    mPressedMatch = -1;
    // A click counts only if press and release fall on the same match of the same line; dragging
    // off a match cancels it.
    if (match < 0 || line != pressedLine || match != pressedMatch || !mVector)
        return;
    const LineLayout& layout = mLines[static_cast<std::size_t>(line)];
    const MatchSpan& span = layout.matches[static_cast<std::size_t>(match)];
    const char* text = mVector->getLineText(static_cast<std::uint32_t>(line));
    // Cut from the original text by byte positions, so the script receives the whole match in its
    // own case, even if it was wrapped: bytes 4 to 9 of "try CMD:go now" give the six characters
    // "CMD:go".
    const String hit(text + span.firstByte, static_cast<std::uint32_t>(span.lastByte - span.firstByte + 1));
    raiseScriptCallback("urlClickCallback", {hit.c_str()});
}

// ---- Script face -------------------------------------------------------------------------

namespace
{
bool chatAttach(GuiMessageVectorCtrl* self, String vectorName)
{
    return guiExportCall(self, false,
                         [&](GuiMessageVectorCtrl& c)
                         {
                             // Null if the name finds nothing or finds an object that is not a
                             // MessageVector; both end in the same error line and false.
                             auto* vector =
                                 dynamic_cast<MessageVector*>(Sim::lookupObject(vectorName.c_str()));
                             if (!vector)
                             {
                                 Con::errorLine("Could not find MessageVector: %s", vectorName.c_str());
                                 return false;
                             }
                             return c.attach(vector);
                         });
}

void chatDetach(GuiMessageVectorCtrl* self)
{
    guiExportDo(self,
                [](GuiMessageVectorCtrl& c)
                {
                    // Checked here so that a script's repeated detach gets this warning and does
                    // not reach the one inside detach().
                    if (!c.isAttached())
                    {
                        Con::warnLine("GuiMessageVectorCtrl: double detach");
                        return;
                    }
                    c.detach();
                });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiMessageVectorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMessageVectorCtrl);
ENGINE_SCRIPT_METHOD_HEADED(GuiMessageVectorCtrl, attach, chatAttach, "virtual bool attach( MessageVector* item)",
                     "Push a line onto the back of the list.\n\n"
                     "@param item The MessageVector to show, by name or id.\n\n@return Value");
ENGINE_SCRIPT_METHOD0_HEADED(GuiMessageVectorCtrl, detach, chatDetach, "virtual void detach()",
                             "Stop listing messages from the MessageVector previously attached to, if any.");
