// fbItemBitmapCtrl: the icon that shows one item wherever the game lists
// items. Over the item's picture it draws a warning and a selection
// background, five short text slots and two rows of small badges (poison,
// masterwork, loaded...) each with an optional number. Its mouse events run
// script texts the owning screen stores in its fields, so screens drive
// drag, drop, menus and hints without subclassing it.
//
// Contract: main thread only. The twelve overlay textures are shared by all
// icons: the first one made loads them, the last one gone releases them; a
// file that does not load leaves its texture empty and the overlay is then
// not drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "gfx/gfxTextureObject.h"
#include "gui/controls/guiBitmapCtrl.h"

struct CInvItem;

/// One badge of a row: its kind (an index into the class's badge
/// textures) and the text drawn right of it, possibly empty.
struct ItemIconBadge
{
    std::int32_t index = 0;
    String text;
};

class fbItemBitmapCtrl : public GuiBitmapCtrl
{
    using Parent = GuiBitmapCtrl;

public:
    static ConcreteClassRep<fbItemBitmapCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// The badge kinds, in the order of their textures.
    enum Badge : std::int32_t
    {
        BadgePoison = 0,
        BadgeMasterwork,
        BadgeHardened,
        BadgeLightened,
        BadgeReinforced,
        BadgeCorroding,
        BadgeSerratedEdge,
        BadgeSharpened,
        BadgeLoaded,
        BadgeSchematics,
        BadgeCount,
    };
    /// The text slots; each holds at most SlotSize - 1 bytes.
    enum Slot : std::int32_t
    {
        TopLeft = 0,
        TopRight,
        BottomLeft,
        BottomRight,
        BottomCenter,
        SlotCount,
    };
    static constexpr std::size_t SlotSize = 32;

    fbItemBitmapCtrl();
    ~fbItemBitmapCtrl() override;

    /// Load the class-wide warning (selection) background again.
    static void setWarningBitmap();
    static void setSelectionBitmap();
    static const GFXTexHandle& getWarningTexture() { return smWarningTexture; }
    static const GFXTexHandle& getSelectionTexture() { return smSelectionTexture; }
    /// Ten entries while an icon lives (empty handles for files that did
    /// not load), none otherwise.
    static const std::vector<GFXTexHandle>& getBadgeTextures() { return smBadgeTextures; }

    /// Sets the badge's text in the upper row (upper) or the lower one. An
    /// index already in the row keeps its place; a new one is put in index
    /// order. The index is not checked: unknown ones are skipped in drawing.
    void setBadge(std::int32_t index, const String& text, bool upper);
    /// Empties both rows.
    void clearBadges();
    const std::vector<ItemIconBadge>& getUpperBadges() const { return mUpperBadges; }
    const std::vector<ItemIconBadge>& getLowerBadges() const { return mLowerBadges; }
    /// Fills the badges from the item: the numbered row (upper) with poison,
    /// sharpening and the upgrade levels, the plain row (lower) with an
    /// unlearned schematic. skipExtras keeps only poison and sharpening
    /// (the HUD's hand slots).
    void fillBadges(const CInvItem& item, bool skipExtras);

    /// Stores the text in the slot, cut to fit at a character boundary.
    void setSlotText(Slot slot, const char* text);
    const char* getSlotText(Slot slot) const { return mSlotTexts[slot]; }

    void setBitmapDisabled(bool disabled) { mBitmapDisabled = disabled; }
    bool isBitmapDisabled() const { return mBitmapDisabled; }

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseEnter(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;

    /// Set by the screens: a problem with the item (its picture did not
    /// load, a blocked hand slot) and a chosen item.
    bool mShowWarning = false;
    bool mSelected = false;
    /// Where and with which modifier keys the last presses came.
    Point2I mLeftPressPoint{0, 0};
    Point2I mRightPressPoint{0, 0};
    std::uint8_t mPressModifiers = 0;

private:
    /// Draws the text with a one-pixel shadow in entry 2 of the profile's
    /// colours, justified horizontally in the box; a leading colour code
    /// byte (1 to 7) colours the text itself.
    void drawShadowedText(const char* text, const RectI& box, std::int32_t justify);
    /// A badge row right-aligned at height y.
    void drawBadgeRow(const std::vector<ItemIconBadge>& row, const Point2I& offset, std::int32_t y);
    void drawPicture(const Point2I& offset);
    /// Whether the badge has a loaded texture to draw.
    static bool isDrawable(const ItemIconBadge& badge);

    bool mCenteredBitmap = false;
    bool mMaxVertically = false;
    std::int32_t mMargin = 0;
    /// Read as an unsigned alpha.
    std::int8_t mBitmapAlpha = static_cast<std::int8_t>(-1);
    InternedString mOverAction;
    InternedString mOutAction;
    InternedString mClickAction;
    InternedString mRightClickAction;
    InternedString mMouseUpAction;
    InternedString mMouseMoveAction;
    InternedString mDragAction;
    bool mDragOn = false;

    bool mBitmapDisabled = false;
    char mSlotTexts[SlotCount][SlotSize] = {};
    std::vector<ItemIconBadge> mUpperBadges;
    std::vector<ItemIconBadge> mLowerBadges;

    static inline GFXTexHandle smWarningTexture;
    static inline GFXTexHandle smSelectionTexture;
    static inline std::vector<GFXTexHandle> smBadgeTextures;
    static inline std::int32_t smInstanceCount = 0;
};
