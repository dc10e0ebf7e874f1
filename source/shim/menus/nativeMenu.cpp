// In-memory native menus and the window's menu host.
#include "shim/menus/nativeMenu.h"

#include <algorithm>
#include <utility>

namespace
{
// Keeps menu items in a vector addressed by position, with itemAt as the range check that removal
// and radio checking go through. A tracked menu is answered by one chooser shared by the whole
// process, which setChooser replaces and track reads. The host side replaces its bar as a whole
// and edits its accelerator list entry by entry.
NativeMenu::Chooser& chooser()
{
    static NativeMenu::Chooser sChooser;
    return sChooser;
}
} // namespace

NativeMenuItem* NativeMenu::itemAt(std::int32_t position)
{
    if (position < 0 || static_cast<std::uint32_t>(position) >= mItems.size())
        return nullptr;
    // The pointer goes into the vector, so it holds only until the next insertion or removal.
    return &mItems[static_cast<std::size_t>(position)];
}

const NativeMenuItem* NativeMenu::itemAt(std::int32_t position) const
{
    return const_cast<NativeMenu*>(this)->itemAt(position);
}

bool NativeMenu::insertItem(std::int32_t position, NativeMenuItem item)
{
    // With three items, -1 and 7 both become 3, the end.
    const std::size_t at = position < 0 ? mItems.size() : std::min<std::size_t>(position, mItems.size());
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

bool NativeMenu::removeItem(std::int32_t position)
{
    if (!itemAt(position))
        return false;
    mItems.erase(mItems.begin() + position);
    return true;
}

bool NativeMenu::checkRadioItem(std::int32_t first, std::int32_t last, std::int32_t checkPosition)
{
    if (first > last || checkPosition < first || checkPosition > last || !itemAt(checkPosition))
        return false;
    for (std::int32_t i = first; i <= last; ++i)
    {
        // Only checkPosition must exist; a range running past the last item skips the missing
        // positions.
        if (NativeMenuItem* item = itemAt(i))
        {
            item->checked = i == checkPosition;
            item->radio = item->checked;
        }
    }
    return true;
}

std::uint32_t NativeMenu::track(std::int32_t x, std::int32_t y) const
{
    return chooser() ? chooser()(*this, x, y) : 0;
}

void NativeMenu::setChooser(Chooser newChooser)
{
    chooser() = std::move(newChooser);
}

NativeMenu* NativeMenuHost::createMenuBar()
{
    // A second call destroys the previous bar and with it any pointer getMenuBar gave out.
    mMenuBar = std::make_unique<NativeMenu>(NativeMenu::Kind::Bar);
    return mMenuBar.get();
}

void NativeMenuHost::addAccelerators(const std::vector<AcceleratorBinding>& bindings)
{
    mAccelerators.insert(mAccelerators.end(), bindings.begin(), bindings.end());
}

void NativeMenuHost::removeAccelerators(const std::vector<AcceleratorBinding>& bindings)
{
    for (const AcceleratorBinding& binding : bindings)
    {
        auto it = std::find(mAccelerators.begin(), mAccelerators.end(), binding);
        if (it != mAccelerators.end())
            mAccelerators.erase(it);
    }
}
