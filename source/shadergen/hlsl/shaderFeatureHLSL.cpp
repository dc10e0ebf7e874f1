/*
 * Supplies the building blocks from which the HLSL features assemble their code, along with the
 * vertex position and zero-output features. Most helpers follow one pattern: look the variable up
 * by name in the global element list, return it if found, and otherwise create it and append the
 * statements that compute it to the caller's block. Features thus share matrices, positions and
 * samplers without knowing about one another, and a value is computed at its first use. Names are
 * the contract, so a changed name breaks the sharing. In the vertex code components[0] is the
 * input structure, and components[1] is the connector between the stages.
 */
#include "shadergen/hlsl/shaderFeatureHLSL.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "materials/processedMaterial.h"
#include "shadergen/featureSet.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"

// ---------------------------------------------------------------------------
// Small helpers

Var* ShaderFeatureHLSL::makeUniform(const char* name, const char* type, std::int32_t sortPos,
                                    std::int32_t arraySize)
{
    // Makes a new variable without looking for one of the same name. Where another feature may
    // have declared it already, findOrMakeUniform is the one to call.
    auto* var = new Var(name, type);
    var->uniform = true;
    var->constSortPos = sortPos;
    var->arraySize = arraySize;
    return var;
}

Var* ShaderFeatureHLSL::findOrMakeUniform(const char* name, const char* type, std::int32_t sortPos)
{
    // An existing variable is returned as it is; the type and sort position passed here then have
    // no effect.
    if (Var* var = findVar(name))
        return var;
    return makeUniform(name, type, sortPos);
}

Var* ShaderFeatureHLSL::connectorOut(Vector<ShaderComponent*>& components, const char* name, const char* type,
                                     std::uint32_t elementCount, std::int32_t registerCount)
{
    // The register comes from the connector's counter, so vertex and pixel code must request the
    // same members in the same order and with the same register counts for their semantics to
    // match.
    auto* connector = static_cast<ShaderConnector*>(components[1]);
    Var* var = connector->addElement(RT_TEXCOORD, elementCount, registerCount);
    var->setName(name);
    var->setStructName("OUT");
    var->setType(type);
    return var;
}

Var* ShaderFeatureHLSL::connectorIn(Vector<ShaderComponent*>& components, const char* name, const char* type,
                                    std::uint32_t elementCount, std::int32_t registerCount)
{
    // Allocates exactly as the output side does and differs only in the structure the variable is
    // read from.
    Var* var = connectorOut(components, name, type, elementCount, registerCount);
    var->setStructName("IN");
    return var;
}

Var* ShaderFeatureHLSL::makeSampler(const char* name, const char* type)
{
    auto* sampler = new Var(name, type);
    sampler->uniform = true;
    sampler->sampler = true;
    // The texture unit is taken at creation, so the order in which features make their samplers
    // decides the units they get.
    sampler->constNum = static_cast<std::int32_t>(Var::nextTextureUnit());
    return sampler;
}

Var* ShaderFeatureHLSL::connectorColor(Vector<ShaderComponent*>& components, const char* name,
                                       const char* structName)
{
    auto* connector = static_cast<ShaderConnector*>(components[1]);
    // Colours have a semantic of their own and use up no texture-coordinate register.
    Var* var = connector->addElement(RT_COLOR);
    var->setName(name);
    var->setStructName(structName);
    var->setType("float4");
    return var;
}

namespace
{
/// The pattern with every "$" replaced by the suffix.
std::string atlasLine(const char* pattern, const char* suffix)
{
    // The suffix keeps the locals of several atlas samples in one shader apart: with "_det",
    // "mipLod$" becomes "mipLod_det". The "@" operand marks pass through untouched.
    std::string text;
    for (const char* c = pattern; *c; ++c)
        if (*c == '$')
            text += suffix;
        else
            text += *c;
    return text;
}
} // namespace

LangElement* ShaderFeatureHLSL::sampleAtlasTile(MultiLine* meta, Var* sampler, Var* texCoord, Var* coord,
                                                Var* params, Var* tileParams, const char* suffix)
{
    const auto line = [&](const char* pattern, auto*... operands)
    { meta->appendStatement(new GenOp(atlasLine(pattern, suffix), operands...)); };
    // The mip level is worked out from the unwrapped coordinate. The frac further down jumps at
    // every tile edge, and derivatives taken after it would select a far too small mip there and
    // show as seams.
    const bool derivatives = ShaderGenTarget::pixelShaderVersion() > 2.0f;
    if (derivatives)
    {
        line("   float2 _dx$ = ddx(@ * @.z);\r\n", texCoord, params);
        line("   float2 _dy$ = ddy(@ * @.z);\r\n", texCoord, params);
        // The level is the base-2 logarithm of the longer derivative, written as half the
        // logarithm of its squared length. Derivatives (4, 0) and (0, 2) give 0.5 * log2(16) = 2.
        line("   float mipLod$ = 0.5 * log2(max(dot(_dx$, _dx$), dot(_dy$, _dy$)));\r\n");
        line("   mipLod$ = clamp(mipLod$, 0.0, @.w);\r\n", params);
        // Turns the level into the tile's width in texels, and the next statement divides by the
        // tile's share of the atlas to get the atlas width. With params.w = 8 and level 0 that is
        // 256 texels, and with a share of 0.25 an atlas of 1024.
        line("   float mipPixSz$ = pow(2.0, @.w - mipLod$);\r\n", params);
        line("   float2 mipSz$ = mipPixSz$ / @.xy;\r\n", params);
    }
    else
        line("   float2 mipSz$ = float2(1.0, 1.0);\r\n");
    meta->appendStatement(new GenOp("   @ = frac(@);\r\n", new DecOp(coord), texCoord));
    // Shrinks the tile by one texel and shifts it by half a texel, so filtering does not reach
    // into the neighbouring tile. In the 1024 atlas with 256-texel tiles, coordinates 0 to 1 land
    // on 0.5/1024 to 255.5/1024, and the tile's own offset is added after that.
    line("   @ = @ * ((mipSz$ * @.xy - 1.0) / mipSz$) + 0.5 / mipSz$ + @.xy * @.xy;\r\n", coord, coord,
         params, params, tileParams);
    meta->appendStatement(new EchoOp("\r\n"));
    // The computed level is passed explicitly, since an automatic one would be derived from the
    // wrapped coordinate.
    if (derivatives)
        return new GenOp(atlasLine("tex2Dlod(@, float4(@, 0.0, mipLod$))", suffix), sampler, coord);
    return new GenOp("tex2D(@, @)", sampler, coord);
}

MultiLine* ShaderFeatureHLSL::emitTexCoordOut(Vector<ShaderComponent*>& components,
                                              const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    useOutTexCoord(data.features.hasFeature(MFT_TexAnim), meta, components);
    return meta;
}

LangElement* ShaderFeatureHLSL::emitOutVertColor(Vector<ShaderComponent*>& components)
{
    Var* out = connectorColor(components, "vertColor", "OUT");
    // A mesh without vertex colours sends white, so a later multiplication by the colour changes
    // nothing.
    if (Var* diffuse = findVar("diffuse"))
        return new GenOp("   @ = @;\r\n", out, diffuse);
    return new GenOp("   @ = float4( 1.0, 1.0, 1.0, 1.0 );\r\n", out);
}

Var* ShaderFeatureHLSL::useInVertColor(Vector<ShaderComponent*>& components)
{
    if (Var* existing = findVar("vertColor"))
        return existing;
    return connectorColor(components, "vertColor", "IN");
}

Var* ShaderFeatureHLSL::useInWsNormal(Vector<ShaderComponent*>& components, MultiLine* meta)
{
    // A normal found here has been dealt with by whoever declared it, so it is not normalized a
    // second time.
    if (Var* existing = findVar("wsNormal"))
        return existing;
    Var* wsNormal = connectorIn(components, "wsNormal", "float3");
    // Interpolation between vertices shortens unit vectors, so the input is normalized in place,
    // once, before its first use.
    meta->appendStatement(new GenOp("   @ = normalize( half3( @ ) );\r\n", wsNormal, wsNormal));
    return wsNormal;
}

Var* ShaderFeatureHLSL::findPosition()
{
    // A variable called "inPosition" takes precedence over the plain vertex "position", so a
    // feature can put another position in its place for the helpers that call this.
    if (Var* position = findVar("inPosition"))
        return position;
    return findVar("position");
}

Var* ShaderFeatureHLSL::makeLocal(const char* name, const char* type)
{
    return new Var(name, type);
}

bool ShaderFeatureHLSL::usesDXTnm(const MaterialFeatureData& data) const
{
    // A negative process index means the feature is not tied to one instance, and the set is asked
    // without an index. Otherwise the question is put for that index.
    return mProcessIndex < 0 ? data.features.hasFeature(MFT_IsDXTnm)
                             : data.features.hasFeature(MFT_IsDXTnm, mProcessIndex);
}

bool ShaderFeatureHLSL::usesInstancing(const MaterialFeatureData& data)
{
    return data.features.hasFeature(MFT_UseInstancing);
}

// ---------------------------------------------------------------------------
// Back-end helpers of the feature interface

Var* ShaderFeatureHLSL::findVar(const char* name)
{
    // The first match in the list wins, so a second variable of the same name would never be
    // found. An element that has the name but is not a Var is passed over.
    for (LangElement* element : LangElement::getElementList())
        if (std::strcmp(element->getName(), name) == 0)
            if (auto* var = dynamic_cast<Var*>(element))
                return var;
    return nullptr;
}

MultiLine* ShaderFeatureHLSL::buildTangentSpaceMatrix(Vector<ShaderComponent*>& components, Var** matrix)
{
    Var* objToTangentSpace = makeLocal("objToTangentSpace", "float3x3");
    *matrix = objToTangentSpace;
    auto* meta = new MultiLine;
    // Declares the matrix in a statement of its own because its rows are filled in one by one
    // below.
    meta->appendStatement(new GenOp("   @;\r\n", new DecOp(objToTangentSpace)));

    Var* normal = findVar("normal");
    Var* tangent = findVar("T");
    // The rows are tangent, binormal and normal, so multiplying the matrix by an object-space
    // vector gives its tangent-space parts.
    if (normal && tangent)
    {
        meta->appendStatement(new GenOp("   @[0] = @;\r\n", objToTangentSpace, tangent));
        // A binormal from the vertex format is used directly. Otherwise it is rebuilt from the
        // cross product of tangent and normal, with the sign taken from "tangentW" or from the w
        // of a float4 tangent; that sign keeps mirrored texture mapping the right way round.
        // Without either, the plain cross product is used.
        if (Var* binormal = findVar("B"))
            meta->appendStatement(new GenOp("   @[1] = @;\r\n", objToTangentSpace, binormal));
        else if (strcasecmp(tangent->type, "float4") != 0)
        {
            if (Var* tangentW = findVar("tangentW"))
                meta->appendStatement(new GenOp("   @[1] = cross( @, normalize(@) ) * @;\r\n",
                                                objToTangentSpace, tangent, normal, tangentW));
            else
                meta->appendStatement(
                    new GenOp("   @[1] = cross( @, normalize(@) );\r\n", objToTangentSpace, tangent, normal));
        }
        else
            meta->appendStatement(new GenOp("   @[1] = cross( @, normalize(@) ) * @.w;\r\n",
                                            objToTangentSpace, tangent, normal, tangent));
        meta->appendStatement(new GenOp("   @[2] = normalize(@);\r\n", objToTangentSpace, normal));
    }
    else
        meta->appendStatement(
            new GenOp("   @[0] = float3( 1, 0, 0 ); @[1] = float3( 0, 1, 0 ); @[2] = float3( 0, 0, 1 );\r\n",
                      objToTangentSpace, objToTangentSpace, objToTangentSpace));
    return meta;
}

MultiLine* ShaderFeatureHLSL::decodeNormalSample(LangElement* sample, LangElement* declaration, Var* normal,
                                                 const MaterialFeatureData& data)
{
    auto* meta = new MultiLine;
    if (usesDXTnm(data))
    {
        // Imposters store a whole object-space normal in x, y and w, so all three parts are read
        // and normalized and nothing has to be rebuilt.
        if (data.features.hasFeature(MFT_ImposterVert))
            meta->appendStatement(
                new GenOp("   @ = float4( normalize( @.xyw * 2.0 - 1.0 ), 0.0 ); // Obj DXTnm\r\n",
                          declaration, sample));
        else
        {
            // Only two components are stored, in alpha and green. The third follows from the unit
            // length: x = 0.6 and y = 0 give z = sqrt(1 - 0.36) = 0.8. The positive root fits
            // tangent-space normals, which point out of the surface.
            meta->appendStatement(
                new GenOp("   @ = float4( @.ag * 2.0 - 1.0, 0.0, 0.0 ); // DXTnm\r\n", declaration, sample));
            meta->appendStatement(
                new GenOp("   @.z = sqrt( 1.0 - dot( @.xy, @.xy ) ); // DXTnm\r\n", normal, normal, normal));
        }
    }
    else
    {
        // The sample is first stored as read and only its xyz is expanded from 0..1 to -1..1, so
        // alpha stays available to features that keep other data in it.
        meta->appendStatement(new GenOp("   @ = @;\r\n", declaration, sample));
        meta->appendStatement(new GenOp("   @.xyz = @.xyz * 2.0 - 1.0;\r\n", normal, normal));
    }
    return meta;
}

LangElement* ShaderFeatureHLSL::blendColor(LangElement* element, Blend blend, LangElement* lerpElement,
                                           std::uint32_t outputTarget)
{
    const char* targetName = getOutputTargetVarName(outputTarget);
    Var* target = findVar(targetName);
    // The first write to a target is a plain assignment whatever blend was asked for, since there
    // is nothing yet to blend with. This is why the order of the features decides which of them
    // sets the base colour.
    if (!target)
    {
        target = new Var(targetName, "fragout");
        target->setStructName("OUT");
        return new GenOp("@ = @", target, element);
    }
    switch (blend)
    {
    case Mul:
        return new GenOp("@ *= @", target, element);
    case Add:
        return new GenOp("@ += @", target, element);
    case AddAlpha:
        // The element's text is inserted at each mark, so a long expression is evaluated as often
        // as it is named. A feature with a costly sample should store it in a local first.
        return new GenOp("@ += @ * @.a", target, element, element);
    case Sub:
        return new GenOp("@ -= @", target, element);
    case LerpAlpha:
        // Blends rgb only and leaves the target's alpha alone. The weight is the alpha of
        // lerpElement when one is given, otherwise that of the element itself.
        return new GenOp("@.rgb = lerp( @.rgb, (@).rgb, (@).a )", target, target, element,
                         lerpElement ? lerpElement : element);
    case ToneMap:
        return new GenOp("@ = 1.0 - exp(-1.0 * @ * @)", target, target, element);
    default:
        return new GenOp("@ = @", target, element);
    }
}

// ---------------------------------------------------------------------------
// Shared helpers

Var* ShaderFeatureHLSL::useObjToTangentSpace(Vector<ShaderComponent*>& components, MultiLine* meta)
{
    if (Var* existing = findVar("objToTangentSpace"))
        return existing;
    Var* matrix = nullptr;
    // The matrix statements must reach the caller's block before any statement that uses the
    // result, so this has to be called before that statement is appended.
    meta->appendStatement(buildTangentSpaceMatrix(components, &matrix));
    return matrix;
}

Var* ShaderFeatureHLSL::useObjTrans(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta)
{
    if (Var* existing = findVar("objTrans"))
        return existing;
    if (!instancing)
        return makeUniform("objTrans", "float4x4", 1);

    auto* input = static_cast<ShaderConnector*>(components[0]);
    // Asks for an array of four float4 values over four registers, one for each row of the matrix.
    Var* instObjTrans = input->addElement(RT_TEXCOORD, 4, 4);
    instObjTrans->setName("inst_objectTrans");
    instObjTrans->setStructName("IN");
    instObjTrans->setType("float4");
    if (mInstancingFormat)
        for (std::int32_t i = 0; i < 4; ++i)
            mInstancingFormat->addElement(String("objTrans"), GFXDeclType_Float4,
                                          static_cast<std::uint32_t>(instObjTrans->constNum + i));

    // The rows are gathered into a local called "objTrans", the same name the uniform has, so
    // later code works the same with and without instancing.
    Var* objTrans = makeLocal("objTrans", "float4x4");
    meta->appendStatement(new GenOp("   @ = { // Instancing!\r\n", new DecOp(objTrans)));
    meta->appendStatement(new GenOp("      @[0],\r\n", instObjTrans));
    meta->appendStatement(new GenOp("      @[1],\r\n", instObjTrans));
    meta->appendStatement(new GenOp("      @[2],\r\n", instObjTrans));
    meta->appendStatement(new GenOp("      @[3] };\r\n", instObjTrans));
    return objTrans;
}

Var* ShaderFeatureHLSL::useModelview(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta)
{
    if (Var* existing = findVar("modelview"))
        return existing;
    if (!instancing)
        return makeUniform("modelview", "float4x4", 1);
    Var* objTrans = useObjTrans(components, true, meta);
    // The projection is part of the product despite the result's name; the position feature writes
    // the transformed vertex straight to "hpos". For the view transform alone there is
    // useWorldViewOnly.
    Var* viewProj = findOrMakeUniform("viewProj", "float4x4", 3);
    Var* modelview = makeLocal("modelview", "float4x4");
    meta->appendStatement(
        new GenOp("   @ = mul( @, @ ); // Instancing!\r\n", new DecOp(modelview), viewProj, objTrans));
    return modelview;
}

Var* ShaderFeatureHLSL::useWorldViewOnly(Vector<ShaderComponent*>& components, bool instancing,
                                         MultiLine* meta)
{
    if (Var* existing = findVar("worldViewOnly"))
        return existing;
    if (!instancing)
        return makeUniform("worldViewOnly", "float4x4", 1);
    Var* objTrans = useObjTrans(components, true, meta);
    // The same composition as in useModelview but without the projection, so directions and
    // distances keep their measure in camera space.
    Var* worldToCamera = findOrMakeUniform("worldToCamera", "float4x4", 3);
    Var* worldViewOnly = makeLocal("worldViewOnly", "float4x4");
    meta->appendStatement(new GenOp("   @ = mul( @, @ ); // Instancing!\r\n", new DecOp(worldViewOnly),
                                    worldToCamera, objTrans));
    return worldViewOnly;
}

Var* ShaderFeatureHLSL::useViewToObj(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta)
{
    if (Var* existing = findVar("viewToObj"))
        return existing;
    if (!instancing)
        return makeUniform("viewToObj", "float4x4", 1);
    Var* worldViewOnly = useWorldViewOnly(components, true, meta);
    Var* viewToObj = makeLocal("viewToObj", "float3x3");
    // The transpose of a rotation is its inverse, which spares a matrix inversion in the shader.
    // This is exact for a transform without scale, and since the translation is dropped the result
    // suits directions only.
    meta->appendStatement(new GenOp("   @ = transpose( (float3x3)@ ); // Instancing!\r\n",
                                    new DecOp(viewToObj), worldViewOnly));
    return viewToObj;
}

void ShaderFeatureHLSL::emitWsPosition(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta,
                                       LangElement* target)
{
    // A world position already computed by another feature is reused, so features that move the
    // vertex and those that read its position agree.
    if (Var* wsPosition = findVar("wsPosition"))
    {
        meta->appendStatement(new GenOp("   @ = @.xyz;\r\n", target, wsPosition));
        return;
    }
    Var* objTrans = useObjTrans(components, instancing, meta);
    // The w of 1 makes the translation of the transform count. The target may be a connector
    // member or a DecOp, in which case the same statement also declares the local.
    meta->appendStatement(
        new GenOp("   @ = mul( @, float4( @.xyz, 1 ) ).xyz;\r\n", target, objTrans, findPosition()));
}

Var* ShaderFeatureHLSL::useOutWsPosition(Vector<ShaderComponent*>& components, bool instancing,
                                         MultiLine* meta)
{
    if (Var* existing = findVar("outWsPosition"))
        return existing;
    // The vertex side uses an "out" name of its own, so emitWsPosition, which looks for
    // "wsPosition", does not take this still unwritten member for its source.
    Var* out = connectorOut(components, "outWsPosition", "float3");
    emitWsPosition(components, instancing, meta, out);
    return out;
}

Var* ShaderFeatureHLSL::useInWsPosition(Vector<ShaderComponent*>& components)
{
    if (Var* existing = findVar("wsPosition"))
        return existing;
    return connectorIn(components, "wsPosition", "float3");
}

Var* ShaderFeatureHLSL::useWsView(Var* wsPosition, MultiLine* meta)
{
    if (Var* existing = findVar("wsView"))
        return existing;
    Var* eyePos = findOrMakeUniform("eyePosWorld", "float3", 3);
    Var* wsView = makeLocal("wsView", "float3");
    // Points from the surface to the eye and has unit length. The name is shared, so the position
    // passed by the first caller decides the value for later ones.
    meta->appendStatement(new GenOp("   @ = normalize( @ - @ );\r\n", new DecOp(wsView), eyePos, wsPosition));
    return wsView;
}

Var* ShaderFeatureHLSL::useOutTexCoord(bool texAnim, MultiLine* meta, Vector<ShaderComponent*>& components)
{
    const String outName = String::format("out_%s", "texCoord");
    if (Var* existing = findVar(outName.c_str()))
        return existing;
    Var* input = findVar("texCoord");
    Var* out = connectorOut(components, outName.c_str(), "float2");
    out->mapsToSampler = true;
    if (texAnim)
    {
        // A 4x4 matrix needs a four-part vector, so the vertex input is widened. Direct3D fills
        // parts missing from the vertex data with 0, and w with 1, so the translation in the
        // matrix takes effect. The new type reaches the input structure because that is printed
        // from the same variable.
        if (input)
            input->setType("float4");
        Var* texMat = makeUniform("texMat", "float4x4", 3);
        meta->appendStatement(
            new GenOp(String::format("   @ = (%s)mul(@, @);\r\n", "float2").c_str(), out, texMat, input));
    }
    else
        meta->appendStatement(new GenOp(String::format("   @ = (%s)@;\r\n", "float2").c_str(), out, input));
    return out;
}

Var* ShaderFeatureHLSL::useInTexCoord(const char* name, const char* type, bool mapsToSampler,
                                      Vector<ShaderComponent*>& components)
{
    if (Var* existing = findVar(name))
        return existing;
    Var* in = connectorIn(components, name, type);
    // The mark matters below pixel shader 2.0, where sortElements moves such coordinates to the
    // front. It must be the same on the vertex side, or the two stages would be renumbered
    // differently.
    in->mapsToSampler = mapsToSampler;
    return in;
}

Var* ShaderFeatureHLSL::useOutDetCoord(Vector<ShaderComponent*>& components, MultiLine* meta, bool texAnim)
{
    if (Var* existing = findVar("detCoord"))
        return existing;
    Var* input = findVar("texCoord");
    Var* detailScale = makeUniform("detailScale", "float2", 2);
    Var* out = connectorOut(components, "detCoord", "float2");
    out->mapsToSampler = true;
    if (texAnim)
    {
        if (input)
            input->setType("float4");
        // Looks for the matrix first because useOutTexCoord may already have declared it; two
        // uniforms of one name would not compile. The detail scale is applied after the animation,
        // so the scrolling is scaled with it.
        Var* texMat = findOrMakeUniform("texMat", "float4x4", 3);
        meta->appendStatement(new GenOp("   @ = mul(@, @) * @;\r\n", out, texMat, input, detailScale));
    }
    else
        meta->appendStatement(new GenOp("   @ = @ * @;\r\n", out, input, detailScale));
    return out;
}

Var* ShaderFeatureHLSL::useOutWorldToTangent(Vector<ShaderComponent*>& components, MultiLine* meta,
                                             const MaterialFeatureData& data)
{
    return useOutTangentMatrix(components, meta, data, true);
}

Var* ShaderFeatureHLSL::useOutViewToTangent(Vector<ShaderComponent*>& components, MultiLine* meta,
                                            const MaterialFeatureData& data)
{
    return useOutTangentMatrix(components, meta, data, false);
}

Var* ShaderFeatureHLSL::useOutTangentMatrix(Vector<ShaderComponent*>& components, MultiLine* meta,
                                            const MaterialFeatureData& data, bool world)
{
    const char* outName = world ? "outWorldToTangent" : "outViewToTangent";
    const char* sourceName = world ? "worldToTangent" : "viewToTangent";
    if (Var* existing = findVar(outName))
        return existing;
    // A source matrix computed by another feature in this shader is passed on as it is. Only
    // without one is it built from the tangent frame.
    Var* source = findVar(sourceName);
    if (!source)
    {
        Var* objToTangentSpace = useObjToTangentSpace(components, meta);
        // For particle normals the tangent frame is sent unchanged, with no step from world or
        // view space into object space.
        if (data.features.hasFeature(MFT_ParticleNormal))
            source = objToTangentSpace;
        else
        {
            Var* toObj = world ? useWorldToObj(components, usesInstancing(data), meta)
                               : useViewToObj(components, usesInstancing(data), meta);
            source = makeLocal(sourceName, "float3x3");
            // Reads from right to left: the vector goes from world or view space to object space,
            // then to tangent space. The cast covers both forms of the second matrix, the float4x4
            // uniform and the float3x3 local of the instanced case.
            meta->appendStatement(
                new GenOp("   @ = mul( @, (float3x3)@ );\r\n", new DecOp(source), objToTangentSpace, toObj));
        }
    }
    // One member that fills three registers, one per row. useInWorldToTangent and
    // useInViewToTangent ask with the same counts, which keeps the members after it aligned.
    Var* out = connectorOut(components, outName, "float3x3", 1, 3);
    meta->appendStatement(new GenOp("   @ = @;\r\n", out, source));
    return out;
}

Var* ShaderFeatureHLSL::useWorldToObj(Vector<ShaderComponent*>& components, bool instancing, MultiLine* meta)
{
    if (Var* existing = findVar("worldToObj"))
        return existing;
    if (!instancing)
        return makeUniform("worldToObj", "float4x4", 1);
    Var* objTrans = useObjTrans(components, true, meta);
    Var* worldToObj = makeLocal("worldToObj", "float3x3");
    // As for the view matrix, the transpose serves as the inverse of the rotation, so the instance
    // data need not carry a second matrix.
    meta->appendStatement(
        new GenOp("   @ = transpose( (float3x3)@ ); // Instancing!\r\n", new DecOp(worldToObj), objTrans));
    return worldToObj;
}

Var* ShaderFeatureHLSL::useInWorldToTangent(Vector<ShaderComponent*>& components)
{
    if (Var* existing = findVar("worldToTangent"))
        return existing;
    return connectorIn(components, "worldToTangent", "float3x3", 1, 3);
}

Var* ShaderFeatureHLSL::useInViewToTangent(Vector<ShaderComponent*>& components)
{
    if (Var* existing = findVar("viewToTangent"))
        return existing;
    return connectorIn(components, "viewToTangent", "float3x3", 1, 3);
}

Var* ShaderFeatureHLSL::useOutVpos(MultiLine* meta, Vector<ShaderComponent*>& components)
{
    // From pixel shader 3.0 on the hardware supplies the pixel position, so nothing is sent and
    // the result is null. Callers must allow for that.
    if (ShaderGenTarget::pixelShaderVersion() >= 3.0f)
        return nullptr;
    if (Var* existing = findVar("outVpos"))
        return existing;
    Var* out = connectorOut(components, "outVpos", "float4");
    // Copies "hpos", which must have been declared and written before this statement.
    meta->appendStatement(new GenOp("   @ = @;\r\n", out, findVar("hpos")));
    return out;
}

Var* ShaderFeatureHLSL::useInVpos(MultiLine* meta, Vector<ShaderComponent*>& components)
{
    if (Var* existing = findVar("vpos"))
        return existing;
    // This must test the same version as useOutVpos, so that the connector member exists in both
    // stages or in neither.
    if (ShaderGenTarget::pixelShaderVersion() >= 3.0f)
    {
        auto* connector = static_cast<ShaderConnector*>(components[1]);
        Var* vpos = connector->addElement(RT_VPOS);
        vpos->setName("vpos");
        vpos->setStructName("IN");
        vpos->setType("float2");
        return vpos;
    }
    Var* inVpos = connectorIn(components, "inVpos", "float4");
    Var* vpos = makeLocal("vpos", "float2");
    // The older path divides the projected position by w itself, which gives -1 to 1 across the
    // screen rather than the pixel coordinates VPOS delivers. Code that uses the result has to
    // cope with both ranges.
    meta->appendStatement(new GenOp("   @ = @.xy / @.w;\r\n", new DecOp(vpos), inVpos, inVpos));
    return vpos;
}

Var* ShaderFeatureHLSL::useBumpMapSampler()
{
    // Features that read the normal map share one sampler, so it takes up a single texture unit
    // however many of them ask.
    if (Var* existing = findVar("bumpMap"))
        return existing;
    return makeSampler("bumpMap");
}

MultiLine* ShaderFeatureHLSL::fadeVisibility(Vector<ShaderComponent*>& components, const char* fadeName)
{
    Var* fade = connectorIn(components, fadeName, "float");
    Var* visibility = findOrMakeUniform("visibility", "float", 2);
    auto* meta = new MultiLine;
    // Scales the variable itself, so the statement must stand before the code that reads
    // "visibility", such as the fizzle or the alpha fade. A visibility of 0.5 and a fade of 0.5
    // leave 0.25.
    meta->appendStatement(new GenOp("   @ *= @;\r\n", visibility, fade));
    return meta;
}

// ---------------------------------------------------------------------------
// Render target zero

RenderTargetZeroHLSL::RenderTargetZeroHLSL(std::uint32_t outputTargetMask)
    : mOutputTargetMask(outputTargetMask)
{
    char bits[5];
    // Writes the low four bits with the highest first, so a mask of 5 gives "0101". The text
    // becomes part of the feature's name, which keeps features with different masks apart.
    for (int i = 0; i < 4; ++i)
        bits[i] = (outputTargetMask >> (3 - i)) & 1u ? '1' : '0';
    bits[4] = '\0';
    mFeatureName = String::format("Render Target Output = 0.0, output mask %s", bits);
}

void RenderTargetZeroHLSL::emitPixelCode(Vector<ShaderComponent*>& components,
                                         const MaterialFeatureData& data)
{
    // The stored value is handed to blendColor as the output target, which picks the variable to
    // write. If that target does not exist yet, blendColor creates it.
    mOutput = new GenOp("   @;\r\n", blendColor(new EchoOp("0.00001"), None, nullptr, mOutputTargetMask));
}

// ---------------------------------------------------------------------------
// Vertex position

void VertPositionHLSL::emitVertexCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data)
{
    Var* position = findPosition();
    auto* connector = static_cast<ShaderConnector*>(components[1]);
    Var* hpos = connector->addElement(RT_POSITION);
    // Later vertex code finds the projected position by this name, among it the clip-space depth
    // and the screen-position helper, so this feature has to run before them.
    hpos->setName("hpos");
    hpos->setStructName("OUT");
    auto* meta = new MultiLine;
    // Called before the multiplication is appended, because with instancing it first adds the
    // statements that build the matrix to the same block.
    Var* modelview = useModelview(components, usesInstancing(data), meta);
    meta->appendStatement(new GenOp("   @ = mul(@, float4(@.xyz,1));\r\n", hpos, modelview, position));
    mOutput = meta;
}

void VertPositionHLSL::decideFeature(Material*, const GFXVertexLayout*, std::uint32_t,
                                     const MaterialFeatureType& kind, const MaterialFeatureData&,
                                     MaterialFeatureSet& out)
{
    // Inserted without any condition, as every vertex shader has to output a position. The index
    // -1 marks it as not tied to a process index.
    out.insert(kind, -1);
}

// ---------------------------------------------------------------------------
// Texture binding

void ShaderFeatureHLSL::bindStageTexture(const StageTextures& stageTextures, const MaterialFeatureType& kind,
                                         const char* samplerName, std::int32_t texKind, RenderPassData* pass,
                                         std::uint32_t& texIndex)
{
    // With no pass or with all slots taken nothing is bound and the index stays put, so the arrays
    // are never written past their end.
    if (!pass || texIndex >= RenderPassData::TexSlotCount)
        return;
    pass->samplerNames[texIndex] = samplerName;
    pass->texKinds[texIndex] = texKind;
    pass->texSlots[texIndex].texObject = stageTextures.getTex(kind);
    // Advances only after a slot has been filled, so textures sit without gaps in the order of the
    // calls, and name, kind and texture share one index.
    ++texIndex;
}
