// GuiGameListOptionsCtrl: the game list menu for settings pages. Every row
// holds a list of options of which one is current; Left and Right (keys,
// gamepad, or the arrows drawn on the row) step through them.
//
// Contract: main thread only. Every row is an options row: the plain row
// form of the menu is refused. Option texts are cut at tabs and each is at
// most kMaxOptionLength characters.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/game/guiGameListMenuCtrl.h"

class GuiGameListOptionsProfile : public GuiGameListMenuProfile
{
    using Parent = GuiGameListMenuProfile;

public:
    static ConcreteClassRep<GuiGameListOptionsProfile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    /// The menu profile's limits, then columnSplit brought into the hit area.
    void applyLimits() override;

    std::int32_t mColumnSplit = 0;
    std::int32_t mRightPad = 0;
};

class GuiGameListOptionsCtrl : public GuiGameListMenuCtrl
{
    using Parent = GuiGameListMenuCtrl;

public:
    static ConcreteClassRep<GuiGameListOptionsCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    static constexpr std::size_t kMaxOptionLength = 2047;

    struct Row : GuiGameListMenuCtrl::Row
    {
        std::vector<InternedString> options;
        std::int32_t currentOption = -1;
        bool wrapOptions = false;
    };

    /// The texts between tabs; a trailing tab adds no empty option.
    static std::vector<InternedString> splitOptions(const char* text);

    bool onAdd() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiInputEvent& event) override;
    bool onGamepadAxisLeft(const GuiInputEvent& event) override;
    bool onGamepadAxisRight(const GuiInputEvent& event) override;
    bool onKeyDown(const GuiInputEvent& event) override;

    /// Refused with an error line: a plain row has no options.
    void addRow(const char* label, const char* callback, std::int32_t icon, std::int32_t yPad,
                bool useHighlightIcon, bool enabled) override;
    void addOptionsRow(const char* label, const char* options, bool wrapOptions, const char* callback,
                       std::int32_t icon, std::int32_t yPad, bool enabled);
    /// "" for an invalid row or one without a current option.
    const char* getCurrentOption(std::int32_t row) const;
    /// The first option equal to the text (case-sensitive) becomes current.
    bool selectOption(std::int32_t row, const char* option);
    /// Replaces the options; the current option is kept within the new count.
    void setOptions(std::int32_t row, const char* optionsList);
    /// Steps the row's option by -1 or +1 and tells the row's function.
    void stepOption(std::int32_t row, std::int32_t step);

    GuiGameListOptionsProfile* optionsProfile() const;

protected:
    void renderDebugOverlay(const Point2I& offset) override;
    bool isProfileUsable() const override;

private:
    Row* optionsRow(std::int32_t row) const;
    void clickOptionArrow(std::int32_t row, std::int32_t x);
};
