// Parses arbitrary bytes as a COLLADA document, repairs it and reads it as the
// shape import does: every primitive's triangles, every channel's target and
// its curve sampled across its keys. Bad documents must give the library's
// "Error: %s" or a reader's warning, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "ts/collada/colladaDocumentWalk.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    daeErrorHandler::setErrorHandler(&myErrorHandler);
    // The library parses a C text: the bytes end at the first 0.
    const std::string text(reinterpret_cast<const char*>(data), size);
    DAE dae(nullptr, nullptr, "1.4.1");
    domCOLLADA* root = ColladaUtils::openFromMemory(dae, "fuzz.dae", text.c_str());
    if (!root)
        return 0;
    ColladaUtils::fixupDocument(root);

    std::uint64_t indices = 0;
    test::forEachColladaPrimitive(root,
                                  [&](const domGeometry*, BasePrimitive& primitive)
                                  {
                                      const domListOfUInts* triangles = primitive.triangleIndices();
                                      for (std::size_t i = 0; triangles && i < triangles->getCount(); ++i)
                                          indices += (*triangles)[i];
                                      (void)primitive.materialSymbol();
                                      (void)primitive.inputList().getCount();
                                  });

    double sum = 0.0;
    for (const auto& walked : test::colladaChannels(root))
    {
        const AnimCurve& curve = walked->curve;
        const std::int32_t keys = curve.keyTimes.size() < 64 ? curve.keyTimes.size() : 64;
        for (std::int32_t k = -1; k <= keys; ++k)
        {
            const float time = k < 0 ? -1.0f : curve.keyTimes.floatAt(k) + 0.25f;
            for (std::uint32_t e = 0; e < 4; ++e)
            {
                double value = 0.0;
                curve.evaluate(time, e, value);
                sum += value;
            }
        }
    }
    (void)indices;
    (void)sum;
    fuzz::reachedReader();
    return 0;
}
