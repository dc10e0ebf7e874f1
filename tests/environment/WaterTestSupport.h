// Water bodies for tests: client ghosts made without a connection, a ghost
// update sent through a buffer, and a material whose instances record every
// constant they are given and report every constant as used.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/stream/bitStream.h"
#include "environment/waterBlock.h"
#include "environment/waterPlane.h"
#include "gfx/gfxOcclusionQuery.h"
#include "materials/baseMatInstance.h"
#include "materials/material.h"
#include "materials/materialParameters.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace test
{
/// A body that is a client ghost from its construction.
template <class Body>
class GhostOf : public Body
{
public:
    GhostOf() { this->mNetFlags |= NetObject::ClientGhost; }
    using Body::computeWaterPlane;
    using Body::rebuildGeometry;
    using Body::renderSurface;
};

/// True when a captured line ends with text (object warnings carry the
/// object's identity in front).
inline bool loggedEnding(const LogCapture& log, const std::string& text)
{
    for (const LoggedLine& line : log.lines())
        if (line.text.size() >= text.size() &&
            line.text.compare(line.text.size() - text.size(), text.size(), text) == 0)
            return true;
    return false;
}

/// True when a captured line starts with text.
inline bool loggedStarting(const LogCapture& log, const std::string& text)
{
    for (const LoggedLine& line : log.lines())
        if (line.text.rfind(text, 0) == 0)
            return true;
    return false;
}

inline void setWaterField(SimObject& object, const char* field, const char* value)
{
    object.setDataField(StringTable::get().insert(field), nullptr, value);
}

/// Keeps its indices between locks, so meshes can be read back.
class KeptIndexBuffer : public GFXPrimitiveBuffer
{
public:
    using GFXPrimitiveBuffer::GFXPrimitiveBuffer;
    std::uint16_t* lock(std::uint32_t first, std::uint32_t last) override
    {
        if (last < first || last > mIndexCount)
            return nullptr;
        indices.resize(mIndexCount);
        return indices.data() + first;
    }
    void unlock() override {}
    void bindIndices() override {}
    void releaseForReset() override {}
    void resurrect() override {}

    std::vector<std::uint16_t> indices;
};

/// The recording device whose index buffers keep their indices.
/// An occlusion query whose status the test sets; it counts its begins.
class CountingOcclusionQuery : public GFXOcclusionQuery
{
public:
    bool begin() override
    {
        ++begun;
        return true;
    }
    void end() override { ++ended; }
    OcclusionQueryStatus getStatus(bool, std::uint32_t* = nullptr) override { return status; }
    void releaseForReset() override {}
    void resurrect() override {}
    String describeResource() override { return "counting query"; }

    OcclusionQueryStatus status = Unset;
    int begun = 0;
    int ended = 0;
};

class WaterRecordingDevice : public GFXRecordingDevice
{
public:
    GFXPrimitiveBuffer* allocPrimitiveBuffer(std::uint32_t numIndices, std::uint32_t numPrimitives,
                                             GFXBufferUsage usage) override
    {
        return new KeptIndexBuffer(this, numIndices, numPrimitives, usage);
    }
    /// Without makeQueries, no query, as the null device.
    GFXOcclusionQuery* createOcclusionQuery() override
    {
        if (!makeQueries)
            return nullptr;
        auto* query = new CountingOcclusionQuery;
        queries.push_back(query);
        return query;
    }
    bool makeQueries = false;
    /// Owned by the reflectors that asked for them.
    std::vector<CountingOcclusionQuery*> queries;
};

/// The vertices of a buffer the recording device made.
inline std::vector<WaterVertex> verticesOf(GFXVertexBuffer* buffer)
{
    auto* kept = dynamic_cast<RecordingVertexBuffer*>(buffer);
    std::vector<WaterVertex> out;
    if (!kept || kept->mVertexSize != sizeof(WaterVertex))
        return out;
    out.resize(kept->bytes.size() / sizeof(WaterVertex));
    std::memcpy(out.data(), kept->bytes.data(), out.size() * sizeof(WaterVertex));
    return out;
}

inline std::vector<std::uint16_t> indicesOf(GFXPrimitiveBuffer* buffer)
{
    auto* kept = dynamic_cast<KeptIndexBuffer*>(buffer);
    return kept ? kept->indices : std::vector<std::uint16_t>{};
}

/// Packs from's update under mask and reads it into to; cut shortens the
/// packet to that many bytes when not 0.
inline void sendWaterUpdate(WaterObject& from, WaterObject& to, std::uint32_t mask, std::uint32_t cut = 0)
{
    std::vector<std::uint8_t> bytes(8192);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)from.packUpdate(nullptr, mask, &out);
    const std::uint32_t size = cut ? cut : out.getPosition();
    BitStream in(bytes.data(), static_cast<std::int32_t>(size));
    to.unpackUpdate(nullptr, &in);
}

/// Every mask bit a water body uses, the scene object's placement bit
/// left out.
constexpr std::uint32_t kAllWaterMasks = WaterObject::WaterSettingsMask | WaterObject::WaterAnimMask |
                                         WaterObject::WaterMaterialsMask | WaterObject::WaterTexturesMask |
                                         WaterObject::WaterSoundMask | WaterObject::WaterShapeMask;

/// The values a recording instance was given, by constant name.
struct RecordedConstants
{
    std::map<std::string, std::vector<float>> values;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    const std::vector<float>& at(const std::string& name) const { return values.at(name); }
};

class RecordingHandle : public MaterialParameterHandle
{
public:
    RecordingHandle(const String& name, std::int32_t sampler) : mName(name), mSampler(sampler) {}
    const String& getName() const override { return mName; }
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister(std::uint32_t) const override { return mSampler; }

private:
    String mName;
    std::int32_t mSampler;
};

class RecordingParameters : public MatInstParameters
{
public:
    explicit RecordingParameters(RecordedConstants& out) : mOut(out) {}
    void set(MaterialParameterHandle* h, float v) override { put(h, {v}); }
    void set(MaterialParameterHandle* h, const Point2F& v) override { put(h, {v.x, v.y}); }
    void set(MaterialParameterHandle* h, const Point3F& v) override { put(h, {v.x, v.y, v.z}); }
    void set(MaterialParameterHandle* h, const Point4F& v) override { put(h, {v.x, v.y, v.z, v.w}); }
    void set(MaterialParameterHandle* h, const ColorF& v) override
    {
        put(h, {v.red, v.green, v.blue, v.alpha});
    }
    void set(MaterialParameterHandle* h, const MatrixF& m, std::uint32_t) override
    {
        put(h, std::vector<float>(m.m, m.m + 16));
    }
    void set(MaterialParameterHandle* h, const AlignedArray<Point2F>& a) override
    {
        std::vector<float> v;
        for (std::uint32_t i = 0; i < a.count; ++i)
        {
            const auto* p =
                reinterpret_cast<const Point2F*>(reinterpret_cast<const char*>(a.data) + i * a.elementSize);
            v.push_back(p->x);
            v.push_back(p->y);
        }
        put(h, v);
    }
    void set(MaterialParameterHandle* h, const AlignedArray<Point4F>& a) override
    {
        std::vector<float> v;
        for (std::uint32_t i = 0; i < a.count; ++i)
        {
            const auto* p =
                reinterpret_cast<const Point4F*>(reinterpret_cast<const char*>(a.data) + i * a.elementSize);
            v.insert(v.end(), {p->x, p->y, p->z, p->w});
        }
        put(h, v);
    }

private:
    void put(MaterialParameterHandle* h, std::vector<float> v)
    {
        mOut.values[h->getName().c_str()] = std::move(v);
    }
    RecordedConstants& mOut;
};

/// Samplers sit at fixed registers: "$bumpMap" 0, "$foamMap" 1,
/// "$depthGradMap" 2, "$skyMap" 3; other constants have none.
class RecordingWaterInstance : public BaseMatInstance
{
public:
    RecordingWaterInstance(BaseMaterialDefinition* definition, std::string label, RecordedConstants& out,
                           std::vector<std::string>& drawnWith, bool builds)
        : mDefinition(definition), mLabel(std::move(label)), mParameters(out), mDrawnWith(drawnWith),
          mBuilds(builds)
    {
    }
    bool init(const MaterialFeatureSet&, const GFXVertexLayout* layout) override
    {
        mIsValid = mBuilds;
        initLayout = layout;
        return mBuilds;
    }
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }
    MatInstParameters* getMaterialParameters() override { return &mParameters; }
    MaterialParameterHandle* getMaterialParameterHandle(const String& name) override
    {
        static const std::map<std::string, std::int32_t> kSamplers = {
            {"$bumpMap", 0}, {"$foamMap", 1}, {"$depthGradMap", 2}, {"$skyMap", 3}};
        const auto found = kSamplers.find(name.c_str());
        mHandles.push_back(
            std::make_unique<RecordingHandle>(name, found == kSamplers.end() ? -1 : found->second));
        return mHandles.back().get();
    }
    bool nextPass(SceneRenderState*, const MaterialSceneData& data) override
    {
        lastAmbient = data.ambientColor;
        if (mPassDone)
        {
            mPassDone = false;
            return false;
        }
        mPassDone = true;
        mDrawnWith.push_back(mLabel);
        return true;
    }

    const GFXVertexLayout* initLayout = nullptr;
    /// The ambient light of the scene data of the last pass.
    ColorF lastAmbient;

private:
    BaseMaterialDefinition* mDefinition;
    std::string mLabel;
    RecordingParameters mParameters;
    std::vector<std::string>& mDrawnWith;
    bool mBuilds;
    bool mPassDone = false;
    std::vector<std::unique_ptr<RecordingHandle>> mHandles;
};

/// Registered under its name; every instance records into constants and
/// names itself in drawnWith on each pass.
class RecordingWaterMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override
    {
        ++instancesMade;
        return new RecordingWaterInstance(this, label, constants, *drawnWith, builds);
    }

    std::string label;
    RecordedConstants constants;
    std::vector<std::string>* drawnWith = nullptr;
    bool builds = true;
    int instancesMade = 0;
};
} // namespace test
