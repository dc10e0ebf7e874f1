// The materials the engine falls back on: "WarningMaterial" for a surface
// whose own material is missing (its texture, "core/art/warnmat", is made
// by the content generator), "DefaultMaterial" for a mesh that names none,
// and the pre-pass material of surfaces without a material of their own.

singleton Material(WarningMaterial)
{
   diffuseMap[0] = "core/art/warnmat";
   emissive[0] = false;
};

singleton Material(DefaultMaterial)
{
   diffuseColor[0] = "0.8 0.8 0.8 1";
};

singleton Material(AL_DefaultPrePassMaterial)
{
   diffuseColor[0] = "1 1 1 1";
};
