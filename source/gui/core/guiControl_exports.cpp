// The typed engine exports of GuiControl's script methods: each takes the
// control first and the method's arguments as values; null controls and
// profiles do nothing.
#include "console/engine/engineAPI.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiExportCall.h"

namespace
{
// The point is in this control's own space, because each child is tested with its bounds relative
// to the parent. Layer -1 switches off the layer filter in GuiControl::findHitControl. Event mask
// 0 makes the ignore-mask test pass for every control, so only visibility, hit flags, bounds and
// modal profiles decide. The control itself can come back when no child takes the hit, and its own
// bounds are not tested.
GuiControl* exportFindHitControl(GuiControl* self, std::int32_t x, std::int32_t y)
{
    return guiExportCall(self, nullptr,
                         [&](GuiControl& c) { return c.findHitControl(Point2I(x, y), -1, 0); });
}

// Gathers the hits in a vector and joins their ids with single spaces, so hits with ids 1203 and
// 1207 give "1203 1207". Children are searched from last to first, and the list keeps that order.
// The rectangle is relative to this control, not to the canvas.
String exportFindHitControls(GuiControl* self, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height)
{
    // Building the rectangle does not touch the control, so it can come before the null test.
    const RectI rect(x, y, width, height);
    if (!self)
        return String();
    Vector<GuiControl*> hits;
    // With flags 0 a control is added only when none of its children was hit. The starting control
    // can therefore appear only as the sole entry, and that case is reported as an empty list, the
    // same as no hit at all.
    if (!self->findHitControls(rect, hits, 0, -1, 0) || (hits.size() == 1 && hits[0] == self))
        return String();
    String list;
    for (std::uint32_t i = 0; i < hits.size(); ++i)
    {
        // The separator goes before each id except the first, so the list has no leading or
        // trailing space for a script to trip over when it splits the words.
        if (i)
            list += ' ';
        list += hits[i]->getIdString();
    }
    return list;
}

// Both pointers are tested here because the call needs two objects; a null on either side answers
// false.
bool exportControlIsChild(GuiControl* self, GuiControl* control)
{
    return self && control && self->controlIsChild(control);
}

// True only for the one control the canvas itself records. A control remembered by its parent
// alone, or one that is on no canvas, gives false.
bool exportIsFirstResponder(GuiControl* self)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.isFirstResponder(); });
}

// The request can be dropped without any sign to the script: the control has to be awake, visible
// and have a profile with mCanKeyFocus. A script that needs to know can ask isFirstResponder
// afterwards.
void exportSetFirstResponder(GuiControl* self)
{
    guiExportDo(self, [&](GuiControl& c) { c.setFirstResponder(); });
}

// The second argument of guiExportCall is the answer for a null control, here a null pointer, so
// the script gets no object rather than an error.
GuiControl* exportGetFirstResponder(GuiControl* self)
{
    return guiExportCall(self, nullptr, [&](GuiControl& c) { return c.getFirstResponder(); });
}

// The bool has no name because nothing reads it; it holds a place in the script signature, where
// it is called "ignored". Passing true or false gives the same result.
void exportClearFirstResponder(GuiControl* self, bool)
{
    guiExportDo(self, [&](GuiControl& c) { c.clearFirstResponder(); });
}

// The point is in the parent's space, the same space as the control's position. A control at x 20
// with width 100 contains x 20 to 119, and 120 is already outside.
bool exportPointInControl(GuiControl* self, std::int32_t x, std::int32_t y)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.pointInControl(Point2I(x, y)); });
}

// Takes canvas coordinates, unlike pointInControl, and subtracts the control's global position
// before the same range test. With a parent at x 200 and the control at x 20 inside it, canvas x
// 220 is the control's first column.
bool exportAbsPointInControl(GuiControl* self, std::int32_t x, std::int32_t y)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.absPointInControl(Point2I(x, y)); });
}

// A null child is ignored as well as a null parent, so addObject is called only with a real
// control.
void exportAddGuiControl(GuiControl* self, GuiControl* control)
{
    if (self && control)
        self->addObject(control);
}

// A control that is not placed on a canvas has no root, so a null result is a normal answer that
// the script has to expect.
GuiCanvas* exportGetRoot(GuiControl* self)
{
    return guiExportCall(self, nullptr, [&](GuiControl& c) { return c.getRoot(); });
}

GuiControl* exportGetParent(GuiControl* self)
{
    return guiExportCall(self, nullptr, [&](GuiControl& c) { return c.getParent(); });
}

// Compares the canvas's lock holder with this very control. A lock held by one of its children
// gives false.
bool exportIsMouseLocked(GuiControl* self)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.isMouseLocked(); });
}

// The String parameter belongs to this call, so the pointer from c_str stays valid until setValue
// returns, but no longer.
void exportSetValue(GuiControl* self, String value)
{
    guiExportDo(self, [&](GuiControl& c) { c.setValue(value.c_str()); });
}

// A null control and a null pointer from getValue both become an empty string before the String is
// built. The script therefore cannot tell a missing value from an empty one.
String exportGetValue(GuiControl* self)
{
    const char* value = self ? self->getValue() : nullptr;
    return String(value ? value : "");
}

// True takes the path of setFirstResponder with all its conditions, and false takes that of
// clearFirstResponder, which needs a parent to do anything.
void exportMakeFirstResponder(GuiControl* self, bool isFirst)
{
    guiExportDo(self, [&](GuiControl& c) { c.makeFirstResponder(isFirst); });
}

bool exportIsActive(GuiControl* self)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.isActive(); });
}

void exportSetActive(GuiControl* self, bool state)
{
    guiExportDo(self, [&](GuiControl& c) { c.setActive(state); });
}

bool exportIsVisible(GuiControl* self)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.isVisible(); });
}

void exportSetVisible(GuiControl* self, bool state)
{
    guiExportDo(self, [&](GuiControl& c) { c.setVisible(state); });
}

bool exportIsAwake(GuiControl* self)
{
    return guiExportCall(self, false, [&](GuiControl& c) { return c.isAwake(); });
}

// A null profile leaves the current one in place, so this export can replace a profile but never
// remove it.
void exportSetProfile(GuiControl* self, GuiControlProfile* profile)
{
    if (self && profile)
        self->assignProfile(profile);
}

// The first two numbers form the position and the last two the extent. The result of resize is
// dropped on purpose, since the script method returns nothing.
void exportResize(GuiControl* self, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    guiExportDo(self, [&](GuiControl& c) { (void)c.resize(Point2I(x, y), Point2I(width, height)); });
}

// A null control reads as (0, 0), which is also a valid position, so the result alone does not
// prove that the control exists. The other Point2I getters here use the same fallback.
Point2I exportGetPosition(GuiControl* self)
{
    return guiExportCall(self, Point2I(0, 0), [&](GuiControl& c) { return c.getPosition(); });
}

Point2I exportGetCenter(GuiControl* self)
{
    return guiExportCall(self, Point2I(0, 0), [&](GuiControl& c) { return c.getCenter(); });
}

void exportSetCenter(GuiControl* self, std::int32_t x, std::int32_t y)
{
    guiExportDo(self, [&](GuiControl& c) { c.setCenter(Point2I(x, y)); });
}

Point2I exportGetGlobalCenter(GuiControl* self)
{
    return guiExportCall(self, Point2I(0, 0), [&](GuiControl& c) { return c.getGlobalCenter(); });
}

Point2I exportGetGlobalPosition(GuiControl* self)
{
    return guiExportCall(self, Point2I(0, 0), [&](GuiControl& c) { return c.getGlobalPosition(); });
}

void exportSetPositionGlobal(GuiControl* self, std::int32_t x, std::int32_t y)
{
    guiExportDo(self, [&](GuiControl& c) { c.setPositionGlobal(Point2I(x, y)); });
}

// The cast to void marks the result of setPosition as deliberately unused; the script is not told
// whether anything changed.
void exportSetPosition(GuiControl* self, std::int32_t x, std::int32_t y)
{
    guiExportDo(self, [&](GuiControl& c) { (void)c.setPosition(Point2I(x, y)); });
}

Point2I exportGetExtent(GuiControl* self)
{
    return guiExportCall(self, Point2I(0, 0), [&](GuiControl& c) { return c.getExtent(); });
}

Point2I exportGetMinExtent(GuiControl* self)
{
    return guiExportCall(self, Point2I(0, 0), [&](GuiControl& c) { return c.getMinExtent(); });
}

// The fallback for a null control is 0, so a script that divides by the aspect has to rule that
// value out first.
float exportGetAspect(GuiControl* self)
{
    return guiExportCall(self, 0.0f, [&](GuiControl& c) { return c.getAspect(); });
}
} // namespace

// The macro gets the class, the script name, the function above, a signature and a help text. The
// signature is plain text, so a change to the function's parameters has to be repeated there.
ENGINE_EXPORT_METHOD(GuiControl, findHitControl, exportFindHitControl,
                     "virtual GuiControl* findHitControl( S32 x, S32 y )",
                     "Find the topmost child control located at the given coordinates.");
// The script signature promises const char* while the function returns a String; getValue is
// declared in the same way.
ENGINE_EXPORT_METHOD(GuiControl, findHitControls, exportFindHitControls,
                     "virtual const char* findHitControls( S32 x, S32 y, S32 width, S32 height )",
                     "Find all visible child controls that intersect with the given rectangle.");
ENGINE_EXPORT_METHOD(GuiControl, controlIsChild, exportControlIsChild,
                     "virtual bool controlIsChild( GuiControl* control )",
                     "Test whether the given control is a direct or indirect child to this control.");
// The METHOD0 form is used for exports that take nothing besides the control. One that gains a
// parameter has to move to ENGINE_EXPORT_METHOD.
ENGINE_EXPORT_METHOD0(GuiControl, isFirstResponder, exportIsFirstResponder, "virtual bool isFirstResponder()",
                      "Test whether the control is the current first responder.");
ENGINE_EXPORT_METHOD0(GuiControl, setFirstResponder, exportSetFirstResponder,
                      "virtual void setFirstResponder()", "Make this control the current first responder.");
ENGINE_EXPORT_METHOD0(GuiControl, getFirstResponder, exportGetFirstResponder,
                      "virtual GuiControl* getFirstResponder()",
                      "Get the first responder set on this GuiControl tree.");
ENGINE_EXPORT_METHOD(GuiControl, clearFirstResponder, exportClearFirstResponder,
                     "virtual void clearFirstResponder( bool ignored )",
                     "Clear this control from being the first responder in its hierarchy chain.");
ENGINE_EXPORT_METHOD(GuiControl, pointInControl, exportPointInControl,
                     "virtual bool pointInControl( S32 x, S32 y )",
                     "Test whether the given point lies within the rectangle of the control.");
// The help text is the same as for pointInControl, but the coordinates differ: canvas space here,
// parent space there.
ENGINE_EXPORT_METHOD(GuiControl, absPointInControl, exportAbsPointInControl,
                     "virtual bool absPointInControl( S32 x, S32 y )",
                     "Test whether the given point lies within the rectangle of the control.");
ENGINE_EXPORT_METHOD(GuiControl, addGuiControl, exportAddGuiControl,
                     "virtual void addGuiControl( GuiControl* control )",
                     "Add the given control as a child to this control.");
ENGINE_EXPORT_METHOD0(GuiControl, getRoot, exportGetRoot, "virtual GuiCanvas* getRoot()",
                      "Get the canvas on which the control is placed.");
ENGINE_EXPORT_METHOD0(GuiControl, getParent, exportGetParent, "virtual GuiControl* getParent()",
                      "Get the immediate parent control of the control.");
ENGINE_EXPORT_METHOD0(GuiControl, isMouseLocked, exportIsMouseLocked, "virtual bool isMouseLocked()",
                      "Indicates if the mouse is locked in this control.");
ENGINE_EXPORT_METHOD(GuiControl, setValue, exportSetValue, "virtual void setValue( const char* value )",
                     "Set the value associated with the control.");
ENGINE_EXPORT_METHOD0(GuiControl, getValue, exportGetValue, "virtual const char* getValue()",
                      "Get the value associated with the control.");
ENGINE_EXPORT_METHOD(GuiControl, makeFirstResponder, exportMakeFirstResponder,
                     "virtual void makeFirstResponder( bool isFirst )",
                     "Make this control the first responder.");
ENGINE_EXPORT_METHOD0(GuiControl, isActive, exportIsActive, "virtual bool isActive()",
                      "Check if this control is active or not.");
ENGINE_EXPORT_METHOD(GuiControl, setActive, exportSetActive, "virtual void setActive( bool state )",
                     "Set the control as active or inactive.");
ENGINE_EXPORT_METHOD0(GuiControl, isVisible, exportIsVisible, "virtual bool isVisible()",
                      "Test whether the control is currently set to be visible.");
ENGINE_EXPORT_METHOD(GuiControl, setVisible, exportSetVisible, "virtual void setVisible( bool state )",
                     "Set whether the control is visible or not.");
ENGINE_EXPORT_METHOD0(GuiControl, isAwake, exportIsAwake, "virtual bool isAwake()",
                      "Test whether the control is currently awake.");
ENGINE_EXPORT_METHOD(GuiControl, setProfile, exportSetProfile,
                     "virtual void setProfile( GuiControlProfile* profile )",
                     "Set the control profile for the control to use.");
ENGINE_EXPORT_METHOD(
    GuiControl, resize, exportResize, "virtual void resize( S32 x, S32 y, S32 width, S32 height )",
    "Resize and reposition the control using the give coordinates and dimensions.  Child controls "
    "will resize according to their layout behaviors.");
ENGINE_EXPORT_METHOD0(GuiControl, getPosition, exportGetPosition, "virtual Point2I getPosition()",
                      "Get the control's current position relative to its parent.");
ENGINE_EXPORT_METHOD0(GuiControl, getCenter, exportGetCenter, "virtual Point2I getCenter()",
                      "Get the coordinate of the control's center point relative to its parent.");
ENGINE_EXPORT_METHOD(GuiControl, setCenter, exportSetCenter, "virtual void setCenter( S32 x, S32 y )",
                     "Set the control's position by its center point.");
ENGINE_EXPORT_METHOD0(GuiControl, getGlobalCenter, exportGetGlobalCenter, "virtual Point2I getGlobalCenter()",
                      "Get the coordinate of the control's center point in coordinates relative to the root "
                      "control in its control hierarchy.");
ENGINE_EXPORT_METHOD0(
    GuiControl, getGlobalPosition, exportGetGlobalPosition, "virtual Point2I getGlobalPosition()",
    "Get the position of the control relative to the root of the GuiControl hierarchy it is "
    "contained in.");
ENGINE_EXPORT_METHOD(
    GuiControl, setPositionGlobal, exportSetPositionGlobal, "virtual void setPositionGlobal( S32 x, S32 y )",
    "Set position of the control relative to the root of the GuiControl hierarchy it is contained "
    "in.");
ENGINE_EXPORT_METHOD(GuiControl, setPosition, exportSetPosition, "virtual void setPosition( S32 x, S32 y )",
                     "Position the control in the local space of the parent control.");
ENGINE_EXPORT_METHOD0(GuiControl, getExtent, exportGetExtent, "virtual Point2I getExtent()",
                      "Get the width and height of the control.");
ENGINE_EXPORT_METHOD0(GuiControl, getMinExtent, exportGetMinExtent, "virtual Point2I getMinExtent()",
                      "Get the minimum allowed size of the control.");
ENGINE_EXPORT_METHOD0(GuiControl, getAspect, exportGetAspect, "virtual F32 getAspect()",
                      "Get the aspect ratio of the control's extents.");
