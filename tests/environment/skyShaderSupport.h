// A graphics device for the sky tests whose shaders compile from nothing
// and keep every constant set, by name, with its last value, and the macros
// of every compile. Constants whose names end in "Map" are samplers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxShader.h"
#include "math/mMatrix.h"
#include "support/gfxRecordingDevice.h"

namespace test
{
struct SkyShaderRecord
{
    /// Last value set per constant, as floats.
    std::map<std::string, std::vector<float>> values;
    /// The macros of each compile, as ShaderMacro::stringize gives them.
    std::vector<std::string> compiles;
};

class SkyShaderHandle : public GFXShaderConstHandle
{
public:
    SkyShaderHandle(const String& name, std::int32_t samplerRegister)
        : mName(name), mRegister(samplerRegister)
    {
    }
    const String& getName() const override { return mName; }
    std::uint32_t getType() const override { return mRegister >= 0 ? GFXSCT_Sampler : GFXSCT_Float4; }
    std::uint32_t getArraySize() const override { return 1; }
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister() const override { return mRegister; }

private:
    String mName;
    std::int32_t mRegister;
};

class SkyShaderConstBuffer : public GFXShaderConstBuffer
{
public:
    SkyShaderConstBuffer(GFXShader* shader, SkyShaderRecord& record) : mShader(shader), mRecord(record) {}
    GFXShader* getShader() override { return mShader; }
    void set(GFXShaderConstHandle* h, float v) override { keep(h, {v}); }
    void set(GFXShaderConstHandle* h, const Point2F& v) override { keep(h, {v.x, v.y}); }
    void set(GFXShaderConstHandle* h, const Point3F& v) override { keep(h, {v.x, v.y, v.z}); }
    void set(GFXShaderConstHandle* h, const Point4F& v) override { keep(h, {v.x, v.y, v.z, v.w}); }
    void set(GFXShaderConstHandle* h, const Plane3F& v) override { keep(h, {v.x, v.y, v.z, v.d}); }
    void set(GFXShaderConstHandle* h, const ColorF& v) override
    {
        keep(h, {v.red, v.green, v.blue, v.alpha});
    }
    void set(GFXShaderConstHandle* h, std::int32_t v) override { keep(h, {float(v)}); }
    void setArray(GFXShaderConstHandle* h, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override
    {
        keep(h, {});
    }
    void set(GFXShaderConstHandle* h, const MatrixF& m, std::uint32_t) override
    {
        std::vector<float> value(16);
        for (int i = 0; i < 16; ++i)
            value[std::size_t(i)] = m[i];
        keep(h, std::move(value));
    }
    void set(GFXShaderConstHandle* h, const MatrixF*, std::uint32_t, std::uint32_t) override { keep(h, {}); }

private:
    void keep(GFXShaderConstHandle* h, std::vector<float> value)
    {
        if (h)
            mRecord.values[h->getName().c_str()] = std::move(value);
    }
    GFXShader* mShader;
    SkyShaderRecord& mRecord;
};

class SkyShader : public GFXShader
{
public:
    explicit SkyShader(SkyShaderRecord& record) : mRecord(record) {}
    bool init(const Quenor::Path&, const Quenor::Path&, float, const Vector<ShaderMacro>& macros,
              const Vector<String>&) override
    {
        mRecord.compiles.emplace_back(ShaderMacro::stringize(macros).c_str());
        return true;
    }
    GFXShaderConstHandle* getShaderConstHandle(const String& name) override
    {
        auto& handle = mHandles[name.c_str()];
        if (!handle)
            handle = std::make_unique<SkyShaderHandle>(
                name, std::string(name.c_str()).ends_with("Map") ? mSamplers++ : -1);
        return handle.get();
    }
    StrongRef<GFXShaderConstBuffer> allocConstBuffer() override
    {
        return StrongRef<GFXShaderConstBuffer>(new SkyShaderConstBuffer(this, mRecord));
    }
    void releaseForReset() override {}
    void resurrect() override {}

private:
    SkyShaderRecord& mRecord;
    std::map<std::string, std::unique_ptr<SkyShaderHandle>> mHandles;
    std::int32_t mSamplers = 0;
};

class SkyShaderDevice : public GFXRecordingDevice
{
public:
    /// The null device's type while drawsNothing is set.
    GFXAdapterType adapterType() override { return drawsNothing ? NullDevice : OpenGL; }
    /// Gives no shader while set, as a driver that fails them (or the null
    /// device) gives none.
    GFXShader* createShader() override { return failShaders ? nullptr : new SkyShader(record); }
    SkyShaderRecord record;
    bool failShaders = false;
    bool drawsNothing = false;
};
} // namespace test
