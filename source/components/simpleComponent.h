// A minimal pair showing interfaces between components: SimpleComponent
// publishes one cached interface ("example", "isfortytwo"); a
// MoreAdvancedComponent refuses to attach to an owner whose cache offers no
// such interface.
#pragma once

#include "console/sim/simObjectRef.h"
#include "sim/simComponent.h"

class SimpleComponentInterface : public ComponentInterface
{
public:
    bool isValid() const override { return ComponentInterface::isValid(); }
};

class SimpleComponent : public SimComponent
{
public:
    static ConcreteClassRep<SimpleComponent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimComponent::registerFields(); }

    void exposeInterfaces(SimComponent* owner) override;
    SimpleComponentInterface* getInterface() { return &mInterface; }

private:
    SimpleComponentInterface mInterface;
};

class MoreAdvancedComponent : public SimComponent
{
public:
    static ConcreteClassRep<MoreAdvancedComponent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimComponent::registerFields(); }

    /// True when the owner's cache offers a SimpleComponentInterface.
    bool attachToOwner(SimComponent* owner) override;
    /// True while the cached interface's component exists and the interface says it is valid.
    virtual bool checkSimpleInterface();

private:
    SimpleComponentInterface* mSimpleInterface = nullptr;
    /// The component the cached interface lives in; the pointer above is
    /// followed only while this one still exists.
    WeakRefPtr<SimObject> mSimpleProvider;
};
