// The in-memory native menu that stands in for a system menu on Linux: items
// with command ids, texts, states and submenus, and the host record a window
// keeps for its menu bar and keyboard accelerators. Nothing is drawn; a
// pop-up's choice comes from the installed chooser (none: cancelled).
//
// Contract: positions are zero-based; an insertion position past the end or
// negative appends, as the system menus do. A menu never owns its submenus.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NativeMenu;

struct NativeMenuItem
{
    bool separator = false;
    std::uint32_t commandId = 0;
    std::string text;
    NativeMenu* submenu = nullptr; ///< not owned
    void* itemData = nullptr;
    bool enabled = true;
    bool checked = false;
    bool radio = false;
};

/// One keyboard accelerator of a menu item; field order and widths as the
/// window's accelerator table takes them.
struct AcceleratorBinding
{
    std::uint32_t commandId = 0;
    std::uint8_t modifiers = 0;
    std::uint8_t eventType = 0;
    std::uint16_t keyCode = 0;

    bool operator==(const AcceleratorBinding&) const = default;
};

class NativeMenu
{
public:
    enum class Kind
    {
        Popup,
        Bar,
    };

    /// Answers a tracked pop-up with the chosen command id, 0 for cancelled.
    using Chooser = std::function<std::uint32_t(const NativeMenu& menu, std::int32_t x, std::int32_t y)>;

    explicit NativeMenu(Kind kind) : mKind(kind) {}

    Kind getKind() const { return mKind; }
    void* getMenuData() const { return mMenuData; }
    void setMenuData(void* data) { mMenuData = data; }

    std::uint32_t getItemCount() const { return static_cast<std::uint32_t>(mItems.size()); }
    /// Null when the position is out of range.
    NativeMenuItem* itemAt(std::int32_t position);
    const NativeMenuItem* itemAt(std::int32_t position) const;
    [[nodiscard]] bool insertItem(std::int32_t position, NativeMenuItem item);
    /// False when the position is out of range.
    [[nodiscard]] bool removeItem(std::int32_t position);
    /// Checks the item at checkPosition and clears the others of first..last.
    [[nodiscard]] bool checkRadioItem(std::int32_t first, std::int32_t last, std::int32_t checkPosition);

    /// Shows the menu modally at (x, y); the chosen command id or 0.
    std::uint32_t track(std::int32_t x, std::int32_t y) const;
    /// Installs the chooser for every pop-up; an empty one restores the
    /// headless default, which cancels.
    static void setChooser(Chooser chooser);

private:
    Kind mKind;
    void* mMenuData = nullptr;
    std::vector<NativeMenuItem> mItems;
};

/// What a platform window holds for native menus: its menu bar (owned), the
/// menu it shows (null, or the bar) and its accelerator table.
class NativeMenuHost
{
public:
    virtual ~NativeMenuHost() = default;
    NativeMenu* getMenuBar() const { return mMenuBar.get(); }
    NativeMenu* createMenuBar();
    NativeMenu* getShownMenu() const { return mShownMenu; }
    void setShownMenu(NativeMenu* menu) { mShownMenu = menu; }
    bool isFullScreen() const { return mFullScreen; }
    void setFullScreen(bool fullScreen) { mFullScreen = fullScreen; }

    /// A window's host also puts the bindings into the window's accelerator table.
    virtual void addAccelerators(const std::vector<AcceleratorBinding>& bindings);
    /// Removes one entry per binding given (the first equal one).
    virtual void removeAccelerators(const std::vector<AcceleratorBinding>& bindings);
    const std::vector<AcceleratorBinding>& getAccelerators() const { return mAccelerators; }

    /// Counts menu-bar redraws; the stand-in draws nothing.
    std::uint32_t getRedrawCount() const { return mRedrawCount; }
    void redrawMenuBar() { ++mRedrawCount; }

    /// The cursor position in screen coordinates and the window's client
    /// origin on the screen; a window without a display has both at 0, 0.
    std::int32_t cursorX = 0, cursorY = 0;
    std::int32_t clientOriginX = 0, clientOriginY = 0;

private:
    std::unique_ptr<NativeMenu> mMenuBar;
    NativeMenu* mShownMenu = nullptr;
    bool mFullScreen = false;
    std::vector<AcceleratorBinding> mAccelerators;
    std::uint32_t mRedrawCount = 0;
};
