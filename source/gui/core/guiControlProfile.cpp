// Registration, construction from the default profile, and the counts.
#include "gui/core/guiControlProfile.h"

#include "console/consoleTypes.h"
#include "console/simGroup.h"
#include "math/mathTypes.h"

ConcreteClassRep<GuiControlProfile> GuiControlProfile::sClassRep(
    "GuiControlProfile", "TypeGuiControlProfile", &SimObject::sClassRep, "",
    "@brief A collection of properties that determine control behavior and rendering.\n@ingroup GuiCore\n");

GuiControlProfile::GuiControlProfile()
{
    mFontType = StringTable::get().insert("Arial");
    for (ColorI& color : mFontColors)
        color = ColorI(255, 0, 255);

    auto* def = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"));
    if (!def)
        return;
    mTabable = def->mTabable;
    mCanKeyFocus = def->mCanKeyFocus;
    mOpaque = def->mOpaque;
    mModal = def->mModal;
    mFillColor = def->mFillColor;
    mFillColorHL = def->mFillColorHL;
    mFillColorNA = def->mFillColorNA;
    mFillColorSEL = def->mFillColorSEL;
    mBorder = def->mBorder;
    mBorderThickness = def->mBorderThickness;
    mBorderColor = def->mBorderColor;
    mBorderColorHL = def->mBorderColorHL;
    mBorderColorNA = def->mBorderColorNA;
    mBevelColorHL = def->mBevelColorHL;
    mBevelColorLL = def->mBevelColorLL;
    mFontType = def->mFontType;
    mFontSize = def->mFontSize;
    mFontRescaling = def->mFontRescaling;
    for (std::uint32_t i = 0; i < FontColorCount; ++i)
        mFontColors[i] = def->mFontColors[i];
    mUseBitmapArray = def->mUseBitmapArray;
    mDrawBackground = def->mDrawBackground;
    mTextOffset = def->mTextOffset;
    mAutoSizeWidth = def->mAutoSizeWidth;
    mAutoSizeHeight = def->mAutoSizeHeight;
    mReturnTab = def->mReturnTab;
    mNumbersOnly = def->mNumbersOnly;
    mCursorColor = def->mCursorColor;
    mProfileForChildren = def->mProfileForChildren;
    if (def->mChildrenProfile)
        setChildrenProfile(def->mChildrenProfile);
}

GuiControlProfile::~GuiControlProfile() = default;

bool GuiControlProfile::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiDataGroup")))
        group->addObject(this);
    (void)getChildrenProfile();
    return true;
}

void GuiControlProfile::onDeleteNotify(SimObject* object)
{
    if (object == mChildrenProfile)
        mChildrenProfile = nullptr;
    Parent::onDeleteNotify(object);
}

void GuiControlProfile::incLoadCount()
{
    if (mLoadCount == 0)
        acquireResources();
    ++mLoadCount;
    (void)getChildrenProfile();
}

void GuiControlProfile::decLoadCount()
{
    if (mLoadCount == 0)
        return;
    if (--mLoadCount > 0)
        return;
    releaseResources();
}

GuiControlProfile* GuiControlProfile::getChildrenProfile()
{
    if (!mChildrenProfile && mProfileForChildren && *mProfileForChildren.c_str())
    {
        if (auto* found = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(mProfileForChildren.c_str())))
            setChildrenProfile(found);
    }
    return mChildrenProfile;
}

void GuiControlProfile::setChildrenProfile(GuiControlProfile* profile)
{
    if (profile == mChildrenProfile)
        return;
    if (mChildrenProfile)
        cancelDeletionNotice(mChildrenProfile);
    mChildrenProfile = profile;
    if (mChildrenProfile)
        notifyOnDeletionOf(mChildrenProfile);
}

void GuiControlProfile::registerFields()
{
    using P = GuiControlProfile;
    beginFieldGroup("Behavior");
    addTypedField("tab", TypeBool, fieldOffset(&P::mTabable));
    addTypedField("canKeyFocus", TypeBool, fieldOffset(&P::mCanKeyFocus),
                  "Whether the control can have the keyboard focus.");
    addTypedField("mouseOverSelected", TypeBool, fieldOffset(&P::mMouseOverSelected));
    addTypedField("modal", TypeBool, fieldOffset(&P::mModal));
    endFieldGroup("Behavior");

    beginFieldGroup("Appearance");
    addTypedField("opaque", TypeBool, fieldOffset(&P::mOpaque));
    addTypedField("fillColor", TypeColorI, fieldOffset(&P::mFillColor));
    addTypedField("fillColorHL", TypeColorI, fieldOffset(&P::mFillColorHL));
    addTypedField("fillColorNA", TypeColorI, fieldOffset(&P::mFillColorNA));
    addTypedField("fillColorSEL", TypeColorI, fieldOffset(&P::mFillColorSEL));
    addTypedField("border", TypeS32, fieldOffset(&P::mBorder), "Border type (0=no border).");
    addTypedField("borderThickness", TypeS32, fieldOffset(&P::mBorderThickness),
                  "Thickness of border in pixels.");
    addTypedField("borderColor", TypeColorI, fieldOffset(&P::mBorderColor), "Color to draw border with.");
    addTypedField("borderColorHL", TypeColorI, fieldOffset(&P::mBorderColorHL));
    addTypedField("borderColorNA", TypeColorI, fieldOffset(&P::mBorderColorNA));
    addTypedField("bevelColorHL", TypeColorI, fieldOffset(&P::mBevelColorHL));
    addTypedField("bevelColorLL", TypeColorI, fieldOffset(&P::mBevelColorLL));
    endFieldGroup("Appearance");

    // fontColor ... fontColorLinkHL are the first six fontColors under other names.
    const std::int32_t colors = fieldOffset(&P::mFontColors);
    const auto colorAt = [colors](std::int32_t i)
    { return colors + i * static_cast<std::int32_t>(sizeof(ColorI)); };
    beginFieldGroup("Text");
    addTypedField("fontType", TypeString, fieldOffset(&P::mFontType),
                  "Name of font family and typeface (e.g. \"Arial Bold\").");
    addTypedField("fontSize", TypeS32, fieldOffset(&P::mFontSize), "Font size in points.");
    addTypedField("fontRescaling", TypeBool, fieldOffset(&P::mFontRescaling),
                  "Rescale font with resolution change?");
    addTypedField("fontColors", TypeColorI, colors, FontColorCount,
                  "Font colors to use for different text types/states.");
    addTypedField("fontColor", TypeColorI, colorAt(0), "Font color for normal text (same as fontColors[0]).");
    addTypedField("fontColorHL", TypeColorI, colorAt(1),
                  "Font color for highlighted text (same as fontColors[1]).");
    addTypedField("fontColorNA", TypeColorI, colorAt(2),
                  "Font color when control is not active/disabled (same as fontColors[2]).");
    addTypedField("fontColorSEL", TypeColorI, colorAt(3),
                  "Font color for selected text (same as fontColors[3]).");
    addTypedField("fontColorLink", TypeColorI, colorAt(4),
                  "Font color for links in text (same as fontColors[4]).");
    addTypedField("fontColorLinkHL", TypeColorI, colorAt(5),
                  "Font color for highlighted links in text (same as fontColors[5]).");
    addTypedField("textOffset", TypePoint2I, fieldOffset(&P::mTextOffset));
    addTypedField("autoSizeWidth", TypeBool, fieldOffset(&P::mAutoSizeWidth),
                  "Automatically adjust width of control to fit contents.");
    addTypedField("autoSizeHeight", TypeBool, fieldOffset(&P::mAutoSizeHeight),
                  "Automatically adjust height of control to fit contents.");
    addTypedField(
        "returnTab", TypeBool, fieldOffset(&P::mReturnTab),
        "Whether to add automatic tab event when return is pressed so focus moves on to next control "
        "(GuiTextEditCtrl).");
    addTypedField("numbersOnly", TypeBool, fieldOffset(&P::mNumbersOnly),
                  "Whether control should only accept numerical data (GuiTextEditCtrl).");
    addTypedField("cursorColor", TypeColorI, fieldOffset(&P::mCursorColor),
                  "Color to use for the text cursor.");
    endFieldGroup("Text");

    beginFieldGroup("Misc");
    addTypedField("hasBitmapArray", TypeBool, fieldOffset(&P::mUseBitmapArray),
                  "If true, 'bitmap' is an array of images.");
    addTypedField("drawBackground", TypeBool, fieldOffset(&P::mDrawBackground),
                  "If true, draw simple background if bitmap is not set.");
    addTypedField("profileForChildren", TypeString, fieldOffset(&P::mProfileForChildren));
    endFieldGroup("Misc");

    addTypedField("category", TypeRealString, fieldOffset(&P::mCategory),
                  "Category under which the profile will appear in the editor.");
    Parent::registerFields();
}
