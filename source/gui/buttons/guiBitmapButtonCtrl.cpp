// The bitmap button: its image sets by state and modifier key, the choice
// of the image each frame, and the text form.
#include "gui/buttons/guiBitmapButtonCtrl.h"

#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/util/path.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "platform/input/modifierKeys.h"

namespace
{
constexpr const char* kBitmapButtonDoc =
    "A button control rendered entirely from bitmaps.\n"
    "The individual button states are represented with separate bitmaps.";
constexpr const char* kBitmapButtonTextDoc =
    "An extension of GuiBitmapButtonCtrl that also renders a text\nlabel on the button.";
// Used by loadBitmap when the preference variable is null or empty, and by copyBitmapHandles when
// a copied set is empty.
constexpr const char* kUnavailableTexture = "core/art/unavailable";

// Indexed by Modifier, so the order must follow the enum: ModifierAlt is 2 and picks "_alt". The
// empty first entry makes the set without a modifier use the plain name.
constexpr const char* kModifierSuffix[GuiBitmapButtonCtrl::NumModifiers] = {"", "_ctrl", "_alt", "_shift"};

// Each mask covers two neighbouring bits, and currentModifier takes the key as held when either
// one is set.
constexpr std::uint8_t kShiftBits = 0x3;
constexpr std::uint8_t kCtrlBits = 0xC;
constexpr std::uint8_t kAltBits = 0x30;

constexpr EnumTable::Value kBitmapModeValues[] = {
    {GuiBitmapButtonCtrl::BitmapStretched, "Stretched", "Stretch bitmap to fit control extents."},
    {GuiBitmapButtonCtrl::BitmapCentered, "Centered", "Center bitmap in control."},
};
// The count must match the number of entries in kBitmapModeValues.
constexpr EnumTable kBitmapModeTable{2, kBitmapModeValues};

// The result of the load is dropped; callers judge success by isNull() on the returned handle.
GFXTexHandle loadTexture(const String& name)
{
    GFXTexHandle handle;
    (void)handle.setFromFile(name, &GFXDefaultPersistentProfile, "GuiBitmapButtonCtrl::setBitmap");
    return handle;
}

bool allEmpty(const GuiBitmapButtonCtrl::Textures& set)
{
    return set.mTextureNormal.isNull() && set.mTextureHighlight.isNull() && set.mTextureDepressed.isNull() &&
           set.mTextureInactive.isNull();
}

// The order matters: highlight is filled first because depressed copies it. With just normal and
// highlight present, depressed becomes the highlight image and inactive the normal one. A missing
// normal image is not filled from the others.
void applyStateFallbacks(GuiBitmapButtonCtrl::Textures& set)
{
    if (set.mTextureHighlight.isNull())
        set.mTextureHighlight = set.mTextureNormal;
    if (set.mTextureDepressed.isNull())
        set.mTextureDepressed = set.mTextureHighlight;
    if (set.mTextureInactive.isNull())
        set.mTextureInactive = set.mTextureNormal;
}

// Returns a reference into the given set, so it must not outlive that set. The default case serves
// StateNormal.
const GFXTexHandle& stateHandle(const GuiBitmapButtonCtrl::Textures& set, GuiBitmapButtonCtrl::State state)
{
    switch (state)
    {
    case GuiBitmapButtonCtrl::StateHighlighted:
        return set.mTextureHighlight;
    case GuiBitmapButtonCtrl::StateDepressed:
        return set.mTextureDepressed;
    case GuiBitmapButtonCtrl::StateInactive:
        return set.mTextureInactive;
    default:
        return set.mTextureNormal;
    }
}
} // namespace

// The argument only selects the overload and its value is not read. The type info is built on the
// first call and shared by later ones.
const EngineTypeInfo& engineEnumType(GuiBitmapButtonCtrl::BitmapMode)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiBitmapButtonCtrl::BitmapMode>> sType(
        "GuiBitmapMode", &EngineExportScope::root(),
        "Rendering behavior when placing bitmaps in controls.\n@ingroup GuiImages", EngineTypeKindEnum,
        &kBitmapModeTable);
    return *sType;
}

// registerFields reads this for the "bitmapMode" field, and the console type object below is given
// its address.
std::int32_t TypeGuiBitmapMode = -1;

namespace
{
EnumConsoleBaseType gTypeGuiBitmapMode(&TypeGuiBitmapMode, "TypeGuiBitmapMode", "GuiBitmapMode",
                                       &engineEnumType(GuiBitmapButtonCtrl::BitmapMode{}));
} // namespace

ConcreteClassRep<GuiBitmapButtonCtrl> GuiBitmapButtonCtrl::sClassRep("GuiBitmapButtonCtrl",
                                                                     "TypeGuiBitmapButtonCtrl",
                                                                     &GuiButtonCtrl::sClassRep, "Gui Buttons",
                                                                     kBitmapButtonDoc);
std::int32_t TypeGuiBitmapButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBitmapButtonCtrl> gTypeGuiBitmapButtonCtrlRef(&TypeGuiBitmapButtonCtrlRef, "TypeGuiBitmapButtonCtrlRef");

// Asking the parent for its type while building this one makes sure the parent's info exists
// first, whichever class is queried first.
const EngineTypeInfo* GuiBitmapButtonCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiBitmapButtonCtrl, _Private::_ConcreteClassBase<GuiBitmapButtonCtrl>>>
        sType("GuiBitmapButtonCtrl", &EngineExportScope::root(), kBitmapButtonDoc,
              GuiButtonCtrl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiBitmapButtonTextCtrl>
    GuiBitmapButtonTextCtrl::sClassRep("GuiBitmapButtonTextCtrl", "TypeGuiBitmapButtonTextCtrl",
                                       &GuiBitmapButtonCtrl::sClassRep, "Gui Buttons", kBitmapButtonTextDoc);
std::int32_t TypeGuiBitmapButtonTextCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiBitmapButtonTextCtrl> gTypeGuiBitmapButtonTextCtrlRef(&TypeGuiBitmapButtonTextCtrlRef, "TypeGuiBitmapButtonTextCtrlRef");

const EngineTypeInfo* GuiBitmapButtonTextCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiBitmapButtonTextCtrl, _Private::_ConcreteClassBase<GuiBitmapButtonTextCtrl>>>
        sType("GuiBitmapButtonTextCtrl", &EngineExportScope::root(), kBitmapButtonTextDoc,
              GuiBitmapButtonCtrl::staticGetType());
    return &*sType;
}

// Names GuiControl's setExtent outright, so the default size is set without going through an
// override.
GuiBitmapButtonCtrl::GuiBitmapButtonCtrl()
{
    (void)GuiControl::setExtent(Point2I(140, 30));
}

// Sends a write of the field through setBitmap, so an awake button loads its images at once. Null
// data counts as an empty name, which clears them.
bool GuiBitmapButtonCtrl::setBitmapField(void* object, const char*, const char* data)
{
    static_cast<GuiBitmapButtonCtrl*>(object)->setBitmap(data ? data : "");
    return false;
}

bool GuiBitmapButtonCtrl::setAutoFitField(void* object, const char*, const char* data)
{
    static_cast<GuiBitmapButtonCtrl*>(object)->setAutoFitExtents(guiButtonTextIsTrue(data));
    return false;
}

void GuiBitmapButtonCtrl::registerFields()
{
    using C = GuiBitmapButtonCtrl;
    beginFieldGroup("Bitmap");
    addGuardedField("bitmap", TypeStringFilename, fieldOffset(&C::mBitmapName), &setBitmapField, nullptr,
                    "Texture file to display on this button.\n"
                    "If useStates is false, this will be the file that renders on the control.  Otherwise, "
                    "this will specify the default texture name to which the various state and modifier "
                    "suffixes are appended to find the per-state and per-modifier (if enabled) textures.");
    addTypedField("bitmapMode", TypeGuiBitmapMode, fieldOffset(&C::mBitmapMode),
                  "Behavior for fitting the bitmap to the control extents.\n"
                  "If set to 'Stretched', the bitmap will be stretched both verticall and horizontally to "
                  "fit inside the control's extents.\n\nIf set to 'Centered', the bitmap will stay at its "
                  "original resolution centered in the control's rectangle (getting clipped if the control "
                  "is smaller than the texture).");
    addGuardedField("autoFitExtents", TypeBool, fieldOffset(&C::mAutoFitExtents), &setAutoFitField, nullptr,
                    "If true, the control's extents will be set to match the bitmap's extents when setting "
                    "the bitmap.\nThe bitmap extents will always be taken from the default/normal bitmap "
                    "(in case the extents of the various bitmaps do not match up.)");
    // Unlike "bitmap" and "autoFitExtents", this field and "useStates" have no setter here that
    // reloads. Draws read the new value at once, but images for it are looked up at the next
    // setBitmap, such as the one in inspectPostApply.
    addTypedField("useModifiers", TypeBool, fieldOffset(&C::mUseModifiers),
                  "If true, per-modifier button functionality is enabled.\n"
                  "@ref guibitmapbutton_modifiers");
    addTypedField("useStates", TypeBool, fieldOffset(&C::mUseStates),
                  "If true, per-mouse state button functionality is enabled.\n"
                  "Defaults to true.\n\nIf you do not use per-state images on this button set this to "
                  "false to speed up the loading process by inhibiting searches for the individual images.");
    endFieldGroup("Bitmap");
    Parent::registerFields();
}

void GuiBitmapButtonTextCtrl::registerFields()
{
    using C = GuiBitmapButtonTextCtrl;
    beginFieldGroup("Button");
    addTypedField("textPadding", TypeS32, fieldOffset(&C::mTextPadding),
                  "Offset from button border to render text from.");
    endFieldGroup("Button");
    Parent::registerFields();
}

// ---- Images -------------------------------------------------------------------------

void GuiBitmapButtonCtrl::emptyTextures()
{
    // Assigning fresh sets drops this button's hold on the textures; another button sharing them
    // keeps its own. currentTexture() then returns null, which brings back the text-button look.
    for (Textures& set : mTextures)
        set = Textures();
}

void GuiBitmapButtonCtrl::setBitmap(const String& name)
{
    loadBitmap(name, true);
}

void GuiBitmapButtonCtrl::loadBitmap(const String& name, bool mayFallBack)
{
    // Stored before the awake test, so a name given during sleep is loaded by onWake. The argument
    // can be mBitmapName itself, since onWake and setAutoFitExtents pass it, so the code below
    // reads the member.
    mBitmapName = name;
    if (!isAwake())
        return;
    if (mBitmapName.isEmpty())
    {
        emptyTextures();
        invalidate();
        return;
    }
    // A texture handle name stands for images copied from another button. There is no file to
    // read, so the handles stay as they are and only finishLoad runs.
    if (!guiIsTexHandleName(mBitmapName.c_str()))
    {
        // Without modifiers only set 0 is loaded, which is enough because currentModifier() then
        // returns ModifierNone.
        const std::int32_t sets = mUseModifiers ? NumModifiers : 1;
        for (std::int32_t i = 0; i < sets; ++i)
        {
            const String base = mUseModifiers ? mBitmapName + kModifierSuffix[i] : mBitmapName;
            Textures& set = mTextures[i];
            set.mTextureNormal = loadTexture(base);
            if (mUseStates)
            {
                // The plain name wins over "_n": with both "ok" and "ok_n" on disk, "ok" is the
                // normal image.
                if (set.mTextureNormal.isNull())
                    set.mTextureNormal = loadTexture(base + "_n");
                // Each missing state borrows from one settled before it, in the same order as
                // applyStateFallbacks. If "ok_h" is the only file, highlight and depressed show
                // it, while normal and inactive stay null and draw the text-button look.
                set.mTextureHighlight = loadTexture(base + "_h");
                if (set.mTextureHighlight.isNull())
                    set.mTextureHighlight = set.mTextureNormal;
                set.mTextureDepressed = loadTexture(base + "_d");
                if (set.mTextureDepressed.isNull())
                    set.mTextureDepressed = set.mTextureHighlight;
                set.mTextureInactive = loadTexture(base + "_i");
                if (set.mTextureInactive.isNull())
                    set.mTextureInactive = set.mTextureNormal;
            }
            // Only set 0 is required. An empty "_ctrl" set is no error, because currentTexture
            // falls back to set 0 for it.
            if (i == 0 && allEmpty(set))
            {
                Con::warnLine("GuiBitmapButtonCtrl::setBitmap - Unable to load texture: %s",
                              mBitmapName.c_str());
                if (mayFallBack)
                {
                    // One attempt at the stand-in image: should it be missing
                    // too, the button keeps the text-button look.
                    const char* unavailable = Con::getVariableText("$pref::Video::unavailableTexturePath");
                    loadBitmap(unavailable && unavailable[0] ? unavailable : kUnavailableTexture, false);
                }
                else
                {
                    // No images of another modifier outlive the failed name.
                    emptyTextures();
                    invalidate();
                }
                return;
            }
        }
    }
    finishLoad();
}

// Last step of a load. The size comes from the normal image of set 0, whatever state or modifier
// is showing: a 64 by 32 image makes the control 64 by 32. Without that image the extent is left
// alone.
void GuiBitmapButtonCtrl::finishLoad()
{
    const GFXTexHandle& normal = mTextures[0].mTextureNormal;
    if (mAutoFitExtents && !normal.isNull())
        (void)setExtent(Point2I(normal->getWidth(), normal->getHeight()));
    invalidate();
}

// Turning this on reloads the current name, so an awake button takes the image's size at once.
// Turning it off keeps the present extent.
void GuiBitmapButtonCtrl::setAutoFitExtents(bool fit)
{
    mAutoFitExtents = fit;
    if (fit)
        setBitmap(mBitmapName);
}

// The number of sets copied follows this button's mUseModifiers, not the source's. Each copied set
// must hold at least one texture: unlike in loadBitmap, an empty modifier set counts as a failure
// here, so a button with modifiers needs a source that has all four sets filled.
void GuiBitmapButtonCtrl::copyBitmapHandles(GuiBitmapButtonCtrl* source)
{
    if (!source)
        return;
    const std::int32_t sets = mUseModifiers ? NumModifiers : 1;
    for (std::int32_t i = 0; i < sets; ++i)
    {
        mTextures[i] = source->mTextures[i];
        // The source may lack some states, for instance when it was loaded with states off, so the
        // gaps are filled in this button's copy and the source is not changed.
        applyStateFallbacks(mTextures[i]);
        if (allEmpty(mTextures[i]))
        {
            Con::warnLine("GuiBitmapButtonCtrl::copyBitmapHandles() - Invalid texture handles");
            // This puts a file name in mBitmapName, so the button goes back to the rules for file
            // images, and sets copied so far do not survive sleep.
            setBitmap(kUnavailableTexture);
            return;
        }
    }
    // Set only once the copies have succeeded. This name keeps loadBitmap from looking for files
    // and onSleep from dropping the shared textures.
    mBitmapName = "texhandle";
}

// ---- Drawing --------------------------------------------------------------------------

GuiBitmapButtonCtrl::Modifier GuiBitmapButtonCtrl::currentModifier() const
{
    if (!mUseModifiers)
        return ModifierNone;
    // The keys are read anew on each call, so the answer can change between two draws or between a
    // draw and a click.
    const std::uint8_t keys = Platform::getModifierKeys();
    // With several keys held, Ctrl wins over Alt and Alt over Shift. Keys 0x5 has a Shift bit and
    // a Ctrl bit set, so it gives ModifierCtrl.
    if (keys & kCtrlBits)
        return ModifierCtrl;
    if (keys & kAltBits)
        return ModifierAlt;
    if (keys & kShiftBits)
        return ModifierShift;
    return ModifierNone;
}

// The order of the tests is the priority. An inactive button shows its inactive image even while
// pressed, and a button that is switched on looks depressed even under the mouse.
GuiBitmapButtonCtrl::State GuiBitmapButtonCtrl::currentState() const
{
    if (!mActive)
        return StateInactive;
    if (mDepressed || mStateOn)
        return StateDepressed;
    // Either script flag is enough. setScriptForceHighlight(true) sets both, so a later
    // setScriptHighlight(false) leaves the button highlighted until setScriptForceHighlight(false)
    // clears the pair.
    if (mHighlighted || mScriptHighlight || mScriptForceHighlight)
        return StateHighlighted;
    return StateNormal;
}

// Picks from textures already loaded and reads no files, so it can run on each draw. The pointer
// is not an owning one: the handles in mTextures keep the texture alive, and a reload or sleep may
// release it.
GFXTextureObject* GuiBitmapButtonCtrl::currentTexture() const
{
    const Modifier modifier = currentModifier();
    if (mUseStates)
    {
        const State state = currentState();
        const GFXTexHandle& chosen = stateHandle(mTextures[modifier], state);
        // The fallback keeps the state and gives up the modifier. With Alt held over a highlighted
        // button and no "_alt" images, set 2 has a null highlight, so set 0's highlight is shown.
        return chosen.isNull() ? stateHandle(mTextures[0], state).getPointer() : chosen.getPointer();
    }
    const GFXTexHandle& chosen = mTextures[modifier].mTextureNormal;
    return chosen.isNull() ? mTextures[0].mTextureNormal.getPointer() : chosen.getPointer();
}

// With no texture the parent draws everything, so renderButton is not called. Otherwise the
// children are drawn after the image and so appear on top of it.
void GuiBitmapButtonCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXTextureObject* texture = currentTexture();
    if (!texture)
    {
        Parent::onRender(offset, updateRect);
        return;
    }
    renderButton(texture, offset, updateRect);
    renderChildren(offset, updateRect);
}

void GuiBitmapButtonCtrl::renderButton(GFXTextureObject* texture, const Point2I& offset, const RectI&)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !texture)
        return;
    // Clears any colour left by earlier drawing, which would tint the image.
    draw->resetModulationColor();
    const Point2I extent = getExtent();
    // Stretched maps the whole texture onto the control. Centered keeps the texture's size: a
    // control 140 wide with a 64-wide image starts it at 70 - 32 = 38, and a 200-wide image starts
    // at 70 - 100 = -30, outside the control's left edge.
    if (mBitmapMode == BitmapStretched)
        draw->drawBitmapStretchRegion(texture, guiRectF(RectI(offset, extent)),
                                      guiRectF(RectI(0, 0, texture->mBitmapSize.x, texture->mBitmapSize.y)),
                                      GFXDrawHelper::FlipNone, GFXTextureFilterLinear, true);
    else if (mBitmapMode == BitmapCentered)
        draw->drawBitmap(texture, Point2I(offset.x + extent.x / 2 - texture->getWidth() / 2,
                                          offset.y + extent.y / 2 - texture->getHeight() / 2));
}

// The image goes first so that the label lands on top. onRender calls this only when there is a
// texture; without one the label is left to the parent's text-button drawing.
void GuiBitmapButtonTextCtrl::renderButton(GFXTextureObject* texture, const Point2I& offset,
                                           const RectI& updateRect)
{
    Parent::renderButton(texture, offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
        return;
    draw->setModulationColor(mProfile->mFontColors[0]);
    // The sign turns so that right-justified text also moves inward: padding 4 shifts
    // left-justified text by +4 and right-justified text by -4.
    const std::int32_t padding =
        mProfile->mAlignment == GuiControlProfile::RightJustify ? -mTextPadding : mTextPadding;
    // Moves the label one pixel right and down while the button is held. A button that is merely
    // switched on uses the depressed image but does not move its label.
    const std::int32_t pressed = mDepressed ? 1 : 0;
    const Point2I corner(offset.x + padding + pressed + mProfile->mTextOffset.x,
                         offset.y + pressed + mProfile->mTextOffset.y);
    // The full extent is passed, so the padding shifts the text box and does not narrow it.
    drawJustifiedText(corner, getExtent(), getText());
}

// ---- Life and clicks -------------------------------------------------------------------

bool GuiBitmapButtonCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Sleep drops file images, so they are loaded again from the stored name. loadBitmap does this
    // only if isAwake() is already true at this point; copied textures are kept.
    setBitmap(mBitmapName);
    return true;
}

void GuiBitmapButtonCtrl::onSleep()
{
    // File images can be read again on waking, so they are released. Copied ones have no file to
    // come back from and must stay.
    if (!guiIsTexHandleName(mBitmapName.c_str()))
        emptyTextures();
    GuiControl::onSleep();
}

// An editor user may pick one state's file instead of the base name. With states on,
// "art/ok_h.png" is cut to "art/ok", from which loadBitmap can build the names of all the states.
void GuiBitmapButtonCtrl::inspectPostApply()
{
    GuiControl::inspectPostApply();
    Quenor::Path path(mBitmapName);
    if (mUseStates)
    {
        const String& file = path.getFileName();
        for (const char* suffix : {"_n", "_d", "_h", "_i"})
        {
            // The length test keeps the pointer arithmetic inside names shorter than two
            // characters. The comparison ignores case, so "OK_H" matches too.
            if (file.length() >= 2 && strcasecmp(file.c_str() + file.length() - 2, suffix) == 0)
            {
                path.setFileName(file.substr(0, file.length() - 2));
                path.setExtension(String());
                // At most one suffix is removed: "a_n_h" becomes "a_n" and is not cut again.
                break;
            }
        }
    }
    setBitmap(path.getFullPath());
    const GFXTexHandle& normal = mTextures[0].mTextureNormal;
    // A control whose width and height are both 0 takes the image's size even with auto-fit off,
    // since it would otherwise show nothing. One non-zero side is enough to leave the extent
    // alone.
    if (getExtent().x == 0 && getExtent().y == 0 && !normal.isNull())
        (void)setExtent(Point2I(normal->getWidth(), normal->getHeight()));
}

// Runs the parent's click first, then raises one more callback chosen by the held modifier key, if
// modifiers are in use.
void GuiBitmapButtonCtrl::onAction()
{
    // An inactive button is not clicked, so it raises no modifier callback
    // either; the check is made before the click's script can change it.
    const bool wasActive = mActive;
    // The click's script may delete this button. The weak pointer shows that without touching the
    // object.
    WeakRefPtr<GuiBitmapButtonCtrl> alive(this);
    Parent::onAction();
    // alive must be tested first, because mUseModifiers is a member of an object that may be gone.
    // It is read after the click, so a script that switches modifiers off also stops the extra
    // callback.
    if (!alive || !wasActive || !mUseModifiers)
        return;
    // Uses the keys held now, after the parent's click has run, not those held when the mouse
    // button went down.
    switch (currentModifier())
    {
    case ModifierCtrl:
        callOnCtrlClick();
        break;
    case ModifierAlt:
        callOnAltClick();
        break;
    case ModifierShift:
        callOnShiftClick();
        break;
    default:
        callOnDefaultClick();
        break;
    }
}

// ---- Script face ---------------------------------------------------------------------

ENGINE_CALLBACK(GuiBitmapButtonCtrl, onDefaultClick, void, "void onDefaultClick()",
                "Called when per-modifier functionality is enabled and the user clicks on the button "
                "without any modifier pressed.");
ENGINE_CALLBACK(GuiBitmapButtonCtrl, onCtrlClick, void, "void onCtrlClick()",
                "Called when per-modifier functionality is enabled and the user clicks on the button with "
                "the CTRL key pressed.");
ENGINE_CALLBACK(GuiBitmapButtonCtrl, onAltClick, void, "void onAltClick()",
                "Called when per-modifier functionality is enabled and the user clicks on the button with "
                "the ALT key pressed.");
ENGINE_CALLBACK(GuiBitmapButtonCtrl, onShiftClick, void, "void onShiftClick()",
                "Called when per-modifier functionality is enabled and the user clicks on the button with "
                "the SHIFT key pressed.");

// These four forwarders are virtual, so a subclass can react to a modifier click in code. The
// names of the callback objects join the class name and the callback name given to
// ENGINE_CALLBACK, so renaming one means changing both places.
void GuiBitmapButtonCtrl::callOnDefaultClick()
{
    GuiBitmapButtonCtrl_onDefaultClick_callback.raise(this);
}

void GuiBitmapButtonCtrl::callOnCtrlClick()
{
    GuiBitmapButtonCtrl_onCtrlClick_callback.raise(this);
}

void GuiBitmapButtonCtrl::callOnAltClick()
{
    GuiBitmapButtonCtrl_onAltClick_callback.raise(this);
}

void GuiBitmapButtonCtrl::callOnShiftClick()
{
    GuiBitmapButtonCtrl_onShiftClick_callback.raise(this);
}

namespace
{
// Gives null for an object of another class, and the script functions below then do nothing.
GuiBitmapButtonCtrl* bitmapButtonSelf(SimObject* object)
{
    return dynamic_cast<GuiBitmapButtonCtrl*>(object);
}

// argv[2] is the first argument the script wrote. The 3, 3 at registration sets the smallest and
// largest count, which keeps that index in range.
void bitmapButtonScriptSetBitmap(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (GuiBitmapButtonCtrl* self = bitmapButtonSelf(object))
        self->setBitmap(argv[2].getText());
}

void bitmapButtonScriptHighlight(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (GuiBitmapButtonCtrl* self = bitmapButtonSelf(object))
        self->setScriptHighlight(guiButtonTextIsTrue(argv[2].getText()));
}

// Writes both highlight flags, so a false here also ends a highlight set through Highlight.
void bitmapButtonScriptForceHighlight(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (GuiBitmapButtonCtrl* self = bitmapButtonSelf(object))
        self->setScriptForceHighlight(guiButtonTextIsTrue(argv[2].getText()));
}

ConsoleConstructor gBitmapButtonSetBitmap("GuiBitmapButtonCtrl", "setBitmap", bitmapButtonScriptSetBitmap,
                                          "Set the bitmap to show on the button.\n"
                                          "@param path Path to the texture file in any of the supported "
                                          "formats.\n",
                                          3, 3);
ConsoleConstructor gBitmapButtonHighlight("GuiBitmapButtonCtrl", "Highlight", bitmapButtonScriptHighlight, "",
                                          3, 3);
ConsoleConstructor gBitmapButtonForceHighlight("GuiBitmapButtonCtrl", "ForceHighlight",
                                               bitmapButtonScriptForceHighlight, "", 3, 3);

// The lambda holds path by reference, so it is valid only while this call is running.
void exportBitmapButtonSetBitmap(GuiBitmapButtonCtrl* self, String path)
{
    guiExportDo(self, [&](GuiBitmapButtonCtrl& c) { c.setBitmap(path); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiBitmapButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBitmapButtonCtrl);
ENGINE_EXPORT_CREATE(GuiBitmapButtonTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiBitmapButtonTextCtrl);
ENGINE_EXPORT_METHOD(GuiBitmapButtonCtrl, setBitmap, exportBitmapButtonSetBitmap,
                     "void setBitmap( const char* path )", "Set the bitmap to show on the button.");
