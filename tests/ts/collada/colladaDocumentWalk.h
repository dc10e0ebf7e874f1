// Reads a whole parsed COLLADA document the way the shape import does: every
// primitive's triangles and every channel's curve, bound from its sampler's
// inputs. Shared by the reader tests, the fuzz target and the benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <dom/domAnimation.h>
#include <dom/domChannel.h>
#include <dom/domGeometry.h>
#include <dom/domLibrary_animations.h>
#include <dom/domLibrary_geometries.h>
#include <dom/domMesh.h>
#include <dom/domSampler.h>

#include "ts/collada/colladaUtils.h"

namespace test
{
// Reads a parsed document along two separate paths. Geometry goes library by library to a
// callback, which borrows each primitive for the length of one call. Animations are descended
// recursively, and each channel driven by a sampler yields a record pairing the channel with a
// curve whose readers were given the sampler's sources. The records hold raw pointers into the
// DOM, so the document must outlive them.
struct ColladaWalkedChannel
{
    const domChannel* channel = nullptr;
    AnimCurve curve;
};

/// Calls visit for every primitive element of every mesh, in document order,
/// with the geometry it belongs to.
inline void forEachColladaPrimitive(domCOLLADA* root,
                                    const std::function<void(const domGeometry*, BasePrimitive&)>& visit)
{
    for (std::size_t i = 0; i < root->getLibrary_geometries_array().getCount(); ++i)
    {
        const domLibrary_geometries* library = root->getLibrary_geometries_array()[i];
        for (std::size_t j = 0; j < library->getGeometry_array().getCount(); ++j)
        {
            const domGeometry* geometry = library->getGeometry_array()[j];
            const domMesh* mesh = geometry->getMesh();
            // A geometry can hold a convex_mesh or a spline instead, and then there is no mesh to
            // read.
            if (!mesh)
                continue;
            // The mixed contents list keeps triangles, polylists and the rest in the order they
            // were written; the array of each primitive type would lose how they interleave.
            const daeElementRefArray& contents = mesh->getContents();
            for (std::size_t k = 0; k < contents.getCount(); ++k)
            {
                // The contents also include the mesh's sources and vertices, so a null answer is
                // passed over. The primitive is destroyed at the end of this step, and a visitor
                // must not keep the reference.
                std::unique_ptr<BasePrimitive> primitive(BasePrimitive::create(contents[k]));
                if (primitive)
                    visit(geometry, *primitive);
            }
        }
    }
}

/// The curve of every <channel> whose source is a <sampler>, its readers
/// bound by semantic, its target parsed against fullCount values.
inline std::vector<std::unique_ptr<ColladaWalkedChannel>> colladaChannels(domCOLLADA* root,
                                                                          std::int32_t fullCount = 16)
{
    static const char* const kSuffixes[] = {".X", ".Y", ".Z", ".ANGLE", ""};
    std::vector<std::unique_ptr<ColladaWalkedChannel>> out;
    // A std::function gives the lambda a name it can capture by reference and call for nested
    // animations.
    std::function<void(const domAnimation*)> walk = [&](const domAnimation* animation)
    {
        for (std::size_t c = 0; c < animation->getChannel_array().getCount(); ++c)
        {
            const domChannel* channel = animation->getChannel_array()[c];
            daeElement* found = channel->getSource().getElement();
            // The source is null when its URI does not resolve. The type test is what makes the
            // static_cast to domSampler below valid.
            if (!found || found->typeID() != domSampler::ID())
                continue;
            // Each record has its own heap block, so its curve keeps its address when out grows.
            auto walked = std::make_unique<ColladaWalkedChannel>();
            walked->channel = channel;
            const domSampler* sampler = static_cast<const domSampler*>(found);
            for (std::size_t k = 0; k < sampler->getInput_array().getCount(); ++k)
            {
                const domInputLocal* input = sampler->getInput_array()[k];
                daeElement* element = input->getSource().getElement();
                // An unresolved source, or one of another type, becomes null but still reaches
                // init, so the reader is set up without data rather than skipped.
                const domSource* source = element && element->typeID() == domSource::ID()
                                              ? static_cast<const domSource*>(element)
                                              : nullptr;
                const char* semantic = input->getSemantic() ? input->getSemantic() : "";
                AnimCurve& curve = walked->curve;
                // The match is exact and case-sensitive, and other semantics are ignored. If a
                // semantic repeats, init runs again on the same reader.
                ColladaSourceReader* reader = std::strcmp(semantic, "INPUT") == 0         ? &curve.keyTimes
                                              : std::strcmp(semantic, "OUTPUT") == 0      ? &curve.keyValues
                                              : std::strcmp(semantic, "IN_TANGENT") == 0  ? &curve.inTangents
                                              : std::strcmp(semantic, "OUT_TANGENT") == 0 ? &curve.outTangents
                                              : std::strcmp(semantic, "INTERPOLATION") == 0
                                                  ? &curve.interpolationNames
                                                  : nullptr;
                if (reader)
                    reader->init(source);
            }
            walked->curve.parseTarget(channel->getTarget(), fullCount, kSuffixes);
            out.push_back(std::move(walked));
        }
        // Nested animations come after their parent's own channels, so the result is in pre-order.
        for (std::size_t a = 0; a < animation->getAnimation_array().getCount(); ++a)
            walk(animation->getAnimation_array()[a]);
    };
    for (std::size_t i = 0; i < root->getLibrary_animations_array().getCount(); ++i)
    {
        const domLibrary_animations* library = root->getLibrary_animations_array()[i];
        for (std::size_t j = 0; j < library->getAnimation_array().getCount(); ++j)
            walk(library->getAnimation_array()[j]);
    }
    return out;
}
} // namespace test
