// Vrix binary records back into objects.
#include "persistence/vrix/binary/vrixBinaryReader.h"

#include <algorithm>
#include <strings.h>

#include "console/console.h"
#include "core/util/zip/zipSubStream.h"
#include "persistence/vrix/binary/vrixBinaryCodec.h"
#include "persistence/vrix/binary/vrixBinaryWriter.h"
#include "persistence/vrix/vrix.h"
#include "persistence/vrix/vrixCustomNodes.h"

using namespace VrixBinary;

namespace
{
// Smallest encodings, which bound every count by the bytes left.
constexpr std::size_t kMinFieldSize = 1 + 4;
// An object or reference record has at least two empty short strings of one length byte each and
// two 32-bit ids, 10 bytes in all. A reference ends there, so the counts that follow in a full
// object must not be added.
constexpr std::size_t kMinRecordSize = 1 + 1 + 4 + 4;
// An empty name and a 32-bit cell count.
constexpr std::size_t kMinCustomNodeSize = 1 + 4;
// The flag byte and the smallest record. A text node needs at least 14 bytes, so 11 is the lower
// bound for both kinds.
constexpr std::size_t kMinCustomRecordSize = 1 + kMinRecordSize;

/// The rest of the stream, inflated when compressed; false when it cannot be had.
bool readBody(Stream& stream, bool compressed, std::vector<std::uint8_t>& body)
{
    if (!compressed)
    {
        const std::uint32_t size = stream.getStreamSize();
        const std::uint32_t position = stream.getPosition();
        // Both numbers are unsigned, so without this test the subtraction below would wrap to a
        // huge size.
        if (position > size)
            return false;
        body.resize(size - position);
        return body.empty() || stream.read(static_cast<std::uint32_t>(body.size()), body.data());
    }
    // Deflate packs at most 1032 bytes into one: a body larger than that
    // cannot come from these bytes, so a bomb stops long before the bound.
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    const std::size_t compressedSize = position < size ? size - position : 0;
    constexpr std::uint32_t chunk = 64 * 1024;
    // The extra chunk leaves room for the last round, as the loop reserves a full chunk each time.
    // With 100 compressed bytes the limit is 103200 + 65536 = 168736: two full chunks fit, and a
    // third is refused because 131072 + 65536 is above it.
    const std::size_t limit =
        std::min<std::size_t>(VrixBinaryReader::MaxBodySize, compressedSize * 1032 + chunk);
    ZipSubRStream inflater;
    if (!inflater.attachStream(&stream))
        return false;
    bool done = false;
    while (!done)
    {
        if (body.size() + chunk > limit)
            return false;
        const std::size_t start = body.size();
        body.resize(start + chunk);
        const bool got = inflater.read(chunk, body.data() + start);
        // Cuts the chunk back to what was really inflated, so that no padding zeros are later read
        // as records.
        body.resize(start + inflater.getLastBytesRead());
        if (!got)
            return false;
        done = inflater.getStatus() == Stream::EOS;
    }
    inflater.detachStream();
    return true;
}
} // namespace

SimObject* VrixBinaryReader::read(Stream& stream)
{
    // Room for the 255 characters a length byte can announce and the closing zero.
    char signature[256] = {};
    std::uint8_t header[5] = {};
    if (!stream.readString(signature))
        signature[0] = 0;
    // Case is ignored, so "vrix" passes too. A failed read has emptied the text and ends here as
    // well.
    if (strcasecmp(signature, Signature) != 0)
    {
        Con::warnLine("Vrix: Cannot read binary file as signature is incorrect '%s'.", signature);
        return nullptr;
    }
    // The version is carried along; every version reads the same way.
    if (!stream.read(sizeof(header), header))
        return nullptr;

    std::vector<std::uint8_t> body;
    if (!readBody(stream, header[4] != 0, body))
        return nullptr;

    Cursor cursor(body.data(), body.size());
    SimObject* root = readElement(cursor, 0);
    // The cursor is asked, not the root pointer, because its failure sticks and so reports an
    // error at any depth. The functions below delete nothing when they fail; cleaning up is left
    // to this place.
    if (!cursor.ok())
    {
        deleteMadeObjects();
        return nullptr;
    }
    keepMadeObjects(root);
    return root;
}

// Reads one record in its fixed order: two names, two ids, fields, children, custom nodes. Callers
// skip a null result and go by cursor.ok() to learn whether reading failed.
SimObject* VrixBinaryReader::readElement(Cursor& cursor, std::uint32_t depth)
{
    if (depth > MaxDepth)
    {
        cursor.fail();
        return nullptr;
    }
    const std::string className = cursor.readShortString();
    const std::string objectName = cursor.readShortString();
    const std::uint32_t refId = cursor.readU32();
    const std::uint32_t referenced = cursor.readU32();
    // Has to come before the test of referenced, since a failed read yields 0 and would pass for a
    // full object.
    if (!cursor.ok())
        return nullptr;
    if (referenced != 0)
        return findReference(referenced);

    SimObject* object = createObject(className.c_str());
    if (!object)
    {
        // The record cannot be skipped: nothing after it can be read in step.
        cursor.fail();
        return nullptr;
    }

    // With 12 bytes left, a count above 2 fails here, before the loop starts.
    const std::uint32_t fieldCount = cursor.readCount(kMinFieldSize);
    for (std::uint32_t i = 0; i < fieldCount && cursor.ok(); ++i)
    {
        const std::string name = cursor.readShortString();
        const std::string value = cursor.readCountedText(VrixBinaryWriter::MaxFieldValueLength);
        if (cursor.ok())
            setField(object, name.c_str(), value.c_str());
    }
    if (!cursor.ok())
        return nullptr;
    // Comes after the fields and before the children, so the object's refId is already handed over
    // when records inside it refer to other objects.
    if (!registerObject(object, objectName.c_str(), refId))
    {
        cursor.fail();
        return nullptr;
    }

    const std::uint32_t childCount = cursor.readCount(kMinRecordSize);
    if (childCount != 0 && !dynamic_cast<VrixChildren*>(object))
    {
        Con::warnLine("Vrix: Child element found under parent but object cannot have children.");
        cursor.fail();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < childCount && cursor.ok(); ++i)
        if (SimObject* child = readElement(cursor, depth + 1))
            attachChild(object, child);
    if (!cursor.ok())
        return nullptr;

    // Lives only until this call returns, so the object gets these nodes on loan in
    // onVrixCustomRead.
    VrixCustomNodes customNodes;
    const std::uint32_t customCount = cursor.readCount(kMinCustomNodeSize);
    for (std::uint32_t i = 0; i < customCount && cursor.ok(); ++i)
    {
        VrixCustomNode* custom = customNodes.addNode(cursor.readShortString().c_str());
        const std::uint32_t cells = cursor.readCount(kMinCustomRecordSize);
        for (std::uint32_t j = 0; j < cells && cursor.ok(); ++j)
            readCustomNode(cursor, *custom, depth + 1);
    }
    if (!cursor.ok())
        return nullptr;
    if (customCount != 0)
        object->onVrixCustomRead(&customNodes);
    // Runs even when there were no custom nodes, and only after all children are attached.
    finishObject(object, customNodes);
    return object;
}

void VrixBinaryReader::readCustomNode(Cursor& cursor, VrixCustomNode& parent, std::uint32_t depth)
{
    if (depth > MaxDepth)
    {
        cursor.fail();
        return;
    }
    // A nonzero flag means an object record follows; zero means a named text node with its own
    // children and fields.
    if (cursor.readU8() != 0)
    {
        if (SimObject* object = readElement(cursor, depth + 1))
            parent.addNode(object);
        return;
    }
    VrixCustomNode* node = parent.addNode(cursor.readShortString().c_str());
    const std::string text = cursor.readCountedText(VrixBinaryWriter::MaxCustomValueLength);
    if (!cursor.ok())
        return;
    (void)node->setNodeText(text.c_str());
    // Children come before fields here, the reverse of an object record. Reading them in the other
    // order would put the cursor out of step.
    const std::uint32_t children = cursor.readCount(kMinCustomRecordSize);
    for (std::uint32_t i = 0; i < children && cursor.ok(); ++i)
        readCustomNode(cursor, *node, depth + 1);
    const std::uint32_t fields = cursor.readCount(kMinFieldSize);
    for (std::uint32_t i = 0; i < fields && cursor.ok(); ++i)
    {
        const std::string name = cursor.readShortString();
        const std::string value = cursor.readCountedText(VrixBinaryWriter::MaxCustomValueLength);
        if (cursor.ok())
            (void)node->addField(name.c_str(), value.c_str());
    }
}
