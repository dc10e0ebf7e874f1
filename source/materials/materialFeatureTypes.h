// The shader features a material instance can be generated with, and the set
// of them it asks for. Only the features that callers name so far exist; the
// shader generator adds its own.
#pragma once

#include <bitset>
#include <cstdint>

enum MaterialFeatureType : std::uint32_t
{
    MFT_VertTransform,
    MFT_DiffuseMap,
    MFT_OverlayMap,
    MFT_DetailMap,
    MFT_DiffuseColor,
    MFT_AlphaTest,
    MFT_IsTranslucent,
    MFT_IsDXTnm,
    MFT_NormalMap,
    MFT_NormalsOut,
    MFT_AccuMap,
    MFT_ForwardShading,
    MFT_Fog,
    MFT_SpecularMap,
    MFT_PixSpecular,
    MFT_CubeMap,
    MFT_Parallax,
    MFT_Count
};

class FeatureSet
{
public:
    void addFeature(MaterialFeatureType type) { mFeatures.set(type); }
    void removeFeature(MaterialFeatureType type) { mFeatures.reset(type); }
    bool hasFeature(MaterialFeatureType type) const { return mFeatures.test(type); }
    std::uint32_t getCount() const { return static_cast<std::uint32_t>(mFeatures.count()); }
    bool operator==(const FeatureSet& other) const = default;

private:
    std::bitset<MFT_Count> mFeatures;
};
