// The console log view: following the log, drawing its rows and reporting
// a selected message.
#include "gui/controls/guiConsole.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiScrollCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

String callbackArgText(ConsoleLogEntry::Level level)
{
    switch (level)
    {
    case ConsoleLogEntry::Normal: return "normal";
    case ConsoleLogEntry::Warning: return "warning";
    case ConsoleLogEntry::Error: return "error";
    default: return String();
    }
}

namespace
{
constexpr const char* kConsoleDescription = "Control that displays the console log text.";
} // namespace

ConcreteClassRep<GuiConsole> GuiConsole::sClassRep("GuiConsole", "TypeGuiConsole", &GuiArrayCtrl::sClassRep,
                                                   "Gui Editor", kConsoleDescription);
std::int32_t TypeGuiConsoleRef = -1;
SimObjectRefConsoleBaseType<GuiConsole> gTypeGuiConsoleRef(&TypeGuiConsoleRef, "TypeGuiConsoleRef");

const EngineTypeInfo* GuiConsole::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiConsole, _Private::_ConcreteClassBase<GuiConsole>>>
        sType("GuiConsole", &EngineExportScope::root(), kConsoleDescription, GuiArrayCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiConsole);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiConsole);

ENGINE_CALLBACK(GuiConsole, onMessageSelected, void,
                "virtual void onMessageSelected( ConsoleLogEntry::Level level, const char* message )",
                "Called when a message in the log is clicked.", ConsoleLogEntry::Level, const char*);

namespace
{
// The log held locked for one scope; released on every path.
class LockedLog
{
public:
    LockedLog() { Con::lockLog(mEntries, mCount); }
    ~LockedLog() { Con::unlockLog(); }
    LockedLog(const LockedLog&) = delete;
    LockedLog& operator=(const LockedLog&) = delete;

    std::uint32_t count() const { return mCount; }
    /// The entry at index, or null when the log no longer holds it.
    const ConsoleLogEntry* at(std::int64_t index) const
    {
        return index >= 0 && index < std::int64_t{mCount} && mEntries ? &mEntries[index] : nullptr;
    }

private:
    ConsoleLogEntry* mEntries = nullptr;
    std::uint32_t mCount = 0;
};
} // namespace

GuiConsole::GuiConsole()
{
    mBounds.extent = Point2I(64, 64);
    mCellSize = Point2I(1, 1);
    mGridSize = Point2I(1, 0);
}

bool GuiConsole::onWake()
{
    if (!Parent::onWake())
        return false;
    if (mProfile && mFont != mProfile->mFont)
        mFont = mProfile->mFont;
    return true;
}

std::int32_t GuiConsole::measureWidestEntry(std::int32_t first, std::int32_t last)
{
    // Measuring can load glyphs, and a failure there logs a line, which may
    // move the entries: the texts are copied out before any is measured.
    std::vector<std::string> texts;
    {
        LockedLog log;
        if (first < 0 || first > last || !log.at(last) || !mFont)
            return 0;
        for (std::int64_t i = first; i <= last; ++i)
            if (const char* text = log.at(i)->mText; text && *text)
                texts.emplace_back(text);
    }
    std::uint32_t widest = 0;
    for (const std::string& text : texts)
        widest = std::max(widest, mFont->measureText(text.c_str()));
    return static_cast<std::int32_t>(std::min<std::uint32_t>(widest, GuiControl::MaxCoordinate)) + 6;
}

void GuiConsole::beforeRender()
{
    // The rows the view holds, not its height over the cell height: the
    // minimum extent and the 1-pixel cell of a new view would count rows
    // that were never measured, and their text would be left out of the
    // cell width.
    const std::int32_t shown = mGridSize.y;
    std::uint32_t count = 0;
    {
        LockedLog log;
        count = log.count();
    }
    if (std::int64_t{count} == shown)
        return;

    bool wasAtBottom = false;
    if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
        wasAtBottom = std::int64_t{scroll->getChildBoundsPos().y} + scroll->getChildBoundsSize().y <=
                      std::int64_t{scroll->getContentPos().y} + scroll->getContentSize().y;

    const std::int32_t rows = static_cast<std::int32_t>(std::min<std::uint32_t>(count, INT32_MAX));
    const std::int32_t width = measureWidestEntry(shown, rows - 1);
    if (width > mCellSize.x && mFont)
        mCellSize = Point2I(width, static_cast<std::int32_t>(mFont->getHeight()));

    mGridSize = Point2I(1, rows);
    const std::int64_t height = std::int64_t{rows} * mCellSize.y;
    (void)setExtent(Point2I(mCellSize.x, static_cast<std::int32_t>(std::min<std::int64_t>(height, MaxCoordinate))));
    if (wasAtBottom && rows > 0)
        scrollToCell(Point2I(0, rows - 1));
}

void GuiConsole::renderCell(const Point2I& offset, const Point2I& cell, bool, bool)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile || !mFont)
        return;
    // Drawing can load glyphs and log a failure, which may move the
    // entries: the text is copied first.
    ConsoleLogEntry::Level level = ConsoleLogEntry::Normal;
    String text;
    {
        LockedLog log;
        const ConsoleLogEntry* entry = log.at(cell.y);
        if (!entry || !entry->mText)
            return;
        level = static_cast<ConsoleLogEntry::Level>(entry->mLevel);
        text = entry->mText;
    }
    switch (level)
    {
    case ConsoleLogEntry::Normal: draw->setModulationColor(mProfile->mFontColors[0]); break;
    case ConsoleLogEntry::Warning: draw->setModulationColor(mProfile->mFontColors[1]); break;
    case ConsoleLogEntry::Error: draw->setModulationColor(mProfile->mFontColors[2]); break;
    default: break;
    }
    (void)draw->drawText(mFont, Point2I(offset.x + 3, offset.y), text.c_str(), mProfile->mFontColors);
}

void GuiConsole::notifyCellSelected(const Point2I& cell)
{
    Parent::notifyCellSelected(cell);
    // The scripts above may have cleared the log: the entry is read only
    // now, and only if it is still there. Its text is copied so that the
    // callback may clear the log too.
    ConsoleLogEntry::Level level = ConsoleLogEntry::Normal;
    String text;
    {
        LockedLog log;
        const ConsoleLogEntry* entry = log.at(cell.y);
        if (!entry)
            return;
        level = static_cast<ConsoleLogEntry::Level>(entry->mLevel);
        text = entry->mText ? entry->mText : "";
    }
    onMessageSelected(level, text.c_str());
}

void GuiConsole::onMessageSelected(ConsoleLogEntry::Level level, const char* message)
{
    GuiConsole_onMessageSelected_callback.raise(this, level, message);
}
