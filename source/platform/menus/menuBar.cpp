// MenuBar: the set overrides and the native menu-bar attachment.
#include "platform/menus/menuBar.h"

#include <algorithm>

#include "console/console.h"
#include "core/util/journal/journal.h"
#include "gui/core/guiCanvas.h"
#include "platform/menus/popupMenu.h"

namespace
{
// Gives null both for a null object and for an object of another class, so one test tells callers
// whether they hold a menu.
PopupMenu* asMenu(SimObject* object)
{
    return dynamic_cast<PopupMenu*>(object);
}
} // namespace

MenuBar::~MenuBar()
{
    removeFromMenuBar();
}

void MenuBar::attachToMenuBar(GuiCanvas* canvas, std::int32_t position)
{
    // A bar that already has a canvas ignores the call; removeFromMenuBar has to clear mCanvas
    // before it can be attached again.
    if (!canvas || mCanvas)
        return;
    mCanvas = canvas;
    NativeMenuHost* host = canvas->getMenuHost();
    if (!host)
        return;
    NativeMenu* bar = host->getMenuBar();
    // During journal playback no native bar is created, yet the members are still attached below,
    // so they subscribe to menu commands and raise their script callbacks.
    if (!bar && !Journal::IsPlaying())
    {
        bar = host->createMenuBar();
        if (!host->isFullScreen())
            host->setShownMenu(bar);
    }
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        PopupMenu* menu = asMenu(at(i));
        if (!menu)
        {
            Con::warnLine("MenuBar::attachToMenuBar - Non-PopupMenu object in set");
            continue;
        }
        // The two-argument attach does not look for an earlier attachment: without this detach a
        // menu would get a second bar entry and a second subscription.
        if (menu->isAttached())
            menu->removeFromMenuBar();
        // With position 2, members 0, 1 and 2 go to 2, 3 and 4. A skipped non-menu still uses up
        // its index.
        menu->attachToMenuBar(canvas, position + static_cast<std::int32_t>(i));
    }
    host->setShownMenu(bar);
    host->redrawMenuBar();
}

void MenuBar::removeFromMenuBar()
{
    if (!mCanvas)
        return;
    NativeMenuHost* host = mCanvas->getMenuHost();
    if (!host || !host->getMenuBar())
        return;
    for (SimObject* member : *this)
    {
        if (PopupMenu* menu = asMenu(member))
            menu->removeFromMenuBar();
        else
            Con::warnLine("MenuBar::removeFromMenuBar - Non-PopupMenu object in set");
    }
    host->setShownMenu(nullptr);
    host->redrawMenuBar();
    mCanvas = nullptr;
}

void MenuBar::updateMenuBar(PopupMenu* menu)
{
    if (!mCanvas)
        return;
    if (menu)
    {
        menu->removeFromMenuBar();
        const std::int32_t index = getObjectIndex(menu);
        // A menu that has just left the set has index -1, so it stays detached; removeObject
        // relies on this.
        if (index >= 0)
        {
            menu->attachToMenuBar(mCanvas.getPointer(), index);
            if (NativeMenuHost* host = mCanvas->getMenuHost())
                host->redrawMenuBar();
        }
        return;
    }
    PopupMenu* first = asMenu(this->first());
    // Position and canvas are read before the removal. Afterwards the first menu is on no bar and
    // mCanvas is null, so the reattachment would do nothing.
    const std::int32_t position = first ? first->getPosOnMenuBar() : -1;
    GuiCanvas* canvas = mCanvas.getPointer();
    removeFromMenuBar();
    attachToMenuBar(canvas, position);
}

void MenuBar::insertAt(SimObject* object, std::int32_t pos)
{
    SimSet::addObject(object);
    if (!isMember(object))
        return;
    const std::int32_t last = static_cast<std::int32_t>(size()) - 1;
    // With four members, 9 becomes 3 and -5 becomes 0. The base class versions are called by name,
    // so the bar is updated once, at the end.
    pos = std::max(std::min(pos, last), 0);
    SimSet::reorder(object, at(static_cast<std::uint32_t>(pos)));
    updateMenuBar(asMenu(object));
}

bool MenuBar::reorder(SimObject* object, SimObject* target)
{
    const bool moved = SimSet::reorder(object, target);
    if (moved)
        updateMenuBar(asMenu(object));
    return moved;
}

void MenuBar::addObject(SimObject* object)
{
    SimSet::addObject(object);
    updateMenuBar(asMenu(object));
}

void MenuBar::insertObject(SimObject* object, std::int32_t index)
{
    insertAt(object, index);
}

void MenuBar::removeObject(SimObject* object)
{
    SimSet::removeObject(object);
    updateMenuBar(asMenu(object));
}

void MenuBar::appendObject(SimObject* object)
{
    SimSet::appendObject(object);
    updateMenuBar(asMenu(object));
}

void MenuBar::removeLastObject()
{
    // Taken before the removal, because afterwards last() no longer names this member.
    PopupMenu* removed = empty() ? nullptr : asMenu(last());
    SimSet::removeLastObject();
    if (!mCanvas)
        return;
    PopupMenu* first = asMenu(this->first());
    const std::int32_t position = first ? first->getPosOnMenuBar() : -1;
    GuiCanvas* canvas = mCanvas.getPointer();
    // Detaching the bar walks the members only: the menu that just left
    // would stay on the native bar, still answering its commands.
    if (removed && !isMember(removed))
        removed->removeFromMenuBar();
    removeFromMenuBar();
    attachToMenuBar(canvas, position);
}
