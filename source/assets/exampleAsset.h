// ExampleAsset: the smallest asset class; it adds nothing to AssetBase and
// shows what every asset class brings (class, console types, exports).
#pragma once

#include "assets/assetBase.h"

class ExampleAsset : public AssetBase
{
public:
    static ConcreteClassRep<ExampleAsset> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { AssetBase::registerFields(); }
};
