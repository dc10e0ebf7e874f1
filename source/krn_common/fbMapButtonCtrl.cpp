// The world-map button: its class record and fields.
#include "krn_common/fbMapButtonCtrl.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

ConcreteClassRep<fbMapButtonCtrl> fbMapButtonCtrl::sClassRep("fbMapButtonCtrl", "TypefbMapButtonCtrl",
                                                             &GuiBitmapButtonCtrl::sClassRep, "Gui Buttons");
// The constant initialiser puts -1 in place before any constructor in the program runs, so the
// object below can take this address whatever the order of initialisation between source files.
std::int32_t TypefbMapButtonCtrlRef = -1;
SimObjectRefConsoleBaseType<fbMapButtonCtrl> gTypefbMapButtonCtrlRef(&TypefbMapButtonCtrlRef,
                                                                     "TypefbMapButtonCtrlRef");

const EngineTypeInfo* fbMapButtonCtrl::staticGetType()
{
    // Built on the first call, and the parent's type is requested while doing so. Base types
    // therefore exist before derived ones, whichever class is asked first.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fbMapButtonCtrl, _Private::_ConcreteClassBase<fbMapButtonCtrl>>>
        sType("fbMapButtonCtrl", &EngineExportScope::root(),
              "A bitmap button for one place on the world map.", GuiBitmapButtonCtrl::staticGetType());
    return &*sType;
}

fbMapButtonCtrl::fbMapButtonCtrl()
{
    // The map screen answers hovers and clicks in script.
    mUseMouseEvents = true;
}

void fbMapButtonCtrl::registerFields()
{
    using C = fbMapButtonCtrl;
    // Each entry ties a script-visible name to a member by offset, so the console type must match
    // the member: TypeRealString for String, TypeS32 for std::int32_t. Changing one side alone
    // would make the console misread the memory.
    addTypedField("location", TypeRealString, fieldOffset(&C::mLocation), "Location object name to connect with.");
    addTypedField("locationType", TypeS32, fieldOffset(&C::mLocationType),
                  "Kind of location for the map scripts; 3 marks a location used for fishing.");
    addTypedField("appearCheckScript", TypeRealString, fieldOffset(&C::mAppearCheckScript), "");
    Parent::registerFields();
}

ENGINE_EXPORT_CREATE(fbMapButtonCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbMapButtonCtrl);
