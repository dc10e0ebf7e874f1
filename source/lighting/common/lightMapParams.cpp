// Packing the light-map settings of a light.
#include "lighting/common/lightMapParams.h"

#include "core/stream/bitStream.h"

// Gives the light-map settings of a light their registered kind and carries them over the network;
// unpackUpdate must read the two flags and the colour in the order packUpdate writes them.
LightInfoExKind LightMapParams::getKindStatic()
{
    static const LightInfoExKind sKind = LightInfoEx::kindOf("LightMapParams");
    return sKind;
}

void LightMapParams::packUpdate(BitStream* stream) const
{
    stream->writeFlag(representedInLightmap);
    stream->writeFlag(includeLightmappedGeometryInShadow);
    stream->writeColorF(shadowDarkenColor);
}

void LightMapParams::unpackUpdate(BitStream* stream)
{
    representedInLightmap = stream->readFlag();
    includeLightmappedGeometryInShadow = stream->readFlag();
    ColorF color(0.0f, 0.0f, 0.0f, 0.0f);
    if (stream->readColorF(&color))
        shadowDarkenColor = color;
    // The alpha from the stream is dropped here, and the reset also runs when the colour could not
    // be read.
    shadowDarkenColor.alpha = -1.0f;
}
