// Registration, construction from the default profile, the counts, the
// bitmap with its array of sub-images, the button sounds and font scaling.
#include "gui/core/guiControlProfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/simGroup.h"
#include "core/util/path.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "math/mathTypes.h"
#include "sfx/sfxTrack.h"

GFXTexProfile GFXDefaultGUIProfile("GFXDefaultGUIProfile", GFXTexProfile::DiffuseMap,
                                   GFXTexProfile::KeepSize | GFXTexProfile::Static | (1u << 6));
GFXTexProfile GFXGuiCursorProfile("GFXGuiCursorProfile", GFXTexProfile::DiffuseMap,
                                  GFXTexProfile::KeepSize | GFXTexProfile::Static);

// ---- Enumerations -----------------------------------------------------------------

namespace
{
/// The font cache folder of every profile's fonts, read at each first load.
String& profileFontCacheFolder()
{
    // Being local to the function, the string is built on the first call, so it needs no place in
    // the order of static construction. All profiles share this one value: incLoadCount writes it
    // and createFont reads it, so a font rebuilt later uses the folder that the latest first load
    // stored.
    static String folder;
    return folder;
}

constexpr EnumTable::Value kAlignmentValues[] = {
    {GuiControlProfile::LeftJustify, "Left", nullptr},
    {GuiControlProfile::CenterJustify, "Center", nullptr},
    {GuiControlProfile::RightJustify, "Right", nullptr},
    {GuiControlProfile::TopJustify, "Top", nullptr},
    {GuiControlProfile::BottomJustify, "Bottom", nullptr},
};
// The count is written by hand and has to match the rows of kAlignmentValues. A row added above
// without raising the 5 would lie outside the table.
constexpr EnumTable kAlignmentTable{5, kAlignmentValues};

constexpr EnumTable::Value kCharsetValues[] = {
    {TGE_ANSI_CHARSET, "ANSI", nullptr},
    {TGE_SYMBOL_CHARSET, "SYMBOL", nullptr},
    {TGE_SHIFTJIS_CHARSET, "SHIFTJIS", nullptr},
    {TGE_HANGEUL_CHARSET, "HANGEUL", nullptr},
    {TGE_HANGUL_CHARSET, "HANGUL", nullptr},
    {TGE_GB2312_CHARSET, "GB2312", nullptr},
    {TGE_CHINESEBIG5_CHARSET, "CHINESEBIG5", nullptr},
    {TGE_OEM_CHARSET, "OEM", nullptr},
    {TGE_JOHAB_CHARSET, "JOHAB", nullptr},
    {TGE_HEBREW_CHARSET, "HEBREW", nullptr},
    {TGE_ARABIC_CHARSET, "ARABIC", nullptr},
    {TGE_GREEK_CHARSET, "GREEK", nullptr},
    {TGE_TURKISH_CHARSET, "TURKISH", nullptr},
    {TGE_VIETNAMESE_CHARSET, "VIETNAMESE", nullptr},
    {TGE_THAI_CHARSET, "THAI", nullptr},
    {TGE_EASTEUROPE_CHARSET, "EASTEUROPE", nullptr},
    {TGE_RUSSIAN_CHARSET, "RUSSIAN", nullptr},
    {TGE_MAC_CHARSET, "MAC", nullptr},
    {TGE_BALTIC_CHARSET, "BALTIC", nullptr},
};
// As with the alignments, 19 is the hand-kept number of rows in kCharsetValues and changes
// together with them.
constexpr EnumTable kCharsetTable{19, kCharsetValues};
} // namespace

const EngineTypeInfo& engineEnumType(GuiControlProfile::AlignmentType)
{
    // Built on first use because the console type objects further down call this function while
    // static objects are still being constructed. The parameter has no name: its type selects the
    // overload and its value is ignored.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiControlProfile::AlignmentType>> sType(
        "GuiAlignmentType", &EngineExportScope::root(), "\n\n@ingroup GuiCore", EngineTypeKindEnum,
        &kAlignmentTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(FontCharset)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<FontCharset>> sType(
        "GuiFontCharset", &EngineExportScope::root(), "\n\n@ingroup GuiCore", EngineTypeKindEnum,
        &kCharsetTable);
    return *sType;
}

// Both ids stay at -1 until something writes through the addresses handed to the console type
// objects below. registerFields passes the ids by value, so they have to be assigned before it
// runs.
std::int32_t TypeGuiAlignmentType = -1;
std::int32_t TypeGuiFontCharset = -1;

namespace
{
// The empty AlignmentType{} is there to pick the right engineEnumType overload. It does not mean
// that an alignment of zero is chosen.
EnumConsoleBaseType gTypeGuiAlignmentType(&TypeGuiAlignmentType, "TypeGuiAlignmentType", "GuiAlignmentType",
                                          &engineEnumType(GuiControlProfile::AlignmentType{}));
EnumConsoleBaseType gTypeGuiFontCharset(&TypeGuiFontCharset, "TypeGuiFontCharset", "GuiFontCharset",
                                        &engineEnumType(FontCharset{}));
} // namespace

// ---- Profile ----------------------------------------------------------------------

const EngineTypeInfo* GuiControlProfile::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiControlProfile, _Private::_ConcreteClassBase<GuiControlProfile>>>
        sType("GuiControlProfile", &EngineExportScope::root(),
              "@brief A collection of properties that determine control behavior and rendering.\n@ingroup "
              "GuiCore\n",
              SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiControlProfile::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(GuiControlProfile);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiControlProfile);

ConcreteClassRep<GuiControlProfile> GuiControlProfile::sClassRep(
    "GuiControlProfile", "TypeGuiControlProfile", &SimObject::sClassRep, "",
    "@brief A collection of properties that determine control behavior and rendering.\n@ingroup GuiCore\n");

// A new profile starts as a copy of the settings of GuiDefaultProfile as they are at this moment;
// later changes to the default do not reach it. mMouseOverSelected and mCategory are not copied,
// and neither are the font, texture, rectangles or load count, which belong to each profile's own
// loading.
GuiControlProfile::GuiControlProfile()
{
    mFontType = StringTable::get().insert("Arial");
    // These colours last only when no default profile is found. Otherwise the loop further down
    // overwrites every entry.
    for (ColorI& color : mFontColors)
        color = ColorI(255, 0, 255);

    auto* def = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"));
    // Reached while the default profile itself is being constructed, or when the name belongs to
    // an object of another class, since the cast then gives null. The profile keeps its member
    // defaults plus the Arial name and font colours set above.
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
    mFontCharset = def->mFontCharset;
    for (std::uint32_t i = 0; i < FontColorCount; ++i)
        mFontColors[i] = def->mFontColors[i];
    // The name is assigned directly rather than through setBitmapName, so nothing is loaded during
    // construction. incLoadCount fetches the texture when the profile is first used.
    mBitmapName = def->mBitmapName;
    mUseBitmapArray = def->mUseBitmapArray;
    mDrawBackground = def->mDrawBackground;
    mTextOffset = def->mTextOffset;
    mSoundButtonDown = def->mSoundButtonDown;
    mSoundButtonOver = def->mSoundButtonOver;
    mAlignment = def->mAlignment;
    mAutoSizeWidth = def->mAutoSizeWidth;
    mAutoSizeHeight = def->mAutoSizeHeight;
    mReturnTab = def->mReturnTab;
    mNumbersOnly = def->mNumbersOnly;
    mCursorColor = def->mCursorColor;
    mProfileForChildren = def->mProfileForChildren;
    // The pointer goes through the setter because that also asks for a deletion notice. A plain
    // copy would leave this profile pointing at a dead object once the child profile is deleted.
    if (def->mChildrenProfile)
        setChildrenProfile(def->mChildrenProfile);
}

GuiControlProfile::~GuiControlProfile() = default;

bool GuiControlProfile::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Joining the group is optional: if GuiDataGroup does not exist, the profile is still added
    // successfully.
    if (auto* group = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiDataGroup")))
        group->addObject(this);
    if (mFontRescaling)
    {
        // The size at registration becomes the fixed base for rescaleFont. Multiplying the base
        // instead of the current size keeps repeated rescales from compounding: a base of 14
        // scaled by 1.5 and then by 2 gives 21 and then 28, not 42.
        mBaseFontSize = mFontSize;
        // The first rescaling profile creates the set and later ones find it. This has to run
        // before the add on the next line, which refers to the set by name.
        Con::evaluateText("if (!isObject(RescalingTextSet)) new SimSet(RescalingTextSet);");
        Con::evaluateFormatted("RescalingTextSet.add(%u);", getId());
    }
    (void)getChildrenProfile();
    return true;
}

void GuiControlProfile::onDeleteNotify(SimObject* object)
{
    // Clearing the pointer lets getChildrenProfile look the name up again, so a replacement
    // profile with the same name is picked up on the next call.
    if (object == mChildrenProfile)
        mChildrenProfile = nullptr;
    Parent::onDeleteNotify(object);
}

void GuiControlProfile::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // A loaded profile follows its font fields at once; an unloaded one keeps
    // the font it has until its next load.
    if (mLoadCount <= 0 || !slotName)
        return;
    if (strcasecmp(slotName, "fontType") != 0 && strcasecmp(slotName, "fontCharset") != 0 &&
        strcasecmp(slotName, "fontSize") != 0)
        return;
    // The old font is replaced even if creation fails. The profile is then left with a null font
    // and getStringWidth returns 0 until a later load succeeds.
    mFont = createFont();
    if (mFont.isNull())
        Con::errorLine("Failed to load/create profile font (%s/%d)", mFontType.c_str(), mFontSize);
}

void GuiControlProfile::incLoadCount()
{
    if (mLoadCount == 0)
    {
        // The folder has to be refreshed before loadFont, because createFont reads it. This block
        // runs when the count leaves zero, so further users of a loaded profile cost no loading.
        profileFontCacheFolder() = String(Con::getVariableText("$GUI::fontCacheDirectory"));
        // decLoadCount keeps the font, so a profile that is released and loaded again normally
        // skips this step. A font that failed earlier is null and gets another try.
        if (mFont.isNull())
            (void)loadFont();
        // This attempt reports failure. If it fails, constructBitmapArray tries once more with
        // reporting off, so one missing bitmap gives one message from loadTexture.
        if (mBitmapName && *mBitmapName.c_str() && !isTexHandle())
            (void)loadTexture(true);
        (void)constructBitmapArray();
    }
    ++mLoadCount;
    (void)getChildrenProfile();
}

void GuiControlProfile::decLoadCount()
{
    // A surplus call is ignored, which keeps the count from going below zero and a later
    // incLoadCount from missing its first-load step.
    if (mLoadCount == 0)
        return;
    if (--mLoadCount > 0)
        return;
    // With the special name "texhandle" the texture is not released here, just as incLoadCount
    // does not ask for it by file name.
    if (isTexHandle())
        return;
    // Only the texture is dropped. The font and the sub-image rectangles stay, so the next load
    // can reuse both.
    mTextureObject.free();
}

Resource<GFont> GuiControlProfile::createFont() const
{
    // Sizes come from game data; a negative or enormous one would have the
    // platform font rasterise glyphs no sheet can hold.
    if (mFontSize < kMinFontSize || mFontSize > kMaxFontSize)
        return Resource<GFont>();
    return GFont::create(mFontType.c_str(), static_cast<std::uint32_t>(mFontSize),
                         profileFontCacheFolder().c_str(), static_cast<std::uint32_t>(mFontCharset));
}

bool GuiControlProfile::loadFont()
{
    mFont = createFont();
    if (mFont.isNull())
    {
        Con::errorLine("GuiControlProfile::loadFont - Failed to load/create profile font (%s/%d)",
                       mFontType.c_str(), mFontSize);
        return false;
    }
    return true;
}

std::int32_t GuiControlProfile::getStringWidth(const char* text)
{
    // A profile that has not been loaded yet has no font and so reports a width of 0, the same as
    // for null text.
    if (mFont.isNull() || !text)
        return 0;
    return static_cast<std::int32_t>(mFont->measureText(text, static_cast<std::uint32_t>(std::strlen(text))));
}

bool GuiControlProfile::isTexHandle() const
{
    return mBitmapName && strcasecmp(mBitmapName.c_str(), "texhandle") == 0;
}

bool GuiControlProfile::loadTexture(bool reportFailure)
{
    // The old texture is let go before the new one is requested, so after a failure the profile
    // holds no texture rather than the previous image. A missing device or texture manager also
    // ends as a failure.
    mTextureObject.free();
    if (GFXDevice::get() && GFXDevice::get()->getTextureManager())
        mTextureObject = GFXDevice::get()->getTextureManager()->createFromFile(
            Quenor::Path(mBitmapName.c_str()), &GFXDefaultPersistentProfile);
    if (mTextureObject.isNull() && reportFailure)
        Con::errorLine("Failed to load profile bitmap (%s)", mBitmapName.c_str());
    return !mTextureObject.isNull();
}

// Finds the sub-images by scanning the bitmap for a separator colour and stores their rectangles
// row by row, left to right, which is the order getBitmapArrayRect indexes. In a 7 by 5 bitmap
// with separators in row 0, row 4 and column 3, the result is two rectangles: x 0, y 1, 3 by 3,
// and x 4, y 1, 3 by 3.
std::int32_t GuiControlProfile::constructBitmapArray()
{
    // A finished scan is reused until the rectangles are cleared, as setBitmapName does for a
    // loaded profile. A scan that found nothing leaves the list empty and so is repeated on the
    // next call.
    if (!mBitmapArrayRects.empty())
        return static_cast<std::int32_t>(mBitmapArrayRects.size());
    if (mTextureObject.isNull())
    {
        if (!mBitmapName || !*mBitmapName.c_str())
            return 0;
        // Loading on demand lets getBitmapArrayRect work on a profile whose load count is still
        // zero. Failure is silent here and gives a count of 0.
        if (!loadTexture(false))
            return 0;
    }

    const GBitmap* bitmap = mTextureObject->getBitmap();
    ColorI separator;
    // The top left pixel defines the separator colour, so a sheet must have a separator there. The
    // pixels are read from the texture's bitmap, so a texture without one gives no array.
    if (!bitmap || !bitmap->getPixel(0, 0, separator))
    {
        Con::errorLine("Failed to create bitmap array from %s for profile %s - couldn't ascertain seperator "
                       "color!",
                       mBitmapName ? mBitmapName.c_str() : "", getName() ? getName().c_str() : "");
        return 0;
    }

    const std::uint32_t width = bitmap->getWidth() ? bitmap->getWidth() : 1;
    const std::uint32_t height = bitmap->getHeight() ? bitmap->getHeight() : 1;
    // A pixel that cannot be read counts as a separator, so a scan never
    // runs past what the bitmap holds.
    const auto isSeparator = [&](std::uint32_t x, std::uint32_t y)
    {
        ColorI color;
        // All four channels have to match. A pixel with the separator's colour but a different
        // alpha counts as part of an image.
        return !bitmap->getPixel(x, y, color) ||
               (color.red == separator.red && color.green == separator.green &&
                color.blue == separator.blue && color.alpha == separator.alpha);
    };

    std::uint32_t curY = 0;
    while (curY < height)
    {
        // Column 0 alone decides where a row of images begins. An image is missed if column 0
        // holds the separator along its whole height, so every row needs an image touching the
        // left edge.
        if (isSeparator(0, curY))
        {
            ++curY;
            continue;
        }
        std::uint32_t curX = 0;
        while (curX < width)
        {
            if (isSeparator(curX, curY))
            {
                ++curX;
                continue;
            }
            const std::uint32_t startX = curX;
            // The width is measured along the image's top line and the height below down its left
            // column; the interior is not examined. A separator-coloured pixel in the top line
            // therefore splits the image in two.
            while (curX < width && !isSeparator(curX, curY))
                ++curX;
            std::uint32_t stepY = curY;
            while (stepY < height && !isSeparator(startX, stepY))
                ++stepY;
            mBitmapArrayRects.push_back(
                RectI(static_cast<std::int32_t>(startX), static_cast<std::int32_t>(curY),
                      static_cast<std::int32_t>(curX - startX), static_cast<std::int32_t>(stepY - curY)));
        }
        // The next row is found by following column 0, so the first image sets the height of the
        // row. A shorter neighbour keeps its own measured height, while a taller one can reach
        // into the lines scanned for the next row.
        while (curY < height && !isSeparator(0, curY))
            ++curY;
    }
    return static_cast<std::int32_t>(mBitmapArrayRects.size());
}

RectI GuiControlProfile::getBitmapArrayRect(std::uint32_t index)
{
    if (mBitmapArrayRects.empty())
        (void)constructBitmapArray();
    // An index past the end gives an empty rectangle, as does a profile without a usable bitmap. A
    // negative number converted to the unsigned parameter becomes very large and ends here too.
    if (index >= mBitmapArrayRects.size())
        return RectI(0, 0, 0, 0);
    return mBitmapArrayRects[index];
}

void GuiControlProfile::setBitmapName(const char* name)
{
    // Null is stored as an empty name, so the code below can read the string without a null check.
    mBitmapName = StringTable::get().insert(name ? name : "");
    // Before registration, or while nobody has the profile loaded, only the name is recorded. The
    // next first load through incLoadCount uses it.
    if (!isProperlyAdded() || mLoadCount <= 0)
        return;
    // The rectangles must go before constructBitmapArray is called, since it returns early while
    // any are left and would keep the old bitmap's layout.
    mBitmapArrayRects.clear();
    mTextureObject.free();
    if (*mBitmapName.c_str() && !isTexHandle())
        (void)loadTexture(true);
    (void)constructBitmapArray();
}

void GuiControlProfile::rescaleFont(float factor)
{
    if (!mFontRescaling)
        return;
    // The factor comes from the preferences: a size no integer holds is held
    // at the integer's end (the font is then refused as too large), and a
    // factor that is not a number leaves the size alone.
    const double scaled = std::trunc(static_cast<double>(mBaseFontSize) * static_cast<double>(factor));
    // This check has to come before the clamp and cast, because converting a NaN to an integer is
    // undefined. A base size of 0 with an infinite factor also lands here.
    if (std::isnan(scaled))
        return;
    // Both integer limits are exact in a double, so the clamped value always fits the cast.
    // Truncation has already dropped the fraction: a base of 14 with a factor of 0.8 gives 11.2
    // and then 11.
    const auto size =
        static_cast<std::int32_t>(std::clamp(scaled, double(std::numeric_limits<std::int32_t>::min()),
                                             double(std::numeric_limits<std::int32_t>::max())));
    // The size is set as a named field because writing mFontSize directly would not rebuild a
    // loaded font. That rebuild sits in onStaticModified, which compares the field's name.
    setDataField(StringTable::get().insert("fontSize"), nullptr, String::format("%d", size).c_str());
}

SFXTrack* GuiControlProfile::getSoundButtonDown() const
{
    return mSoundButtonDown.getPointer();
}

SFXTrack* GuiControlProfile::getSoundButtonOver() const
{
    return mSoundButtonOver.getPointer();
}

bool GuiControlProfile::setBitmapField(void* object, const char*, const char* data)
{
    // setBitmapName stores the name and reloads if needed, so the setter has done the whole
    // assignment by the time it returns false.
    static_cast<GuiControlProfile*>(object)->setBitmapName(data);
    return false;
}

namespace
{
bool guiProfileSetSound(WeakRefPtr<SFXTrack>& slot, const char* data, const char* setterName)
{
    if (!data || !*data)
    {
        // Empty text is the way to remove a sound. An unknown name, or an object that is not an
        // SFXTrack, is logged below and leaves the earlier sound in place.
        slot = nullptr;
        return false;
    }
    auto* track = dynamic_cast<SFXTrack*>(Sim::lookupObject(data));
    if (!track)
    {
        Con::errorLine("GuiControlProfile::%s - no SFXTrack '%s'", setterName, data);
        return false;
    }
    slot = track;
    return false;
}
} // namespace

bool GuiControlProfile::setSoundButtonDownField(void* object, const char*, const char* data)
{
    return guiProfileSetSound(static_cast<GuiControlProfile*>(object)->mSoundButtonDown, data,
                              "protectedSetSoundButtonDown");
}

bool GuiControlProfile::setSoundButtonOverField(void* object, const char*, const char* data)
{
    return guiProfileSetSound(static_cast<GuiControlProfile*>(object)->mSoundButtonOver, data,
                              "protectedSetSoundButtonOver");
}

GuiControlProfile* GuiControlProfile::getChildrenProfile()
{
    // The name is resolved lazily because the named profile may be created after this one. onAdd
    // and incLoadCount both call here, and each failed lookup is simply tried again next time.
    // Once the pointer is set, it is returned without consulting the name.
    if (!mChildrenProfile && mProfileForChildren && *mProfileForChildren.c_str())
    {
        if (auto* found = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(mProfileForChildren.c_str())))
            setChildrenProfile(found);
    }
    return mChildrenProfile;
}

void GuiControlProfile::setChildrenProfile(GuiControlProfile* profile)
{
    // Returning early for the same profile avoids asking for a second deletion notice on it.
    if (profile == mChildrenProfile)
        return;
    // The notice on the old profile is cancelled while its pointer is still at hand. Null is
    // accepted as the new profile and just detaches the old one.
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
    // Each alias is an offset into the mFontColors array, so both names share storage: with a
    // four-byte ColorI, colorAt(2) is 8 bytes past the start, and writing fontColorNA changes
    // fontColors[2]. The array must keep at least six entries, in this order.
    const auto colorAt = [colors](std::int32_t i)
    { return colors + i * static_cast<std::int32_t>(sizeof(ColorI)); };
    beginFieldGroup("Text");
    addTypedField("fontType", TypeString, fieldOffset(&P::mFontType),
                  "Name of font family and typeface (e.g. \"Arial Bold\").");
    addTypedField("fontSize", TypeS32, fieldOffset(&P::mFontSize), "Font size in points.");
    addTypedField("fontRescaling", TypeBool, fieldOffset(&P::mFontRescaling),
                  "Rescale font with resolution change?");
    addTypedField("fontCharset", TypeGuiFontCharset, fieldOffset(&P::mFontCharset));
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
    addTypedField("justify", TypeGuiAlignmentType, fieldOffset(&P::mAlignment),
                  "Horizontal alignment for text.");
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
    // The bitmap and the two sounds are guarded fields because setting them takes more than
    // storing a value: one reloads the texture, the others look up a track by name.
    addGuardedField("bitmap", TypeFilename, fieldOffset(&P::mBitmapName), &P::setBitmapField, nullptr,
                    "Texture to use for rendering control.");
    addTypedField("hasBitmapArray", TypeBool, fieldOffset(&P::mUseBitmapArray),
                  "If true, 'bitmap' is an array of images.");
    addTypedField("drawBackground", TypeBool, fieldOffset(&P::mDrawBackground),
                  "If true, draw simple background if bitmap is not set.");
    addGuardedField("soundButtonDown", TypeSFXTrackName, fieldOffset(&P::mSoundButtonDown),
                    &P::setSoundButtonDownField, nullptr,
                    "Sound to play when mouse has been pressed on control.");
    addGuardedField("soundButtonOver", TypeSFXTrackName, fieldOffset(&P::mSoundButtonOver),
                    &P::setSoundButtonOverField, nullptr,
                    "Sound to play when mouse is hovering over control.");
    // This stores the name alone. The pointer to the child profile is filled in later by
    // getChildrenProfile.
    addTypedField("profileForChildren", TypeString, fieldOffset(&P::mProfileForChildren));
    endFieldGroup("Misc");

    addTypedField("category", TypeRealString, fieldOffset(&P::mCategory),
                  "Category under which the profile will appear in the editor.");
    Parent::registerFields();
}

namespace
{
std::int32_t exportGetStringWidth(GuiControlProfile* self, String text)
{
    // A null profile yields 0, the same answer a profile without a font gives.
    return self ? self->getStringWidth(text.c_str()) : 0;
}
} // namespace

ENGINE_SCRIPT_METHOD(
    GuiControlProfile, getStringWidth, exportGetStringWidth, "virtual S32 getStringWidth(const char* string)",
    "Get the width of the string in pixels.\n@param string String to get the width of.@return "
    "width of the string in pixels.");
