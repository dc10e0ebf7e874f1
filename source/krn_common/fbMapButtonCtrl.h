// fbMapButtonCtrl: a bitmap button standing for one place on the world
// map. It only carries the place's name, kind and the script deciding
// whether it shows; the map screen's scripts read them.
//
// Contract: main thread only. Everything else is the bitmap button's,
// except that mouse events reach script by default.
#pragma once

#include <cstdint>

#include "core/util/str.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"

class fbMapButtonCtrl : public GuiBitmapButtonCtrl
{
    using Parent = GuiBitmapButtonCtrl;

public:
    static ConcreteClassRep<fbMapButtonCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// The fishing kind of location.
    static constexpr std::int32_t kFishingLocation = 3;

    fbMapButtonCtrl();

    const String& getLocation() const { return mLocation; }
    std::int32_t getLocationType() const { return mLocationType; }
    const String& getAppearCheckScript() const { return mAppearCheckScript; }
    bool usesMouseEvents() const { return mUseMouseEvents; }

private:
    String mLocation;
    std::int32_t mLocationType = 0;
    String mAppearCheckScript;
};
