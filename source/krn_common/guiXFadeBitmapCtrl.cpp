// The cross-fade bitmap: class record, fields, the fade and its script methods.
#include "krn_common/guiXFadeBitmapCtrl.h"

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platformTime.h"

ConcreteClassRep<GuiXFadeBitmapCtrl> GuiXFadeBitmapCtrl::sClassRep("GuiXFadeBitmapCtrl",
                                                                   "TypeGuiXFadeBitmapCtrl",
                                                                   &GuiBitmapCtrl::sClassRep, "Gui Images");
std::int32_t TypeGuiXFadeBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiXFadeBitmapCtrl> gTypeGuiXFadeBitmapCtrlRef(&TypeGuiXFadeBitmapCtrlRef,
                                                                           "TypeGuiXFadeBitmapCtrlRef");

const EngineTypeInfo* GuiXFadeBitmapCtrl::staticGetType()
{
    // Built on the first call, which fetches the parent's type first, so the order of static
    // initialisation does not matter.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiXFadeBitmapCtrl, _Private::_ConcreteClassBase<GuiXFadeBitmapCtrl>>>
        sType("GuiXFadeBitmapCtrl", &EngineExportScope::root(),
              "A bitmap that fades in, stays and fades out.", GuiBitmapCtrl::staticGetType());
    return &*sType;
}

void GuiXFadeBitmapCtrl::registerFields()
{
    Parent::registerFields();
    using C = GuiXFadeBitmapCtrl;
    // These three are the lasting durations in milliseconds. A run works on copies taken by
    // restart(), so a change made during a run shows only in the next one.
    addTypedField("fadeinTime", TypeS32, fieldOffset(&C::mFadeinTime));
    addTypedField("waitTime", TypeS32, fieldOffset(&C::mWaitTime));
    addTypedField("fadeoutTime", TypeS32, fieldOffset(&C::mFadeoutTime));
    addTypedField("done", TypeBool, fieldOffset(&C::mDone));
    addTypedField("skipOnClick", TypeBool, fieldOffset(&C::mSkipOnClick));
    addTypedField("popOnDone", TypeBool, fieldOffset(&C::mPopOnDone));
}

GuiXFadeBitmapCtrl::GuiXFadeBitmapCtrl()
{
    mKeepModulation = true;
}

// Takes the durations, sets the clock to now and shows the control again, which the end of the
// previous run had hidden. It can be called in the middle of a run.
void GuiXFadeBitmapCtrl::restart()
{
    // Gives the override if one is set, else the field, and clears the override so that it serves
    // a single run. Since -1 marks "none", passing -1 to start() leaves the field in charge.
    auto take = [](std::int32_t& override, std::int32_t field) -> std::uint32_t
    {
        const std::int32_t value = override != -1 ? override : field;
        override = -1;
        return static_cast<std::uint32_t>(value);
    };
    mCurWait = take(mWaitOverride, mWaitTime);
    mCurFadein = take(mFadeinOverride, mFadeinTime);
    mCurFadeout = take(mFadeoutOverride, mFadeoutTime);
    mStartTick = Platform::getRealMilliseconds();
    mDone = false;
    setVisible(true);
}

bool GuiXFadeBitmapCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Each successful wake begins a new run and uses up pending overrides.
    restart();
    return true;
}

// Zero is opaque and 255 fully transparent. With durations 1000, 2000 and 1000, 250 ms gives 191,
// 1000 to 2999 ms give 0, and 3500 ms gives 127. Besides computing, it ends the run, so calling it
// has side effects.
std::int32_t GuiXFadeBitmapCtrl::transparencyAt(std::uint32_t now)
{
    // Sums are taken in 64 bits so that long durations never wrap into an
    // earlier phase.
    const std::uint64_t e = static_cast<std::uint32_t>(now - mStartTick);
    const std::uint64_t fi = mCurFadein, w = mCurWait, fo = mCurFadeout;
    // The comparison is strict, so a fade-in of 0 skips this branch and is never divided by; the
    // fade-out below works the same way.
    if (e < fi)
        return static_cast<std::int32_t>(255.0f - static_cast<float>(e) / static_cast<float>(fi) * 255.0f);
    if (e < fi + w)
        return 0;
    if (e < fi + w + fo)
        return static_cast<std::int32_t>(static_cast<float>(e - fi - w) * 255.0f / static_cast<float>(fo));
    // Hides only while mDone is still false. Later calls past the end leave visibility alone, so
    // other code can show the control again.
    if (!mDone)
        setVisible(false);
    mDone = true;
    // Without a fade-out the last picture stays opaque instead of jumping to transparent for the
    // final render.
    return fo != 0 ? 255 : 0;
}

void GuiXFadeBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // This call can hide the control during its own render; the parent still draws this last time.
    const std::int32_t t = transparencyAt(Platform::getRealMilliseconds());
    // Transparency becomes alpha by subtraction: 191 gives 64. The colour must be set before the
    // parent draws the bitmap with it.
    if (GFXDrawHelper* draw = guiDrawHelper())
        draw->setModulationColor(ColorI(255, 255, 255, static_cast<std::uint8_t>(255 - t)));
    Parent::onRender(offset, updateRect);
}

void GuiXFadeBitmapCtrl::onMouseDown(const GuiInputEvent&)
{
    if (mSkipOnClick)
        mDone = true;
}

void GuiXFadeBitmapCtrl::start(bool hasFade, std::int32_t fade, bool hasWait, std::int32_t wait)
{
    // A single fade value fits only a control with exactly one nonzero fade, and it replaces that
    // one. With both or neither set it is ignored.
    if (hasFade)
    {
        if (mFadeinTime != 0 && mFadeoutTime == 0)
            mFadeinOverride = fade;
        else if (mFadeinTime == 0 && mFadeoutTime != 0)
            mFadeoutOverride = fade;
    }
    if (hasWait)
        mWaitOverride = wait;
    if (!mPopOnDone)
        return;
    // The control itself goes on the canvas: no name is pasted into script.
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
    if (!canvas)
    {
        Con::errorLine("GuiXFadeBitmapCtrl::start - Canvas not found.");
        return;
    }
    // The overrides are stored before this push, because a wake caused by it runs restart(), which
    // takes them.
    canvas->pushDialogControl(this);
}

void GuiXFadeBitmapCtrl::appendCommand(const char* text)
{
    // A blank always separates the pieces, so "a();" and "b();" become "a(); b();". A null text
    // adds only the blank.
    setCommand((getCommand() + " " + (text ? text : "")).c_str());
}

namespace
{
GuiXFadeBitmapCtrl* xfadeSelf(SimObject* object)
{
    return dynamic_cast<GuiXFadeBitmapCtrl*>(object);
}

void xfadeScriptStart(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The first two arguments are not the caller's, so argc 2 means none given, 3 a fade alone and
    // 4 a fade and a wait.
    if (GuiXFadeBitmapCtrl* self = xfadeSelf(object))
        self->start(argc > 2, argc > 2 ? static_cast<std::int32_t>(argv[2].getInt()) : 0, argc > 3,
                    argc > 3 ? static_cast<std::int32_t>(argv[3].getInt()) : 0);
}

void xfadeScriptExecuteCommand(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiXFadeBitmapCtrl* self = xfadeSelf(object))
    {
        // A copy is held, since the command may change or delete the control while it runs.
        const String command = self->getCommand();
        (void)Con::evaluateText(command.c_str());
    }
}

void xfadeScriptAppendCommand(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    // The registration below demands exactly three arguments, so argv[2] is present.
    if (GuiXFadeBitmapCtrl* self = xfadeSelf(object))
        self->appendCommand(argv[2].getText());
}

ConsoleConstructor gXFadeStart("GuiXFadeBitmapCtrl", "start", xfadeScriptStart,
                               "([int fade, int wait]) One-shot durations for the next run.", 2, 4);
ConsoleConstructor gXFadeExecuteCommand("GuiXFadeBitmapCtrl", "executeCommand", xfadeScriptExecuteCommand,
                                        "() Run the control's command.", 2, 2);
ConsoleConstructor gXFadeAppendCommand("GuiXFadeBitmapCtrl", "appendCommand", xfadeScriptAppendCommand,
                                       "(string text) Append a blank and the text to the command.", 3, 3);
} // namespace

ENGINE_EXPORT_CREATE(GuiXFadeBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiXFadeBitmapCtrl);
