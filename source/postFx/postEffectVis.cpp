// The post-effect visualiser: its windows per effect, their captions and
// images, the start-of-frame refresh and the "PfxVis" console functions.
#include "postFx/postEffectVis.h"

#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/module.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiWindowCtrl.h"
#include "gui/core/guiCanvas.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"

namespace
{
/// Captions are cut to this many characters.
constexpr std::uint32_t kVisCaptionLength = 255;

// Looked up by name on each call, so no pointer to the canvas is kept. Null when no such object
// exists or it is of another type.
GuiCanvas* visCanvas()
{
    return dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
}

// Gives captions something to show for an effect whose name is null or empty.
String effectName(PostEffect* effect)
{
    return effect->getName().isNull() || !*effect->getName().c_str() ? String("(none)")
                                                                     : String(effect->getName().c_str());
}

// Accepts null, so callers can pass a window pointer without testing it. A text of 300 characters
// keeps its first 255.
void setCaption(GuiWindowCtrl* window, const String& text)
{
    if (window)
        window->setText(text.length() > kVisCaptionLength ? text.substr(0, kVisCaptionLength) : text);
}

/// Registers a new control; null when the registration was refused.
template <class T>
T* registered(T* control)
{
    if (control->addToSim())
        return control;
    // A refused control has no other owner yet, so it is deleted here. Callers must go on with the
    // returned pointer and forget the one they passed.
    delete control;
    return nullptr;
}
} // namespace

void PostEffectVis::create()
{
    if (!smSingleton)
        smSingleton = new PostEffectVis;
}

void PostEffectVis::destroy()
{
    delete smSingleton;
    smSingleton = nullptr;
}

// Lets the per-frame work be skipped while the windows are hidden or the content control does not
// exist.
bool PostEffectVis::contentAwake() const
{
    GuiControl* content = mContent;
    return content && content->isAwake();
}

// Returns the full-size parent of all visualiser windows, making it on first need. A newly made
// one is also pushed onto the canvas, so this call can make it visible; without a canvas nothing
// is made.
GuiControl* PostEffectVis::getContentControl()
{
    if (GuiControl* content = mContent)
        return content;
    GuiCanvas* canvas = visCanvas();
    if (!canvas)
        return nullptr;
    auto* content = new GuiControl;
    (void)content->resize(Point2I(0, 0), Point2I(1024, 768));
    // Both fields are set before registration, so the control already has its profile when it
    // enters the simulation.
    content->setDataField(StringTable::get().insert("noCursor"), nullptr, "1");
    content->setDataField(StringTable::get().insert("profile"), nullptr, "GuiModelessDialogProfile");
    if (!content->addToSim("PfxVisContent"))
    {
        delete content;
        return nullptr;
    }
    // Stored only once registration has succeeded, so mContent never refers to a control deleted
    // in the branch above.
    mContent = content;
    canvas->pushDialogControl(content, 100);
    return content;
}

void PostEffectVis::setVisible(bool visible)
{
    GuiCanvas* canvas = visCanvas();
    if (!canvas)
    {
        Con::errorLine("PostEffectVis::setVisible, Canvas was not found.");
        return;
    }
    // Hiding must not create anything, so it takes the existing control, which may be null;
    // showing makes one if needed.
    GuiControl* content = visible ? getContentControl() : static_cast<GuiControl*>(mContent);
    if (!content)
        return;
    // The awake tests make repeated calls harmless, and they avoid a second push when
    // getContentControl has just pushed a new control.
    if (visible && !content->isAwake())
        canvas->pushDialogControl(content, 100);
    else if (!visible && content->isAwake())
        canvas->popDialogControl(content);
}

// The content control itself stays for the next open. The entries must go too, or later renders
// would still be matched against effects whose windows were cleared.
void PostEffectVis::clear()
{
    if (GuiControl* content = mContent)
        content->clear();
    mEntries.clear();
}

// Builds one window for the effect's target and one for each named input. Opening an effect again
// first deletes its old windows, so an effect has at most one entry. The effect must not be null.
void PostEffectVis::open(PostEffect* effect)
{
    GuiControl* content = getContentControl();
    for (std::uint32_t i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].effect.getPointer() != effect)
            continue;
        for (SimObjectPtr<GuiWindowCtrl>& window : mEntries[i].window)
            if (GuiWindowCtrl* old = window)
                old->deleteObject();
        // The last entry fills the gap, as order does not matter: with A, B, C, reopening A leaves
        // C, B, and A is then added at the end. When the match is itself the last entry, it is
        // simply popped.
        mEntries[i] = mEntries[mEntries.size() - 1];
        mEntries.pop_back();
        break;
    }

    mEntries.push_back(Entry());
    // Taken after the push, which may move the storage. Nothing may be added to mEntries while
    // this reference is in use.
    Entry& entry = mEntries[mEntries.size() - 1];
    entry.effect = effect;
    for (std::uint32_t j = 0; j < WindowCount; ++j)
    {
        // Window 0 is the target and window j shows input j - 1. An input without a texture name
        // gets no window, and its pointers stay null, which the other methods test for.
        if (j > 0 && effect->getTextureName(j - 1).isEmpty())
            continue;
        // Shifts each window so that all title bars can be seen: 50 for the target, 65 for the
        // first input, 80 for the second.
        const std::int32_t o = 50 + 15 * static_cast<std::int32_t>(j);
        auto* window = new GuiWindowCtrl;
        (void)window->resize(Point2I(o, o), Point2I(347, 209));
        window->setMinExtent(Point2I(150, 100));
        window->mResizeWidth = window->mResizeHeight = true;
        window->mCanMove = window->mCanClose = window->mCanMinimize = window->mCanMaximize = true;
        window->mEdgeSnap = false;
        // Sends the close button to the console function at the end of this file, which passes the
        // window on to onWindowClosed.
        window->mCloseCommand = "PfxVis::onWindowClosed( $ThisControl );";
        if (!(window = registered(window)))
            continue;
        // Must come before the caption is set, since setDisabledCaption finds the window through
        // the entry.
        entry.window[j] = window;
        setDisabledCaption(entry, j);

        // Added before the image and with the same rectangle, so the grid lies behind it and shows
        // through transparent parts. The width leaves 3 units on either side: 3 + 341 + 3 = 347.
        auto* background = new GuiBitmapCtrl;
        (void)background->resize(Point2I(3, 23), Point2I(341, 181));
        background->setDataField(StringTable::get().insert("wrap"), nullptr, "1");
        background->setBitmap("tools/gui/images/transp_grid");
        if ((background = registered(background)))
            window->addObject(background);

        auto* image = new GuiBitmapCtrl;
        (void)image->resize(Point2I(3, 23), Point2I(341, 181));
        if ((image = registered(image)))
        {
            window->addObject(image);
            // Only the image is remembered, because its texture changes from frame to frame while
            // the background stays the same.
            entry.bitmap[j] = image;
        }
        // Without a canvas there may be no content control; the root group then takes the window
        // so that it still has a parent.
        if (content)
            content->addObject(window);
        else
            Sim::getRootGroup()->addObject(window);
    }

    GuiCanvas* canvas = visCanvas();
    if (!canvas)
        Con::errorLine("PostEffectVis::setVisible, Canvas was not found.");
    else if (content && !content->isAwake())
        canvas->pushDialogControl(content, 100);
}

// Writes the caption shown until the effect renders. Inputs count from 0 while windows count from
// 1, so index 1 of an effect "Glow" with id 1200 and texture "scene" reads "Glow[1200] input0 -
// scene [NOT ENABLED]". Nothing happens if the effect or the window is gone.
void PostEffectVis::setDisabledCaption(Entry& entry, std::uint32_t index)
{
    PostEffect* effect = entry.effect;
    GuiWindowCtrl* window = entry.window[index];
    if (!effect || !window)
        return;
    const String name = effectName(effect);
    if (index == 0)
        setCaption(window, String::format("%s[%i] target [NOT ENABLED]", name.c_str(), effect->getId()));
    else
        setCaption(window, String::format("%s[%i] input%i - %s [NOT ENABLED]", name.c_str(), effect->getId(),
                                          index - 1, effect->getTextureName(index - 1).c_str()));
}

// Puts the textures an effect has just used into its windows and replaces the captions that
// startFrame set, adding sizes where a texture exists.
void PostEffectVis::effectRendered(PostEffect* effect)
{
    if (mEntries.empty() || !contentAwake())
        return;
    const String name = effectName(effect);
    for (Entry& entry : mEntries)
    {
        if (entry.effect.getPointer() != effect)
            continue;
        if (GuiBitmapCtrl* bitmap = entry.bitmap[0])
        {
            GFXTexHandle texture(effect->getTargetTexture());
            // An effect without a target texture is shown through the manager's shared back-buffer
            // copy. If none exists for the active target, this request makes it, and later callers
            // then get the same copy until it is discarded. It can still be null, which the
            // caption below allows for.
            if (texture.isNull())
                if (PostEffectManager* manager = PostEffectManager::get())
                    texture = manager->backBufferCopy();
            bitmap->setBitmapHandle(texture);
            if (texture.isNull())
                setCaption(entry.window[0], String::format("%s[%i] target", name.c_str(), effect->getId()));
            else
                setCaption(entry.window[0], String::format("%s[%i] target - %s [ %ix%i ]", name.c_str(),
                                                           effect->getId(), effect->mTargetName.c_str(),
                                                           texture->getWidth(), texture->getHeight()));
        }
        // The bound keeps slot + 1 inside the window array: the last slot is WindowCount - 2.
        for (std::uint32_t slot = 0; slot + 1 < WindowCount; ++slot)
        {
            GuiBitmapCtrl* bitmap = entry.bitmap[slot + 1];
            // Null when the input had no name at opening, its controls could not be registered, or
            // the user closed the window.
            if (!bitmap)
                continue;
            GFXTexHandle texture(effect->getActiveTexture(slot));
            bitmap->setBitmapHandle(texture);
            const char* textureName = effect->getTextureName(slot).c_str();
            if (texture.isNull())
                setCaption(entry.window[slot + 1], String::format("%s[%i] input%i - %s", name.c_str(),
                                                                  effect->getId(), slot, textureName));
            else
                setCaption(entry.window[slot + 1],
                           String::format("%s[%i] input%i - %s [ %ix%i ]", name.c_str(), effect->getId(),
                                          slot, textureName, texture->getWidth(), texture->getHeight()));
        }
    }
}

// Blanks images and captions at the start of a frame. An effect that renders fills them again
// through effectRendered, so whatever still says NOT ENABLED later in the frame did not render.
void PostEffectVis::startFrame()
{
    if (mEntries.empty() || !contentAwake())
        return;
    for (Entry& entry : mEntries)
    {
        PostEffect* effect = entry.effect;
        // An on-demand effect renders only when its texture is asked for, perhaps not in every
        // frame, so its last picture is kept. Entries whose effect is gone are passed over.
        if (!effect || effect->getRenderTime() == PFXTexGenOnDemand)
            continue;
        for (std::uint32_t i = 0; i < WindowCount; ++i)
        {
            GuiBitmapCtrl* bitmap = entry.bitmap[i];
            if (!bitmap)
                continue;
            // An empty handle also lets go of the texture, so the image does not keep last frame's
            // one in use.
            bitmap->setBitmapHandle(GFXTexHandle());
            setDisabledCaption(entry, i);
        }
    }
}

// Static so that callers need not check whether a visualiser exists; without one the call does
// nothing.
void PostEffectVis::onEffectRendered(PostEffect* effect)
{
    if (smSingleton)
        smSingleton->effectRendered(effect);
}

// Run by the manager on the start-of-frame event, before the new frame's effects fill the windows.
void PostEffectVis::refreshDisabled()
{
    if (smSingleton)
        smSingleton->startFrame();
}

void PostEffectVis::onWindowClosed(GuiWindowCtrl* window)
{
    for (Entry& entry : mEntries)
        for (std::uint32_t i = 0; i < WindowCount; ++i)
        {
            if (entry.window[i].getPointer() != window)
                continue;
            // Both pointers are cleared at once, so no render between now and the deletion writes
            // to the closing window.
            entry.window[i] = nullptr;
            entry.bitmap[i] = nullptr;
            // Hidden now but deleted later: this runs inside the window's own close command, and
            // deleting it here would destroy the object while its code is still on the stack. For
            // id 1500 the script is 1500.schedule( 1, "delete" ), a delay of one millisecond.
            window->setVisible(false);
            (void)Con::evaluateText(String::format("%i.schedule( 1, \"delete\" );", window->getId()).c_str());
            return;
        }
    // Reached when no entry holds the window, for instance after clear has dropped the entries.
    // The window is then left as it is.
    Con::errorLine("PostEffectVis::onWindowClosed, window %s(%u) is not a visualization window",
                   window->getName().isNull() ? "" : window->getName().c_str(), window->getId());
}

// ---- Console functions -------------------------------------------------------------------------

namespace
{
void pfxVisClear(SimObject*, std::int32_t, ScriptValueRef*)
{
    if (PostEffectVis* vis = PostEffectVis::get())
        vis->clear();
}

// argv[0] is the function name, so the effect is argv[1] and the optional flag argv[2]. The
// registration below admits 2 or 3 arguments, which is why argv[1] is read without a test.
void pfxVisOpen(SimObject*, std::int32_t argc, ScriptValueRef* argv)
{
    PostEffectVis* vis = PostEffectVis::get();
    if (!vis)
        return;
    if (argc > 2)
    {
        const String flag(argv[2].getText());
        // "true" in any case or a nonzero number counts as set: "TRUE", "1" and "0.5" clear, while
        // "0" and "yes" do not, since atof gives 0 for text that is not a number.
        if (flag.equal("true", String::NoCase) || std::atof(flag.c_str()) != 0.0)
            vis->clear();
    }
    // The lookup comes after the clearing, so the old windows are gone even if the name turns out
    // wrong.
    auto* effect = dynamic_cast<PostEffect*>(Sim::lookupObject(argv[1].getText()));
    if (!effect)
    {
        Con::errorLine("PfxVis::add, argument %s was not a PostEffect", argv[1].getText());
        return;
    }
    vis->open(effect);
}

void pfxVisHide(SimObject*, std::int32_t, ScriptValueRef*)
{
    if (PostEffectVis* vis = PostEffectVis::get())
        vis->setVisible(false);
}

// Makes the content control if there is none, even when no effect has been opened.
void pfxVisShow(SimObject*, std::int32_t, ScriptValueRef*)
{
    if (PostEffectVis* vis = PostEffectVis::get())
        vis->setVisible(true);
}

void pfxVisOnWindowClosed(SimObject*, std::int32_t, ScriptValueRef* argv)
{
    // The cast rejects both unknown names and objects of another class, so onWindowClosed can rely
    // on a valid window.
    auto* window = dynamic_cast<GuiWindowCtrl*>(Sim::lookupObject(argv[1].getText()));
    if (!window)
    {
        Con::errorLine("PfxVis::onWindowClosed, argument %s was not a GuiWindowCtrl", argv[1].getText());
        return;
    }
    if (PostEffectVis* vis = PostEffectVis::get())
        vis->onWindowClosed(window);
}

// Shared by clear, hide and show, which all take no arguments and return nothing.
const ConsoleFunctionHeader kPfxVisClearHeader{"void", "()", ""};
const ConsoleFunctionHeader kPfxVisOpenHeader{"void", "( PostEffect effect, bool clear )", ""};
const ConsoleFunctionHeader kPfxVisOnWindowClosedHeader{"void", "( GuiWindowCtrl *ctrl )", ""};

// The two numbers are the least and greatest argument counts including the function name, so 1, 1
// means no arguments.
ConsoleConstructor gPfxVisClear("PfxVis", "clear", &pfxVisClear,
                                "@brief Close all visualization windows.\n\n@zirazuzaz\nPfxVis::clear();"
                                "@devirurevade\n\n",
                                1, 1, false, &kPfxVisClearHeader);
ConsoleConstructor gPfxVisOpen(
    "PfxVis", "open", &pfxVisOpen,
    "@brief Open visualization windows for all input and target textures.\n\n@param effect Name of the "
    "PostEffect to open\n@param clear True to close all visualization windows before opening the "
    "effect\n\n@zirazuzaz\n// Multiple PostEffects can be visualized at the same time\nPfxVis::open( "
    "PostEffect )\n@devirurevade\n\n",
    2, 3, false, &kPfxVisOpenHeader);
ConsoleConstructor
    gPfxVisHide("PfxVis", "hide", &pfxVisHide,
                "@brief Hide all visualization windows (they are not destroyed).\n\n@zirazuzaz\n"
                "PfxVis::hide();@devirurevade\n\n",
                1, 1, false, &kPfxVisClearHeader);
ConsoleConstructor gPfxVisShow("PfxVis", "show", &pfxVisShow,
                               "@brief Show all visualization windows.\n\n@zirazuzaz\nPfxVis::show();"
                               "@devirurevade\n\n",
                               1, 1, false, &kPfxVisClearHeader);
ConsoleConstructor gPfxVisOnWindowClosed(
    "PfxVis", "onWindowClosed", &pfxVisOnWindowClosed,
    "@brief Callback when a visualization window is closed.\n\n@param ctrl Name of the GUI control being "
    "closed\n@zirazuzaz\nPfxVis::onWindowClosed( VisWindow )\n@devirurevade\n\n",
    2, 2, false, &kPfxVisOnWindowClosedHeader);
} // namespace

namespace _PostEffectVis
{
// Ties the visualiser's life to the module's. Before initialize and after shutdown there is no
// instance, and the static entry points and console functions then do nothing to any window.
struct _ModuleInst final : Module
{
    const char* getName() const override { return "PostEffectVis"; }
    void initialize() override { PostEffectVis::create(); }
    void shutdown() override { PostEffectVis::destroy(); }
} gModuleInst;
} // namespace _PostEffectVis
