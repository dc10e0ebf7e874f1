// The import options, the up-axis change and the effect and image look-ups
// the COLLADA import and its repairs share.
#include "ts/collada/colladaUtils.h"

#include <dae/daeSIDResolver.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "math/mMatrix.h"
#include "platform/platformPaths.h"
#include "ts/collada/colladaDocumentCheck.h"

namespace
{
// Well above any model's document: a million triangles with normals and a
// texture set, as assimp writes them, take 170 MB.
constexpr std::uint64_t kDefaultMaxDocumentSize = 512ull << 20;
// Real documents deflate to a tenth or a twentieth; the format's own limit
// is about a thousand.
constexpr std::uint64_t kDefaultMaxArchiveRatio = 200;

/// A bound from a setting: a positive whole number, else the default.
std::uint64_t colladaSettingOr(const char* name, std::uint64_t defaultValue)
{
    const char* text = Con::getVariableText(name);
    if (!text || !*text)
        return defaultValue;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return value == 0 || (end && *end) || text[0] == '-' ? defaultValue : std::uint64_t(value);
}

/// Turns a character reference to a backslash at p ("&#92;", "&#x5C;",
/// with any leading zeros) into one to '/' of the same length, so the text
/// is rewritten in place; false when p holds no such reference.
bool slashBackslashReference(std::string& text, std::size_t p)
{
    if (text.compare(p, 2, "&#") != 0)
        return false;
    std::size_t i = p + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex)
        ++i;
    const std::size_t digits = i;
    std::uint32_t value = 0;
    for (; i < text.size() && value <= 0x10FFFF; ++i)
    {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(c - '0');
        else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            value = value * 16 + static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        else
            break;
    }
    if (value != '\\' || i >= text.size() || text[i] != ';')
        return false;
    // At least two digits spell 92 or 5C.
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(digits),
              text.begin() + static_cast<std::ptrdiff_t>(i), '0');
    text[i - 2] = hex ? '2' : '4';
    text[i - 1] = hex ? 'F' : '7';
    return true;
}

/// The character data of raw element text as a parser reads it: comments
/// dropped, CDATA sections unwrapped, the five named entities and ASCII
/// character references read, outer white space trimmed.
std::string colladaElementText(std::string_view raw)
{
    std::string text;
    std::size_t p = 0;
    while (p < raw.size())
    {
        if (raw.compare(p, 4, "<!--") == 0)
        {
            const std::size_t end = raw.find("-->", p + 4);
            p = end == std::string_view::npos ? raw.size() : end + 3;
            continue;
        }
        if (raw.compare(p, 9, "<![CDATA[") == 0)
        {
            const std::size_t end = std::min(raw.find("]]>", p + 9), raw.size());
            text.append(raw.substr(p + 9, end - p - 9));
            p = std::min(end + 3, raw.size());
            continue;
        }
        if (raw[p] == '&')
        {
            const std::size_t end = raw.find(';', p);
            if (end != std::string_view::npos)
            {
                const std::string_view name = raw.substr(p + 1, end - p - 1);
                static constexpr std::pair<std::string_view, char> kNamed[] = {
                    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
                char c = 0;
                for (const auto& [entity, value] : kNamed)
                    if (name == entity)
                        c = value;
                if (!c && name.size() > 1 && name[0] == '#')
                {
                    const bool hex = name[1] == 'x' || name[1] == 'X';
                    const std::string digits(name.substr(hex ? 2 : 1));
                    char* stop = nullptr;
                    const unsigned long value = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                    if (!digits.empty() && stop && !*stop && value > 0 && value < 0x80)
                        c = static_cast<char>(value);
                }
                if (c)
                {
                    text.push_back(c);
                    p = end + 1;
                    continue;
                }
            }
        }
        text.push_back(raw[p++]);
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// The texts each document's openFromMemory rewrote, until fixupImageUris
/// takes them (main thread only, like the documents).
std::vector<std::pair<const domCOLLADA*, std::vector<ColladaUtils::RewrittenUri>>>& colladaRewrittenUris()
{
    static std::vector<std::pair<const domCOLLADA*, std::vector<ColladaUtils::RewrittenUri>>> sUris;
    return sUris;
}

/// Image file names written with Windows separators: collada-dom's URI
/// parser gives any URI holding a backslash no text at all, so the text of
/// every <init_from> element has them turned to '/' before it is parsed.
/// Comments and CDATA sections elsewhere, and attribute values, stay as
/// written; the text is well-formed XML without a DTD here. Each element
/// text that changed is added to rewritten, as written and as it now reads.
std::string withForwardSlashImageUris(const char* text, std::vector<ColladaUtils::RewrittenUri>& rewritten)
{
    std::string out(text);
    std::size_t p = 0;
    auto skipPast = [&out, &p](const char* end)
    {
        const std::size_t found = out.find(end, p);
        p = found == std::string::npos ? out.size() : found + std::strlen(end);
    };
    while ((p = out.find('<', p)) != std::string::npos)
    {
        if (out.compare(p, 4, "<!--") == 0)
        {
            p += 4;
            skipPast("-->");
            continue;
        }
        if (out.compare(p, 9, "<![CDATA[") == 0)
        {
            p += 9;
            skipPast("]]>");
            continue;
        }
        if (out.compare(p, 2, "<?") == 0)
        {
            skipPast("?>");
            continue;
        }
        // A tag: its name, then its end past quoted values that may hold '>'.
        const std::size_t nameStart = p + 1;
        std::size_t nameEnd = nameStart;
        while (nameEnd < out.size() && !std::isspace(static_cast<unsigned char>(out[nameEnd])) &&
               out[nameEnd] != '>' && out[nameEnd] != '/')
            ++nameEnd;
        if (nameEnd == nameStart)
            ++nameEnd; // "</": an end tag
        p = nameEnd;
        while (p < out.size() && out[p] != '>')
        {
            if (out[p] == '"' || out[p] == '\'')
            {
                const std::size_t end = out.find(out[p], p + 1);
                p = end == std::string::npos ? out.size() : end + 1;
            }
            else
                ++p;
        }
        if (p >= out.size())
            break;
        const bool empty = out[p - 1] == '/';
        ++p;
        std::string_view name(out.data() + nameStart, nameEnd - nameStart);
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        if (empty || name != "init_from")
            continue;

        // The element's text, in character data and CDATA sections, up to
        // its end tag or its first child element.
        const std::size_t textStart = p;
        while (p < out.size())
        {
            if (out.compare(p, 9, "<![CDATA[") == 0)
            {
                const std::size_t end = std::min(out.find("]]>", p + 9), out.size());
                std::replace(out.begin() + static_cast<std::ptrdiff_t>(p) + 9,
                             out.begin() + static_cast<std::ptrdiff_t>(end), '\\', '/');
                p = std::min(end + 3, out.size());
            }
            else if (out.compare(p, 4, "<!--") == 0)
            {
                p += 4;
                skipPast("-->");
            }
            else if (out[p] == '<')
                break;
            else if (out[p] == '\\')
                out[p++] = '/';
            else if (slashBackslashReference(out, p))
                p = out.find(';', p) + 1;
            else
                ++p;
        }
        // Every rewrite keeps the length, so the span is the same in both.
        const std::string_view before(text + textStart, p - textStart);
        const std::string_view after(out.data() + textStart, p - textStart);
        if (before != after)
            rewritten.push_back({colladaElementText(before), colladaElementText(after)});
    }
    return out;
}
} // namespace

ColladaUtils::ImportOptions& ColladaUtils::importOptions()
{
    static ImportOptions sOptions;
    return sOptions;
}

std::uint64_t ColladaUtils::maxDocumentSize()
{
    return colladaSettingOr("$pref::Collada::MaxDocumentSize", kDefaultMaxDocumentSize);
}

std::uint64_t ColladaUtils::maxArchiveRatio()
{
    return colladaSettingOr("$pref::Collada::MaxArchiveRatio", kDefaultMaxArchiveRatio);
}

domCOLLADA* ColladaUtils::openFromMemory(DAE& dae, const char* uri, const char* text, const char* shownName)
{
    const char* name = shownName ? shownName : uri ? uri : "";
    if (!text)
        return nullptr;
    auto refuse = [name](const std::string& why)
    {
        daeErrorHandler::get()->handleError((std::string("Could not parse ") + name + ": " + why).c_str());
        return nullptr;
    };
    const std::size_t length = std::strlen(text);
    if (length > maxDocumentSize())
        return refuse("it is larger than $pref::Collada::MaxDocumentSize (" +
                      std::to_string(maxDocumentSize()) + " bytes)");
    const DocumentTextCheck check = checkDocumentText(text, length);
    if (check.refusal)
        return refuse(std::string(check.refusal) + " (line " + std::to_string(check.line) + ")");
    // Checked, the text is parsed once, by the database's reader (the
    // import's own in a DocumentDatabase), copied only where a backslash
    // may need turning.
    std::string rewritten;
    std::vector<RewrittenUri> uris;
    if (std::memchr(text, '\\', length))
        rewritten = withForwardSlashImageUris(text, uris);
    domCOLLADA* root = static_cast<domCOLLADA*>(
        dae.openFromMemory(uri ? uri : "", rewritten.empty() ? text : rewritten.c_str()));
    if (!root)
    {
        daeErrorHandler::get()->handleError((std::string("Could not parse ") + name).c_str());
        return nullptr;
    }
    // A new document may take the place of one never fixed up.
    (void)takeRewrittenUris(root);
    if (!uris.empty())
        colladaRewrittenUris().emplace_back(root, std::move(uris));
    return root;
}

std::vector<ColladaUtils::RewrittenUri> ColladaUtils::takeRewrittenUris(const domCOLLADA* root)
{
    auto& all = colladaRewrittenUris();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->first == root)
        {
            std::vector<RewrittenUri> uris = std::move(it->second);
            all.erase(it);
            return uris;
        }
    return {};
}

void ColladaUtils::applyUpAxis(MatrixF& matrix)
{
    MatrixF rotation(true);
    switch (importOptions().upAxis)
    {
    case UPAXISTYPE_X_UP:
        // Rows (0,0,1,0) (1,0,0,0) (0,1,0,0) (0,0,0,1).
        rotation(0, 0) = 0.0f;
        rotation(0, 2) = 1.0f;
        rotation(1, 1) = 0.0f;
        rotation(1, 0) = 1.0f;
        rotation(2, 2) = 0.0f;
        rotation(2, 1) = 1.0f;
        break;
    case UPAXISTYPE_Y_UP:
        // Rows (-1,0,0,0) (0,0,1,0) (0,1,0,0) (0,0,0,1).
        rotation(0, 0) = -1.0f;
        rotation(1, 1) = 0.0f;
        rotation(1, 2) = 1.0f;
        rotation(2, 2) = 0.0f;
        rotation(2, 1) = 1.0f;
        break;
    default:
        return;
    }
    matrix.mulL(rotation);
}

daeElement* ColladaUtils::resolveSid(const char* sid, const daeElement* container)
{
    if (!sid || !*sid || !container)
        return nullptr;
    // The resolver takes a writable container but does not change it.
    daeElement* from = const_cast<daeElement*>(container);
    // The member selection starts at the first '.' or '(' of the last part.
    const char* last = std::strrchr(sid, '/');
    const char* part = last ? last + 1 : sid;
    const std::size_t length = std::size_t(part - sid) + std::strcspn(part, ".(");
    if (length == 0)
        return nullptr;
    if (daeElement* found = daeSidRef(std::string(sid, length), from).resolve().elt)
        return found;
    // A '.' may also belong to an id ("stone.png-sampler"): without its
    // indices, the text read with the '.' as a member names nothing (see
    // above), so the resolver has no values to index.
    const std::size_t withDots = std::size_t(part - sid) + std::strcspn(part, "(");
    return withDots > length ? daeSidRef(std::string(sid, withDots), from).resolve().elt : nullptr;
}

std::string ColladaUtils::sidKey(const char* sid, const daeElement* container)
{
    if (!sid || !container || sid[0] == '.')
        return {};
    const daeDocument* document = const_cast<daeElement*>(container)->getDocument();
    std::string key(reinterpret_cast<const char*>(&document), sizeof(document));
    return key += sid;
}

// ---- Effects

const domProfile_COMMON* ColladaUtils::findCommonProfile(const domEffect* effect)
{
    if (!effect)
        return nullptr;
    const domFx_profile_abstract_Array& profiles = effect->getFx_profile_abstract_array();
    for (std::size_t i = 0; i < profiles.getCount(); ++i)
    {
        if (profiles[i]->typeID() == domProfile_COMMON::ID())
            return static_cast<const domProfile_COMMON*>(profiles[i].cast());
    }
    return nullptr;
}

const domCommon_color_or_texture_type* ColladaUtils::findDiffuse(const domEffect* effect)
{
    const domProfile_COMMON* profile = findCommonProfile(effect);
    const domProfile_COMMON::domTechnique* technique = profile ? profile->getTechnique().cast() : nullptr;
    if (!technique)
        return nullptr;
    if (technique->getLambert())
        return technique->getLambert()->getDiffuse();
    if (technique->getPhong())
        return technique->getPhong()->getDiffuse();
    if (technique->getBlinn())
        return technique->getBlinn()->getDiffuse();
    return nullptr;
}

const domCommon_color_or_texture_type* ColladaUtils::findSpecular(const domEffect* effect)
{
    const domProfile_COMMON* profile = findCommonProfile(effect);
    const domProfile_COMMON::domTechnique* technique = profile ? profile->getTechnique().cast() : nullptr;
    if (!technique || technique->getLambert())
        return nullptr;
    if (technique->getPhong())
        return technique->getPhong()->getSpecular();
    if (technique->getBlinn())
        return technique->getBlinn()->getSpecular();
    return nullptr;
}

const domFx_sampler2D_common*
ColladaUtils::findTextureSampler(const domEffect* effect,
                                 const domCommon_color_or_texture_type* colorOrTexture)
{
    if (!effect || !colorOrTexture)
        return nullptr;
    const domCommon_color_or_texture_type::domTexture* texture = colorOrTexture->getTexture();
    if (!texture || !texture->getTexture())
        return nullptr;
    daeElement* found = resolveSid(texture->getTexture(), effect);
    if (!found || found->typeID() != domCommon_newparam_type::ID())
        return nullptr;
    // Other profiles have <newparam>s of other types.
    if (!found->getParent() || found->getParent()->typeID() != domProfile_COMMON::ID())
        return nullptr;
    return static_cast<const domCommon_newparam_type*>(found)->getSampler2D();
}

String ColladaUtils::findSamplerImagePath(const domEffect* effect, const domFx_sampler2D_common* sampler,
                                          const Quenor::Path& shapePath)
{
    const domProfile_COMMON* profile = findCommonProfile(effect);
    if (!profile || !sampler || !sampler->getSource())
        return String();
    const char* sourceText = sampler->getSource()->getValue();
    if (!sourceText || !*sourceText)
        return String();
    daeElement* found = resolveSid(sourceText, profile);
    if (!found || found->typeID() != domCommon_newparam_type::ID() || !found->getParent() ||
        found->getParent()->typeID() != domProfile_COMMON::ID())
        return String();
    const domFx_surface_common* surface = static_cast<const domCommon_newparam_type*>(found)->getSurface();
    if (!surface || !surface->getFx_surface_init_common())
        return String();
    const domFx_surface_init_from_common_Array& initFroms =
        surface->getFx_surface_init_common()->getInit_from_array();
    if (initFroms.getCount() == 0)
        return String();
    daeElement* image = initFroms[0]->getValue().getElement();
    if (!image || image->typeID() != domImage::ID())
        return String();
    const domImage* imageElement = static_cast<const domImage*>(image);
    if (!imageElement->getInit_from())
        return String();
    return imagePathFromInitFrom(imageElement, shapePath);
}

// ---- Image paths

namespace
{
/// The program's folder, looked up once: its first use may come from any thread.
const String& colladaExecutableFolder()
{
    static const String sFolder = []
    {
        InternedString directory;
        Platform::getExecutablePath(&directory, nullptr);
        return String(directory.c_str() ? directory.c_str() : "");
    }();
    return sFolder;
}

/// Whether a relative path still climbs out of the folder it is relative to.
bool colladaPathClimbsOut(const Quenor::Path& path)
{
    const String& directory = path.getPath();
    return directory.startsWith("../") || directory == "..";
}
} // namespace

String ColladaUtils::imagePathFromInitFrom(const domImage* image, const Quenor::Path& shapePath)
{
    if (!image || !image->getInit_from())
        return String();
    String text(image->getInit_from()->getValue().originalStr().c_str());
    if (text.startsWith("file://"))
        text = text.substr(7);
    // "/C:/art/x.png": a drive letter behind the URI's leading slash.
    if (text.startsWith("/") && text.find(':') == 2)
        text = text.substr(1);
    text.replace(String("%20"), String(" "));

    Quenor::Path path;
    if (text.startsWith("/") || (text.length() > 1 && text.c_str()[1] == ':'))
    {
        const InternedString relative =
            Platform::makeRelativePath(text.c_str(), colladaExecutableFolder().c_str());
        path = Quenor::Path(String(relative.c_str() ? relative.c_str() : text.c_str()));
        if (!path.getRoot().isEmpty() || path.getPath().startsWith("/") || colladaPathClimbsOut(path))
        {
            path.setRoot(String());
            path.setPath(String());
        }
    }
    else
    {
        const Quenor::Path relative(text);
        path = shapePath;
        path.setPath(Quenor::Path::collapseRelativeSegments(
            Quenor::Path::join(shapePath.getPath(), '/', relative.getPath())));
        path.setFileName(relative.getFileName());
        path.setExtension(relative.getExtension());
        // A file that still climbs out of the shape's volume is not the
        // shape's to name: keep only its file name, as for an absolute one.
        if (colladaPathClimbsOut(path))
            path.setPath(String());
    }

    if (path.getPath() == shapePath.getPath())
        path.setPath(String());
    path.setExtension(String());
    return path.getFullPath();
}
