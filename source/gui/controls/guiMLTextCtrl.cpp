// The markup text control: its text, cursor, selection, mouse and keys,
// drawing and script face, and the markup stripping of plain texts.
#include "gui/controls/guiMLTextCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/strings/unicode.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platformClipboard.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"
#include "sfx/sfxSystem.h"
#include "sfx/sfxTrack.h"

namespace
{
constexpr std::int32_t kHandCursorShape = 9;
// The terminator counts as an end, so scans built on this test stop at the end of the string. A
// comma does not count, so readTabStops tests for it separately.
bool isFieldEnd(char c)
{
    return c == '\0' || c == '\n' || c == ':' || c == '>';
}

/// A field of at least one character from at, ending at the delimiter
/// wanted; the position after the delimiter, or null.
const char* readField(const char* at, char delimiter, std::size_t exactLength = 0)
{
    const char* end = at;
    while (!isFieldEnd(*end))
        ++end;
    const std::size_t length = static_cast<std::size_t>(end - at);
    // A zero exactLength accepts any non-empty field. The colour tag passes 6, so "color:ff0000>"
    // is removed while "color:fff>" yields null and stays in the text.
    if (length == 0 || *end != delimiter || (exactLength != 0 && length != exactLength))
        return nullptr;
    return end + 1;
}

/// "name>" with a name of at least one character that has no ':' or
/// newline and ends only at '>'; the position after '>', or null.
const char* readClosedName(const char* at)
{
    const char* end = at;
    while (*end != '\0' && *end != '>' && *end != ':' && *end != '\n')
        ++end;
    return end != at && *end == '>' ? end + 1 : nullptr;
}

/// "x,x,...>" with every item non-empty; the position after '>', or null.
const char* readTabStops(const char* at)
{
    // Each pass reads one item and steps over its comma. "10,20>" ends at the '>' after 20, while
    // "10,,20>" fails on its empty second item.
    for (;;)
    {
        const char* end = at;
        while (!isFieldEnd(*end) && *end != ',')
            ++end;
        if (end == at)
            return nullptr;
        if (*end == '>')
            return end + 1;
        if (*end != ',')
            return nullptr;
        at = end + 1;
    }
}

/// The end of the well-formed tag after '<' at body, or null when the text
/// there starts no tag that stripping removes.
const char* strippedTagEnd(const char* body)
{
    // These tags take no value, so the closing '>' is part of the compared text and "spop" without
    // it is no match. Case is ignored.
    static const char* const kWholeTags[] = {"spush>",      "spop>",        "sbreak>", "just:left>",
                                             "just:right>", "just:center>", "/a>",     "/clip>"};
    for (const char* tag : kWholeTags)
        if (strncasecmp(body, tag, std::strlen(tag)) == 0)
            return body + std::strlen(tag);

    const auto keyword = [body](const char* name) { return strncasecmp(body, name, std::strlen(name)) == 0; };
    if (keyword("font:"))
    {
        // The size starts where the face field ended: "font:Arial:14>" first yields the position
        // of "14>", then the one after '>'. A missing size or an extra field makes the whole tag
        // plain text.
        const char* size = readField(body + 5, ':');
        return size ? readField(size, '>') : nullptr;
    }
    if (keyword("color:"))
        return readField(body + 6, '>', 6);
    if (keyword("bitmap:"))
        return readClosedName(body + 7);
    if (keyword("a:"))
        return readClosedName(body + 2);
    if (keyword("tab:"))
        return readTabStops(body + 4);
    static const char* const kOneFieldTags[] = {
        "tag:", "lmargin%:", "lmargin:", "rmargin%:", "rmargin:", "clip:", "div:"};
    // Each name carries its colon, so "lmargin:" cannot match the start of "lmargin%:" and the
    // order of the table does not matter. Once a name matches, a malformed value returns null
    // without trying the others.
    for (const char* tag : kOneFieldTags)
        if (keyword(tag))
            return readField(body + std::strlen(tag), '>');
    return nullptr;
}

/// Drops a UTF-8 sequence that the length limit left incomplete at the end.
void trimPartialSequence(std::string& text)
{
    // Steps back over continuation bytes (10xxxxxx) until the byte before start is the lead of the
    // last sequence. For a text ending in E2 82, that is E2, which announces three bytes; only two
    // are there, so both go.
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    // The loop has already passed the continuation bytes, so a value below C0 here is a plain
    // ASCII character, complete in itself.
    if (lead < 0xC0)
        return;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (text.size() - (start - 1) < length)
        text.resize(start - 1);
}
} // namespace

std::string GuiMLTextCtrl::stripControlChars(const char* text)
{
    std::string result;
    if (!text)
        return result;
    const char* at = text;
    while (*at != '\0' && result.size() < MaxStrippedBytes)
    {
        const auto c = static_cast<unsigned char>(*at);
        // The unsigned cast matters: with a signed char, UTF-8 bytes from 80 up would be negative
        // and be dropped as controls. Tabs and newlines are below 32 and are removed.
        if (c < 32)
        {
            ++at;
            continue;
        }
        // A '<' that begins no removable tag falls through to the run below and is kept as text,
        // so "a<b" comes out unchanged.
        if (c == '<')
            if (const char* end = strippedTagEnd(at + 1))
            {
                at = end;
                continue;
            }
        // A run: this character and everything up to the next tag or control.
        do
        {
            // The body runs once before the test, so a '<' kept as text is consumed here. Testing
            // first would leave the position unmoved and the outer loop would not end.
            result.push_back(*at++);
        } while (*at != '\0' && *at != '<' && static_cast<unsigned char>(*at) >= 32 &&
                 result.size() < MaxStrippedBytes);
    }
    // Only a text cut by the limit can end inside a sequence because of it. One that fits in
    // exactly MaxStrippedBytes has reached its terminator and is left alone.
    if (result.size() == MaxStrippedBytes && *at != '\0')
        trimPartialSequence(result);
    return result;
}

// ---- Registration -----------------------------------------------------------------------

namespace
{
constexpr const char* kGuiMLTextCtrlDoc = "A control that displays multiple lines of text.";
constexpr std::uint8_t kMLCtrlKeys = 4 | 8;
constexpr std::uint32_t kMLKeyC = 35;

std::u16string mlToUtf16(const char* text, std::size_t bytes)
{
    std::u16string out;
    // No UTF-8 sequence gives more UTF-16 units than it has bytes (four bytes give two units at
    // most), so the byte count is enough room.
    out.reserve(bytes);
    std::size_t at = 0;
    while (at < bytes)
    {
        std::uint32_t length = 0;
        // A sequence cut by the byte count or broken in the text decodes
        // as one replacement unit per byte; nothing reads past `bytes`.
        char scratch[5] = {};
        // Up to four bytes go into a zeroed five-byte buffer, so the decoder finds a zero after
        // them even when the source has no terminator at the byte count.
        const std::size_t take = std::min<std::size_t>(4, bytes - at);
        std::memcpy(scratch, text + at, take);
        const std::uint32_t code = decodeUtf8Char(scratch, &length);
        // A length of zero would keep the loop on the same byte for good, and one above take would
        // step past the end. Both advance by a single byte instead.
        if (length == 0 || length > take)
            length = 1;
        if (code >= 0x10000 && code <= 0x10FFFF)
        {
            // Code points above FFFF become a surrogate pair. For 1F600 the offset is F600: its
            // upper bits, 3D, give D83D and its lower ten bits, 200, give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
            out.push_back(toUtf16Unit(code));
        at += length;
    }
    return out;
}

bool mlOverlaps(const RectI& a, const RectI& b)
{
    // Clips a copy, so the caller's rectangle keeps its size for the drawing that follows.
    RectI clipped = a;
    return clipped.clipTo(b);
}

// The longest length up to bytes that does not split the last character. For "aé" (61 C3 A9) cut
// to 2 bytes, C3 needs two bytes but has one, so the result is 1. Only bytes before the cut are
// read.
std::size_t mlCharacterBoundary(const char* text, std::size_t bytes)
{
    std::size_t start = bytes;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return bytes;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    if (lead < 0xC0)
        return bytes;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return bytes - (start - 1) < length ? start - 1 : bytes;
}
} // namespace

ConcreteClassRep<GuiMLTextCtrl> GuiMLTextCtrl::sClassRep("GuiMLTextCtrl", "TypeGuiMLTextCtrl",
                                                         &GuiControl::sClassRep, "Gui Text",
                                                         kGuiMLTextCtrlDoc);
std::int32_t TypeGuiMLTextCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiMLTextCtrl> gTypeGuiMLTextCtrlRef(&TypeGuiMLTextCtrlRef, "TypeGuiMLTextCtrlRef");

const EngineTypeInfo* GuiMLTextCtrl::staticGetType()
{
    // Built on the first call and shared from then on. The parent's type is an argument, so it
    // exists before this one does.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiMLTextCtrl, _Private::_ConcreteClassBase<GuiMLTextCtrl>>>
        sType("GuiMLTextCtrl", &EngineExportScope::root(), kGuiMLTextCtrlDoc, GuiControl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiMLTextCtrl::getType() const
{
    return staticGetType();
}

void GuiMLTextCtrl::registerFields()
{
    using C = GuiMLTextCtrl;
    beginFieldGroup("Text");
    addTypedField("lineSpacing", TypeS32, fieldOffset(&C::mLineSpacing),
                  "The number of blank pixels to place between each line.\n");
    addTypedField("allowColorChars", TypeBool, fieldOffset(&C::mAllowColorChars),
                  "If true, the control will allow characters to have unique colors.");
    addTypedField("maxChars", TypeS32, fieldOffset(&C::mMaxChars),
                  "Maximum number of characters that the control will display.");
    addTypedField("deniedSound", TypeSFXTrackName, fieldOffset(&C::mDeniedSound),
                  "If the text will not fit in the control, the deniedSound is played.");
    // The field is bound to mInitialText, not to the displayed mText. onAdd and inspectPostApply
    // copy it across; storing the field alone does not lay out anything.
    addTypedField("text", TypeCaseString, fieldOffset(&C::mInitialText), "Text to display in this control.");
    addTypedField("useURLMouseCursor", TypeBool, fieldOffset(&C::mUseURLMouseCursor),
                  "If true, the mouse cursor will turn into a hand cursor while over a link in the text.\n"
                  "This is dependant on the markup language used by the GuiMLTextCtrl\n");
    addTypedField("enableSelection", TypeBool, fieldOffset(&C::mEnableSelection),
                  "If false, mouse dragging will not select any text.");
    addTypedField("processTags", TypeBool, fieldOffset(&C::mProcessTags),
                  "If true, the control will process QuenorML tags.");
    endFieldGroup("Text");
    Parent::registerFields();
}

GuiMLTextCtrl::GuiMLTextCtrl()
{
    mActive = true;
    // The lookup happens once, at construction. If no track has that name yet, the reference is
    // null and playDeniedSound stays silent until the deniedSound field supplies one.
    mDeniedSound = dynamic_cast<SFXTrack*>(Sim::lookupObject("InputDeniedSound"));
}

GuiMLTextCtrl::~GuiMLTextCtrl()
{
    releaseResources();
}

// ---- Text -----------------------------------------------------------------------------------

std::string GuiMLTextCtrl::utf8Of(const char16_t* text, std::size_t count)
{
    // Three bytes per unit is enough: a single unit needs at most three, and a surrogate pair
    // needs four for its two units. The extra byte leaves room for the terminator, and the resize
    // then trims to the length written.
    std::string out(count * 3 + 1, '\0');
    const std::u16string copy(text, count);
    out.resize(utf16ToUtf8(copy.c_str(), out.data(), static_cast<std::uint32_t>(out.size())));
    return out;
}

void GuiMLTextCtrl::setText(const char* text, std::size_t bytes)
{
    // A null text must count as zero bytes, or the boundary search below would read through the
    // null pointer.
    if (!text)
        bytes = 0;
    // The limit counts bytes of UTF-8 here. The default of -1 turns into 4294967295 when unsigned,
    // which in practice means no limit, while 0 leaves an empty text.
    if (static_cast<std::uint32_t>(mMaxChars) < bytes)
        bytes = mlCharacterBoundary(text, static_cast<std::uint32_t>(mMaxChars));
    mText = mlToUtf16(text ? text : "", bytes);
    (void)setCursorPosition(0);
    // Old selection indices could lie beyond the end of the new text, so the selection is dropped
    // along with the cursor position.
    mSelectionActive = false;
    mSelectionStart = mSelectionEnd = 0;
    // The existing lines still index the replaced text. Marking the layout dirty makes the next
    // hit test or drawing rebuild it before using them.
    mDirty = true;
    scrollToTop();
}

void GuiMLTextCtrl::setText(const char* text)
{
    setText(text, text ? std::strlen(text) : 0);
}

void GuiMLTextCtrl::addText(const char* text, bool reformat)
{
    const std::size_t bytes = text ? std::strlen(text) : 0;
    if (bytes >= static_cast<std::uint32_t>(mMaxChars))
        return;
    mText += mlToUtf16(text, bytes);
    // Without a reformat the text has grown but mDirty is untouched. The old lines keep being
    // drawn until something else marks the layout dirty or calls forceReflow, so several pieces
    // can be added for the price of one layout.
    if (!reformat)
        return;
    (void)setCursorPosition(0);
    mSelectionActive = false;
    mSelectionStart = mSelectionEnd = 0;
    mDirty = true;
    scrollToTop();
}

std::string GuiMLTextCtrl::getTextUtf8() const
{
    return utf8Of(mText.c_str(), mText.size());
}

void GuiMLTextCtrl::playDeniedSound()
{
    // The control holds only a weak reference, so the track may have been deleted since it was
    // set. The sound system may be absent as well.
    if (SFXTrack* track = mDeniedSound.getPointer())
        if (SFXSystem* sfx = SFXSystem::getSingleton())
            (void)sfx->playOnce(track);
}

void GuiMLTextCtrl::insertChars(const char* text, std::size_t bytes, std::int32_t position)
{
    const std::u16string wide = mlToUtf16(text ? text : "", text ? bytes : 0);
    std::size_t fits = wide.size();
    const long long n = static_cast<long long>(mText.size());
    // One place is kept spare, so a limit of 10 stops this method at 9 units. With 6 units present
    // and 4 bytes to add, 6 + 1 + 4 exceeds 10, and room becomes 3. Zero or a negative limit means
    // no limit here.
    if (mMaxChars > 0 && n + 1 + static_cast<long long>(bytes) > mMaxChars)
    {
        const long long room = mMaxChars - (n + 1);
        if (room <= 0)
        {
            // An empty text can get here too, when maxChars is 1. That refusal makes no sound.
            if (!mText.empty())
                playDeniedSound();
            return;
        }
        fits = std::min<std::size_t>(fits, static_cast<std::size_t>(room));
    }
    const std::int32_t at = std::clamp<std::int32_t>(position, 0, static_cast<std::int32_t>(mText.size()));
    mText.insert(static_cast<std::size_t>(at), wide, 0, fits);
    // A cursor at or after the insertion point moves along with the text behind it. Inserting two
    // units at cursor 3 leaves it at 5, after the new characters.
    if (mCursor >= at)
        mCursor += static_cast<std::int32_t>(fits);
    mDirty = true;
}

void GuiMLTextCtrl::deleteChars(std::int32_t start, std::int32_t end)
{
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    // Both ends are clamped before they are put in order, so out-of-range or reversed arguments
    // still give a valid range for erase, possibly an empty one.
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    if (end < start)
        std::swap(start, end);
    mText.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // For a removal of [2, 5), a cursor at 4 or 5 goes to 2, one at 7 goes to 4, and one at 2 or
    // before stays. The selection marks are not adjusted here; copySelection clamps them when it
    // reads them.
    if (mCursor > start && mCursor <= end)
        mCursor = start;
    else if (mCursor > end)
        mCursor -= end - start;
    mDirty = true;
}

void GuiMLTextCtrl::copySelection()
{
    if (!mSelectionActive)
        return;
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    const std::int32_t start = std::clamp(mSelectionStart, 0, n);
    // mSelectionEnd names the last selected unit, hence the + 1: start 2 and end 4 copy three
    // units. Using start as the lower bound keeps the count from going negative.
    const std::int32_t end = std::clamp(mSelectionEnd + 1, start, n);
    (void)Platform::setClipboard(
        utf8Of(mText.c_str() + start, static_cast<std::size_t>(end - start)).c_str());
}

// ---- Cursor and selection ---------------------------------------------------------------------

bool GuiMLTextCtrl::setCursorPosition(std::int32_t position)
{
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    if (position < 0)
    {
        mCursor = 0;
        return true;
    }
    // The last index is not a resting place: with five units, 3 is kept but 4 and above become 5,
    // the end of the text. For a text of one unit, even position 0 ends up at 1.
    if (position < n - 1)
    {
        mCursor = position;
        return false;
    }
    mCursor = n;
    return true;
}

// The same rule as setCursorPosition, without moving the cursor. onMouseDown uses it so that the
// drag anchor follows the positions the cursor can take.
std::int32_t GuiMLTextCtrl::clampedCursor(std::int32_t position) const
{
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    return position < 0 ? 0 : position < n - 1 ? position : n;
}

void GuiMLTextCtrl::setSelectionStart(std::int32_t position)
{
    mSelectionStart = std::clamp(position, 0, static_cast<std::int32_t>(mText.size()));
    // Setting the start discards the end and switches the selection off. Callers therefore set the
    // start first, then the end, and activate the selection last.
    mSelectionEnd = 0;
    mSelectionActive = false;
}

void GuiMLTextCtrl::setSelectionEnd(std::int32_t position)
{
    // An end set before the start selects the range between them: kept the
    // wrong way round, drawing would show the characters after the start twice.
    mSelectionEnd = std::clamp(position, 0, static_cast<std::int32_t>(mText.size()));
    // A start of 5 followed by an end of 2 is stored as 2 to 5, both included.
    if (mSelectionEnd < mSelectionStart)
        std::swap(mSelectionStart, mSelectionEnd);
}

void GuiMLTextCtrl::setAlpha(float alpha)
{
    // The factor scales 8-bit alphas: above 1 or below 0 the product would
    // leave the byte's range.
    mAlpha = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
}

// ---- Layout queries ---------------------------------------------------------------------------

void GuiMLTextCtrl::forceReflow()
{
    // While asleep this only logs; the layout and mDirty stay as they are. While awake it rebuilds
    // even if nothing is marked dirty.
    if (!mAwake)
    {
        Con::errorLine("GuiMLTextCtrl::forceReflow can only be called on visible controls.");
        return;
    }
    reflow();
}

const GuiMLTextCtrl::Run* GuiMLTextCtrl::findRunAt(const Point2I& point)
{
    // Laying out replaces the records, so the returned run stays valid only until the next layout.
    // Link pointers taken before this call must be checked again after it.
    if (mDirty)
        reflow();
    for (const Line& line : mLines)
    {
        // The early exits here and in the run loop rely on lines being stored from top to bottom
        // and runs from left to right. A point in a gap between them yields null.
        if (point.y < line.top)
            break;
        if (point.y >= line.top + line.height)
            continue;
        for (const Run& run : line.runs)
        {
            if (point.x < run.x)
                break;
            if (point.x < run.x + run.width)
                return &run;
        }
    }
    return nullptr;
}

std::int32_t GuiMLTextCtrl::textPositionAt(const Point2I& point)
{
    if (mDirty)
        reflow();
    for (const Line& line : mLines)
    {
        if (point.y < line.top)
            return static_cast<std::int32_t>(line.textIndex);
        if (point.y >= line.top + line.height)
            continue;
        for (const Run& run : line.runs)
        {
            // A point left of a run, at a margin or in a gap, maps to that run's first unit. A
            // point right of the last run falls through to the end of the line.
            if (point.x < run.x)
                return static_cast<std::int32_t>(run.textIndex);
            if (point.x < run.x + run.width)
            {
                // Counts how many of the run's units fit between its left edge and the point,
                // which turns pixels into an offset within the run.
                const std::uint32_t fit =
                    run.style->font->font->findBreak(mText.c_str() + run.textIndex, run.length,
                                                     static_cast<std::uint32_t>(point.x - run.x), false);
                return static_cast<std::int32_t>(run.textIndex + fit);
            }
        }
        return static_cast<std::int32_t>(line.end());
    }
    // Below the last line the result is the last index. With ten units that is 9, which the cursor
    // rule turns into 10; for an empty text it is -1, so callers clamp the result.
    return static_cast<std::int32_t>(mText.size()) - 1;
}

GuiMLTextCtrl::CursorPlace GuiMLTextCtrl::cursorGeometry()
{
    CursorPlace place;
    // With no lines, the place is the top left corner, as tall as the profile's font, or of zero
    // height when there is none. This method reads the last layout and does not refresh a dirty
    // one.
    if (mLines.empty())
    {
        place.bottom = mProfile && !mProfile->mFont.isNull()
                           ? static_cast<std::int32_t>(mProfile->mFont->getHeight())
                           : 0;
        return place;
    }
    const std::uint32_t cursor = static_cast<std::uint32_t>(std::max(mCursor, 0));
    // The last line is the fallback for a cursor at the end of the text, where no line ends beyond
    // it. A cursor at the index where one line ends and the next begins belongs to the later line.
    const Line* line = &mLines.back();
    for (const Line& candidate : mLines)
        if (candidate.end() > cursor)
        {
            line = &candidate;
            break;
        }
    place.top = line->top;
    place.bottom = line->top + line->height;
    for (const Run& run : line->runs)
    {
        // The cursor lies in text that no run covers, ahead of this run, so it is shown at the
        // run's left edge.
        if (run.textIndex > cursor)
        {
            place.x = run.x;
            return place;
        }
        if (cursor <= run.end())
        {
            place.x = run.x + static_cast<std::int32_t>(run.style->font->font->measureText(
                                  mText.c_str() + run.textIndex, cursor - run.textIndex));
            return place;
        }
        // Remembers the right edge of a run that the cursor has passed. If no later run claims the
        // cursor, this is where it stands.
        place.x = run.x + run.width;
    }
    if (line->runs.empty())
        place.x = 0;
    return place;
}

// Scroll requests go to a scroll-control parent only; any other parent
// keeps the whole text in view already.
void GuiMLTextCtrl::scrollParentToShow(const RectI& rect)
{
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll)
        return;
    // The scroll control wants content coordinates, from the content area's
    // corner with no scroll; this control's position already has the scroll
    // offset taken off, so it is added back. Without that a second scroll to
    // the bottom would scroll back up.
    const Point2I origin = getPosition() - scroll->getContentPos() + scroll->getScrollOffset();
    scroll->scrollToShowRect(RectI(rect.point + origin, rect.extent));
}

void GuiMLTextCtrl::scrollToTag(std::int32_t id)
{
    // Searches the tags of the last layout and does not rebuild a dirty one. When an id occurs
    // twice, the first in the list wins.
    for (const ScrollTag& tag : mTags)
        if (tag.id == id)
        {
            scrollParentToShow(RectI(0, tag.y, 1, 1));
            return;
        }
    Con::warnLine("GuiMLTextCtrl::scrollToTag - tag id %d not found!", id);
}

void GuiMLTextCtrl::scrollToTop()
{
    scrollParentToShow(RectI(0, 0, 0, 0));
}

void GuiMLTextCtrl::scrollToBottom()
{
    // The rectangle starts at the control's own height, which the layout sets from the text, so
    // showing it brings the last line into view.
    scrollParentToShow(RectI(0, getExtent().y, 1, 1));
}

void GuiMLTextCtrl::keepCursorVisible()
{
    // Leaving early saves measuring the cursor's run when no parent could scroll.
    if (!dynamic_cast<GuiScrollCtrl*>(getParent()))
        return;
    const CursorPlace place = cursorGeometry();
    scrollParentToShow(RectI(place.x, place.top, 1, place.bottom - place.top));
}

// ---- GuiControl -----------------------------------------------------------------------------

bool GuiMLTextCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A text set before registration is kept; the field's value fills in only when there is none.
    if (mText.empty() && !mInitialText.isNull() && mInitialText.c_str()[0] != '\0')
        setText(mInitialText.c_str());
    return true;
}

bool GuiMLTextCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // onSleep has released the fonts and records, so the layout has to be made again before
    // anything is drawn.
    mDirty = true;
    return true;
}

void GuiMLTextCtrl::onSleep()
{
    releaseResources();
    Parent::onSleep();
}

void GuiMLTextCtrl::inspectPostApply()
{
    Parent::inspectPostApply();
    // Applying inspector changes puts the field's value back as the text, replacing whatever
    // setText, addText or insertChars had put there.
    setText(mInitialText.isNull() ? "" : mInitialText.c_str());
    mDirty = true;
}

bool GuiMLTextCtrl::resize(const Point2I& position, const Point2I& extent)
{
    const RectI before = mBounds;
    const bool result = Parent::resize(position, extent);
    // Compares the bounds that resulted, not the requested ones, so a call that changes nothing
    // does not cause a new layout. A move alone counts as a change.
    if (mBounds.point != before.point || mBounds.extent != before.extent)
        mDirty = true;
    return result;
}

void GuiMLTextCtrl::onParentResized(const RectI& oldParentRect, const RectI& newParentRect)
{
    Parent::onParentResized(oldParentRect, newParentRect);
    mDirty = true;
}

void GuiMLTextCtrl::beforeRender()
{
    // Laying out here sets the control's height before drawing begins. onRender repeats the check
    // for a change made in between.
    if (mDirty)
        reflow();
}

const char* GuiMLTextCtrl::getValue()
{
    // The returned pointer refers to this member, so it holds only until the next getValue call or
    // the end of the control.
    mValueBuffer = getTextUtf8();
    return mValueBuffer.c_str();
}

void GuiMLTextCtrl::setValue(const char* value)
{
    setText(value);
}

// ---- Mouse and keys -------------------------------------------------------------------------

void GuiMLTextCtrl::chooseCursor(GuiCursor*& cursor, bool& showCursor, const GuiInputEvent& lastEvent)
{
    if (!mUseURLMouseCursor)
    {
        Parent::chooseCursor(cursor, showCursor, lastEvent);
        return;
    }
    GuiCanvas* root = getRoot();
    if (!root)
        return;
    // An edit variant skips the link lookup and so drops any pushed shape below, even when the
    // pointer is over a link.
    const Run* run = mEditVariant ? nullptr : findRunAt(toLocalCoord(lastEvent.mousePoint));
    if (run && run->link)
    {
        // The canvas pops a shape it pushed before pushing the hand.
        if (root->getPushedCursor() != kHandCursorShape)
            root->setPlatformCursor(kHandCursorShape);
        return;
    }
    root->dropPlatformCursor();
}

void GuiMLTextCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
        return;
    const Point2I local = toLocalCoord(event.mousePoint);
    const Run* run = findRunAt(local);
    mPressedLink = nullptr;
    if (run && !mEditVariant)
    {
        lockMouse();
        mPressedLink = run->link;
        if (mPressedLink)
            mPressedLink->pressed = true;
    }
    setFirstResponder();
    lockMouse();
    mSelectionActive = false;
    // The anchor only marks where a drag would start. The selection stays off until onMouseDragged
    // sees a different position.
    mSelectionAnchor = clampedCursor(textPositionAt(local));
    mMouseDownPoint = event.mousePoint;
    mRememberedXValid = false;
    invalidate();
}

void GuiMLTextCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (!mActive || !isMouseLocked() || !mEnableSelection)
        return;
    const Point2I local = toLocalCoord(event.mousePoint);
    // A drag that began on a link selects nothing. It only shows the link as pressed while the
    // pointer is over it, so moving off and back restores the pressed look.
    if (mPressedLink)
    {
        // The hit test may lay out anew, which forgets the link.
        const Run* run = findRunAt(local);
        if (mPressedLink)
            mPressedLink->pressed = run && run->link == mPressedLink;
        return;
    }
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    const std::int32_t position = std::clamp(textPositionAt(local), 0, n);
    // Back at the anchor the range is empty. An inclusive end cannot express that, so the
    // selection is switched off.
    if (position == mSelectionAnchor)
        mSelectionActive = false;
    else
    {
        mSelectionActive = true;
        // The end is stored as the last selected unit. From anchor 5, dragging to 8 selects 5 to
        // 7, and dragging to 2 selects 2 to 4.
        mSelectionStart = std::min(position, mSelectionAnchor);
        mSelectionEnd = std::max(position, mSelectionAnchor) - 1;
    }
    (void)setCursorPosition(position);
    mDirty = true;
    invalidate();
}

void GuiMLTextCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (!mActive || !isMouseLocked())
        return;
    unlockMouse();
    const Point2I local = toLocalCoord(event.mousePoint);
    // A press that left its link forgets it too, so that it cannot steer a
    // later drag. The hit test may lay out anew, which forgets the link.
    const Run* run = mPressedLink ? findRunAt(local) : nullptr;
    if (Link* link = mPressedLink)
    {
        // A click needs the release over the same link with its pressed state still set; letting
        // go elsewhere cancels it.
        const bool clicked = run && run->link == link && link->pressed;
        link->pressed = false;
        // The press is cleared before onURL runs, since a handler may change the text and cause a
        // new layout. The link is not used after that call.
        mPressedLink = nullptr;
        if (clicked)
        {
            onURL(utf8Of(mText.c_str() + link->textIndex, link->length).c_str());
            invalidate();
            return;
        }
    }
    const Point2F moved(static_cast<float>(event.mousePoint.x - mMouseDownPoint.x),
                        static_cast<float>(event.mousePoint.y - mMouseDownPoint.y));
    // Movement under three pixels counts as a plain click and drops a selection made by a shaky
    // hand. An offset of (2, 2) is about 2.83 and clears it; (3, 0) keeps it.
    if (std::sqrt(moved.x * moved.x + moved.y * moved.y) < 3.0f)
        mSelectionActive = false;
    (void)setCursorPosition(textPositionAt(local));
    mRememberedXValid = false;
    invalidate();
}

void GuiMLTextCtrl::onMouseMove(const GuiInputEvent& event)
{
    if (mEditVariant)
        return;
    const Run* run = findRunAt(toLocalCoord(event.mousePoint));
    mHoveredLink = run ? run->link : nullptr;
    invalidate();
}

void GuiMLTextCtrl::onMouseLeave(const GuiInputEvent&)
{
    if (mEditVariant)
        return;
    mHoveredLink = nullptr;
    invalidate();
}

bool GuiMLTextCtrl::onKeyDown(const GuiInputEvent& event)
{
    // Either of the two modifier bits is enough. The key is consumed even with nothing selected,
    // while other keys go to the parent, or go unhandled without one.
    if ((event.modifier & kMLCtrlKeys) && event.keyCode == kMLKeyC)
    {
        if (mSelectionActive)
        {
            copySelection();
            invalidate();
        }
        return true;
    }
    GuiControl* parent = getParent();
    return parent ? parent->onKeyDown(event) : false;
}

// ---- Drawing ----------------------------------------------------------------------------------

void GuiMLTextCtrl::drawRunText(bool selected, std::uint32_t first, std::uint32_t last, const Run& run,
                                const Line& line, const Point2I& offset)
{
    GFXDrawHelper* draw = guiDrawHelper();
    // onRender may pass empty slices when a selection touches the edge of a run; they end here.
    if (!draw || last <= first)
        return;
    GFont* font = run.style->font->font;
    const char16_t* chars = mText.c_str() + first;
    const std::uint32_t count = last - first;
    // The width of the run's units before first is added, so separately drawn slices of one run
    // join up where the whole run would have placed them.
    const Point2I at(offset.x + run.x +
                         static_cast<std::int32_t>(
                             font->measureText(mText.c_str() + run.textIndex, first - run.textIndex)),
                     offset.y + run.y);
    ColorI colour = mOverrideTextColor ? mTextOverrideColor : run.style->color;
    // A link's own colours replace the override colour. Pressed takes precedence over hovered, and
    // hovered over the normal link colour.
    if (run.link)
        colour = run.link->pressed          ? run.style->linkColorHL
                 : run.link == mHoveredLink ? run.style->linkColorHover
                                            : run.style->linkColor;
    const ColorI* table = mAllowColorChars ? mProfile->mFontColors : nullptr;
    const std::int32_t tight = static_cast<std::int32_t>(font->measureTextTight(chars, count));
    if (selected)
    {
        const std::int32_t wide = static_cast<std::int32_t>(font->measureText(chars, count));
        // The highlight spans the height of the line, not of the run, so runs of different fonts
        // get one even band. Selected text takes a profile colour, without the control's alpha or
        // a shadow.
        draw->fillRect(Point2I(at.x, offset.y + line.top),
                       Point2I(at.x + wide, offset.y + line.top + line.height), mProfile->mFillColorHL);
        colour = mProfile->mFontColors[1];
    }
    else
    {
        colour.alpha = static_cast<std::uint8_t>(colour.alpha * mAlpha);
        if (run.style->shadowOffset != Point2I(0, 0))
        {
            ColorI shadow = run.style->shadowColor;
            shadow.alpha = static_cast<std::uint8_t>(shadow.alpha * mAlpha);
            draw->setModulationColor(shadow);
            draw->drawTextN(font, at + run.style->shadowOffset, chars, count, table, 9);
        }
    }
    // Set after the shadow, which left its own colour as the modulation; otherwise the text would
    // be drawn in the shadow's colour.
    draw->setModulationColor(colour);
    draw->drawTextN(font, at, chars, count, table, 9);
    // Only the slice that reaches the end of the run adds the dots. Without the second test, a
    // partly selected run would show them after other slices too.
    if (run.clipped && last == run.end())
        draw->drawText(font, Point2I(at.x + tight, at.y), u"...", table, 9);
    if (run.style->strikethrough)
    {
        // The strike line sits at seven tenths of the baseline: with a baseline of 20 it is 14
        // pixels below the run's top. It extends two pixels past the text on both sides.
        const std::int32_t y = at.y + static_cast<std::int32_t>(0.7f * static_cast<float>(run.baseline));
        draw->drawLine(Point2I(at.x - 2, y), Point2I(at.x + tight + 2, y), colour);
    }
    if (run.link && !run.link->gameLink)
    {
        const std::int32_t y = at.y + run.baseline + 2;
        draw->drawLine(Point2I(at.x, y), Point2I(at.x + tight, y), colour);
    }
}

void GuiMLTextCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (mDirty)
        reflow();
    Parent::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
        return;
    // Bitmaps are drawn before any line, so text that overlaps one appears on top of it.
    for (const PlacedBitmap& placed : mPlaced)
    {
        const RectI area(offset.x + placed.x, offset.y + placed.y, placed.width, placed.height);
        if (mlOverlaps(area, updateRect))
        {
            draw->clearBitmapModulation();
            draw->drawBitmapStretch(placed.bitmap->texture, area);
        }
    }
    const Point2I textAt = offset + mProfile->mTextOffset;
    for (const Line& line : mLines)
    {
        const RectI lineArea(textAt.x, textAt.y + line.top, getExtent().x, line.height);
        // Lines outside the update area are skipped, which keeps a long text in a scroll control
        // cheap to draw.
        if (!mlOverlaps(lineArea, updateRect))
            continue;
        if (line.divValue != 0)
            draw->fillRect(Point2I(textAt.x, textAt.y + line.top),
                           Point2I(textAt.x + getExtent().x - 1, textAt.y + line.top + line.height - 1),
                           mProfile->mFillColorHL);
        for (const Run& run : line.runs)
        {
            const std::uint32_t start = run.textIndex, end = run.end();
            // Negative marks are raised to zero before the conversion, since as unsigned numbers
            // they would become huge and miss every run.
            const auto selStart = static_cast<std::uint32_t>(std::max(mSelectionStart, 0));
            const auto selEnd = static_cast<std::uint32_t>(std::max(mSelectionEnd, 0));
            if (mSelectionActive && selEnd >= start && selStart < end)
            {
                // The run is drawn in up to three slices. A run of units 10 to 19 with selection
                // 12 to 14 gives plain [10, 12), selected [12, 15) and plain [15, 20).
                const std::uint32_t from = std::max(selStart, start);
                const std::uint32_t to = std::min(selEnd + 1, end);
                drawRunText(false, start, from, run, line, textAt);
                drawRunText(true, from, to, run, line, textAt);
                drawRunText(false, to, end, run, line, textAt);
            }
            else
                drawRunText(false, start, end, run, line, textAt);
        }
    }
    // Clears the last text colour from the shared draw helper, so that it does not tint what is
    // drawn next.
    draw->clearBitmapModulation();
}
