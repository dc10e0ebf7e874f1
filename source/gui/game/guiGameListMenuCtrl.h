// GuiGameListMenuCtrl: a vertical menu of rows that keyboard, mouse and
// gamepad drive alike, with four button scripts (A, B, X, Y); and its
// profile, whose bitmap pieces draw the row states, arrows and icons.
//
// Contract: main thread only. At most one row is selected, and only an
// enabled one. Horizontal profile measures scale with the control's width
// over the row width; a row width or height of 0 scales by 1 and is hit
// nowhere. Row functions and button scripts run with "$ThisControl" naming
// the control; its previous value comes back afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/strings/stringTable.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "math/mPoint2.h"

/// The object's name for messages, "" for an unnamed one.
const char* gameListObjectName(const SimObject* object);

class GuiGameListMenuProfile : public GuiControlProfile
{
    using Parent = GuiControlProfile;

public:
    static ConcreteClassRep<GuiGameListMenuProfile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// Refuses a profile without a bitmap or with a negative row size.
    bool onAdd() override;
    /// Reports a missing piece 0, zeroes a negative row size and takes the
    /// row scale; run when a control using the profile wakes.
    virtual void applyLimits();

    /// rowSize, or piece 0's size where a coordinate is 0.
    std::int32_t getRowWidth();
    std::int32_t getRowHeight();
    /// The hit area's size; rowSize itself when the two corners are equal.
    Point2I getHitAreaExtent() const;
    /// Piece 8 (icons) and piece 4 (arrows) scaled by the vertical row scale.
    Point2I getIconExtent();
    Point2I getArrowExtent();
    /// Piece 4 exists and is not empty.
    bool hasArrows();
    /// A piece of the bitmap array, an empty rectangle past its end.
    RectI piece(std::uint32_t index) { return getBitmapArrayRect(index); }
    const Point2F& getRowScale() const { return mRowScale; }

    Point2I mHitAreaUpperLeft{0, 0};
    Point2I mHitAreaLowerRight{0, 0};
    Point2I mIconOffset{0, 0};
    Point2I mRowSize{0, 0};

protected:
    /// The piece's size times the vertical row scale, 0 by 0 without it.
    Point2I scaledPiece(std::uint32_t index);
    /// Logs the negative-size error of the row width or height.
    void reportNegativeRowSize(bool width) const;

private:
    Point2F mRowScale{1.0f, 1.0f};
};

class GuiGameListMenuCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<GuiGameListMenuCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// One row; the control owns its rows.
    struct Row
    {
        virtual ~Row() = default;
        InternedString label;
        /// Null when no function was named.
        InternedString callback;
        std::int32_t iconIndex = -1;
        std::int32_t yPad = 0;
        bool useHighlightIcon = false;
        bool enabled = false;
    };

    GuiGameListMenuCtrl();
    ~GuiGameListMenuCtrl() override;

    bool onAdd() override;
    Point2I getMinExtent() const override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Fails without rows or with a profile of the wrong class.
    bool onWake() override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseLeave(const GuiInputEvent& event) override;
    bool onGamepadAxisUp(const GuiInputEvent& event) override;
    bool onGamepadAxisDown(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    std::int32_t highlightedRow() const { return mHighlighted; }
    std::int32_t selectedRow() const { return mSelected; }
    /// -1 clears; a valid enabled row is taken; anything else changes nothing.
    void setSelected(std::int32_t row);
    bool isRowEnabled(std::int32_t row) const;
    /// The selection restarts at the first enabled row when row is the selected one.
    void setRowEnabled(std::int32_t row, bool enabled);
    /// "" for an invalid index.
    const char* getRowLabel(std::int32_t row) const;
    void setRowLabel(std::int32_t row, const char* label);
    /// Appends a plain row. An options control refuses it.
    virtual void addRow(const char* label, const char* callback, std::int32_t icon, std::int32_t yPad,
                        bool useHighlightIcon, bool enabled);
    /// Runs the selected enabled row's function, when it names one.
    void activateRow();
    std::int32_t getRowCount() const { return static_cast<std::int32_t>(mRows.size()); }
    bool isRowIndexValid(std::int32_t row) const { return row >= 0 && row < getRowCount(); }
    /// The first row whose hit area holds the canvas point, or -1.
    std::int32_t rowAtPoint(const Point2I& canvasPoint);
    /// Selects from the selected row by step, wrapping to the first or last
    /// row and skipping disabled rows, then raises onChange.
    void stepSelection(std::int32_t step);

    /// The control's width over the profile's row width; 1 when that is 0.
    float horizontalScale();
    /// The menu's profile, or null when the profile is of another class.
    GuiGameListMenuProfile* menuProfile() const;

    InternedString mCallbackOnA;
    InternedString mCallbackOnB;
    InternedString mCallbackOnX;
    InternedString mCallbackOnY;
    bool mDebugRender = false;

protected:
    /// Fills a row the caller made, interns its texts and appends it.
    void addRow(std::unique_ptr<Row> row, const char* label, const char* callback, std::int32_t icon,
                std::int32_t yPad, bool useHighlightIcon, bool enabled);
    void selectFirstEnabled();
    /// Calls the row's global function with the arguments, when it exists.
    void callRowFunction(const Row& row, std::initializer_list<const char*> args);
    /// Evaluates a button text; an empty text only consumes the key.
    void runButtonText(const InternedString& text);
    /// The top of each row from the first row's top y.
    std::int32_t rowTop(std::int32_t row, std::int32_t firstTop);

    virtual void renderDebugOverlay(const Point2I& offset);
    virtual bool isProfileUsable() const;
    virtual void applyProfileLimits();
    virtual void onChange();
    /// The substitution of "DefaultListMenuProfile" for a profile of another class.
    bool substituteMenuProfile();

    std::vector<std::unique_ptr<Row>> mRows;
    std::int32_t mSelected = -1;
    std::int32_t mHighlighted = -1;
};
