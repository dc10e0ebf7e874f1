// AssetBase: the record hand-over, acquisition counting, the six asset fields
// and the script and engine interface.
#include "assets/assetBase.h"

#include <cstdlib>
#include <string>
#include <strings.h>

#include "assets/assetManager.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Puts a script-visible object in front of an AssetDefinition record that holds the asset's actual
// settings. The object starts with a private record of its own; attachToManager swaps it for one
// that belongs to the manager, and from then on mOwner decides who frees the record. Script fields
// do not store into the object: their set functions call the setters, which write the record and
// ask the manager for a refresh when a value really changed, and their get functions read the
// record back. Acquisitions are counted on the object and reported to the manager when there is
// one.
constexpr const char* kAssetBaseDoc = "The base class of every asset object.";

// Null and empty text give the same interned value, so the setters can compare handles without
// treating null apart.
InternedString internAssetText(const char* text)
{
    return StringTable::get().insert(text ? text : "");
}

// Compares against the ASCII range directly, so the result does not depend on the locale, and a
// negative char is simply not a digit.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only a decimal number counts: strtod on the whole text would also take "0x10",
// "nan" and "inf", so the decimal part alone is handed to it.
double leadingDecimal(const char* text)
{
    // Finds the longest decimal number at the start and ignores what follows: "  -1.5e3abc" is cut
    // to "-1.5e3" and gives -1500. "0x10" is cut to "0".
    const char* start = text;
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r' || *start == '\f' ||
           *start == '\v')
        ++start;
    const char* end = start;
    if (*end == '+' || *end == '-')
        ++end;
    bool digits = false;
    while (isDigit(*end))
    {
        ++end;
        digits = true;
    }
    if (*end == '.')
    {
        ++end;
        while (isDigit(*end))
        {
            ++end;
            digits = true;
        }
    }
    // A sign or a point alone is not a number; ".5" and "5." are, since one digit on either side
    // is enough.
    if (!digits)
        return 0.0;
    if (*end == 'e' || *end == 'E')
    {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        // The exponent is taken only when a digit follows it. For "2e+x" the end stays before the
        // "e" and the result is 2.
        if (isDigit(*exponent))
        {
            end = exponent;
            while (isDigit(*end))
                ++end;
        }
    }
    const std::string number(start, end);
    return std::strtod(number.c_str(), nullptr);
}

// Treats a null handle and an interned empty string alike as "no text".
bool hasText(InternedString text)
{
    return !text.isNull() && *text.c_str() != '\0';
}

// The record member is a template argument, so each field gets its own plain function with the
// signature addGuardedField takes, without a hand-written getter for each. A null handle reads as
// an empty string.
template <InternedString AssetDefinition::*Member>
const char* getAssetTextField(void* object, const char*)
{
    const InternedString text = static_cast<AssetBase*>(object)->getAssetDefinition()->*Member;
    return text.isNull() ? "" : text.c_str();
}

template <bool AssetDefinition::*Member>
const char* getAssetFlagField(void* object, const char*)
{
    // The text is built in the console's return buffer because the pointer outlives this function;
    // a local array would be gone by the time the caller reads it.
    char* text = Con::reserveReturnText(32);
    if (!text)
        return "";
    std::snprintf(text, 32, "%d", static_cast<AssetBase*>(object)->getAssetDefinition()->*Member ? 1 : 0);
    return text;
}

template <InternedString AssetDefinition::*Member>
bool writeAssetTextWhenSet(void* object, InternedString)
{
    return hasText(static_cast<AssetBase*>(object)->getAssetDefinition()->*Member);
}

// Asks for writing only when the flag is off, which relies on a fresh record having auto-unload
// on. The internal flag below is the opposite case.
bool writeAutoUnloadWhenOff(void* object, InternedString)
{
    return !static_cast<AssetBase*>(object)->getAssetAutoUnload();
}

bool writeInternalWhenOn(void* object, InternedString)
{
    return static_cast<AssetBase*>(object)->getAssetInternal();
}

// Used for AssetPrivate. Its set function ignores all values, so a written one would have no
// effect when read back.
bool writeAssetNever(void*, InternedString)
{
    return false;
}

// Made just ahead of the class record, as every asset class's is.
std::int32_t gTypeAssetBaseRefId = -1;
SimObjectRefConsoleBaseType<AssetBase> gTypeAssetBaseRef(&gTypeAssetBaseRefId, "TypeAssetBaseRef");
} // namespace

ConcreteClassRep<AssetBase> AssetBase::sClassRep("AssetBase", "TypeAssetBase", &SimObject::sClassRep,
                                                 "Assets", kAssetBaseDoc);

const EngineTypeInfo* AssetBase::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<AssetBase, _Private::_ConcreteClassBase<AssetBase>>> sType(
        "AssetBase", &EngineExportScope::root(), kAssetBaseDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AssetBase::getType() const
{
    return staticGetType();
}

// The private record exists from the start, so the methods can use mDefinition without a null test
// even before a manager takes the asset over.
AssetBase::AssetBase() : mDefinition(new AssetDefinition), mFieldSlotText(StringTable::get().getEmptyName())
{
}

AssetBase::~AssetBase()
{
    // Without a manager the record is the object's own and is freed here. A manager's record must
    // survive the object.
    if (!mOwner)
        delete mDefinition;
    mDefinition = nullptr;
}

bool AssetBase::readAssetFlag(const char* text)
{
    // True for "true" in any case and for text that starts with a non-zero number, so "1" and
    // "0.5" count as set. Null, "false", "yes" and "0" all give false.
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    return leadingDecimal(text) != 0.0;
}

// ---------------------------------------------------------------------------
// Ownership and acquisition

void AssetBase::attachToManager(AssetManager* manager, AssetDefinition* definition)
{
    if (!manager || !definition)
        return;
    // This test has to run before mOwner is overwritten: it tells a private record, which is
    // freed, from one that belongs to an earlier manager, which is left alone.
    if (!mOwner)
        delete mDefinition;
    mOwner = manager;
    mDefinition = definition;
    // On the first attach mSetUp is still false while setupAsset runs, so a setter called from
    // there stores its value without triggering a refresh of a half-prepared asset.
    setupAsset();
    mSetUp = true;
}

void AssetBase::addAcquireReference()
{
    if (mOwner)
        mOwner->countAcquisition();
    ++mAcquireCount;
}

// Returns whether the asset may now be unloaded. With two references the first drop returns false,
// and the second returns the auto-unload flag.
bool AssetBase::dropAcquireReference()
{
    // A drop without a matching acquire changes neither count, so the object's count cannot fall
    // below zero and the manager is not told of a release that never had an acquisition.
    if (mAcquireCount == 0)
        return mDefinition->mAssetAutoUnload;
    if (mOwner)
        mOwner->countRelease();
    --mAcquireCount;
    if (mAcquireCount > 0)
        return false;
    return mDefinition->mAssetAutoUnload;
}

String AssetBase::getAssetId() const
{
    return hasText(mDefinition->mAssetId) ? String(mDefinition->mAssetId.c_str()) : String();
}

void AssetBase::refreshAsset()
{
    // Does nothing until a manager is attached and set-up has finished. This lets the setters call
    // it unconditionally, also on an asset that still has its private record.
    if (mOwner && mSetUp)
        mOwner->refreshAsset(mDefinition->mAssetId.c_str());
}

// ---------------------------------------------------------------------------
// Settings

void AssetBase::setAssetName(const char* name)
{
    // Once a manager owns the asset its name is fixed, and a later attempt is ignored without a
    // message. Unlike the other settings, a new name causes no refresh.
    if (!mOwner)
        mDefinition->mAssetName = internAssetText(name);
}

// Shared by the text settings, with the record member chosen by pointer. The value is stored
// before the refresh so that the refresh works with the new text, and an unchanged value returns
// early to spare the manager the work.
void AssetBase::setRefreshedText(InternedString AssetDefinition::*member, const char* text)
{
    const InternedString value = internAssetText(text);
    // Interned without case: a change of case alone keeps the stored spelling.
    if (value == mDefinition->*member)
        return;
    mDefinition->*member = value;
    refreshAsset();
}

// The same store-then-refresh rule for the flags: setting a flag to the value it already has costs
// no refresh.
void AssetBase::setRefreshedFlag(bool AssetDefinition::*member, bool value)
{
    if (value == mDefinition->*member)
        return;
    mDefinition->*member = value;
    refreshAsset();
}

void AssetBase::setAssetDescription(const char* text)
{
    setRefreshedText(&AssetDefinition::mAssetDescription, text);
}

void AssetBase::setAssetCategory(const char* text)
{
    setRefreshedText(&AssetDefinition::mAssetCategory, text);
}

void AssetBase::setAssetAutoUnload(bool autoUnload)
{
    setRefreshedFlag(&AssetDefinition::mAssetAutoUnload, autoUnload);
}

void AssetBase::setAssetInternal(bool internal)
{
    setRefreshedFlag(&AssetDefinition::mAssetInternal, internal);
}

void AssetBase::copyScriptClassesTo(SimObject* target)
{
    // The base part is copied whatever the target is; the asset settings follow only when the
    // target is an asset too.
    SimObject::copyScriptClassesTo(target);
    auto* asset = dynamic_cast<AssetBase*>(target);
    if (!asset)
        return;
    if (!asset->isOwned())
        asset->setAssetName(getAssetName().c_str());
    // Copying goes through the setters, so a target owned by a manager is refreshed once for each
    // value that differs and not at all for equal ones. The asset id and the private flag are not
    // copied.
    asset->setAssetDescription(getAssetDescription().c_str());
    asset->setAssetCategory(getAssetCategory().c_str());
    asset->setAssetAutoUnload(getAssetAutoUnload());
    asset->setAssetInternal(getAssetInternal());
}

// ---------------------------------------------------------------------------
// Fields: every set goes to the record, so the type never stores anything.

bool AssetBase::setNameField(void* object, const char*, const char* data)
{
    static_cast<AssetBase*>(object)->setAssetName(data);
    return false;
}

bool AssetBase::setDescriptionField(void* object, const char*, const char* data)
{
    static_cast<AssetBase*>(object)->setAssetDescription(data);
    return false;
}

bool AssetBase::setCategoryField(void* object, const char*, const char* data)
{
    static_cast<AssetBase*>(object)->setAssetCategory(data);
    return false;
}

bool AssetBase::setAutoUnloadField(void* object, const char*, const char* data)
{
    // The text is parsed by readAssetFlag here, because returning false keeps the field type from
    // converting and storing it itself.
    static_cast<AssetBase*>(object)->setAssetAutoUnload(readAssetFlag(data));
    return false;
}

bool AssetBase::setInternalField(void* object, const char*, const char* data)
{
    static_cast<AssetBase*>(object)->setAssetInternal(readAssetFlag(data));
    return false;
}

// Drops the value and also returns false, so script can read AssetPrivate but an assignment leaves
// it unchanged.
bool AssetBase::refusePrivateField(void*, const char*, const char*)
{
    return false;
}

void AssetBase::registerFields()
{
    SimObject::registerFields();

    using Self = AssetBase;
    using Def = AssetDefinition;
    // A field needs an offset into the object, but the values live in the record, so the three
    // text fields share one placeholder and the three flags another. This works only as long as
    // the set functions return false: one that returned true would let the type write into a slot
    // shared with other fields.
    const std::int32_t textSlot = fieldOffset(&Self::mFieldSlotText);
    const std::int32_t flagSlot = fieldOffset(&Self::mFieldSlotFlag);
    // The three functions are, in order, the one that takes a new value, the one that reads the
    // current value and the one that decides whether the field is written.
    addGuardedField("AssetName", TypeString, textSlot, &setNameField, &getAssetTextField<&Def::mAssetName>,
                    &writeAssetTextWhenSet<&Def::mAssetName>, 1,
                    "The name of the asset.  The is not a unique identification like an asset Id.");
    addGuardedField("AssetDescription", TypeString, textSlot, &setDescriptionField,
                    &getAssetTextField<&Def::mAssetDescription>,
                    &writeAssetTextWhenSet<&Def::mAssetDescription>, 1,
                    "The simple description of the asset contents.");
    addGuardedField("AssetCategory", TypeString, textSlot, &setCategoryField,
                    &getAssetTextField<&Def::mAssetCategory>, &writeAssetTextWhenSet<&Def::mAssetCategory>, 1,
                    "An arbitrary category that can be used to categorized assets.");
    addGuardedField("AssetAutoUnload", TypeBool, flagSlot, &setAutoUnloadField,
                    &getAssetFlagField<&Def::mAssetAutoUnload>, &writeAutoUnloadWhenOff, 1,
                    "Whether the asset is automatically unloaded when an asset is released and has no other "
                    "acquisitions or not.");
    addGuardedField("AssetInternal", TypeBool, flagSlot, &setInternalField,
                    &getAssetFlagField<&Def::mAssetInternal>, &writeInternalWhenOn, 1,
                    "Whether the asset is used internally only or not.");
    addGuardedField("AssetPrivate", TypeBool, flagSlot, &refusePrivateField,
                    &getAssetFlagField<&Def::mAssetPrivate>, &writeAssetNever, 1,
                    "Whether the asset is private or not.");
}

// ---------------------------------------------------------------------------
// Script and engine interface

namespace
{
// The export macros below take free functions with the object as first parameter, so this and the
// next one forward to the members. The id is empty while the record has none.
String assetGetAssetId(AssetBase* asset)
{
    return asset->getAssetId();
}
// A script may call this at any time; on an asset without a manager the member returns without
// doing anything.
void assetRefreshAsset(AssetBase* asset)
{
    asset->refreshAsset();
}
} // namespace

ENGINE_EXPORT_CREATE(AssetBase);
ENGINE_EXPORT_STATIC_GET_TYPE(AssetBase);

ENGINE_SCRIPT_METHOD0(
    AssetBase, getAssetId, assetGetAssetId, "virtual String getAssetId()",
    "Gets the assets' Asset Id.  This is only available if the asset was acquired from the asset "
    "manager.\n@return The assets' Asset Id.\n");
ENGINE_SCRIPT_METHOD0(AssetBase, refreshAsset, assetRefreshAsset, "virtual void refreshAsset()",
                      "Refresh the asset.\n@return No return value.\n");
