// The pop-up menu's entries, schemes, selection, sorting, enum filling,
// class record and script methods, and the closed control's drawing.
#include "gui/controls/guiPopUpMenuCtrl.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "core/strings/stringFunctions.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiPopUpMenuMethods.h"
#include "gui/controls/guiPopUpMenuTextList.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

// Keeps a list of text entries with ids and draws the closed control that shows the chosen one.
// The selection is stored as a position in mEntries while callers and scripts name entries by id,
// so positionOfId and entryAt translate between the two, and removing or sorting entries has to
// correct mSelectedPos. setSelected and setFirstSelected store the choice first and only then
// raise script callbacks and run the command. The extended variant, marked by mExtended, shares
// this code but differs on duplicates, on ids after sorting and on when the command runs. Bitmaps
// are loaded only while the control is awake.
ConcreteClassRep<GuiPopUpMenuCtrl> GuiPopUpMenuCtrl::sClassRep(
    "GuiPopUpMenuCtrl", "TypeGuiPopUpMenuCtrl", &GuiTextCtrl::sClassRep, "Gui Lists",
    "A control that allows to select a value from a drop-down list.");
std::int32_t TypeGuiPopUpMenuCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiPopUpMenuCtrl> gTypeGuiPopUpMenuCtrlRef(&TypeGuiPopUpMenuCtrlRef,
                                                                       "TypeGuiPopUpMenuCtrlRef");

const EngineTypeInfo* GuiPopUpMenuCtrl::staticGetType()
{
    // Built on the first call. The parent's type is an argument of the constructor, so it exists
    // before this one does.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiPopUpMenuCtrl, _Private::_ConcreteClassBase<GuiPopUpMenuCtrl>>>
        sType("GuiPopUpMenuCtrl", &EngineExportScope::root(), "", GuiTextCtrl::staticGetType());
    return &*sType;
}
ENGINE_EXPORT_CREATE(GuiPopUpMenuCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiPopUpMenuCtrl);

void GuiPopUpMenuCtrl::registerFields()
{
    using C = GuiPopUpMenuCtrl;
    addTypedField("maxPopupHeight", TypeS32, fieldOffset(&C::mMaxPopupHeight), "");
    addTypedField("sbUsesNAColor", TypeBool, fieldOffset(&C::mSbUsesNAColor), "");
    addTypedField("reverseTextList", TypeBool, fieldOffset(&C::mReverseTextList), "");
    addTypedField("bitmap", TypeFilename, fieldOffset(&C::mBitmapName), "");
    addTypedField("bitmapBounds", TypePoint2I, fieldOffset(&C::mBitmapBounds), "");
    addTypedField("allowEqualTextEntries", TypeBool, fieldOffset(&C::mAllowEqualTextEntries), "");
    Parent::registerFields();
}

GuiPopUpMenuCtrl::GuiPopUpMenuCtrl() = default;

GuiPopUpMenuCtrl::~GuiPopUpMenuCtrl()
{
    closePopupList();
}

// ---- Entries -----------------------------------------------------------------------------------

namespace
{
// Copies text into a record of MaxEntryBytes, never ending inside a UTF-8
// sequence; bytes stops the copy early when given.
void copyEntryText(char (&into)[GuiPopUpMenuCtrl::MaxEntryBytes + 1], const char* text,
                   std::size_t bytes = GuiPopUpMenuCtrl::MaxEntryBytes)
{
    const std::size_t length =
        GuiTextCtrl::utf8PrefixLength(text, std::min(bytes, GuiPopUpMenuCtrl::MaxEntryBytes));
    std::memcpy(into, text, length);
    // The array is one byte longer than MaxEntryBytes, so the terminator fits even when the text
    // fills the record.
    into[length] = '\0';
}

// One "|"-separated colour component, reduced to its low 8 bits.
std::uint8_t colourComponent(const char* text)
{
    // strtol stops at the first character that is not part of the number, so the component need
    // not be cut out of the string first. Values wrap instead of clamping: 256 becomes 0 and -1
    // becomes 255.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(std::strtol(text, nullptr, 10)) & 0xFFu);
}

} // namespace

// Always passes an id on, so -1 here asks appendEntry for the next free number. In the plain menu,
// setting $dbgOutput keeps a "|" suffix as part of the visible text.
void GuiPopUpMenuCtrl::addEntry(const char* text, std::int32_t id, std::uint32_t scheme)
{
    // The extended menu always parses the colour suffix and never holds two equal texts.
    if (mExtended)
        appendEntry(text, &id, scheme, false, false);
    else
        appendEntry(text, &id, scheme, Con::getVariableBool("$dbgOutput", false), mAllowEqualTextEntries);
}

// A null givenId stores the entry with id -1 and leaves mHighestId alone, whereas a given id of -1
// is replaced by a generated one. keepWhole turns off the parsing of the colour suffix.
void GuiPopUpMenuCtrl::appendEntry(const char* text, const std::int32_t* givenId, std::uint32_t scheme,
                                   bool keepWhole, bool allowEqual)
{
    if (!text)
        return;
    // The comparison is case-sensitive. A duplicate is dropped whole: its id and scheme are not
    // merged into the entry already there.
    if (!allowEqual)
        for (const Entry& e : mEntries)
            if (std::strcmp(e.text, text) == 0)
                return;
    Entry entry;
    if (givenId)
    {
        // Generated ids continue from the highest one seen: after an entry with id 5, an id of -1
        // becomes 6. clearEntry does not lower mHighestId; clear resets it, so numbering then
        // starts at 0 again.
        entry.id = *givenId == -1 ? mHighestId + 1 : *givenId;
        if (entry.id > mHighestId)
            mHighestId = entry.id;
    }
    else
        entry.id = -1;
    entry.scheme = static_cast<std::uint16_t>(scheme);
    const char* bar = keepWhole ? nullptr : std::strchr(text, '|');
    // A suffix needs all three components; with fewer the text stays whole
    // rather than gaining a box of made-up colours.
    const char* second = bar ? std::strchr(bar + 1, '|') : nullptr;
    const char* third = second ? std::strchr(second + 1, '|') : nullptr;
    // "Red|255|0|0" is stored as "Red" with an opaque box of (255, 0, 0). "Red|255|0" has no third
    // bar and is kept as it stands.
    if (third)
    {
        copyEntryText(entry.text, text, static_cast<std::size_t>(bar - text));
        entry.boxColor = ColorI(colourComponent(bar + 1), colourComponent(second + 1), colourComponent(third + 1), 255);
        entry.hasColorBox = true;
    }
    else
        copyEntryText(entry.text, text);
    mEntries.push_back(entry);
    // An open list holds its own rows, so the new one is added there too, with the stored text and
    // not the raw argument. The list is then placed again to account for the extra row.
    if (mListOpen && mTextList)
    {
        mTextList->addEntry(entry.id, entry.text);
        placePopupList();
    }
}

void GuiPopUpMenuCtrl::addScheme(std::uint32_t id, const ColorI& fontColor, const ColorI& fontColorHL,
                                 const ColorI& fontColorSEL)
{
    // 0 is what getEntryScheme returns for an unknown entry, so it cannot name a real scheme.
    // Repeated ids are accepted, but schemeById finds the one added first.
    if (id == 0)
        return;
    mSchemes.push_back(Scheme{id, fontColor, fontColorHL, fontColorSEL});
}

std::int32_t GuiPopUpMenuCtrl::positionOfId(std::int32_t id) const
{
    // The first match wins, so when ids repeat the later entries can be reached by position only.
    for (std::uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].id == id)
            return static_cast<std::int32_t>(i);
    return -1;
}

const GuiPopUpMenuCtrl::Entry* GuiPopUpMenuCtrl::entryById(std::int32_t id) const
{
    return entryAt(positionOfId(id));
}

const GuiPopUpMenuCtrl::Entry* GuiPopUpMenuCtrl::entryAt(std::int32_t position) const
{
    // Accepts any number, including the -1 that positionOfId returns for a miss, so the two calls
    // can be chained without a check between them.
    if (position < 0 || position >= size())
        return nullptr;
    // The pointer refers to a slot in mEntries. Do not hold it across an addition, a removal or a
    // sort.
    return &mEntries[static_cast<std::uint32_t>(position)];
}

const GuiPopUpMenuCtrl::Scheme* GuiPopUpMenuCtrl::schemeById(std::uint32_t id) const
{
    for (const Scheme& s : mSchemes)
        if (s.id == id)
            return &s;
    return nullptr;
}

std::int32_t GuiPopUpMenuCtrl::getSelected() const
{
    const Entry* entry = entryAt(mSelectedPos);
    // 0 means either no selection or a selected entry whose id is 0. Code that must tell them
    // apart has to look at the entry itself, as sortEntries does.
    return entry ? entry->id : 0;
}

const char* GuiPopUpMenuCtrl::getTextById(std::int32_t id) const
{
    const Entry* entry = entryById(id);
    return entry ? entry->text : "";
}

std::uint32_t GuiPopUpMenuCtrl::getEntryScheme(std::int32_t id) const
{
    const Entry* entry = entryById(id);
    return entry ? entry->scheme : 0;
}

// Matches the whole text, case-sensitively, and returns the entry's id, not its position. The two
// coincide in the extended menu just after a sort, which sortEntries relies on.
std::int32_t GuiPopUpMenuCtrl::findText(const char* text) const
{
    if (!text)
        return -1;
    for (const Entry& e : mEntries)
        if (std::strcmp(e.text, text) == 0)
            return e.id;
    return -1;
}

void GuiPopUpMenuCtrl::changeTextById(std::int32_t id, const char* text)
{
    const std::int32_t at = positionOfId(id);
    // The text is stored literally: a "|" suffix is not parsed here, and an existing colour box
    // stays as it was.
    if (at >= 0 && text)
        copyEntryText(mEntries[static_cast<std::uint32_t>(at)].text, text);
}

void GuiPopUpMenuCtrl::clear()
{
    mEntries.clear();
    // Blanks the shown text even when mReplaceText is off, unlike selectPosition. The schemes are
    // kept.
    showText("");
    mSelectedPos = -1;
    mReverseOffset = 0;
    mHighestId = -1;
}

void GuiPopUpMenuCtrl::clearEntry(std::int32_t id)
{
    // Entries stored without an id carry -1, so a lookup for -1 would remove the first of them.
    if (id == -1)
        return;
    const std::int32_t at = positionOfId(id);
    if (at < 0)
        return;
    mEntries.erase(static_cast<std::uint32_t>(at));
    // Erasing moves every later entry down by one. With position 4 selected, removing position 1
    // makes the selection 3, so it stays on the same entry. Removing the selected entry clears the
    // selection, and no callback is raised.
    if (mEntries.empty())
    {
        showText("");
        mSelectedPos = -1;
        mReverseOffset = 0;
    }
    else if (at < mSelectedPos)
        --mSelectedPos;
    else if (at == mSelectedPos)
    {
        showText("");
        mSelectedPos = -1;
    }
}

// ---- Selection and sorting ---------------------------------------------------------------------

template <class Less>
void GuiPopUpMenuCtrl::sortEntries(Less&& less)
{
    // Id and text are copied before the sort, because afterwards this pointer refers to whichever
    // entry landed in that slot.
    const Entry* selected = entryAt(mSelectedPos);
    const bool hadSelection = selected != nullptr;
    const std::int32_t selectedId = getSelected();
    const std::string selectedText = selected ? selected->text : "";
    // std::sort is not stable, so entries that compare equal may change their order among
    // themselves. The comparison must be a strict ordering.
    std::sort(mEntries.begin(), mEntries.end(), less);
    if (mExtended)
    {
        // Ids become positions. Texts are unique here, so the selection
        // follows its entry by text and is shown and reported alike.
        for (std::uint32_t i = 0; i < mEntries.size(); ++i)
            mEntries[i].id = static_cast<std::int32_t>(i);
        // findText returns an id, which is a valid position here only because the loop above has
        // just made the two equal.
        if (hadSelection)
            mSelectedPos = findText(selectedText.c_str());
        return;
    }
    // The selection is carried by id; a menu without one stays without one,
    // instead of adopting whichever entry happens to have id 0.
    if (hadSelection)
        (void)selectPosition(positionOfId(selectedId));
}

void GuiPopUpMenuCtrl::sort()
{
    sortEntries([](const Entry& a, const Entry& b) { return compareNaturalNoCase(a.text, b.text) < 0; });
}

void GuiPopUpMenuCtrl::sortID()
{
    // In the extended menu the ids serve as the sort key and are then overwritten: 3, 7 and 9
    // become 0, 1 and 2.
    sortEntries([](const Entry& a, const Entry& b) { return a.id < b.id; });
}

void GuiPopUpMenuCtrl::raiseOnSelect(const Entry& entry)
{
    // Sixteen bytes hold any 32-bit id, as the longest, -2147483648, needs twelve with its
    // terminator. Both callers pass a reference into mEntries, so entry must not be read once the
    // callback has run.
    char idText[16];
    std::snprintf(idText, sizeof(idText), "%d", entry.id);
    // Copied: the callback may change the entries.
    const std::string text = entry.text;
    raiseScriptCallback("onSelect", {idText, text.c_str()});
}

// Stores the selection without raising callbacks, which lets sortEntries use it too. A position
// out of range clears the selection. With mReplaceText off, the shown text stays as it is in
// either case.
bool GuiPopUpMenuCtrl::selectPosition(std::int32_t position)
{
    const Entry* entry = entryAt(position);
    mSelectedPos = entry ? position : -1;
    if (mReplaceText)
        showText(entry ? entry->text : "");
    return entry != nullptr;
}

// The new selection is in place before any callback, so a script that asks for it sees the new
// value. Without scriptCallback the method ends silently after that.
void GuiPopUpMenuCtrl::setSelected(std::int32_t id, bool scriptCallback)
{
    const bool found = selectPosition(positionOfId(id));
    if (!scriptCallback)
        return;
    if (found)
    {
        raiseOnSelect(mEntries[static_cast<std::uint32_t>(mSelectedPos)]);
        // The extended menu reports a found entry by its callback alone.
        if (!mExtended)
            (void)execCommand();
        return;
    }
    raiseScriptCallback("onCancel");
    // An id that matches nothing still runs the command after onCancel, but -1 counts as a plain
    // deselection and does not.
    if (id != -1)
        (void)execCommand();
}

void GuiPopUpMenuCtrl::setFirstSelected(bool scriptCallback)
{
    const bool found = selectPosition(mEntries.empty() ? -1 : 0);
    if (!scriptCallback)
        return;
    if (found)
        raiseOnSelect(mEntries[0]);
    else
        raiseScriptCallback("onCancel");
    // Here the extended menu does run the command for a found entry, unlike in setSelected. On an
    // empty list only the plain menu runs it.
    if (found || !mExtended)
        (void)execCommand();
}

// Clears the selection silently, with neither onCancel nor the command.
void GuiPopUpMenuCtrl::setNoneSelected()
{
    if (mReplaceText)
        showText("");
    mSelectedPos = -1;
}

void GuiPopUpMenuCtrl::setEnumContent(const char* className, const char* enumName)
{
    AbstractClassRep* rep = AbstractClassRep::lookupClass(className ? className : "");
    if (!rep)
    {
        Con::warnLine("failed to locate class rep for '%s'", className ? className : "");
        return;
    }
    const AbstractClassRep::Field* found = nullptr;
    // Field names are matched without regard to case, and the first match is taken.
    for (const AbstractClassRep::Field& field : rep->getFieldList())
        if (field.name && enumName && strcasecmp(field.name.c_str(), enumName) == 0)
        {
            found = &field;
            break;
        }
    if (!found)
    {
        Con::warnLine("failed to locate field '%s' for class '%s'", enumName ? enumName : "", className);
        return;
    }
    // The field's own table counts only when its type has no engine type info. Otherwise the
    // type's answer replaces it, even if that answer is null.
    const EnumTable* table = found->table;
    if (ConsoleBaseType* type = ConsoleBaseType::getType(found->type); type && type->getEngineTypeInfo())
        table = type->getEngineTypeInfo()->getEnumTable();
    if (!table)
    {
        Con::warnLine("field '%s' is not an enumeration for class '%s'", enumName, className);
        return;
    }
    // Entries already in the menu stay, and the values are added after them with the enum's
    // integers as ids.
    for (std::uint32_t i = 0; i < table->mNumValues; ++i)
        addEntry(table->mValues[i].getName(), table->mValues[i].getInt(), 0);
}

// ---- Life cycle and the closed control ---------------------------------------------------------

bool GuiPopUpMenuCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Runs on registration, so values given to these two members earlier do not survive it.
    mSelectedPos = -1;
    mReplaceText = true;
    return true;
}

void GuiPopUpMenuCtrl::setBitmap(const char* name)
{
    // The suffixed names are built in a buffer of this size.
    constexpr std::size_t kNameBuffer = 1024;
    const char* given = name ? name : "";
    // The 3 covers the two-character suffix and the terminator, so a name of 1021 bytes still
    // fits. A longer one is refused before anything changes, and the previous bitmap stays.
    if (std::strlen(given) + 3 > kNameBuffer)
    {
        Con::errorLine("GuiPopUpMenuCtrl::setBitmap - bitmap name too long: %.64s...", given);
        return;
    }
    mBitmapName = StringTable::get().insert(given);
    // The name is already stored at this point. While the control sleeps that is enough, since
    // onWake calls this method again to load the textures.
    if (!mAwake)
        return;
    // Both are released before the name is examined, so an empty name ends up with no bitmap at
    // all.
    mTextureNormal.free();
    mTextureDepressed.free();
    if (*given)
    {
        char path[kNameBuffer];
        std::snprintf(path, sizeof(path), "%s_n", given);
        (void)mTextureNormal.setFromFile(path, &GFXDefaultGUIProfile,
                                         mExtended ? "GuiPopUpMenuCtrlEx::setBitmap() - mTextureNormal (line 777)"
                                                   : "GuiPopUpMenuCtrl::setBitmap() - mTextureNormal (line 583)");
        std::snprintf(path, sizeof(path), "%s_d", given);
        (void)mTextureDepressed.setFromFile(
            path, &GFXDefaultGUIProfile,
            mExtended ? "GuiPopUpMenuCtrlEx::setBitmap() - mTextureDepressed (line 780)"
                      : "GuiPopUpMenuCtrl::setBitmap() - mTextureDepressed (line 586)");
        // Without a "_d" image the open state uses the normal one.
        if (mTextureDepressed.isNull())
            mTextureDepressed = mTextureNormal;
    }
    invalidate();
}

bool GuiPopUpMenuCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    setBitmap(mBitmapName.c_str());
    // drawClosed decides between the bitmap frame and plain rectangles by the profile's bitmap
    // pieces, so they are built before the first drawing.
    if (mProfile)
    {
        (void)mProfile->constructBitmapArray();
        if (GuiControlProfile* children = mProfile->getChildrenProfile())
            (void)children->constructBitmapArray();
    }
    return true;
}

void GuiPopUpMenuCtrl::onSleep()
{
    // mBitmapName is kept, so the next onWake can load the textures again.
    mTextureNormal.free();
    mTextureDepressed.free();
    Parent::onSleep();
    closePopupList();
}

void GuiPopUpMenuCtrl::onMouseDown(const GuiInputEvent&)
{
    if (mVisible && mActive && mAwake)
        onAction();
}

void GuiPopUpMenuCtrl::onMouseEnter(const GuiInputEvent&)
{
    mPointerOver = true;
}

void GuiPopUpMenuCtrl::onMouseLeave(const GuiInputEvent&)
{
    mPointerOver = false;
}

bool GuiPopUpMenuCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mVisible || !mActive || !mAwake)
        return false;
    // Only Return without a modifier acts like a click. Other keys go to the parent, while a
    // hidden, inactive or sleeping control handles none.
    if (event.keyCode == 3 /* Return */ && event.modifier == 0)
    {
        onAction();
        return true;
    }
    return Parent::onKeyDown(event);
}

void GuiPopUpMenuCtrl::onRender(const Point2I& offset, const RectI&)
{
    drawClosed(offset);
}

// Paints from back to front: background or frame, bitmap, border, colour box, text, arrow. A later
// step covers an earlier one, so the order matters.
void GuiPopUpMenuCtrl::drawClosed(const Point2I& offset)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
        return;
    GuiControlProfile& p = *mProfile;
    const Point2I extent = mBounds.extent;
    // The lower right corner is inclusive: a 100 by 20 control at (0, 0) ends at (99, 19).
    const Point2I lr = offset + extent - Point2I(1, 1);
    const bool frame = p.getChildrenProfile() && !p.getBitmapArrayRects().empty();
    const std::int32_t arrowWidth = frame ? p.getBitmapArrayRect(2).extent.x : 0;

    // An open list takes precedence over the pointer, so hovering does not change the look while
    // the list is open.
    const std::uint32_t state = mListOpen ? 3 : (mPointerOver ? 2 : 1);
    if (frame)
        drawBitmapArrayFrame(*draw, RectI(offset, extent), static_cast<std::int32_t>(state), &p);
    else
        draw->fillRect(offset, lr, mListOpen ? p.mFillColor : (mPointerOver ? p.mFillColorHL : p.mFillColorNA));
    GFXTexHandle& texture = mListOpen && !mTextureDepressed.isNull() ? mTextureDepressed : mTextureNormal;
    if (!texture.isNull())
    {
        draw->resetModulationColor();
        // The bitmap is stretched to mBitmapBounds, not to the size of the control.
        draw->drawBitmapStretch(texture, RectI(offset, mBitmapBounds));
    }
    if (!frame)
    {
        if (state == 1)
            draw->outlineRect(offset, lr, p.mBorderColorNA);
        else
        {
            // White along the top and left with the border colour along the bottom and right gives
            // a raised edge when the control is open or under the pointer.
            const ColorI white(255, 255, 255, 255);
            draw->drawLine(offset, Point2I(offset.x, lr.y), white);
            draw->drawLine(offset, Point2I(lr.x, offset.y), white);
            draw->drawLine(Point2I(offset.x + 1, lr.y), lr, p.mBorderColor);
            draw->drawLine(Point2I(lr.x, offset.y + 1), Point2I(lr.x, lr.y - 1), p.mBorderColor);
        }
    }
    // Without a font neither text nor arrow is drawn; background, bitmap and border are already
    // done.
    if (p.mFont.isNull())
        return;

    const std::int32_t w = *mDisplay ? p.getStringWidth(mDisplay) : 0;
    const std::int32_t fontHeight = static_cast<std::int32_t>(p.mFont->getHeight());
    Point2I local(0, (extent.y - fontHeight) / 2);
    switch (p.mAlignment)
    {
    case GuiControlProfile::RightJustify:
        local.x = extent.x - w - arrowWidth;
        break;
    case GuiControlProfile::CenterJustify:
        // Centres the text in the space left of the arrow: with a width of 120, an arrow of 20 and
        // text of 40, it starts at 30.
        local.x = (extent.x - arrowWidth - w) / 2;
        break;
    default:
        // Text wider than the control is aligned by its end, so the beginning is what gets cut
        // off. With a width of 100, text of 150 and no frame, x is -62.
        if (w <= extent.x)
            local.x = p.mTextOffset.x;
        else
            local.x = frame ? extent.x - arrowWidth - w : extent.x - w - 12;
        break;
    }
    if (const Entry* entry = entryById(getSelected()); entry && entry->hasColorBox)
    {
        // The box is 15 by 10 pixels and centred vertically: in a control 20 high it starts 5
        // down. The text moves right by the box's width plus the profile's text offset.
        const Point2I box(offset.x + p.mTextOffset.x, offset.y + (extent.y - 10) / 2);
        draw->fillRect(box, box + Point2I(14, 9), entry->boxColor);
        draw->outlineRect(box, box + Point2I(14, 9), ColorI(0, 0, 0, 255));
        local.x += p.mTextOffset.x + 15;
    }
    draw->setModulationColor(mActive && mListOpen ? p.mFontColors[0] : p.mFontColors[2]);
    const Point2I at = offset + local;
    const char* tab = std::strchr(mDisplay, '\t');
    if (!tab)
        (void)draw->drawText(p.mFont, at, mDisplay, p.mFontColors);
    else
    {
        (void)draw->drawTextN(p.mFont, at, mDisplay, static_cast<std::uint32_t>(tab - mDisplay), p.mFontColors);
        // The first field keeps the position computed above and the second is aligned to the
        // right, ending before the arrow. With "A\tB\tC" only A and B are drawn.
        const char* second = tab + 1;
        const char* end = std::strchr(second, '\t');
        const std::size_t length = end ? static_cast<std::size_t>(end - second) : std::strlen(second);
        if (length > 0)
        {
            const std::string field(second, length);
            const std::int32_t fieldWidth = p.getStringWidth(field.c_str());
            const std::int32_t right = offset.x + extent.x - (frame ? arrowWidth : 12);
            (void)draw->drawText(p.mFont, Point2I(right - fieldWidth, at.y), field.c_str(), p.mFontColors);
        }
    }
    if (!frame)
    {
        const std::int32_t x = offset.x + extent.x - 12;
        const std::int32_t y = offset.y + extent.y / 2 - 4;
        // A triangle pointing down inside the 12 pixels kept free at the right. In a 100 by 20
        // control at (0, 0) its top corners are (88, 6) and (96, 6) and its tip is (92, 14).
        const Point2F corners[] = {{static_cast<float>(x), static_cast<float>(y)},
                                   {static_cast<float>(x + 8), static_cast<float>(y)},
                                   {static_cast<float>(x + 4), static_cast<float>(y + 8)}};
        drawFilledTriangles(*draw, corners, 3, p.mFontColors[0]);
    }
}

// ---- Script methods ----------------------------------------------------------------------------

POPUP_MENU_SHARED_METHODS(GuiPopUpMenuCtrl)

ConsoleMethod(GuiPopUpMenuCtrl, setNoneSelected, void, 2, 2, "")
{
    if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))
        self->setNoneSelected();
}

ConsoleMethod(GuiPopUpMenuCtrl, changeTextById, void, 4, 4, "( int id, string text )")
{
    if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))
        self->changeTextById(popUpMenuInt(argv, argc, 2, 0), argv[3].getText());
}

ConsoleMethod(GuiPopUpMenuCtrl, findText, std::int32_t, 3, 3,
              "(string text)Returns the position of the first entry containing the specified text or -1 if "
              "not found.")
{
    GuiPopUpMenuCtrl* self = popUpMenuSelf(object);
    // A null self gives the same -1 as a text that is not found.
    return self ? self->findText(argv[2].getText()) : -1;
}
