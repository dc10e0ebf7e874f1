// The example pair of components.
#include "components/simpleComponent.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Shows one component publishing an interface and another finding and using it through their
// common owner. SimpleComponent hands the owner a pointer to an interface embedded in itself;
// MoreAdvancedComponent searches the owner's interfaces when it attaches and remembers the first
// of the right type. The interface therefore has to be exposed before the dependent component
// attaches, or attaching reports false. Later use goes through checkSimpleInterface, since the
// provider may have gone in the meantime.
constexpr const char* kSimpleComponentDoc =
    "@brief The purpose of this component is to provide a minimalistic "
    "component that exposes a simple, cached interface\n\n";
constexpr const char* kMoreAdvancedComponentDoc = "@brief This is a slightly more advanced component which "
                                                  "will be used to demonstrate components which are "
                                                  "dependent on other components.\n\n";

std::int32_t gTypeSimpleComponentRefId = -1;
SimObjectRefConsoleBaseType<SimpleComponent> gTypeSimpleComponentRef(&gTypeSimpleComponentRefId,
                                                                     "TypeSimpleComponentRef");
std::int32_t gTypeMoreAdvancedComponentRefId = -1;
SimObjectRefConsoleBaseType<MoreAdvancedComponent>
    gTypeMoreAdvancedComponentRef(&gTypeMoreAdvancedComponentRefId, "TypeMoreAdvancedComponentRef");
} // namespace

// The example pair are plain script classes: they never travel to clients.
ConcreteClassRep<SimpleComponent> SimpleComponent::sClassRep("SimpleComponent", "TypeSimpleComponent",
                                                             &SimComponent::sClassRep, "",
                                                             kSimpleComponentDoc);
ConcreteClassRep<MoreAdvancedComponent> MoreAdvancedComponent::sClassRep("MoreAdvancedComponent",
                                                                         "TypeMoreAdvancedComponent",
                                                                         &SimComponent::sClassRep, "",
                                                                         kMoreAdvancedComponentDoc);

// Built on the first call, after the parent's type record that it refers to, and shared from then
// on.
const EngineTypeInfo* SimpleComponent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SimpleComponent, _Private::_ConcreteClassBase<SimpleComponent>>>
        sType("SimpleComponent", &EngineExportScope::root(), kSimpleComponentDoc,
              SimComponent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimpleComponent::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* MoreAdvancedComponent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MoreAdvancedComponent, _Private::_ConcreteClassBase<MoreAdvancedComponent>>>
        sType("MoreAdvancedComponent", &EngineExportScope::root(), kMoreAdvancedComponentDoc,
              SimComponent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MoreAdvancedComponent::getType() const
{
    return staticGetType();
}

// The cache is given the address of a member, so the pointer is good only as long as this
// component lives. A null owner publishes nothing.
void SimpleComponent::exposeInterfaces(SimComponent* owner)
{
    if (owner)
        (void)owner->cacheInterface("example", "isfortytwo", this, &mInterface);
}

// Both links are cleared before the search, so a failed attach never keeps an interface from an
// earlier owner. A null owner skips the search and gives false.
bool MoreAdvancedComponent::attachToOwner(SimComponent* owner)
{
    setOwner(owner);
    mSimpleInterface = nullptr;
    mSimpleProvider = nullptr;
    std::vector<ComponentInterface*> found;
    // No name is passed to the search; the cast below selects by type. If two matching interfaces
    // are found, the one listed first is kept.
    if (owner && owner->findInterfaces(&found, nullptr, nullptr, nullptr, false))
        for (ComponentInterface* iface : found)
            if (auto* simple = dynamic_cast<SimpleComponentInterface*>(iface))
            {
                mSimpleInterface = simple;
                // The interface is a plain pointer into another component, so that component is
                // held weakly beside it to reveal when it is gone.
                mSimpleProvider = simple->getOwner();
                break;
            }
    return mSimpleInterface != nullptr;
}

bool MoreAdvancedComponent::checkSimpleInterface()
{
    // The order matters: isValid is called through the raw pointer, which still looks non-null
    // after its component is deleted. Testing the weak reference first stops the call in that
    // case.
    return mSimpleInterface && mSimpleProvider.getPointer() && mSimpleInterface->isValid();
}

ENGINE_EXPORT_CREATE(SimpleComponent);
ENGINE_EXPORT_STATIC_GET_TYPE(SimpleComponent);
ENGINE_EXPORT_CREATE(MoreAdvancedComponent);
ENGINE_EXPORT_STATIC_GET_TYPE(MoreAdvancedComponent);
