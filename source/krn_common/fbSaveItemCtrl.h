// fbSaveItemCtrl: one entry of the save/load screen's list. It shows one
// saved game as a framed box of three lines (title, date and mode, level)
// and a click selects it: at most one item of the program is selected, and
// selecting one fills the screen's save-name box, or in a running ironman
// game sets whether its load button may load this save.
//
// Contract: main thread only. The class-wide selection never outlives its
// item: destroying the selected item empties it.
#pragma once

#include "gui/core/guiControl.h"
#include "qv/gamecontrol/savefileInfo.h"

class fbSaveItemCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static ConcreteClassRep<fbSaveItemCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    static constexpr ColorI ProblemColor{155, 38, 38, 128};
    static constexpr ColorI CautionColor{196, 169, 19, 128};

    ~fbSaveItemCtrl() override;

    void setSelected(bool on);
    bool isSelected() const { return mSelected; }
    static fbSaveItemCtrl* selectedItem() { return sSelectedItem; }
    /// The selected item's save, or null without a selection.
    static const SavefileInfo* selectedInfo();
    void setInfo(const SavefileInfo& info, bool problemMark, bool cautionMark);
    const SavefileInfo& getInfo() const { return mInfo; }

    /// Line 2: "dd/mm/yy  hh:mm" of the save's local time, then ", " and
    /// the mode text when there is one.
    static String dateLine(const SavefileInfo& info);
    /// The fill of the box, or false when it is not filled.
    bool fillColor(ColorI& colour) const;

    void onRender(const Point2I& offset, const RectI& updateRect) override;
    /// Selects the item; the command does not run.
    void onMouseDown(const GuiInputEvent& event) override { setSelected(true); }

private:
    static fbSaveItemCtrl* sSelectedItem;

    bool mSelected = false;
    SavefileInfo mInfo;
    bool mProblemMark = false;
    bool mCautionMark = false;
};
