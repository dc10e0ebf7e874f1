// GuiControlProfile: the named look and shared behaviour of controls. Every
// control points to one profile and one tooltip profile; the profile counts
// its users (use count) and its awake users (load count).
//
// Contract: main thread only. The load count decides when the expensive
// resources are held: they are taken when it rises from 0 and released when
// it falls back to 0. Lowering either count below 0 does nothing.
#pragma once

#include <cstdint>

#include "console/simObject.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "math/mColor.h"
#include "math/mPoint2.h"

class GuiControlProfile : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<GuiControlProfile> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields();

    static constexpr std::uint32_t FontColorCount = 10;

    /// Defaults, then the shared members of "GuiDefaultProfile" when it exists.
    GuiControlProfile();
    ~GuiControlProfile() override;

    bool onAdd() override;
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
    bool mUseBitmapArray = false;
    bool mDrawBackground = true;
    InternedString mProfileForChildren;
    String mCategory;

private:
    // The font and the bitmap are taken and given back here once the
    // graphics resources exist; until then the profile holds nothing.
    void acquireResources() {}
    void releaseResources() {}

    std::int32_t mUseCount = 0;
    std::int32_t mLoadCount = 0;
    GuiControlProfile* mChildrenProfile = nullptr;
};
