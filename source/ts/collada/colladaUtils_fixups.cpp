// Repairs of COLLADA documents that common exporters write against the
// standard, or without what the import needs. Only the document in memory
// changes; each change is reported as a warning.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <strings.h>

#include <dae/daeDatabase.h>
#include <dae/daeSIDResolver.h>
#include <dom/domAnimation_clip.h>
#include <dom/domAsset.h>
#include <dom/domController.h>
#include <dom/domExtra.h>
#include <dom/domFx_surface_init_from_common.h>
#include <dom/domInstanceWithExtra.h>
#include <dom/domLibrary_animation_clips.h>
#include <dom/domLibrary_animations.h>
#include <dom/domLibrary_controllers.h>
#include <dom/domLibrary_effects.h>
#include <dom/domLibrary_images.h>
#include <dom/domNode.h>
#include <dom/domSkin.h>
#include <dom/domTechnique.h>

#include "math/mMatrix.h"
#include "ts/collada/colladaUtils.h"

namespace
{
// Sends one printf-style warning to the library's current error handler. The format attribute
// counts parameters from 1, so the compiler checks the arguments from the second on against the
// format string.
__attribute__((format(printf, 1, 2))) void colladaFixupWarn(const char* format, ...)
{
    // Ids and URIs come from the document and may be of any length: vsnprintf cuts the message at
    // 1023 characters plus the terminator, so a long one is shortened instead of overrunning the
    // buffer.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    daeErrorHandler::get()->handleWarning(text);
}

// Never null, so the result can go straight to a %s: a null element and an element without an id
// both give "". The text belongs to the element and is not to be kept past a change of its id.
const char* colladaIdOf(const daeElement* element)
{
    const char* id = element ? element->getID() : nullptr;
    return id ? id : "";
}

/// A scoped identifier resolved from container; null when it names nothing.
daeElement* colladaResolveSid(const char* sid, daeElement* container)
{
    // An empty sid is a normal case here: the target "/visibility" leaves nothing before its
    // suffix, and that empty node part ends at this check.
    if (!sid || !*sid || !container)
        return nullptr;
    return ColladaUtils::resolveSid(sid, container);
}

/// The first <transparent> of a common technique's shading elements, in the
/// order <constant>, <lambert>, <phong>, <blinn>.
domCommon_transparent_type* colladaFindTransparent(domProfile_COMMON::domTechnique* technique)
{
    // The first shading element present decides alone. A <constant> without <transparent> gives
    // null even when a <phong> beside it has one. The technique itself must not be null.
    if (technique->getConstant())
        return technique->getConstant()->getTransparent();
    if (technique->getLambert())
        return technique->getLambert()->getTransparent();
    if (technique->getPhong())
        return technique->getPhong()->getTransparent();
    if (technique->getBlinn())
        return technique->getBlinn()->getTransparent();
    return nullptr;
}

/// An id no element of the document has: "dummy-animation-id%d" from number
/// on, so a repaired document never holds two equal ids. Numbers below next
/// were found taken by an earlier call and still are: the search starts past
/// them, so ids the document holds already are tried once in all.
std::string colladaFreeAnimationId(daeElement* root, std::size_t number, std::size_t& next)
{
    // Without a database there is nothing to compare with, and the first number tried is taken.
    daeDatabase* database = root->getDAE() ? root->getDAE()->getDatabase() : nullptr;
    // With dummy ids 0 to 2 in the document, the call for number 0 tries 0, 1, 2 and returns 3,
    // leaving next at 4. A following call for number 1 then starts at 4 and not at 1.
    for (number = std::max(number, next);; ++number)
    {
        const std::string id = "dummy-animation-id" + std::to_string(number);
        if (!database || !database->idLookup(id, root->getDocument()))
        {
            // Steps past the number handed out as well, so the next call does not try it again,
            // whether or not the caller has set it on an element yet.
            next = number + 1;
            return id;
        }
    }
}
} // namespace

// Runs the repairs on one parsed document. The null check here serves them all: the steps that
// take root use it unchecked.
void ColladaUtils::fixupDocument(domCOLLADA* root)
{
    if (!root)
        return;
    fixupDiffuseImageTextures(root);
    fixupImageUris(root);
    fixupTransparentOpaque(root);
    checkBindShapeMatrices(root);
    fixupJointSources(root);
    addCatchAllAnimationClip(root);
    // One map serves every library, so channels of different top-level animations that name the
    // same target share one search and one repair.
    VisibilityRepairs repairs;
    for (std::size_t i = 0; i < root->getLibrary_animations_array().getCount(); ++i)
    {
        domLibrary_animations* library = root->getLibrary_animations_array()[i];
        for (std::size_t j = 0; j < library->getAnimation_array().getCount(); ++j)
            addVisibilityTargets(library->getAnimation_array()[j], repairs);
    }
}

// Handles effects whose diffuse texture names an <image> directly. It builds the missing links and
// then points the texture at them: texture "wood" becomes "wood-sampler", whose source is
// "wood-surface", whose <init_from> is "wood". On a second run the texture names a <newparam>, not
// an image, and is passed over.
void ColladaUtils::fixupDiffuseImageTextures(domCOLLADA* root)
{
    for (std::size_t i = 0; i < root->getLibrary_effects_array().getCount(); ++i)
    {
        domLibrary_effects* library = root->getLibrary_effects_array()[i];
        for (std::size_t j = 0; j < library->getEffect_array().getCount(); ++j)
        {
            domEffect* effect = library->getEffect_array()[j];
            const domCommon_color_or_texture_type* diffuse = findDiffuse(effect);
            domCommon_color_or_texture_type::domTexture* texture =
                diffuse ? diffuse->getTexture().cast() : nullptr;
            if (!texture || !texture->getTexture())
                continue;
            // The name is resolved from the effect, as a scoped id. What it resolves to tells the
            // cases apart: a sampler parameter is already right, and only an <image> needs the
            // links built.
            const std::string name = texture->getTexture();
            daeElement* image = colladaResolveSid(name.c_str(), effect);
            if (!image || image->typeID() != domImage::ID())
                continue;
            // The look-up helpers take and return const pointers, but the profile belongs to the
            // document being repaired, so casting the const away to add children is legitimate.
            domProfile_COMMON* profile = const_cast<domProfile_COMMON*>(findCommonProfile(effect));
            if (!profile)
                continue;

            colladaFixupWarn("Fixup %s <diffuse>.<texture> pointing at <image> instead of <sampler2D>",
                             colladaIdOf(effect));

            // Both parameters are requested before either is filled in. If one cannot be added,
            // the texture attribute keeps the name it had.
            daeElement* samplerParam = profile->add("newparam");
            daeElement* surfaceParam = profile->add("newparam");
            if (!samplerParam || !surfaceParam)
                continue;
            samplerParam->setAttribute("sid", (name + "-sampler").c_str());
            daeElement* sampler = samplerParam->add("sampler2D");
            daeElement* source = sampler ? sampler->add("source") : nullptr;
            if (source)
                source->setCharData(name + "-surface");

            surfaceParam->setAttribute("sid", (name + "-surface").c_str());
            daeElement* surface = surfaceParam->add("surface");
            if (surface)
            {
                surface->setAttribute("type", "2D");
                if (daeElement* initFrom = surface->add("init_from"))
                {
                    // The reference resolves within the document it lies in.
                    initFrom->setCharData(name);
                    static_cast<domFx_surface_init_from_common*>(initFrom)->getValue().setContainer(initFrom);
                }
                if (daeElement* format = surface->add("format"))
                    format->setCharData("A8R8G8B8");
            }
            texture->setAttribute("texture", (name + "-sampler").c_str());
        }
    }
}

// Brings image references into a form the URI class can split into path and file. Three cases are
// met: backslashes already turned before parsing (only reported here), backslashes still in the
// text, and a file name that landed in the authority.
void ColladaUtils::fixupImageUris(domCOLLADA* root)
{
    // Backslashes the reader could not take were turned before parsing; the
    // warning still names the text the document wrote.
    std::vector<RewrittenUri> rewritten = takeRewrittenUris(root);
    for (std::size_t i = 0; i < root->getLibrary_images_array().getCount(); ++i)
    {
        domLibrary_images* library = root->getLibrary_images_array()[i];
        for (std::size_t j = 0; j < library->getImage_array().getCount(); ++j)
        {
            domImage* image = library->getImage_array()[j];
            if (!image->getInit_from())
                continue;
            xsAnyURI& uri = image->getInit_from()->getValue();

            // originalStr() is the reference as given, not the absolute form resolved against the
            // document's own URI. The comparison below needs the former.
            std::string text = uri.originalStr();
            const auto written =
                std::find_if(rewritten.begin(), rewritten.end(),
                             [&text](const RewrittenUri& entry) { return entry.parsed == text; });
            if (written != rewritten.end())
            {
                colladaFixupWarn("Fixup invalid URI in %s: \"%s\"", colladaIdOf(image),
                                 written->written.c_str());
                // An entry is used up by the image that matched it. When two images hold the same
                // text, the second finds the second entry, so neither warning is lost or given
                // twice for one image.
                rewritten.erase(written);
            }
            else if (text.find('\\') != std::string::npos)
            {
                colladaFixupWarn("Fixup invalid URI in %s: \"%s\"", colladaIdOf(image), text.c_str());
                for (char& c : text)
                    if (c == '\\')
                        c = '/';
                // Changing the copy alone does nothing: set() parses the text again, so the
                // scheme, authority and file read below belong to "textures/wood.png" and no
                // longer to "textures\wood.png".
                uri.set(text);
            }

            // "file://name.png": the file name was parsed as the authority.
            if (uri.scheme() == "file" && uri.pathFile().empty() && !uri.authority().empty())
            {
                // Reported before the change, since originalStr() gives the new text once set()
                // has run.
                colladaFixupWarn("Fixup invalid URI in %s: \"%s\"", colladaIdOf(image),
                                 uri.originalStr().c_str());
                const std::string authority = uri.authority();
                uri.set(authority);
            }
        }
    }
}

// Adds opaque="RGB_ZERO" to <transparent> elements that state no mode, but only in documents
// written by one of a few known tools. The tool is recognised by the text of <authoring_tool>.
void ColladaUtils::fixupTransparentOpaque(domCOLLADA* root)
{
    std::string tool;
    if (const domAsset* asset = root->getAsset())
    {
        for (std::size_t i = 0; i < asset->getContributor_array().getCount(); ++i)
        {
            const domAsset::domContributor* contributor = asset->getContributor_array()[i];
            if (contributor->getAuthoring_tool())
            {
                const char* text = contributor->getAuthoring_tool()->getValue();
                tool = text ? text : "";
                // The first contributor that has an <authoring_tool> decides, even if its text is
                // empty; later contributors are not looked at.
                break;
            }
        }
    }

    // The exporters known to write transparency the inverse way unannounced.
    static const char* const sInverseTransparencyTools[] = {"FBX COLLADA exporter", "Google SketchUp",
                                                            "Illusoft Collada Exporter", "FCollada"};
    bool inverse = false;
    // A case-sensitive substring test, so a version or other text around the tool's name does not
    // matter. A document without an authoring tool leaves tool empty, matches nothing and stays as
    // it is.
    for (const char* name : sInverseTransparencyTools)
        inverse = inverse || tool.find(name) != std::string::npos;
    if (!inverse)
        return;

    for (std::size_t i = 0; i < root->getLibrary_effects_array().getCount(); ++i)
    {
        domLibrary_effects* library = root->getLibrary_effects_array()[i];
        for (std::size_t j = 0; j < library->getEffect_array().getCount(); ++j)
        {
            domEffect* effect = library->getEffect_array()[j];
            domProfile_COMMON* profile = const_cast<domProfile_COMMON*>(findCommonProfile(effect));
            domProfile_COMMON::domTechnique* technique = profile ? profile->getTechnique().cast() : nullptr;
            domCommon_transparent_type* transparent = technique ? colladaFindTransparent(technique) : nullptr;
            // isAttributeSet() tells a mode the document wrote from the schema's default. A
            // written mode is respected, and an effect repaired once is skipped from then on.
            if (!transparent || transparent->isAttributeSet("opaque"))
                continue;
            colladaFixupWarn("Setting <transparent> \"opaque\" attribute to RGB_ZERO for %s <effect>",
                             colladaIdOf(effect));
            transparent->setAttribute("opaque", "RGB_ZERO");
        }
    }
}

// Changes nothing in the document: it only warns about matrices that are too short or cannot be
// inverted.
void ColladaUtils::checkBindShapeMatrices(domCOLLADA* root)
{
    for (std::size_t i = 0; i < root->getLibrary_controllers_array().getCount(); ++i)
    {
        domLibrary_controllers* library = root->getLibrary_controllers_array()[i];
        for (std::size_t j = 0; j < library->getController_array().getCount(); ++j)
        {
            domController* controller = library->getController_array()[j];
            const domSkin* skin = controller->getSkin();
            if (!skin || !skin->getBind_shape_matrix())
                continue;
            const domFloat4x4& values = skin->getBind_shape_matrix()->getValue();
            // The loop below reads values 0 to 15 without a check of its own, so a shorter list
            // has to be left out first. Values past the sixteenth are not looked at.
            if (values.getCount() < 16)
            {
                colladaFixupWarn("<bind_shape_matrix> in %s <controller> has fewer than 16 values (ignored)",
                                 colladaIdOf(controller));
                continue;
            }
            // A local copy to try the inversion on; the inverse is thrown away and only the
            // success of invertGeneral() counts.
            MatrixF matrix;
            for (int k = 0; k < 16; ++k)
                matrix[k] = float(values[std::size_t(k)]);
            if (!matrix.invertGeneral())
                colladaFixupWarn(
                    "<bind_shape_matrix> in %s <controller> is not invertible (may cause problems "
                    "with skinning)",
                    colladaIdOf(controller));
        }
    }
}

// When the JOINT input of a skin's <joints> reads a source holding an <IDREF_array>, it is pointed
// at the source that the JOINT input of <vertex_weights> uses, so both inputs name their joints
// through the same source.
void ColladaUtils::fixupJointSources(domCOLLADA* root)
{
    for (std::size_t i = 0; i < root->getLibrary_controllers_array().getCount(); ++i)
    {
        domLibrary_controllers* library = root->getLibrary_controllers_array()[i];
        for (std::size_t j = 0; j < library->getController_array().getCount(); ++j)
        {
            domController* controller = library->getController_array()[j];
            domSkin* skin = controller->getSkin();
            if (!skin || !skin->getJoints())
                continue;
            const domInputLocal_Array& inputs = skin->getJoints()->getInput_array();
            for (std::size_t k = 0; k < inputs.getCount(); ++k)
            {
                domInputLocal* input = inputs[k];
                if (!input->getSemantic() || std::strcmp(input->getSemantic(), "JOINT") != 0)
                    continue;
                // The reference is resolved to look at the source's contents. One that resolves to
                // nothing, or to something other than a <source>, is left alone.
                daeElement* source = input->getSource().getElement();
                if (!source || source->typeID() != domSource::ID() ||
                    !static_cast<domSource*>(source)->getIDREF_array())
                    continue;
                if (!skin->getVertex_weights())
                {
                    colladaFixupWarn(
                        "<skin> in %s <controller> has <joints> but no <vertex_weights> (ignored)",
                        colladaIdOf(controller));
                    // Leaves this skin's inputs only; the loop goes on with the next controller.
                    break;
                }
                const domInputLocalOffset_Array& weightInputs = skin->getVertex_weights()->getInput_array();
                for (std::size_t w = 0; w < weightInputs.getCount(); ++w)
                {
                    const char* semantic = weightInputs[w]->getSemantic();
                    if (semantic && std::strcmp(semantic, "JOINT") == 0)
                    {
                        // The reference is carried over as written, such as "#joints", and
                        // resolved anew from the input that receives it.
                        const std::string uri = weightInputs[w]->getSource().originalStr();
                        input->getSource().set(uri);
                        break;
                    }
                }
            }
        }
    }
}

// Gives a document that has animations but no clip one clip instancing them all. Once that clip
// exists, the first check returns, so a second run adds nothing.
void ColladaUtils::addCatchAllAnimationClip(domCOLLADA* root)
{
    // Clips are counted, not libraries: an empty <library_animation_clips> does not stop the
    // repair, and the new clip is then put into it.
    for (std::size_t i = 0; i < root->getLibrary_animation_clips_array().getCount(); ++i)
        if (root->getLibrary_animation_clips_array()[i]->getAnimation_clip_array().getCount() > 0)
            return;

    std::vector<domAnimation*> animations;
    // Takes the animations that lie directly in a library. Nested ones get no instance of their
    // own, as they are part of the animation around them.
    for (std::size_t i = 0; i < root->getLibrary_animations_array().getCount(); ++i)
    {
        domLibrary_animations* library = root->getLibrary_animations_array()[i];
        for (std::size_t j = 0; j < library->getAnimation_array().getCount(); ++j)
            animations.push_back(library->getAnimation_array()[j]);
    }
    if (animations.empty())
        return;

    daeErrorHandler::get()->handleWarning("Creating cyclic animation clip to hold all animations");

    // A library is added only where there is none; either way, element 0 read next exists.
    if (root->getLibrary_animation_clips_array().getCount() == 0 && !root->add("library_animation_clips"))
        return;
    domLibrary_animation_clips* clips = root->getLibrary_animation_clips_array()[0];
    daeElement* clip = clips->add("animation_clip");
    if (!clip)
        return;
    clip->setAttribute("id", "dummy_ambient_clip");
    clip->setAttribute("name", "ambient");
    clip->setAttribute("start", "0");
    clip->setAttribute("end", "0");

    // Carried through all calls below, so ids already found taken are not looked up again for the
    // next animation.
    std::size_t nextFree = 0;
    for (std::size_t j = 0; j < animations.size(); ++j)
    {
        domAnimation* animation = animations[j];
        // An instance refers to its animation by "#id", so the id has to exist before the url is
        // built. Numbers follow the position in the list: if only the second animation lacks an
        // id, it gets "dummy-animation-id1" when that is free.
        if (!animation->getId())
            animation->setAttribute("id", colladaFreeAnimationId(root, j, nextFree).c_str());
        if (daeElement* instance = clip->add("instance_animation"))
            instance->setAttribute("url", (std::string("#") + animation->getId()).c_str());
    }

    // The cyclic mark is not part of the clip's standard content, so it goes into an <extra> under
    // a profile of its own. If that cannot be added, the clip stays, without the mark.
    daeElement* extra = clip->add("extra");
    daeElement* technique = extra ? extra->add("technique") : nullptr;
    if (!technique)
        return;
    technique->setAttribute("profile", "Quenor");
    if (daeElement* cyclic = technique->add("cyclic"))
        cyclic->setCharData("1");
}

// For a single animation: the repairs are remembered across its own channels and those nested in
// it, then dropped. Callers with several animations pass one map to the other overload.
void ColladaUtils::addVisibilityTargets(domAnimation* animation)
{
    VisibilityRepairs repairs;
    addVisibilityTargets(animation, repairs);
}

// Makes channels that drive a node's visibility resolve. A target such as "Box/visibility" that
// names nothing is given an element with that sid below the node, either one found there or a new
// one. Targets that resolve, or that do not end in "/visibility", are left as they are.
void ColladaUtils::addVisibilityTargets(domAnimation* animation, VisibilityRepairs& repairs)
{
    if (!animation)
        return;
    static const char kVisibility[] = "/visibility";
    // sizeof counts the terminator too: 12 - 1 = 11 characters.
    constexpr std::size_t kVisibilityLength = sizeof(kVisibility) - 1;

    for (std::size_t i = 0; i < animation->getChannel_array().getCount(); ++i)
    {
        domChannel* channel = animation->getChannel_array()[i];
        daeElement* sampler = channel->getSource().getElement();
        if (!sampler || sampler->typeID() != domSampler::ID() || !channel->getTarget())
            continue;
        const std::string target = channel->getTarget();
        // Searching below a node of many children costs them all: each
        // target is searched for once, and the repair it needed repeated.
        const std::string key = sidKey(target.c_str(), channel);
        // An empty key marks a target read relative to its channel: the same text elsewhere may
        // name another element, so it is neither looked up nor remembered.
        const auto known = key.empty() ? repairs.end() : repairs.find(key);
        if (known != repairs.end())
        {
            // A target repaired as written names the sid the repair made.
            if (!known->second.empty() && known->second != target)
            {
                colladaFixupWarn("Creating missing visibility animation target: %s", target.c_str());
                channel->setTarget(known->second.c_str());
            }
            continue;
        }
        std::string unkept;
        // Inserts "" right away, so each early exit below leaves the target recorded as needing no
        // repair. The reference is filled in only once the node is found, and nothing is inserted
        // into the map while it is in use.
        std::string& repaired = key.empty() ? unkept : repairs[key];
        if (colladaResolveSid(target.c_str(), channel))
            continue;
        // The length comes first, since a shorter target would put the compared address before its
        // text. Case is ignored: "Box/VISIBILITY" has 14 characters, its last 11 match, and the 3
        // left name the node "Box".
        if (target.size() < kVisibilityLength ||
            strcasecmp(target.c_str() + target.size() - kVisibilityLength, kVisibility) != 0)
            continue;
        const std::string nodePart = target.substr(0, target.size() - kVisibilityLength);
        daeElement* node = colladaResolveSid(nodePart.c_str(), channel);
        if (!node || node->typeID() != domNode::ID())
            continue;

        colladaFixupWarn("Creating missing visibility animation target: %s", target.c_str());
        // The target as written ("Box/VISIBILITY") names no sid the repair
        // makes: the channel is pointed at the one it does.
        repaired = nodePart + kVisibility;
        channel->setTarget(repaired.c_str());
        // Breadth-first: the value nearest the node is the node's own.
        daeElement* visibility = nullptr;
        // The queue holds plain pointers, which is enough because the search does not change the
        // tree.
        std::deque<daeElement*> pending{node};
        while (!pending.empty() && !visibility)
        {
            daeElement* element = pending.front();
            pending.pop_front();
            daeTArray<daeSmartRef<daeElement>> children = element->getChildren();
            for (std::size_t c = 0; c < children.getCount() && !visibility; ++c)
            {
                if (std::strcmp(children[c]->getElementName(), "visibility") == 0)
                    visibility = children[c];
                else
                    pending.push_back(children[c]);
            }
        }
        if (visibility)
        {
            // An element that is already there keeps its value and gets just the sid the target
            // needs, in place of any other it had.
            visibility->setAttribute("sid", "visibility");
            continue;
        }
        // Nothing was found below the node, so the element is made as
        // <extra><technique><visibility>, the place for data the standard <node> has no element
        // for.
        daeElement* extra = node->add("extra");
        daeElement* technique = extra ? extra->add("technique") : nullptr;
        if (!technique)
            continue;
        technique->setAttribute("profile", "FCOLLADA");
        // Empty: binding the channel gives it the first key's value.
        if (daeElement* element = technique->add("visibility"))
        {
            // With this sid, "Box/visibility" resolves from now on: later channels naming it, and
            // a second run, find it and change nothing.
            element->setAttribute("sid", "visibility");
            element->setCharData("");
        }
    }

    // Nested animations share the map, so a target repaired in the outer one is not searched for
    // again further in.
    for (std::size_t i = 0; i < animation->getAnimation_array().getCount(); ++i)
        addVisibilityTargets(animation->getAnimation_array()[i], repairs);
}
