// The stored and deflate methods and their registry.
#include "core/util/zip/compressor.h"

#include "core/stream/resizeStream.h"
#include "core/util/zip/zipCryptStream.h"
#include "core/util/zip/zipHeaders.h"
#include "core/util/zip/zipSubStream.h"

namespace Zip
{
namespace
{
// Constant-initialised, so registrations from any file's static objects see it.
Compressor* gCompressorList = nullptr;

CompressorStored gStoredCompressor;
CompressorDeflate gDeflateCompressor;

/// The member's data bytes behind the encryption header.
bool dataLength(const CentralDir& entry, std::uint32_t& length)
{
    length = entry.mCompressedSize;
    if (!entry.isEncrypted())
        return true;
    if (length < ZipCryptRStream::EncryptionHeaderSize)
        return false;
    length -= ZipCryptRStream::EncryptionHeaderSize;
    return true;
}
} // namespace

Compressor::Compressor(std::int32_t method, const char* name)
    : mNext(gCompressorList), mName(name), mMethod(method)
{
    gCompressorList = this;
}

Compressor* Compressor::findByMethod(std::int32_t method)
{
    for (Compressor* compressor = gCompressorList; compressor; compressor = compressor->mNext)
        if (compressor->mMethod == method)
            return compressor;
    return nullptr;
}

Stream* CompressorStored::openReader(const CentralDir& entry, Stream* source)
{
    std::uint32_t length = 0;
    if (!source || !dataLength(entry, length))
        return nullptr;
    auto* window = new ResizeFilterStream;
    if (!window->attachStream(source))
    {
        delete window;
        return nullptr;
    }
    // The window must fit, or the member would read bytes that are not its
    // own (or, through the attach's window, the whole source). Only an empty
    // source, whose attach window is already empty, holds an empty member
    // at its end.
    const std::uint32_t start = source->getPosition();
    if (window->setStreamOffset(start, length) || (length == 0 && source->getStreamSize() == 0))
        return window;
    delete window;
    return nullptr;
}

Stream* CompressorStored::openWriter(const CentralDir&, Stream* destination)
{
    return destination;
}

Stream* CompressorDeflate::openReader(const CentralDir& entry, Stream* source)
{
    std::uint32_t length = 0;
    if (!source || !dataLength(entry, length))
        return nullptr;
    auto* reader = new ZipSubRStream;
    if (!reader->attachStream(source))
    {
        delete reader;
        return nullptr;
    }
    reader->setUncompressedSize(entry.mUncompressedSize);
    reader->setCompressedSize(length);
    return reader;
}

Stream* CompressorDeflate::openWriter(const CentralDir&, Stream* destination)
{
    auto* writer = new ZipSubWStream;
    if (!writer->attachStream(destination))
    {
        delete writer;
        return nullptr;
    }
    return writer;
}
} // namespace Zip
