// The registry of image file formats, reads and writes by extension, the
// search for a file under another extension or in parent folders, bitmaps as
// shared resources, and the script function getBitmapInfo.
#include <memory>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/bitmap/loaders/bitmapLoaders.h"

namespace
{
BitmapFormatRegistration makeRegistration(std::initializer_list<const char*> extensions,
                                          std::uint32_t priority, BitmapFormatRegistration::Reader reader,
                                          BitmapFormatRegistration::Writer writer,
                                          std::uint32_t defaultCompression = 0)
{
    BitmapFormatRegistration registration;
    registration.priority = priority;
    for (const char* extension : extensions)
        registration.extensions.push_back(String(extension));
    registration.reader = reader;
    registration.writer = writer;
    registration.defaultCompression = defaultCompression;
    return registration;
}

// Keeps the table sorted by falling priority. The <= puts a newcomer ahead of older entries of the
// same priority, so the latest registration wins a lookup among equals. A plain < would turn that
// round.
void insertRegistration(Vector<BitmapFormatRegistration>& table, const BitmapFormatRegistration& registration)
{
    for (std::uint32_t i = 0; i < table.size(); ++i)
        if (table[i].priority <= registration.priority)
        {
            table.insert(i, registration);
            return;
        }
    table.push_back(registration);
}

/// Built on first use, so that it exists before any static object of another
/// file can read or register; the built-in formats go in in this order, which
/// decides the order among equal priorities.
Vector<BitmapFormatRegistration>& formatTable()
{
    // The lambda fills a local table through insertRegistration, because calling registerFormat
    // here would enter formatTable again during its own initialization. As equal priorities go in
    // front, the finished order is png, jpeg/jpg, tga, jng/mng, gif, bmp.
    static Vector<BitmapFormatRegistration> sTable = []
    {
        Vector<BitmapFormatRegistration> table;
        insertRegistration(table, makeRegistration({"bmp"}, 0, readBMP, writeBMP));
        insertRegistration(table, makeRegistration({"gif"}, 0, readGIF, writeGIF));
        insertRegistration(table, makeRegistration({"jpeg", "jpg"}, 50, readJPEG, writeJPEG));
        insertRegistration(table, makeRegistration({"jng", "mng"}, 0, readMNG, writeMNG));
        insertRegistration(table, makeRegistration({"png"}, 100, readPNG, writePNG, 6));
        insertRegistration(table, makeRegistration({"tga"}, 0, readTGA, writeTGA));
        return table;
    }();
    return sTable;
}

/// A path with its extension replaced.
Quenor::Path withExtension(const Quenor::Path& path, const String& extension)
{
    Quenor::Path result = path;
    result.setExtension(extension);
    return result;
}

// Both lookups of tryPathUnchanged end here, so every bitmap from load comes through the resource
// manager and can be shared.
Resource<GBitmap> loadThroughCache(const Quenor::Path& path)
{
    return Resource<GBitmap>(ResourceManager::get().load(path));
}

// The exact file wins over any other extension, even one with a higher priority. If that file
// exists but does not load, the other extensions in the folder are not tried; the null result
// sends load on to the parent folder.
Resource<GBitmap> tryPathUnchanged(const Quenor::Path& path)
{
    if (Quenor::FS::isFile(path))
        return loadThroughCache(path);
    Quenor::Path found;
    if (GBitmap::findFileWithAnyExtension(path, &found))
        return loadThroughCache(found);
    return Resource<GBitmap>();
}
} // namespace

// formatTable builds the built-in entries before it returns, so a registration made very early
// still lands among them by priority.
void GBitmap::registerFormat(const BitmapFormatRegistration& registration)
{
    insertRegistration(formatTable(), registration);
}

bool GBitmap::unregisterFormat(BitmapFormatRegistration::Reader reader)
{
    Vector<BitmapFormatRegistration>& table = formatTable();
    // Returning right after the erase keeps the loop from going on over shifted entries. A reader
    // registered twice needs two calls.
    for (std::uint32_t i = 0; i < table.size(); ++i)
        if (table[i].reader == reader)
        {
            table.erase(i);
            return true;
        }
    return false;
}

// Registry order decides when two formats share an extension. The pointer leads into the table
// itself, so it must not be kept across a registerFormat or unregisterFormat call, which move the
// entries.
const BitmapFormatRegistration* GBitmap::findFormatRegistration(const String& extension)
{
    for (const BitmapFormatRegistration& registration : formatTable())
        for (const String& candidate : registration.extensions)
            if (candidate.equal(extension, String::NoCase))
                return &registration;
    return nullptr;
}

// The extension alone chooses the reader; the stream's content is not looked at here. The reader
// fills this bitmap and its result is passed on as it is.
bool GBitmap::readBitmap(const String& extension, Stream& stream)
{
    const BitmapFormatRegistration* registration = findFormatRegistration(extension);
    if (!registration)
    {
        Con::errorLine("[GBitmap::readBitmap] unable to find registration for extension [%s]",
                       extension.c_str());
        return false;
    }
    return registration->reader(stream, this);
}

bool GBitmap::writeBitmap(const String& extension, Stream& stream, std::uint32_t compressionLevel)
{
    const BitmapFormatRegistration* registration = findFormatRegistration(extension);
    if (!registration)
    {
        Con::errorLine("[GBitmap::writeBitmap] unable to find registration for extension [%s]",
                       extension.c_str());
        return false;
    }
    // 0xFFFFFFFF means "use the format's own default", which is 6 for png and 0 for the other
    // built-in formats. An explicit 0 is a real level and reaches the writer as 0.
    const std::uint32_t level =
        compressionLevel == 0xFFFFFFFF ? registration->defaultCompression : compressionLevel;
    return registration->writer(this, stream, level);
}

// Each extension is followed by a space, the last one too. With the built-in formats the list is
// "png jpeg jpg tga jng mng gif bmp ".
String GBitmap::getExtensionList()
{
    String list;
    for (const BitmapFormatRegistration& registration : formatTable())
        for (const String& extension : registration.extensions)
            list += extension + " ";
    return list;
}

// Tries extensions in registry order and stops at the first file found, so png is preferred to
// jpg. outPath is written only on success.
bool GBitmap::findFileWithAnyExtension(const Quenor::Path& path, Quenor::Path* outPath)
{
    // Registered extensions are lower case, so the path's own is lowered to compare. It is skipped
    // because this looks for a file under another extension; tryPathUnchanged has checked the path
    // itself by then.
    const String own = path.getExtension().toLower();
    // The candidates differ only in their (never empty) extension, so their
    // folder is made absolute once rather than joined with the working
    // folder again for each. Only a folder from the top is taken as it is
    // (a relative working folder would be joined again); the path handed
    // back stays as the caller wrote it.
    Quenor::Path absolute;
    bool haveAbsolute = false;
    for (const BitmapFormatRegistration& registration : formatTable())
        for (const String& extension : registration.extensions)
        {
            if (extension == own)
                continue;
            // Done on the first candidate that is really tested, and once only: the flag is set
            // even when the result is not rooted and the caller's path is used instead.
            if (!haveAbsolute)
            {
                absolute = Quenor::FS::getMountSystem().makeAbsolute(withExtension(path, extension));
                if (absolute.getPath().c_str()[0] != '/')
                    absolute = path;
                haveAbsolute = true;
            }
            if (Quenor::FS::isFile(withExtension(absolute, extension)))
            {
                if (outPath)
                    *outPath = withExtension(path, extension);
                return true;
            }
        }
    return false;
}

// Unlike findFileWithAnyExtension, this also tests the path's own extension if it is registered.
// With outPaths it gathers every match in registry order; without it, it is a plain existence test
// that stops at the first.
bool GBitmap::findFilesWithAnyExtension(const Quenor::Path& path, Vector<Quenor::Path>* outPaths)
{
    for (const BitmapFormatRegistration& registration : formatTable())
        for (const String& extension : registration.extensions)
        {
            const Quenor::Path candidate = withExtension(path, extension);
            if (!Quenor::FS::isFile(candidate))
                continue;
            if (!outPaths)
                return true;
            outPaths->push_back(candidate);
        }
    // Matches are appended and the vector is not cleared, so it should be passed in empty for the
    // result to mean that something was found.
    return outPaths && !outPaths->empty();
}

Resource<GBitmap> GBitmap::load(const Quenor::Path& path)
{
    Resource<GBitmap> result = tryPathUnchanged(path);
    if (!result.isNull())
        return result;

    // Look in the parent folders, but never above the path's first folder.
    Quenor::Path search = path;
    String folder = search.getPath();
    // Cuts the last folder off and repeats the full lookup, other extensions included. For
    // "art/shapes/trees/oak.png" it tries "art/shapes" and then "art"; with no slash left the
    // search ends empty. A path without a folder ends on the first pass.
    for (;;)
    {
        const std::uint32_t slash = folder.find('/', 0, String::Right);
        // A rooted folder ("/art") is not cut to the top either.
        if (slash == String::NPos || slash == 0)
            return Resource<GBitmap>();
        folder = folder.substr(0, slash);
        search.setPath(folder);
        result = tryPathUnchanged(search);
        if (!result.isNull())
            return result;
    }
}

template <>
ResourceBase::Signature Resource<GBitmap>::signature()
{
    return makeSignature('b', 'i', 't', 'm');
}

// Makes the bitmap for a path by opening the file and handing it to the reader of its extension.
// Null reports failure, with an error line naming the file.
template <>
void* Resource<GBitmap>::create(const Quenor::Path& path)
{
    const String& fullPath = path.getFullPath();
    std::unique_ptr<FileStream> stream(FileStream::createAndOpen(fullPath, Quenor::FS::AccessMode::Read));
    if (!stream)
    {
        Con::errorLine("Resource<GBitmap>::create - failed to open '%s'", fullPath.c_str());
        return nullptr;
    }
    // Held by a unique_ptr until the read succeeds, so a half-read bitmap is freed on the error
    // path. After release the caller owns the object behind the untyped pointer.
    auto bitmap = std::make_unique<GBitmap>();
    if (!bitmap->readBitmap(path.getExtension(), *stream))
    {
        Con::errorLine("Resource<GBitmap>::create - error reading '%s'", fullPath.c_str());
        return nullptr;
    }
    return bitmap.release();
}

namespace
{
// Goes through load, so the numbers may come from a file with another extension or in a parent
// folder. A null filename is treated as an empty path, and a file that exists but cannot be read
// also gives an empty string.
String scriptGetBitmapInfo(const char* filename)
{
    Resource<GBitmap> bitmap = GBitmap::load(Quenor::Path(filename ? filename : ""));
    if (bitmap.isNull())
        return String();
    // These values describe the bitmap in memory after reading, so the last one is the pixel size
    // the reader chose. A 256 x 128 bitmap at 4 bytes gives 256, 128 and 4 with tabs between.
    return String::format("%d\t%d\t%d", int(bitmap->getWidth()), int(bitmap->getHeight()),
                          int(bitmap->getBytesPerPixel()));
}
} // namespace

ENGINE_SCRIPT_FUNCTION(
    getBitmapInfo, scriptGetBitmapInfo, "String getBitmapInfo( const char *filename )",
    "Returns image info in the following format: width TAB height TAB bytesPerPixel. It will "
    "return an empty string if the file is not found.\n@ingroup Rendering\n");
