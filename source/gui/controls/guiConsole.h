// GuiConsole: the on-screen console log, one row per log entry, tinted by
// the entry's level.
//
// Contract: main thread only. The view follows the log once per frame, in
// its pre-render pass, and only while awake; a frame without new entries
// costs one comparison, and only new entries are measured (the cell width
// only grows). The log is read under its lock and by checked index, so a
// row whose entry is gone draws nothing and selects no message.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "core/resource.h"
#include "core/util/str.h"
#include "gfx/gFont.h"
#include "gui/core/guiArrayCtrl.h"

/// Script text of a log level: its name, empty for an unknown one.
String callbackArgText(ConsoleLogEntry::Level level);

class GuiConsole : public GuiArrayCtrl
{
    using Parent = GuiArrayCtrl;

public:
    static ConcreteClassRep<GuiConsole> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiConsole();

    bool onWake() override;
    void beforeRender() override;
    void notifyCellSelected(const Point2I& cell) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool mouseOver) override;
    virtual void onMessageSelected(ConsoleLogEntry::Level level, const char* message);

    /// Widest text among entries first to last, plus the 3-pixel room on
    /// both sides; 0 when the range holds no entry.
    std::int32_t measureWidestEntry(std::int32_t first, std::int32_t last);
    Point2I getCellSize() const { return mCellSize; }
};
