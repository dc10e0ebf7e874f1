// Parses arbitrary bytes as a COLLADA document, repairs it and reads it as the
// shape import does: every primitive's triangles and vertex streams, every
// material, every clip's channels bound and sampled, every channel's target
// and its curve sampled across its keys. Bad documents must give the library's
// "Error: %s" or a reader's warning, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dom/domLibrary_animation_clips.h>
#include <dom/domLibrary_materials.h>

#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "ts/collada/colladaAppMaterial.h"
#include "ts/collada/colladaAppSequence.h"
#include "ts/collada/colladaDocumentWalk.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaTextReader.h"
#include "ts/collada/colladaUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    daeErrorHandler::setErrorHandler(&myErrorHandler);
    // The library parses a C text: the bytes end at the first 0.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ColladaUtils::DocumentDatabase documents;
    domCOLLADA* root = ColladaUtils::openFromMemory(documents.dae(), "fuzz.dae", text.c_str());
    if (!root)
        return 0;
    ColladaUtils::fixupDocument(root);

    std::uint64_t indices = 0;
    test::forEachColladaPrimitive(
        root,
        [&](const domGeometry*, BasePrimitive& primitive)
        {
            const domListOfUInts* triangles = primitive.triangleIndices();
            for (std::size_t i = 0; triangles && i < triangles->getCount(); ++i)
                indices += (*triangles)[i];
            (void)primitive.materialSymbol();
            (void)primitive.inputList().getCount();
            VertexStreamReaders streams;
            streams.initFromInputs(primitive.inputList());
            for (std::int32_t i = -1; i < 4; ++i)
            {
                indices += std::uint64_t(streams[StreamKind::Points].point3At(i).x != 0);
                indices += streams[StreamKind::Colors].colorAt(i).alpha;
                indices += std::uint64_t(streams[StreamKind::UV2s].point2At(i).y != 0);
                indices += std::uint64_t(streams[StreamKind::Joints].stringAt(i)[0]);
                indices += std::uint64_t(streams[StreamKind::InvBindMatrices].matrixAt(i)[3] != 0);
            }
        });

    // Every material, its texture placement sampled twice.
    for (std::size_t i = 0; i < root->getLibrary_materials_array().getCount(); ++i)
    {
        const domLibrary_materials* library = root->getLibrary_materials_array()[i];
        for (std::size_t k = 0; k < library->getMaterial_array().getCount(); ++k)
        {
            ColladaAppMaterial material(library->getMaterial_array()[k]);
            Point2F uv(0.5f, 0.5f);
            material.effectExtension->textureTransformAt(uv, 0.0f);
            material.effectExtension->textureTransformAt(uv, 1.0f);
            indices += material.getFlags() + std::uint64_t(material.name.length());
        }
    }

    // Every clip bound, then its curves applied across its length.
    AnimCurveLists owned;
    std::vector<std::unique_ptr<ColladaAppSequence>> sequences;
    for (std::size_t i = 0; i < root->getLibrary_animation_clips_array().getCount(); ++i)
    {
        const domLibrary_animation_clips* library = root->getLibrary_animation_clips_array()[i];
        for (std::size_t k = 0; k < library->getAnimation_clip_array().getCount(); ++k)
        {
            sequences.push_back(std::make_unique<ColladaAppSequence>(library->getAnimation_clip_array()[k]));
            bindColladaClip(*sequences.back(), owned);
        }
    }
    double values[16] = {};
    for (const auto& sequence : sequences)
    {
        sequence->setActive(true);
        for (const auto& list : owned)
            for (float time : {0.0f, sequence->getEnd() * 0.5f, sequence->getEnd()})
                list->apply(time, values, 16);
        sequence->setActive(false);
        indices += sequence->getFlags() + std::uint64_t(sequence->fps);
    }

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
    (void)values;
    fuzz::reachedReader();
    return 0;
}
