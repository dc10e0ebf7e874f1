// SFXParameter: a named value that drives one property (its channel) of
// every sound source bound to it. Sources find a parameter by its internal
// name in "SFXParameterGroup" and subscribe to its signal; the parameter
// does not know them. The console type "TypeSFXParameterName" holds the
// interned name a description or track binds by.
//
// Contract: main thread only. The value stays inside the range; a value
// that is not a finite number is refused (the parameter keeps its value).
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "math/mPoint2.h"
#include "sfx/sfxCommon.h"

class SFXParameter;

enum SFXParameterEvent : std::int32_t
{
    SFXParameterEvent_ValueChanged = 0,
    SFXParameterEvent_Deleted = 1,
};

using SFXParameterSignal = Signal<void(SFXParameter*, SFXParameterEvent)>;

class SFXParameter : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<SFXParameter> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Takes the default value, then joins "SFXParameterGroup"; fails
    /// without an internal name or when a parameter already has it.
    bool onAdd() override;
    /// Tells the bound sources first.
    void onRemove() override;

    /// Raises the script callback "onUpdate".
    virtual void onUpdate();
    /// Called periodically by the sound system.
    virtual void update() { onUpdate(); }

    float getValue() const { return mValue; }
    /// Fires ValueChanged unless x equals the value already held, even when
    /// the clamped result is unchanged.
    void setValue(float x);
    const Point2F& getRange() const { return mRange; }
    /// Stores the ends unchecked (minimum above maximum makes every value
    /// the minimum), then clamps the value and the default.
    void setRange(float minimum, float maximum);
    SFXChannel getChannel() const { return mChannel; }
    /// Also sets the range the channel takes and notifies even when the
    /// value stays the same.
    void setChannel(SFXChannel channel);
    float getDefaultValue() const { return mDefaultValue; }
    void setDefaultValue(float x);
    void reset() { setValue(mDefaultValue); }
    const String& getDescription() const { return mDescription; }

    /// The internal name.
    InternedString getParameterName() const { return getInternalName(); }
    SFXParameterSignal& getEventSignal() { return mEventSignal; }

    /// The direct member of "SFXParameterGroup" with that internal name.
    static SFXParameter* find(InternedString name);

private:
    static bool setValueField(void* object, const char* index, const char* data);
    static bool setRangeField(void* object, const char* index, const char* data);
    static bool setChannelField(void* object, const char* index, const char* data);
    static bool setDefaultValueField(void* object, const char* index, const char* data);

    float mValue = 1.0f;
    Point2F mRange{0.0f, 1.0f};
    SFXChannel mChannel = SFXChannelVolume;
    float mDefaultValue = 1.0f;
    String mDescription;
    SFXParameterSignal mEventSignal;
};

/// Console type of an interned parameter name (case-insensitive).
extern std::int32_t TypeSFXParameterName;
