// GuiControlProfile: the named look and shared behaviour of controls. Every
// control points to one profile and one tooltip profile; the profile counts
// its users (use count) and its awake users (load count).
//
// Contract: main thread only. The load count decides when the expensive
// resources are held: they are taken when it rises from 0 and released when
// it falls back to 0. Lowering either count below 0 does nothing. A bitmap
// named "texhandle" is a texture code placed in the handle: the profile
// never loads nor releases it. The bitmap-array rectangles are built from
// the current texture's pixels only and kept across unloads.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/resource.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gFont.h"
#include "gfx/gfxTextureObject.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mRect.h"

class GFXTexProfile;
class SFXTrack;

/// Character sets handed to the font loader.
enum FontCharset : std::int32_t
{
    TGE_ANSI_CHARSET = 0,
    TGE_SYMBOL_CHARSET,
    TGE_SHIFTJIS_CHARSET,
    TGE_HANGEUL_CHARSET,
    TGE_HANGUL_CHARSET,
    TGE_GB2312_CHARSET,
    TGE_CHINESEBIG5_CHARSET,
    TGE_OEM_CHARSET,
    TGE_JOHAB_CHARSET,
    TGE_HEBREW_CHARSET,
    TGE_ARABIC_CHARSET,
    TGE_GREEK_CHARSET,
    TGE_TURKISH_CHARSET,
    TGE_VIETNAMESE_CHARSET,
    TGE_THAI_CHARSET,
    TGE_EASTEUROPE_CHARSET,
    TGE_RUSSIAN_CHARSET,
    TGE_MAC_CHARSET,
    TGE_BALTIC_CHARSET,
};

extern std::int32_t TypeGuiAlignmentType;
extern std::int32_t TypeGuiFontCharset;

/// Texture profiles of the GUI's bitmaps and of the cursors.
extern GFXTexProfile GFXDefaultGUIProfile;
extern GFXTexProfile GFXGuiCursorProfile;

class GuiControlProfile : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<GuiControlProfile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    static constexpr std::uint32_t FontColorCount = 10;

    enum AlignmentType : std::int32_t
    {
        LeftJustify = 0,
        RightJustify = 1,
        CenterJustify = 2,
        TopJustify = 3,
        BottomJustify = 4,
    };

    /// Defaults, then the shared members of "GuiDefaultProfile" when it exists.
    GuiControlProfile();
    ~GuiControlProfile() override;

    bool onAdd() override;
    void onStaticModified(const char* slotName, const char* newValue) override;
    void onDeleteNotify(SimObject* object) override;

    void incLoadCount();
    void decLoadCount();
    std::int32_t getLoadCount() const { return mLoadCount; }

    void incUseCount() { ++mUseCount; }
    /// The new count; never below 0.
    std::int32_t decUseCount()
    {
        if (mUseCount > 0)
            --mUseCount;
        return mUseCount;
    }
    std::int32_t getUseCount() const { return mUseCount; }

    /// The profile profileForChildren names, resolved on first use; null when none.
    GuiControlProfile* getChildrenProfile();
    void setChildrenProfile(GuiControlProfile* profile);

    /// Builds the rectangles of the bitmap's sub-images when none exist;
    /// their number, 0 on any failure.
    std::int32_t constructBitmapArray();
    /// Rectangle index (building the array first when it is empty), or an
    /// empty rectangle past the end.
    RectI getBitmapArrayRect(std::uint32_t index);
    const Vector<RectI>& getBitmapArrayRects() const { return mBitmapArrayRects; }
    /// Sets the bitmap as the "bitmap" field does.
    void setBitmapName(const char* name);
    InternedString getBitmapName() const { return mBitmapName; }
    /// With fontRescaling set, fontSize becomes the authored size times factor.
    void rescaleFont(float factor);
    /// (Re)creates the font from fontType, fontSize and fontCharset; true
    /// when a font is held afterwards.
    bool loadFont();
    /// Width of a UTF-8 text in the profile's font; 0 without a font.
    std::int32_t getStringWidth(const char* text);
    /// Sizes a font is made at; others are refused rather than rasterised.
    static constexpr std::int32_t kMinFontSize = 1;
    static constexpr std::int32_t kMaxFontSize = 512;

    SFXTrack* getSoundButtonDown() const;
    SFXTrack* getSoundButtonOver() const;

    // Members read directly by the controls that draw with the profile.
    bool mTabable = false;
    bool mCanKeyFocus = false;
    bool mMouseOverSelected = false;
    bool mModal = false;
    bool mOpaque = false;
    ColorI mFillColor{255, 0, 255};
    ColorI mFillColorHL{255, 0, 255};
    ColorI mFillColorNA{255, 0, 255};
    ColorI mFillColorSEL{255, 0, 255};
    std::int32_t mBorder = 1;
    std::int32_t mBorderThickness = 1;
    ColorI mBorderColor{255, 0, 255};
    ColorI mBorderColorHL{255, 0, 255};
    ColorI mBorderColorNA{255, 0, 255};
    ColorI mBevelColorHL{255, 0, 255};
    ColorI mBevelColorLL{255, 0, 255};
    InternedString mFontType;
    std::int32_t mFontSize = 10;
    bool mFontRescaling = false;
    ColorI mFontColors[FontColorCount];
    Point2I mTextOffset{0, 0};
    bool mAutoSizeWidth = false;
    bool mAutoSizeHeight = false;
    bool mReturnTab = false;
    bool mNumbersOnly = false;
    ColorI mCursorColor{255, 0, 255};
    FontCharset mFontCharset = TGE_ANSI_CHARSET;
    AlignmentType mAlignment = LeftJustify;
    bool mUseBitmapArray = false;
    bool mDrawBackground = true;
    GFXTexHandle mTextureObject;
    /// Created at the first load and kept until replaced.
    Resource<GFont> mFont;
    InternedString mProfileForChildren;
    String mCategory;

private:
    bool isTexHandle() const;
    /// The font of the current fields, or none when fontSize is out of range.
    Resource<GFont> createFont() const;
    /// Loads the named bitmap into the texture; logs a missing one when asked.
    bool loadTexture(bool reportFailure);

    static bool setBitmapField(void* object, const char* index, const char* data);
    static bool setSoundButtonDownField(void* object, const char* index, const char* data);
    static bool setSoundButtonOverField(void* object, const char* index, const char* data);

    InternedString mBitmapName;
    Vector<RectI> mBitmapArrayRects;
    WeakRefPtr<SFXTrack> mSoundButtonDown;
    WeakRefPtr<SFXTrack> mSoundButtonOver;
    std::int32_t mBaseFontSize = 0;
    std::int32_t mUseCount = 0;
    std::int32_t mLoadCount = 0;
    GuiControlProfile* mChildrenProfile = nullptr;
};
