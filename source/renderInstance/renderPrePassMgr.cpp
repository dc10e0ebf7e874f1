// The pre-pass bin's registration and the linear depth conditioner's
// unpacking side.
#include "renderInstance/renderPrePassMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "shadergen/langElement.h"

namespace
{
constexpr const char* kRenderPrePassDoc =
    "@brief The render bin which performs a z+normals prepass used in Advanced Lighting.\n\nThis bin gathers "
    "all opaque mesh render instances and renders them into the g-buffer, where lighting and effects read "
    "them.\n\nPost-effects and other shaders read its output through the #prepass texture target name.\n\n"
    "@ingroup RenderBin\n";

std::int32_t gTypeRenderPrePassMgrRefId = -1;
SimObjectRefConsoleBaseType<RenderPrePassMgr> gTypeRenderPrePassMgrRef(&gTypeRenderPrePassMgrRefId,
                                                                       "TypeRenderPrePassMgrRef");

/// The four-component vector type of the shading language.
const char* vectorType()
{
    return ShaderGenTarget::isOpenGL() ? "vec4" : "float4";
}
} // namespace

// ---- Conditioner ------------------------------------------------------------

LangElement* LinearEyeDepthConditioner::unconditionInput(LangElement* input, MultiLine* meta)
{
    const GFXFormat format = getBufferFormat();
    if (format == GFXFormat_COUNT)
        return input;

    const char* type = vectorType();
    auto* depth = new Var("_ppDepth", type);
    meta->appendStatement(
        new GenOp(String::format("   @ = %s(0, 0, 1, 1);\r\n", type).c_str(), new DecOp(depth)));
    if (format == GFXFormatR16F || format == GFXFormatR32F)
    {
        meta->appendStatement(new EchoOp("   // depth conditioner: float texture\r\n"));
        meta->appendStatement(new GenOp("   @.w = @.r;\r\n", depth, input));
    }
    else if (format == GFXFormatR8G8B8A8)
    {
        meta->appendStatement(new EchoOp("   // depth conditioner: unpacking from rgba\r\n"));
        // The weights are float divisions: as integers every channel but
        // red would weigh 0.
        meta->appendStatement(new GenOp(String::format("   @.w = dot(@ * (256.0/255), %s(1, 1.0 / 255, 1.0 / "
                                                       "(255 * 255), 1.0 / (255 * 255 * 255)));\r\n",
                                                       type)
                                            .c_str(),
                                        depth, input));
    }
    return depth;
}

Var* LinearEyeDepthConditioner::printMethodHeader(std::uint32_t methodType, const String& methodName,
                                                  Stream& stream, MultiLine* meta)
{
    if (methodType != UnconditionMethod)
        return Parent::printMethodHeader(methodType, methodName, stream, meta);

    const bool openGL = ShaderGenTarget::isOpenGL();
    auto* method = new Var(methodName.c_str(), openGL ? "vec4" : "inline float4");
    auto* sampler = new Var("prepassSamplerVar", "sampler2D");
    auto* uv = new Var("screenUVVar", openGL ? "vec2" : "float2");
    auto* sample = new Var("bufferSample", openGL ? "vec4" : "float4");

    meta->appendStatement(new GenOp("@(@, @)\r\n", new DecOp(method), new DecOp(sampler), new DecOp(uv)));
    meta->appendStatement(new EchoOp("{\r\n"));
    meta->appendStatement(new EchoOp("   // Sampler g-buffer\r\n"));
    meta->appendStatement(new EchoOp("   #if QUENOR_SM >= 30\r\n"));
    meta->appendStatement(
        new GenOp(openGL ? "    @ = textureLod(@, @, 0); \r\n" : "      @ = tex2Dlod(@, float4(@,0,0));\r\n",
                  new DecOp(sample), sampler, uv));
    meta->appendStatement(new EchoOp("   #else\r\n"));
    // Declared in this branch too: only one of the two is compiled.
    meta->appendStatement(new GenOp(openGL ? "    @ = texture(@, @);\r\n" : "      @ = tex2D(@, @);\r\n",
                                    new DecOp(sample), sampler, uv));
    meta->appendStatement(new EchoOp("   #endif\r\n\r\n"));
    return sample;
}

// ---- Bin ------------------------------------------------------------------------

const RenderInstType RenderPrePassMgr::RIT_PrePass("PrePass");
const String RenderPrePassMgr::BufferName("prepass");

ConcreteClassRep<RenderPrePassMgr> RenderPrePassMgr::sClassRep("RenderPrePassMgr", "TypeRenderPrePassMgr",
                                                               &RenderTexTargetBinManager::sClassRep, "",
                                                               kRenderPrePassDoc);

const EngineTypeInfo* RenderPrePassMgr::staticGetType()
{
    static EngineClassTypeInfo<RenderPrePassMgr, _Private::_ConcreteClassBase<RenderPrePassMgr>> sType(
        "RenderPrePassMgr", &EngineExportScope::root(), kRenderPrePassDoc,
        RenderTexTargetBinManager::staticGetType());
    return &sType;
}

const EngineTypeInfo* RenderPrePassMgr::getType() const
{
    return staticGetType();
}

RenderPrePassMgr::RenderSignal& RenderPrePassMgr::getRenderSignal()
{
    static RenderSignal sSignal;
    return sSignal;
}

RenderPrePassMgr::RenderPrePassMgr()
    : RenderTexTargetBinManager(RIT_PrePass, 0.01f, 0.01f, GFXFormatR16G16B16A16, Point2I(256, 256), 1)
{
    addExtraType(RenderPassManager::RIT_Decal);
    addExtraType(RenderPassManager::RIT_Mesh);
    addExtraType(RenderPassManager::RIT_Terrain);
    addExtraType(RenderPassManager::RIT_Object);
    setTargetSizeType(WindowSize);
    // A name another target holds stays with it; this bin then publishes
    // nothing.
    (void)mNamedTarget.registerName(BufferName);
    mConditioner = std::make_unique<LinearEyeDepthConditioner>(mTargetFormat);
    mNamedTarget.setConditioner(mConditioner.get());
}

RenderPrePassMgr::~RenderPrePassMgr()
{
    mNamedTarget.setConditioner(nullptr);
}

ENGINE_EXPORT_CREATE(RenderPrePassMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderPrePassMgr);
