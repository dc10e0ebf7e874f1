// The bubble text: its class record and the pop-up it opens and closes.
#include "gui/utility/guiBubbleTextCtrl.h"

#include <cstring>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"

namespace
{
// A click on this control toggles a pop-up made of three nested objects: a dialog on the canvas, a
// frame in it and a markup text in the frame. onMouseDown chooses openPopup or closePopup by
// mPopupOpen alone. While the pop-up is open the control holds the mouse lock, which is how the
// closing click reaches it. Sleep and removal go through the same closePopup before the parent's
// own handling.
constexpr const char* kBubbleTextDoc =
    "A single-line text control that displays its text in a multi-line\npopup when clicked.";
constexpr const char* kBubbleTextTypeDoc =
    "A single-line text control that displays its text in a multi-line popup when clicked.\n\n"
    "@ingroup GuiCore";

// Takes the value as text, as a script assignment would. The null array index addresses the plain
// field, not an element of it.
void setField(SimObject* object, const char* name, const char* value)
{
    object->setDataField(StringTable::get().insert(name), nullptr, value);
}
} // namespace

ConcreteClassRep<GuiBubbleTextCtrl> GuiBubbleTextCtrl::sClassRep("GuiBubbleTextCtrl", "TypeGuiBubbleTextCtrl",
                                                                 &GuiTextCtrl::sClassRep, "Gui Text",
                                                                 kBubbleTextDoc);
std::int32_t TypeGuiBubbleTextCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBubbleTextCtrl> gTypeGuiBubbleTextCtrlRef(&TypeGuiBubbleTextCtrlRef,
                                                                         "TypeGuiBubbleTextCtrlRef");

const EngineTypeInfo* GuiBubbleTextCtrl::staticGetType()
{
    // Built on the first call. Asking for the parent's type here makes the parent initialise
    // first, whatever order the files' globals are set up in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiBubbleTextCtrl, _Private::_ConcreteClassBase<GuiBubbleTextCtrl>>>
        sType("GuiBubbleTextCtrl", &EngineExportScope::root(), kBubbleTextTypeDoc,
              GuiTextCtrl::staticGetType());
    return &*sType;
}

GuiBubbleTextCtrl::GuiBubbleTextCtrl() = default;

GuiBubbleTextCtrl::~GuiBubbleTextCtrl() = default;

GuiMLTextCtrl* GuiBubbleTextCtrl::getPopupText() const
{
    return dynamic_cast<GuiMLTextCtrl*>(mPopupText.getPointer());
}

void GuiBubbleTextCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (mPopupOpen)
        closePopup();
    else
        openPopup(event.mousePoint);
}

void GuiBubbleTextCtrl::openPopup(const Point2I& at)
{
    // Checked before anything is created, so a click without a canvas leaves no objects behind and
    // mPopupOpen stays false.
    GuiCanvas* root = getRoot();
    if (!root)
        return;

    auto* dialog = new GuiControl;
    setField(dialog, "profile", "GuiModelessDialogProfile");
    setField(dialog, "horizSizing", "width");
    setField(dialog, "vertSizing", "height");
    setField(dialog, "extent", "640 480");

    auto* frame = new GuiControl;
    setField(frame, "profile", "GuiBubblePopupProfile");

    auto* text = new GuiMLTextCtrl;
    setField(text, "profile", "GuiBubbleTextProfile");
    setField(text, "position", "2 2");
    setField(text, "extent", "296 51");
    text->setText(mDisplay, std::strlen(mDisplay));

    (void)text->addToSim();
    (void)frame->addToSim();
    (void)dialog->addToSim();
    frame->addObject(text);
    dialog->addObject(frame);
    // The text sits at 2,2 with extent 296 by 51, so 2 + 296 + 2 = 300 and 2 + 51 + 2 = 55 leave
    // an even border of 2; change these numbers together. The click point is used unconverted as a
    // position inside the dialog.
    frame->resize(at, Point2I(300, 55));

    mPopupDialog = dialog;
    mPopupFrame = frame;
    mPopupText = text;
    root->pushDialogControl(dialog, 0, false);
    root->lockMouse(this);
    mPopupOpen = true;
}

void GuiBubbleTextCtrl::closePopup()
{
    // Lets the callers overlap: removal after a sleep, or a sleep after a closing click, finds the
    // flag clear and returns.
    if (!mPopupOpen)
        return;
    // Cleared before the teardown, so a call that comes back in from one of the steps below stops
    // at the test above.
    mPopupOpen = false;
    if (GuiCanvas* root = getRoot())
        root->unlockMouse(this);

    // The pointers are copied out and the members emptied first, so the getters already give null
    // while the pop-up is taken apart.
    GuiControl* dialog = mPopupDialog.getPointer();
    GuiControl* frame = mPopupFrame.getPointer();
    GuiControl* text = mPopupText.getPointer();
    mPopupDialog = nullptr;
    mPopupFrame = nullptr;
    mPopupText = nullptr;

    // Asks the dialog for its own parent, so the pop works even when this control has lost its
    // root, and is skipped when the dialog is not on a canvas.
    if (dialog)
        if (auto* canvas = dynamic_cast<GuiCanvas*>(dialog->getParent()))
            canvas->popDialogControl(dialog);
    // A link is undone only if both ends still exist. Detaching before the deletes matters because
    // a control takes its children with it, and each object is deleted by name below.
    if (dialog && frame)
        dialog->removeObject(frame);
    if (frame && text)
        frame->removeObject(text);
    for (GuiControl* object : {text, frame, dialog})
        if (object)
            object->deleteObject();
}

void GuiBubbleTextCtrl::onSleep()
{
    // Closed here rather than left on the canvas: a dialog that outlived
    // this control could no longer be closed by it, and would be deleted
    // twice if a later click reached a control that no longer exists.
    closePopup();
    Parent::onSleep();
}

void GuiBubbleTextCtrl::onRemove()
{
    closePopup();
    Parent::onRemove();
}

ENGINE_EXPORT_CREATE(GuiBubbleTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBubbleTextCtrl);
