// PostEffect's script interface: script-set constants and macros, input
// textures at run time, the dumps, the five callbacks, the script methods
// and the engine exports.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "gfx/gfxTextureManager.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "postFx/postEffect.h"

namespace
{
/// The console type's parse of text into value; value stays as it was when
/// the type is missing.
/// A file name of the working folder that no file has yet. The name is
/// found relative to the folder, where the search sees the files it
/// checks, and handed out whole.
String uniqueWorkingPath(const char* name, const char* extension)
{
    const String relative = Quenor::FS::makeUniquePath("", name, extension);
    const String folder = Quenor::FS::getCwd().getFullPath();
    // Without a known folder the relative name is the best there is, and it is returned as found.
    if (folder.isEmpty())
        return relative;
    // Avoids a doubled slash: "C:/game" gets one added before the name, while a root such as "C:/"
    // already ends with it.
    return folder.endsWith("/") ? folder + relative : folder + "/" + relative;
}

template <class T>
void parseAs(std::int32_t type, const char* text, T& value)
{
    // setData takes a list of arguments. The whole text goes in as a list of one, so "1 0.9 1"
    // reaches the type in one piece. Callers set value to zeros first, since it is handed on as it
    // was when no type is found.
    if (ConsoleBaseType* console = ConsoleBaseType::getType(type))
        console->setData(&value, 1, &text, nullptr, 0);
}
} // namespace

// ---- Script constants ----------------------------------------------------------------------------

void PFXScriptConst::applyTo(GFXShaderConstBuffer* buffer)
{
    // Writes the constant when its value has changed since the last write. _setShaderConstants
    // calls this for each script constant, straight after the setShaderConsts callback.
    if (!dirty)
        return;
    // Lowered before the handle is checked, so a constant the shader does not have is not tried
    // again at each draw, but when it is next marked dirty.
    dirty = false;
    // Looked up by name on the first write and then kept.
    if (!handle)
        handle = buffer->getShader()->getShaderConstHandle(name);
    if (!handle || !handle->isValid())
        return;
    const char* text = value.c_str();
    // The type declared in the shader picks the parse, not the look of the text: "3" is stored as
    // 3.0 for a float and as the integer 3 for an int. Types without a case here are passed over
    // silently.
    switch (handle->getType())
    {
    case GFXSCT_Float:
    {
        float v = 0.0f;
        parseAs(TypeF32, text, v);
        buffer->set(handle, v);
        break;
    }
    case GFXSCT_Float2:
    {
        Point2F v(0.0f, 0.0f);
        parseAs(TypePoint2F, text, v);
        buffer->set(handle, v);
        break;
    }
    case GFXSCT_Float3:
    {
        Point3F v(0.0f, 0.0f, 0.0f);
        parseAs(TypePoint3F, text, v);
        buffer->set(handle, v);
        break;
    }
    case GFXSCT_Float4:
    {
        const std::uint32_t count = handle->getArraySize();
        // A single float4 takes the console type's parse. Larger counts are arrays and go through
        // the split by tabs below.
        if (count <= 1)
        {
            Point4F v;
            parseAs(TypePoint4F, text, v);
            buffer->set(handle, v);
            break;
        }
        // One tab-separated unit per element; a missing unit or one that is
        // no four numbers gives zeros.
        Vector<Point4F> elements;
        elements.setSize(count);
        const char* unit = text;
        // With a count of 3, the text "1 0 0 1", a tab and "0 1 0 1" fills elements 0 and 1. The
        // unit pointer is then null, and element 2 keeps its zeros. Units beyond the count are not
        // read.
        for (std::uint32_t i = 0; i < count; ++i)
        {
            Point4F element;
            if (unit)
            {
                const char* tab = std::strchr(unit, '\t');
                std::size_t length = tab ? static_cast<std::size_t>(tab - unit) : std::strlen(unit);
                length = std::min<std::size_t>(length, PostEffect::MaxArrayUnitLength);
                // The unit is copied out because sscanf treats a tab as ordinary white space.
                // Reading from the full text, a short first unit "1 2" followed by "3 4 5 6" would
                // wrongly yield 1 2 3 4. The cut to MaxArrayUnitLength above bounds the copy.
                const std::string part(unit, length);
                float x = 0.0f;
                float y = 0.0f;
                float z = 0.0f;
                float w = 0.0f;
                // All four numbers must be read: "1 2 3" converts three and leaves the element at
                // zeros, not partly filled.
                if (std::sscanf(part.c_str(), "%g %g %g %g", &x, &y, &z, &w) == 4)
                    element.set(x, y, z, w);
                // Moves past one tab only, so two tabs in a row make an empty unit and later units
                // keep their places.
                unit = tab ? tab + 1 : nullptr;
            }
            elements[i] = element;
        }
        buffer->setArray(handle, count, sizeof(Point4F), elements.address(), GFXSCT_Float4);
        break;
    }
    case GFXSCT_Int:
    {
        std::int32_t v = 0;
        parseAs(TypeS32, text, v);
        buffer->set(handle, v);
        break;
    }
    default:
        break;
    }
}

void PostEffect::setShaderConst(const String& name, const String& value)
{
    // Stores the text and nothing more. It is parsed and written by applyTo during the next pass
    // through _setShaderConstants, so this may be called with no shader loaded.
    const std::string key = name.c_str();
    auto found = mShaderConsts.find(key);
    if (found == mShaderConsts.end())
    {
        PFXScriptConst constant;
        constant.name = name;
        constant.value = value;
        // The dirty flag of a new entry is left at its default; it is not raised here as it is for
        // a changed value below.
        mShaderConsts.emplace(key, constant);
        return;
    }
    // Scripts tend to set the same values at each draw. An equal value leaves the flag alone, so
    // neither the parse nor the buffer write is repeated.
    if (found->second.value == value)
        return;
    found->second.value = value;
    found->second.dirty = true;
}

// ---- Macros and textures -------------------------------------------------------------------------

void PostEffect::setShaderMacro(const String& name, const String& value)
{
    // A known name has its value replaced and is not added a second time, which keeps names unique
    // in the list. The shader is not rebuilt here; the flag makes the next renderEffect do it.
    for (ShaderMacro& macro : mShaderMacros)
    {
        if (macro.name != name)
            continue;
        // Matters for scripts that set a macro in preProcess: without this exit an unchanged value
        // would force a shader rebuild at each frame.
        if (macro.value == value)
            return;
        macro.value = value;
        mNeedsShaderRebuild = true;
        return;
    }
    ShaderMacro macro;
    macro.name = name;
    macro.value = value;
    mShaderMacros.push_back(macro);
    mNeedsShaderRebuild = true;
}

void PostEffect::removeShaderMacro(const String& name)
{
    for (std::uint32_t i = 0; i < mShaderMacros.size(); ++i)
    {
        if (mShaderMacros[i].name != name)
            continue;
        // Leaving right after the erase is enough, since setShaderMacro keeps one entry per name.
        // The loop must not go on with its index anyway, as the later entries have moved down. An
        // unknown name changes nothing and causes no rebuild.
        mShaderMacros.erase(i);
        mNeedsShaderRebuild = true;
        return;
    }
}

void PostEffect::clearShaderMacros()
{
    // Clearing an empty list must not raise the flag, or a script that calls this at each frame
    // would cause endless rebuilds.
    if (mShaderMacros.empty())
        return;
    mShaderMacros.clear();
    mNeedsShaderRebuild = true;
}

void PostEffect::setTexture(std::int32_t index, const String& path)
{
    // The index comes from script and may be negative, so it is compared as a signed number before
    // the cast. An index out of range is ignored.
    if (index < 0 || index >= static_cast<std::int32_t>(NumTextures))
        return;
    const auto slot = static_cast<std::uint32_t>(index);
    // The name is kept even if the load below fails, because _bindInputTexture chooses the source
    // by it at each draw. "$inTex" or "#name" therefore needs no file here and is resolved when
    // the effect renders.
    mTexFilename[slot] = path;
    // The former texture is let go before anything else, so an empty, special or unloadable name
    // leaves the slot null and does not keep showing the old image.
    mTextures[slot].free();
    if (path.isEmpty() || path.startsWith("$") || path.startsWith("#"))
        return;
    if (!mTextures[slot].setFromFile(path, &PostFxTextureProfile,
                                     String::format("%s() - (line %d)", "PostEffect::setTexture", 1407)))
        mTextures[slot].free();
}

float PostEffect::getAspectRatio() const
{
    // Measures the target that is active at the time of the call: 1920x1080 gives about 1.78. The
    // result is 0 without a device, without a target or with a height of 0, so a caller must test
    // it before dividing by it.
    GFXDevice* device = GFXDevice::get();
    GFXTarget* target = device ? device->getActiveRenderTarget() : nullptr;
    if (!target)
        return 0.0f;
    const Point2I size = target->getSize();
    return size.y != 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 0.0f;
}

String PostEffect::dumpShaderDisassembly() const
{
    String text;
    // Without a shader, or when it has no disassembly to give, the method ends before a file name
    // is sought, so no empty file is left behind.
    if (!mShader || !mShader->getDisassembly(text))
        return String();
    const String path = uniqueWorkingPath("ShaderDisassembly", "txt");
    std::unique_ptr<FileStream> stream(FileStream::createAndOpen(path, Quenor::FS::AccessMode::Write));
    // A file that could not be written is no dump: the caller gets "" rather
    // than the name of a file that does not hold the text.
    if (!stream || !stream->write(text.length(), text.c_str()))
        return String();
    return path;
}

// ---- Random normal map ---------------------------------------------------------------------------

namespace
{
void dumpRandomNormalMapFunction()
{
    // Fills a 64x64 texture with random directions and writes it as an image to the working
    // folder. Failures are reported on the console, since the script function returns nothing.
    GFXTexHandle texture;
    if (!texture.allocate(64, 64, GFXFormatR8G8B8A8, &GFXDefaultPersistentProfile, "dumpRandomNormalMap"))
    {
        Con::errorLine("dumpRandomNormalMap - cannot make the texture");
        return;
    }
    GFXTextureObject::LockedRect* rect = texture->lock();
    if (!rect)
    {
        Con::errorLine("dumpRandomNormalMap - cannot lock the texture");
        return;
    }
    for (std::uint32_t y = 0; y < 64; ++y)
    {
        // Rows are found by the pitch, not by 64 * 4 = 256 bytes, because a locked texture may
        // have padding at the end of each row.
        std::uint8_t* row = rect->bits + static_cast<std::ptrdiff_t>(y) * rect->pitch;
        for (std::uint32_t x = 0; x < 64; ++x)
        {
            Point3F v;
            // Takes a random number from 0 to 1 to the range -1 to 1, so 0.75 becomes 0.5.
            v.x = 2.0f * globalRandom.nextFloat() - 1.0f;
            v.y = 2.0f * globalRandom.nextFloat() - 1.0f;
            v.z = 2.0f * globalRandom.nextFloat() - 1.0f;
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            // A vector of almost no length has no usable direction, and scaling it would divide by
            // nearly zero. It is stored as it is, which comes out as mid grey.
            if (length > 0.0001f)
                v *= 1.0f / length;
            std::uint8_t* texel = row + x * 4;
            // Packs -1 to 1 into a byte, with the fraction dropped: -1 gives 0, 0 gives 127 and 1
            // gives 255. The direction (0, 0, 1) is stored as 127, 127, 255.
            texel[0] = static_cast<std::uint8_t>((v.x + 1.0f) * 0.5f * 255.0f);
            texel[1] = static_cast<std::uint8_t>((v.y + 1.0f) * 0.5f * 255.0f);
            texel[2] = static_cast<std::uint8_t>((v.z + 1.0f) * 0.5f * 255.0f);
            texel[3] = 255;
        }
    }
    // The lock must end before dumpToDisk reads the texture.
    texture->unlock();
    const String path = uniqueWorkingPath("randNormTex", "png");
    if (!texture->dumpToDisk("png", path))
        Con::errorLine("dumpRandomNormalMap - cannot write %s", path.c_str());
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(dumpRandomNormalMap, dumpRandomNormalMapFunction, "void dumpRandomNormalMap()",
                        "Creates a 64x64 normal map texture filled with noise. The texture is saved to "
                        "randNormTex.png in the location of the game executable.\n\n@ingroup GFX");

// ---- Callbacks -------------------------------------------------------------------------------------

ENGINE_CALLBACK(PostEffect, onAdd, void, "virtual void onAdd()",
                "Called when this object is first created and registered.");
// renderEffect raises this ahead of binding the inputs and sizing the target, so a new texture
// name or target scale counts for the same draw. The handler may even delete the effect, which
// renderEffect checks for on return.
ENGINE_CALLBACK(
    PostEffect, preProcess, void, "virtual void preProcess()",
    "Called when an effect is processed but before textures are bound. This allows the user to "
    "change texture related paramaters or macros at runtime.\n@zirazuzaz\nfunction "
    "SSAOPostFx::preProcess( %this )\n{\n   if ( $SSAOPostFx::quality !$= %this.quality )\n   {\n      "
    "%this.quality = mClamp( mRound( $SSAOPostFx::quality ), 0, 2 );\n      \n      "
    "%this.setShaderMacro( \"QUALITY\", %this.quality );\n   }\n   %this.targetScale = "
    "$SSAOPostFx::targetScale;\n}\n@devirurevade\n@see setShaderConst\n@see setShaderMacro");
// Raised from _setShaderConstants after the engine's own constants and, with a scene state, after
// $Param::NearDist and $Param::FarDist have been set. The values given here are written right
// after the handler returns.
ENGINE_CALLBACK(PostEffect, setShaderConsts, void, "virtual void setShaderConsts()",
                "Called immediate before processing this effect. This is the user's chance to set the value "
                "of shader uniforms (constants).\n@see setShaderConst");
ENGINE_CALLBACK(PostEffect, onEnabled, bool, "virtual bool onEnabled()",
                "Called when this effect becomes enabled. If the user returns false from this callback the "
                "effect will not be enabled.\n@return True to allow this effect to be enabled.");
ENGINE_CALLBACK(PostEffect, onDisabled, void, "virtual void onDisabled()",
                "Called when this effect becomes disabled.");

void PostEffect::raiseOnAdd()
{
    // This method and the four below are the bridge from C++ to the script callbacks declared
    // above: each hands the effect to its callback object and adds no logic of its own.
    PostEffect_onAdd_callback.raise(this);
}

void PostEffect::preProcess()
{
    PostEffect_preProcess_callback.raise(this);
}

void PostEffect::setShaderConsts()
{
    PostEffect_setShaderConsts_callback.raise(this);
}

bool PostEffect::onEnabled()
{
    // The script's answer goes back to the caller unchanged, and false is a veto on enabling.
    return PostEffect_onEnabled_callback.raise(this);
}

void PostEffect::onDisabled()
{
    PostEffect_onDisabled_callback.raise(this);
}

// ---- Script methods and exports --------------------------------------------------------------------

namespace
{
// The script bindings below take plain functions with the effect as first argument. These wrappers
// forward to the members and turn null strings into empty ones, so that no String is built from a
// null pointer.
void pfxReload(PostEffect* effect)
{
    effect->reload();
}
void pfxEnable(PostEffect* effect)
{
    effect->enable();
}
void pfxDisable(PostEffect* effect)
{
    effect->disable();
}
bool pfxToggle(PostEffect* effect)
{
    return effect->toggle();
}
bool pfxIsEnabled(PostEffect* effect)
{
    return effect->isEnabled();
}
void pfxSetTexture(PostEffect* effect, std::int32_t index, const char* filePath)
{
    // A null path becomes the empty name, which makes setTexture release the slot's texture and
    // load nothing.
    effect->setTexture(index, String(filePath ? filePath : ""));
}
void pfxSetShaderConst(PostEffect* effect, const char* name, const char* value)
{
    effect->setShaderConst(String(name ? name : ""), String(value ? value : ""));
}
float pfxGetAspectRatio(PostEffect* effect)
{
    return effect->getAspectRatio();
}
String pfxDumpShaderDisassembly(PostEffect* effect)
{
    return effect->dumpShaderDisassembly();
}
void pfxSetShaderMacro(PostEffect* effect, const char* key, const char* value)
{
    // A null value becomes "", which setShaderMacro stores like any other value, so the macro is
    // defined without one.
    effect->setShaderMacro(String(key ? key : ""), String(value ? value : ""));
}
void pfxRemoveShaderMacro(PostEffect* effect, const char* key)
{
    effect->removeShaderMacro(String(key ? key : ""));
}
void pfxClearShaderMacros(PostEffect* effect)
{
    effect->clearShaderMacros();
}
} // namespace

ENGINE_EXPORT_CREATE(PostEffect);
ENGINE_EXPORT_STATIC_GET_TYPE(PostEffect);
ENGINE_SCRIPT_METHOD0(PostEffect, reload, pfxReload, "virtual void reload()",
                      "Reloads the effect shader and textures.");
ENGINE_SCRIPT_METHOD0(PostEffect, enable, pfxEnable, "virtual void enable()", "Enables the effect.");
ENGINE_SCRIPT_METHOD0(PostEffect, disable, pfxDisable, "virtual void disable()", "Disables the effect.");
ENGINE_SCRIPT_METHOD0(PostEffect, toggle, pfxToggle, "virtual bool toggle()",
                      "Toggles the effect between enabled / disabled.\n@return True if effect is enabled.");
ENGINE_SCRIPT_METHOD0(PostEffect, isEnabled, pfxIsEnabled, "virtual bool isEnabled()",
                      "@return True if the effect is enabled.");
ENGINE_SCRIPT_METHOD(
    PostEffect, setTexture, pfxSetTexture, "virtual void setTexture( S32 index, const char *filePath )",
    "This is used to set the texture file and load the texture on a running effect. If the "
    "texture file is not different from the current file nothing is changed.  If the texture "
    "cannot be found a null texture is assigned.\n@param index The texture stage index.\n@param "
    "filePath The file name of the texture to set.\n");
ENGINE_SCRIPT_METHOD(
    PostEffect, setShaderConst, pfxSetShaderConst,
    "virtual void setShaderConst( const char* name, const char* value )",
    "Sets the value of a uniform defined in the shader. This will usually be called within the "
    "setShaderConsts callback. Array type constants are not supported.\n@param name Name of the "
    "constanst, prefixed with '$'.\n@param value Value to set, space seperate values with more "
    "than one element.\n@zirazuzaz\nfunction MyPfx::setShaderConsts( %this )\n{\n   // example "
    "float4 uniform\n   %this.setShaderConst( \"$colorMod\", \"1.0 0.9 1.0 1.0\" );\n   // "
    "example float1 uniform\n   %this.setShaderConst( \"$strength\", \"3.0\" );\n   // example "
    "integer uniform\n   %this.setShaderConst( \"$loops\", \"5\" );\n}\n@devirurevade");
ENGINE_SCRIPT_METHOD0(PostEffect, getAspectRatio, pfxGetAspectRatio, "virtual F32 getAspectRatio()",
                      "@return Width over height of the backbuffer.");
ENGINE_SCRIPT_METHOD0(
    PostEffect, dumpShaderDisassembly, pfxDumpShaderDisassembly, "virtual String dumpShaderDisassembly()",
    "Dumps this PostEffect shader's disassembly to a temporary text file.\n@return Full path to "
    "the dumped file or an empty string if failed.");
// The trailing "" is the default for value. It lets a script name a macro alone, as the
// HIGH_QUALITY_MODE call in the help text does.
ENGINE_SCRIPT_METHOD(
    PostEffect, setShaderMacro, pfxSetShaderMacro,
    "virtual void setShaderMacro( const char* key, const char* value )",
    "Adds a macro to the effect's shader or sets an existing one's value. This will usually be "
    "called within the onAdd or preProcess callback.\n@param key lval of the macro.@param value "
    "rval of the macro, or may be empty.\n@zirazuzaz\nfunction MyPfx::onAdd( %this )\n{\n   "
    "%this.setShaderMacro( \"NUM_SAMPLES\", \"10\" );\n   %this.setShaderMacro( \"HIGH_QUALITY_MODE\" "
    ");\n   \n   // In the shader looks like... \n   // #define NUM_SAMPLES 10\n   // #define "
    "HIGH_QUALITY_MODE\n}\n@devirurevade",
    "");
ENGINE_SCRIPT_METHOD(
    PostEffect, removeShaderMacro, pfxRemoveShaderMacro, "virtual void removeShaderMacro( const char* key )",
    "Remove a shader macro. This will usually be called within the preProcess callback.\n@param "
    "key Macro to remove.");
ENGINE_SCRIPT_METHOD0(PostEffect, clearShaderMacros, pfxClearShaderMacros, "virtual void clearShaderMacros()",
                      "Remove all shader macros.");
