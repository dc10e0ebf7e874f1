// Building blocks the field editors share: the text edit that applies what
// is typed, and the layout of a text edit with a button beside it.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "math/mRect.h"

class GuiControl;
class GuiInspector;
class GuiInspectorField;
class GuiTextEditCtrl;

/// Gives edit the inspector's text profile, registers it as field's edit
/// control and makes Return and leaving it apply its text to applyTo (the
/// field itself when null); null (edit deleted) when it cannot be registered.
GuiTextEditCtrl* inspectorApplyEdit(GuiInspectorField& field, GuiTextEditCtrl* edit,
                                    GuiInspectorField* applyTo = nullptr);

/// The caption left of the divider, the edit right of it made editTrim
/// narrower, and button (when there is one) at wanted; true when a control
/// moved or changed size.
bool inspectorLayoutBeside(GuiInspector* inspector, const Point2I& extent, RectI& labelRect, RectI& editRect,
                           GuiControl* edit, std::int32_t editTrim, GuiControl* button, RectI& buttonRect,
                           const RectI& wanted);

/// A field or class name as the inspector interns it, without case.
inline InternedString inspectorName(const char* text)
{
    return StringTable::get().insert(text, false);
}
