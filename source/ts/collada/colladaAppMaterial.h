// A COLLADA <material> as a material of the shape loader: its effect's
// colours, maps and translucency, and the engine Material made from it.
#pragma once

#include <dom/domMaterial.h>

#include "core/util/path.h"
#include "core/util/str.h"
#include "math/mColor.h"
#include "ts/collada/colladaExtensions.h"
#include "ts/loader/appMaterial.h"

class Material;

/// The text with every byte that cannot stand in a script name made '_',
/// and '_' put before a leading digit.
String makeScriptIdentifier(const String& text);

class ColladaAppMaterial : public AppMaterial
{
public:
    /// Material flag bits.
    enum : std::uint32_t
    {
        WrapU = 0x1,
        WrapV = 0x2,
        Translucent = 0x4,
        Additive = 0x8,
        Subtractive = 0x10,
    };

    /// From the effect the material instances; the name carries the import
    /// options' prefix.
    explicit ColladaAppMaterial(const domMaterial* material);
    /// A material known only by the name a mesh gives it.
    explicit ColladaAppMaterial(const char* name);
    ~ColladaAppMaterial() override;

    String getName() override { return name; }

    /// A new registered Material for this one, named after the shape being
    /// loaded, its textures relative to the script file's folder; null when
    /// it cannot be registered.
    Material* buildMaterial(const Quenor::Path& scriptPath);

    const domMaterial* materialElement = nullptr;
    const domEffect* effectElement = nullptr;
    ColladaExtension_effect* effectExtension = nullptr;
    String name;
    String diffuseMap;
    String normalMap;
    String specularMap;
    ColorF diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF specular{1.0f, 1.0f, 1.0f, 1.0f};
    float specularPower = 8.0f;
    bool doubleSided = false;
};
