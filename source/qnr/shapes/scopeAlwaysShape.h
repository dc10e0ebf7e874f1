// ScopeAlwaysShape: a static shape under a name of its own, always ghosted
// to every client whatever the client's camera sees. Static shapes already
// are; the class stays so that levels naming it load.
#pragma once

#include "qnr/shapes/staticShape.h"

class ScopeAlwaysShape : public StaticShape
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<ScopeAlwaysShape> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    ScopeAlwaysShape();
};

extern std::int32_t TypeScopeAlwaysShapeRef;
