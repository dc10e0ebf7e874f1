// Unpacks arbitrary bytes, as a server's datablock stream, into a light
// animation, a lens flare, a light description and a light-map record, then
// animates a light with the result. Short or hostile streams must leave
// every field within range and never be read past their end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stream/bitStream.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/lightManager.h"
#include "qnr/lightAnimData.h"
#include "qnr/lightDescription.h"
#include "qnr/lightFlareData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    const auto stream = [&]() { return BitStream(bytes.data(), static_cast<std::int32_t>(bytes.size())); };

    LightAnimData animation;
    BitStream animationBits = stream();
    animation.unpackData(&animationBits);
    animation.updateKeys();

    LightFlareData flare;
    BitStream flareBits = stream();
    flare.unpackData(&flareBits);
    if (flare.getElementCount() > LightFlareData::MaxElements)
        std::abort();
    (void)flare.loadResources(true);

    LightDescription description;
    BitStream descriptionBits = stream();
    description.unpackData(&descriptionBits);

    LightMapParams params;
    BitStream paramsBits = stream();
    params.unpackUpdate(&paramsBits);

    LightInfo light;
    LightAnimationState state;
    state.animationPeriod = description.mAnimationPeriod;
    state.animationPhase = description.mAnimationPhase;
    state.brightness = description.mBrightness;
    state.color = description.mColor;
    for (double ms : {0.0, 16.0, 1000.0, 3.6e6})
        animation.animateAt(ms, &light, &state);
    return 0;
}
