// ShapeAsset: an asset naming one 3D shape file. The shape is loaded when a
// manager sets the asset up and held for as long as the asset object lives;
// assets naming the same file share the loaded shape.
#pragma once

#include "assets/assetBase.h"
#include "ts/tsShape.h"

class ShapeAsset : public AssetBase
{
public:
    static ConcreteClassRep<ShapeAsset> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// AssetBase's fields, then "fileName".
    static void registerFields();

    ShapeAsset();

    /// Loads the named shape when there is a name; nothing otherwise.
    void setupAsset() override;
    /// False (with an error line) when the file gives no shape.
    bool loadShapeFile();

    InternedString getShapeFileName() const { return mFileName; }
    const Resource<TSShape>& getShapeHandle() const { return mShapeHandle; }

private:
    InternedString mFileName;
    Resource<TSShape> mShapeHandle;
};
