// The COLLADA shape import: the cache beside the document, the options of
// the shape's constructor, archive mounting, document parsing and reuse, the
// scene's clips and top-level nodes, and the materials script.
#include "ts/collada/colladaShapeLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dae/daeDatabase.h>
#include <dae/daeMetaAttribute.h>
#include <dae/daeStandardURIResolver.h>
#include <dae/daeURI.h>
#include <dom/domAnimation.h>
#include <dom/domAsset.h>
#include <dom/domLibrary_animation_clips.h>
#include <dom/domLibrary_visual_scenes.h>
#include <dom/domNode.h>
#include <dom/domVisual_scene.h>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/persistenceManager.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/stringFunctions.h"
#include "core/util/zip/zipVolume.h"
#include "gfx/bitmap/gBitmap.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "platform/platformFile.h"
#include "platform/posixVolume.h"
#include "ts/collada/colladaAppMaterial.h"
#include "ts/collada/colladaAppMesh.h"
#include "ts/collada/colladaAppNode.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaTextReader.h"
#include "ts/collada/colladaUtils.h"
#include "ts/loader/appMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstruct.h"

ColladaErrorHandler myErrorHandler;

void ColladaErrorHandler::handleError(daeString message)
{
    Con::errorLine("Error: %s", message ? message : "");
}

void ColladaErrorHandler::handleWarning(daeString message)
{
    Con::errorLine("Warning: %s", message ? message : "");
}

namespace
{
/// Resolves URIs into the documents the database holds, and only those:
/// the library's own resolver would open any other document a URI names,
/// straight from the disk. The import reads the documents a document may
/// reference itself, through the mount system (readColladaDocumentFile).
class LoadedDocumentResolver final : public daeURIResolver
{
public:
    explicit LoadedDocumentResolver(DAE& dae) : daeURIResolver(dae), mStandard(dae) {}
    daeElement* resolveElement(const daeURI& uri) override
    {
        return uri.getReferencedDocument() ? mStandard.resolveElement(uri) : nullptr;
    }
    daeString getName() override { return "LoadedDocumentResolver"; }

private:
    daeStandardURIResolver mStandard;
};

/// Every document of the last import and its external references.
DAE& colladaDatabase()
{
    static ColladaUtils::DocumentDatabase documents;
    DAE& dae = documents.dae();
    // The list owns its resolvers: the library's own goes, ours takes its place.
    static const bool resolving = [&dae]
    {
        daeTArray<daeURIResolver*>& resolvers = dae.getURIResolvers().list();
        for (std::size_t k = 0; k < resolvers.getCount(); ++k)
            delete resolvers[k];
        resolvers.clear();
        resolvers.append(new LoadedDocumentResolver(dae));
        return true;
    }();
    (void)resolving;
    return dae;
}
Quenor::Path lastDocumentPath;
std::uint64_t lastDocumentTime = 0;

bool nameStartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

/// The name collada-dom knows a document by: its engine path made absolute
/// and written as a file URI whose first folder is the mount's root
/// ("game:/a b/c.dae" is "file:///game/a%20b/c.dae"). A mount's name need be
/// no URI scheme ("sketchup_crate" is none: the library took two documents
/// of such a root for one and freed the first), and the library resolves a
/// document's references against this name as the import resolves them
/// against the engine path. No file is ever opened by this name.
std::string documentUri(const Quenor::Path& path)
{
    const Quenor::Path absolute = Quenor::FS::getMountSystem().makeAbsolute(path);
    std::string text = "/";
    for (const char* c = absolute.getRoot().c_str(); *c; ++c)
        text += char(std::tolower(static_cast<unsigned char>(*c)));
    const String& folder = absolute.getPath();
    if (!folder.isEmpty() && !folder.startsWith("/"))
        text += '/';
    text += folder.c_str();
    if (text.back() != '/')
        text += '/';
    text += absolute.getFullFileName().c_str();
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            uri += c;
        else
        {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 15];
        }
    }
    return uri;
}

/// How many documents deep a chain of external references is followed.
constexpr int kMaxReferenceDepth = 8;

/// Whether the file a reference names lies in the folder of the document
/// that names it (or below): a document may only bring in its own parts.
bool referenceInFolder(const Quenor::Path& document, const String& text, Quenor::Path& out)
{
    if (text.isEmpty() || text.find(':') != String::NPos || text.startsWith("/") || text.startsWith("\\") ||
        text.find('\\') != String::NPos)
        return false;
    const Quenor::Path relative(text);
    const String folder = Quenor::Path::collapseRelativeSegments(
        Quenor::Path::join(document.getPath(), '/', relative.getPath()));
    // A document at the top of its mount, or named without a folder, holds
    // every folder below it.
    const String& own = document.getPath();
    const String ownFolder = own.endsWith("/") ? own : own + "/";
    const bool inside = own.isEmpty() || folder == own || folder.startsWith(ownFolder.c_str());
    if (!inside || folder.find("..") != String::NPos)
        return false;
    out = document;
    out.setPath(folder);
    out.setFileName(relative.getFileName());
    out.setExtension(relative.getExtension());
    return true;
}

/// The documents other than its own that the document's URIs name, each
/// once, in document order, as written (without their fragment).
std::vector<std::string> externalDocumentReferences(daeElement* root)
{
    std::vector<std::string> found;
    std::vector<daeElement*> pending{root};
    while (!pending.empty())
    {
        daeElement* element = pending.back();
        pending.pop_back();
        for (std::size_t a = 0; a < element->getAttributeCount(); ++a)
        {
            daeMetaAttribute* attribute = element->getAttributeObject(a);
            if (!attribute || attribute->isArrayAttribute() || !attribute->getType() ||
                attribute->getType()->getTypeEnum() != daeAtomicType::ResolverType)
                continue;
            const auto* uri = reinterpret_cast<const daeURI*>(attribute->get(element));
            if (!uri)
                continue;
            std::string text = uri->originalStr();
            text = text.substr(0, text.find('#'));
            if (!text.empty() && std::find(found.begin(), found.end(), text) == found.end())
                found.push_back(text);
        }
        daeTArray<daeSmartRef<daeElement>> children = element->getChildren();
        // Backwards onto the stack, so that they come off in document order.
        for (std::size_t c = children.getCount(); c-- > 0;)
            pending.push_back(children[c]);
    }
    return found;
}

/// Why the file at path may not be read into memory whole: more bytes than
/// the document bound, or an archive member whose record says it inflates
/// more than the ratio bound allows. Empty when it may; size is then the
/// bytes it holds (by the volume's count, which does not wrap at 4 GiB).
String wholeReadRefusal(const Quenor::Path& path, std::uint64_t& size)
{
    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    Quenor::FS::FileNodeInfo attributes;
    if (mounts.getFileAttributes(path, &attributes))
        size = std::max(size, attributes.size);
    Quenor::FS::FileSystemRef volume = mounts.getFileSystemFor(path);
    if (auto* zip = dynamic_cast<Quenor::ZipFileSystem*>(volume.getPointer()))
        if (const Zip::CentralDir* record = zip->memberRecord(mounts.makeAbsolute(path)))
        {
            // The member is inflated only up to the size its record gives.
            size = std::max<std::uint64_t>(size, record->mUncompressedSize);
            const std::uint64_t stored = std::max<std::uint64_t>(record->mCompressedSize, 1);
            const std::uint64_t ratio = ColladaUtils::maxArchiveRatio();
            // A small member costs little whatever its ratio: a short run of
            // one byte deflates to a few dozen.
            constexpr std::uint64_t kRatioFloor = 1u << 20;
            if (record->mUncompressedSize > kRatioFloor && record->mUncompressedSize / stored >= ratio)
                return String::format("it inflates from %llu to %llu bytes in the archive %s, more than "
                                      "$pref::Collada::MaxArchiveRatio (%llu) times",
                                      (unsigned long long)record->mCompressedSize,
                                      (unsigned long long)record->mUncompressedSize,
                                      zip->getZipFileName().c_str(), (unsigned long long)ratio);
        }
    if (size > ColladaUtils::maxDocumentSize())
        return String::format("its %llu bytes are more than $pref::Collada::MaxDocumentSize (%llu)",
                              (unsigned long long)size, (unsigned long long)ColladaUtils::maxDocumentSize());
    return String();
}

domCOLLADA* readColladaDocumentFile(const Quenor::Path& path, int depth = 0)
{
    const String uri = path.getFullPath();
    const std::string known = documentUri(path);
    if (domCOLLADA* loaded = static_cast<domCOLLADA*>(colladaDatabase().getRoot(known)))
        return loaded;
    FileStream stream;
    if (!stream.open(uri, Quenor::FS::AccessMode::Read))
    {
        daeErrorHandler::get()->handleError(String::format("Could not read %s into memory", uri.c_str()).c_str());
        return nullptr;
    }
    std::uint64_t size = stream.getStreamSize();
    const String refusal = wholeReadRefusal(path, size);
    if (!refusal.isEmpty())
    {
        stream.close();
        daeErrorHandler::get()->handleError(
            String::format("Could not read %s into memory: %s", uri.c_str(), refusal.c_str()).c_str());
        return nullptr;
    }
    // The text is written by the read alone: no pass to clear it first.
    const auto text = std::make_unique_for_overwrite<char[]>(std::size_t(size) + 1);
    text[size] = '\0';
    const bool read = size == 0 || stream.read(std::uint32_t(size), text.get());
    stream.close();
    if (!read)
    {
        daeErrorHandler::get()->handleError(String::format("Could not read %s into memory", uri.c_str()).c_str());
        return nullptr;
    }
    // A refused text has been reported with its reason.
    domCOLLADA* root =
        ColladaUtils::openFromMemory(colladaDatabase(), known.c_str(), text.get(), uri.c_str());
    if (!root)
        return nullptr;
    if (root->getLibrary_visual_scenes_array().getCount() == 0)
    {
        (void)ColladaUtils::takeRewrittenUris(root);
        daeErrorHandler::get()->handleError(String::format("Could not parse %s", uri.c_str()).c_str());
        return nullptr;
    }
    ColladaUtils::fixupDocument(root);
    TSShapeLoader::reportProgress(2, "Loading external references...", 0, 0);
    for (const std::string& reference : externalDocumentReferences(root))
    {
        if (reference.size() < 4 || strcasecmp(reference.c_str() + reference.size() - 4, ".dae") != 0)
            continue;
        Quenor::Path referenced;
        // Outside the document's folder, or too deep a chain: not read.
        if (depth >= kMaxReferenceDepth || !referenceInFolder(path, String(reference.c_str()), referenced) ||
            !readColladaDocumentFile(referenced, depth + 1))
            daeErrorHandler::get()->handleError(
                String::format("Failed to load external reference: %s", reference.c_str()).c_str());
    }
    return root;
}
} // namespace

Quenor::Path cachedShapePath(const Quenor::Path& path)
{
    Quenor::Path cached(path);
    cached.setExtension(String("cached.dts"));
    return cached;
}

bool lastWriteTime(const Quenor::Path& path, std::uint64_t& time)
{
    Quenor::FS::FileSystemRef fs = Quenor::FS::getMountSystem().getFileSystemFor(path);
    if (!fs)
        return false;
    const String native = fs->mapTo(Quenor::FS::getMountSystem().makeAbsolute(path)).getFullPath();
    struct stat info
    {
    };
    if (dynamic_cast<Quenor::Posix::PosixFileSystem*>(fs.getPointer()) && !native.isEmpty() &&
        ::stat(Platform::toSystemPath(native.c_str()).c_str(), &info) == 0)
    {
        time = std::uint64_t(info.st_mtim.tv_sec) * 1000000000ull + std::uint64_t(info.st_mtim.tv_nsec);
        return true;
    }
    // Volumes without native files (archives, memory) give their own times.
    Quenor::FS::FileNodeInfo attributes;
    if (!Quenor::FS::getMountSystem().getFileAttributes(path, &attributes))
        return false;
    time = std::uint64_t(attributes.modifiedTime.getUnits());
    return true;
}

bool isCachedShapeCurrent(const Quenor::Path& path)
{
    std::uint64_t cacheTime = 0, documentTime = 0;
    if (!lastWriteTime(cachedShapePath(path), cacheTime))
        return false;
    const bool forceLoad = textToBool(Con::getVariableText("$collada::forceLoadDAE"));
    if (!lastWriteTime(path, documentTime))
        return true;
    if (forceLoad)
        return false;
    return cacheTime >= documentTime;
}

bool mountArchiveDocument(const Quenor::Path& path, String& mountName, Quenor::Path& documentPath)
{
    // An archive without a document to read is named, with the reason; its
    // document path stays empty.
    const auto refuse = [&path](const char* refusal)
    {
        daeErrorHandler::setErrorHandler(&myErrorHandler);
        daeErrorHandler::get()->handleError(
            String::format("Could not read %s into memory: %s", path.getFullPath().c_str(), refusal).c_str());
        return false;
    };
    if (!path.getExtension().equal("kmz", String::NoCase))
    {
        documentPath = path;
        return false;
    }
    mountName = String("sketchup_") + path.getFileName();
    Quenor::FS::FileSystemRef zip(new Quenor::ZipFileSystem(path.getFullPath()));
    if (!static_cast<Quenor::ZipFileSystem*>(zip.getPointer())->isArchiveOpen() ||
        !Quenor::FS::getMountSystem().mount(mountName, zip))
        return refuse("it is no archive that can be opened");
    Vector<String> found;
    Quenor::FS::getMountSystem().findByPattern(Quenor::Path(mountName + ":/"), String("*.dae"), true, found);
    for (const String& member : found)
    {
        // A member named outside the archive's tree is not imported.
        if (std::strstr(member.c_str(), "..") == nullptr)
        {
            documentPath = Quenor::Path(member);
            return true;
        }
    }
    Quenor::FS::getMountSystem().unmountRoot(mountName);
    return refuse(found.empty() ? "the archive holds no \"*.dae\" document named inside its tree"
                                : "its \"*.dae\" documents are all named with \"..\", outside the archive's tree");
}

domCOLLADA* openColladaDocument(const Quenor::Path& documentPath)
{
    daeErrorHandler::setErrorHandler(&myErrorHandler);
    const String title = documentPath.getFileName() + "." + documentPath.getExtension();
    TSShapeLoader::reportProgress(0, title.c_str(), 0, 0);

    std::uint64_t time = 0;
    const bool found = lastWriteTime(documentPath, time);
    DAE& dae = colladaDatabase();
    if (found && documentPath.getFullPath() == lastDocumentPath.getFullPath() && time <= lastDocumentTime)
        if (domCOLLADA* root = static_cast<domCOLLADA*>(dae.getRoot(documentUri(documentPath))))
            return root;

    dae.clear();
    lastDocumentPath = Quenor::Path();
    TSShapeLoader::reportProgress(1, "Parsing XML...", 0, 0);
    // No document (an archive without one, said when it was looked into).
    domCOLLADA* root = documentPath.getFullPath().isEmpty() ? nullptr : readColladaDocumentFile(documentPath);
    if (!root)
    {
        TSShapeLoader::reportProgress(11, "Import failed", 0, 0);
        dae.clear();
        return nullptr;
    }
    lastDocumentPath = documentPath;
    lastDocumentTime = found ? time : 0;
    return root;
}

String findImageFileExtension(const Quenor::Path& path)
{
    Vector<Quenor::Path> found;
    if (!GBitmap::findFilesWithAnyExtension(path, &found) || found.empty())
        return String();
    return found[0].getExtension();
}

void extractArchiveTexture(const Quenor::Path& path, String& texturePath)
{
    if (texturePath.isEmpty())
        return;
    Quenor::Path source(texturePath);
    // Only the archive's own files are copied out: a document may name any
    // file of the game, which is no part of the model to be copied beside it.
    const Quenor::Path& document = TSShapeLoader::sourcePath;
    if (document.getRoot().isEmpty() || !source.getRoot().equal(document.getRoot(), String::NoCase))
    {
        Con::warnLine("Not copying texture %s: it is outside the archive %s", texturePath.c_str(),
                      path.getFullPath().c_str());
        return;
    }
    // A texture beside its document is named without a folder.
    if (source.getPath().isEmpty())
        source.setPath(document.getPath());
    source.setExtension(findImageFileExtension(source));

    Quenor::Path destination;
    destination.setRoot(path.getRoot());
    destination.setPath(path.getPath());
    destination.setFileName(String::format("%s_%s.cached", document.getFileName().c_str(),
                                           source.getFileName().c_str()));
    destination.setExtension(source.getExtension());

    FileStream in;
    if (!in.open(source.getFullPath(), Quenor::FS::AccessMode::Read))
        return;
    std::uint64_t size = in.getStreamSize();
    if (const String refusal = wholeReadRefusal(source, size); !refusal.isEmpty())
    {
        Con::warnLine("Not copying texture %s: %s", source.getFullPath().c_str(), refusal.c_str());
        return;
    }
    std::string bytes(size, '\0');
    const bool read = bytes.empty() || in.read(std::uint32_t(bytes.size()), bytes.data());
    in.close();
    if (!read ||
        !SafeFileWrite::writeFile(destination.getFullPath(), bytes.data(), std::uint32_t(bytes.size()),
                                  SafeFileWrite::Folders::Create, nullptr, true))
        return;
    destination.setExtension(String());
    texturePath = destination.getFullPath();
}

void saveImportedMaterials(const Quenor::Path& path, bool copyTextures)
{
    Quenor::Path scriptPath(path);
    scriptPath.setFileName(String("materials"));
    scriptPath.setExtension(String("cs"));
    // A folder that cannot be written keeps its shape without the script.
    if (Quenor::FS::getMountSystem().isReadOnly(scriptPath))
        return;

    PersistenceManager persistence;
    MaterialManager* manager = MaterialManager::get();
    for (AppMaterial* entry : AppMesh::materialTable)
    {
        auto* material = dynamic_cast<ColladaAppMaterial*>(entry);
        if (!material)
            continue;
        const String mapped = manager ? manager->getMapEntry(material->getName()) : String();
        Material* existing = mapped.isEmpty() ? nullptr : dynamic_cast<Material*>(Sim::lookupObject(mapped.c_str()));
        if (!existing)
        {
            if (Material* made = material->buildMaterial(scriptPath))
                persistence.setDirty(made, scriptPath.getFullPath().c_str());
        }
        else if (ColladaUtils::importOptions().forceUpdateMaterials)
            persistence.setDirty(existing);
    }
    if (!persistence.hasDirty())
        return;
    if (copyTextures)
        for (const PersistenceManager::DirtyObject& entry : persistence.getDirtyList())
            if (auto* material = dynamic_cast<Material*>(entry.object.getPointer()))
            {
                extractArchiveTexture(path, material->mDiffuseMapFilename[0]);
                extractArchiveTexture(path, material->mNormalMapFilename[0]);
                extractArchiveTexture(path, material->mSpecularMapFilename[0]);
            }
    persistence.saveDirty();
}

namespace
{
/// The last line of an options record; records written before it was
/// kept end at forceUpdateMaterials and stand for its value 0.
constexpr const char* kReservedLine = "reserved = ";

/// The options an import is asked for, one line per field: the record a
/// cache keeps of what made it.
std::string importOptionsText(const ColladaUtils::ImportOptions& options)
{
    return String::format(
               "upAxis = %d\nunit = %.9g\nlodType = %d\nsingleDetailSize = %d\nmatNamePrefix = %s\n"
               "alwaysImport = %s\nneverImport = %s\nalwaysImportMesh = %s\nneverImportMesh = %s\n"
               "ignoreNodeScale = %d\nadjustCenter = %d\nadjustFloor = %d\nforceUpdateMaterials = %d\n%s%d\n",
               int(options.upAxis), double(options.unit), int(options.lodType), int(options.singleDetailSize),
               options.matNamePrefix.c_str(), options.alwaysImport.c_str(), options.neverImport.c_str(),
               options.alwaysImportMesh.c_str(), options.neverImportMesh.c_str(),
               int(options.ignoreNodeScale), int(options.adjustCenter), int(options.adjustFloor),
               int(options.forceUpdateMaterials), kReservedLine, int(options.reserved))
        .c_str();
}

/// Beside the cache, the record of the options that made it; there is
/// none for the defaults.
Quenor::Path cachedOptionsPath(const Quenor::Path& path)
{
    Quenor::Path record(path);
    record.setExtension(String("cached.options"));
    return record;
}

/// Whether the cache was made with the options asked for now.
bool cachedOptionsMatch(const Quenor::Path& path, const std::string& requested)
{
    const std::string defaults = importOptionsText(ColladaUtils::ImportOptions());
    FileStream stream;
    if (!stream.open(cachedOptionsPath(path).getFullPath(), Quenor::FS::AccessMode::Read))
        return requested == defaults;
    // A record is a few hundred bytes; a larger file is no record of ours.
    const std::uint32_t size = stream.getStreamSize();
    std::string recorded(size, '\0');
    const bool read = size <= 65536 && (size == 0 || stream.read(size, recorded.data()));
    stream.close();
    // A record of the earlier layout, which had no last line, read as one
    // with the value 0, so that its cache stays current.
    if (read && recorded.find(std::string("\n") + kReservedLine) == std::string::npos)
        recorded += std::string(kReservedLine) + "0\n";
    return read && recorded == requested;
}

void writeCachedOptions(const Quenor::Path& path, const std::string& requested)
{
    const Quenor::Path record = cachedOptionsPath(path);
    if (requested == importOptionsText(ColladaUtils::ImportOptions()))
    {
        if (Quenor::FS::getMountSystem().isFile(record))
            Quenor::FS::getMountSystem().removePath(record);
        return;
    }
    (void)SafeFileWrite::writeFile(record.getFullPath(), requested.data(), std::uint32_t(requested.size()),
                                   SafeFileWrite::Folders::Create, nullptr, true);
}

/// The "materials.cs" an import wrote beside the document, run when its
/// shape comes from the cache, so that the cached shape's materials exist
/// as they did when it was imported. Each version of a script runs once.
void runImportedMaterials(const Quenor::Path& path)
{
    Quenor::Path script(path);
    script.setFileName(String("materials"));
    script.setExtension(String("cs"));
    std::uint64_t time = 0;
    if (!Quenor::FS::getMountSystem().isFile(script) || !lastWriteTime(script, time))
        return;
    static std::vector<std::pair<std::string, std::uint64_t>> run;
    const std::string key = documentUri(script);
    for (const auto& [ran, ranTime] : run)
        if (ran == key && ranTime == time)
            return;
    run.emplace_back(key, time);
    const String file = script.getFullPath();
    // The path goes to exec as an argument, never pasted into script text.
    const char* argv[] = {"exec", file.c_str()};
    (void)Con::executeFunctionTexts(2, argv);
}
} // namespace

TSShape* importColladaShape(const Quenor::Path& path)
{
    // The options come first: a cache made with others is no longer the
    // shape asked for.
    ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    options.reset();
    if (TSShapeConstructor* constructor = TSShapeConstructor::findShapeConstructor(path.getFullPath()))
        options = constructor->getImportOptions();
    const std::string requested = importOptionsText(options);

    const Quenor::Path cachePath = cachedShapePath(path);
    std::uint64_t documentTime = 0;
    const bool documentGone = !lastWriteTime(path, documentTime);
    if (isCachedShapeCurrent(path) && (documentGone || cachedOptionsMatch(path, requested)))
    {
        FileStream stream;
        if (stream.open(cachePath.getFullPath(), Quenor::FS::AccessMode::Read))
        {
            auto shape = std::make_unique<TSShape>();
            const bool read = shape->read(stream);
            stream.close();
            if (read)
            {
                runImportedMaterials(path);
                return shape.release();
            }
        }
        Con::warnLine("Failed to load cached COLLADA shape from %s", cachePath.getFullPath().c_str());
    }

    Quenor::FS::FileNodeInfo attributes;
    if (!Quenor::FS::getMountSystem().getFileAttributes(path, &attributes) ||
        !(attributes.flags & Quenor::FS::NodeAttributes::File))
        return nullptr;

    String mountName;
    Quenor::Path documentPath;
    const bool archive = mountArchiveDocument(path, mountName, documentPath);
    TSShape* shape = nullptr;
    if (domCOLLADA* root = openColladaDocument(documentPath))
    {
        ColladaShapeLoader loader(root);
        shape = loader.buildShape(documentPath);
        if (shape)
        {
            // A cache cut short by a full disk would be read as the shape
            // at the next start; a failed write keeps the cache there was.
            SafeFileWrite cache(cachePath.getFullPath());
            cache.setQuiet(true);
            if (!Quenor::FS::getMountSystem().isReadOnly(cachePath) && cache.open())
            {
                Con::printLine("Writing cached COLLADA shape to %s", cachePath.getFullPath().c_str());
                shape->write(cache.stream());
                if (cache.commit())
                    writeCachedOptions(path, requested);
                else
                    Con::warnLine("Could not write cached COLLADA shape to %s (%s)",
                                  SafeFileWrite::shownPath(cachePath.getFullPath()).c_str(),
                                  SafeFileWrite::describe(cache.failure()));
            }
            saveImportedMaterials(path, archive);
        }
    }
    TSShapeLoader::reportProgress(11, "Import complete", 0, 0);
    if (archive)
        Quenor::FS::getMountSystem().unmountRoot(mountName);
    return shape;
}

// ---- Loader -------------------------------------------------------------------------------

ColladaShapeLoader::ColladaShapeLoader(domCOLLADA* documentRoot) : root(documentRoot)
{
    float unit = 1.0f;
    domUpAxisType upAxis = UPAXISTYPE_Z_UP;
    if (const domAsset* asset = root->getAsset())
    {
        if (const domAsset::domUnit* element = asset->getUnit())
            unit = float(element->getMeter());
        if (const domAsset::domUp_axis* element = asset->getUp_axis())
            upAxis = element->getValue();
    }
    ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    if (options.unit <= 0.0f)
        options.unit = unit;
    if (options.upAxis == UPAXISTYPE_COUNT)
        options.upAxis = upAxis;
}

ColladaShapeLoader::~ColladaShapeLoader()
{
    // The curves go before the nodes and sequences that read them would.
    curveLists.clear();
}

void ColladaShapeLoader::enumerateScene()
{
    for (std::size_t l = 0; l < root->getLibrary_animation_clips_array().getCount(); ++l)
    {
        const domLibrary_animation_clips* library = root->getLibrary_animation_clips_array()[l];
        for (std::size_t c = 0; c < library->getAnimation_clip_array().getCount(); ++c)
            appSequences.push_back(new ColladaAppSequence(library->getAnimation_clip_array()[c]));
    }
    for (std::size_t s = 0; s < appSequences.size(); ++s)
    {
        auto* sequence = static_cast<ColladaAppSequence*>(appSequences[s]);
        if (bindColladaClip(*sequence, curveLists))
            continue;
        Con::warnLine(
            "Leaving out animation_clip '%s' and the %d after it: with them the clips would bind more "
            "than %lld channels and animations",
            sequence->getName(), int(appSequences.size() - s - 1), (long long)MaxBoundAnimationElements);
        for (std::size_t left = s; left < appSequences.size(); ++left)
            delete appSequences[left];
        appSequences.resize(s);
        break;
    }

    std::vector<const domNode*> nodes;
    for (std::size_t l = 0; l < root->getLibrary_visual_scenes_array().getCount(); ++l)
    {
        const domLibrary_visual_scenes* library = root->getLibrary_visual_scenes_array()[l];
        for (std::size_t s = 0; s < library->getVisual_scene_array().getCount(); ++s)
        {
            const domVisual_scene* scene = library->getVisual_scene_array()[s];
            for (std::size_t n = 0; n < scene->getNode_array().getCount(); ++n)
                nodes.push_back(scene->getNode_array()[n]);
        }
    }

    const ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    bool singleSize = options.lodType != ColladaUtils::ImportOptions::TrailingNumber;
    if (options.lodType == ColladaUtils::ImportOptions::DetectDTS)
        for (const domNode* node : nodes)
        {
            if (!nameStartsWithNoCase(elementNameOrId(node), "base"))
                continue;
            for (std::size_t c = 0; c < node->getNode_array().getCount(); ++c)
                if (nameStartsWithNoCase(elementNameOrId(node->getNode_array()[c]), "start"))
                    singleSize = false;
        }
    ColladaAppMesh::singleSizeNaming = singleSize;
    ColladaAppMesh::singleSizeValue = options.singleDetailSize;

    for (const domNode* node : nodes)
    {
        auto* appNode = new ColladaAppNode(node, nullptr);
        if (!addSceneNode(appNode))
            delete appNode;
    }

    if (!boundsNode && root->getLibrary_visual_scenes_array().getCount() > 0)
    {
        domLibrary_visual_scenes* library = root->getLibrary_visual_scenes_array()[0];
        // Without a scene there is nowhere to keep a bounds node: the shape's
        // box then comes from its meshes.
        if (library->getVisual_scene_array().getCount() > 0)
        {
            domVisual_scene* scene = library->getVisual_scene_array()[0];
            auto* element = static_cast<domNode*>(scene->add("node"));
            if (element)
            {
                element->setName("bounds");
                auto* appNode = new ColladaAppNode(element, nullptr);
                if (!addSceneNode(appNode))
                    delete appNode;
            }
        }
    }
}

bool ColladaShapeLoader::skipsNode(const String& name)
{
    const ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    if (matchAnyPattern(options.alwaysImport.c_str(), name.c_str(), false))
        return false;
    return matchAnyPattern(options.neverImport.c_str(), name.c_str(), false);
}

bool ColladaShapeLoader::skipsMesh(const String& name)
{
    const ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    if (matchAnyPattern(options.alwaysImportMesh.c_str(), name.c_str(), false))
        return false;
    return matchAnyPattern(options.neverImportMesh.c_str(), name.c_str(), false);
}

void ColladaShapeLoader::computeShapeBounds(Box3F& bounds)
{
    TSShapeLoader::computeShapeBounds(bounds);
    const ColladaUtils::ImportOptions& options = ColladaUtils::importOptions();
    const bool valid = bounds.maxExtents.x >= bounds.minExtents.x && bounds.maxExtents.y >= bounds.minExtents.y &&
                       bounds.maxExtents.z >= bounds.minExtents.z;
    if (!valid || !(options.adjustCenter || options.adjustFloor))
        return;
    Point3F shift(0.0f, 0.0f, 0.0f);
    if (options.adjustCenter)
        shift = -(bounds.minExtents + bounds.maxExtents) * 0.5f;
    if (options.adjustFloor)
        shift.z = -bounds.minExtents.z;
    bounds.minExtents += shift;
    bounds.maxExtents += shift;

    for (std::size_t i = 0; i < appNodes.size() && i < shape->nodes.size(); ++i)
    {
        if (!appNodes[i]->isParentRoot())
            continue;
        if (i < shape->defaultTranslations.size())
            shape->defaultTranslations[i] += shift;
        for (const TSShape::Sequence& sequence : shape->sequences)
        {
            if (!sequence.translationNodes.test(std::int32_t(i)))
                continue;
            const std::int32_t r = sequence.translationNodes.count(std::int32_t(i));
            const std::size_t first = std::size_t(sequence.baseTranslation) +
                                      std::size_t(r) * std::size_t(sequence.numKeyframes);
            for (std::size_t k = first;
                 k < first + std::size_t(sequence.numKeyframes) && k < shape->nodeTranslations.size(); ++k)
                shape->nodeTranslations[k] += shift;
        }
    }
}
