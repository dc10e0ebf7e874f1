// Vrix binary records.
#include "persistence/vrix/binary/vrixBinaryWriter.h"

#include "console/sim/simObject.h"
#include "core/util/zip/zipSubStream.h"
#include "persistence/vrix/binary/vrixBinaryCodec.h"
#include "persistence/vrix/vrixWriteNode.h"

using namespace VrixBinary;

// Turns the write nodes compiled by Vrix into bytes in one forward pass. write() sends the header
// uncompressed, so the flag saying how the body is stored can be read first, then passes the root
// record to the stream directly or through a deflater. writeElement() and writeCustomNode() call
// each other for nested data. A text that does not fit sets mRefused without stopping the walk;
// the first assignment here resets that flag, and the end judges it with the stream status.
bool VrixBinaryWriter::write(Stream& stream, const VrixWriteNode* root, bool compressed)
{
    mRefused = !writeShortString(stream, Signature);
    writeU32(stream, FormatVersion);
    writeU8(stream, compressed ? 1 : 0);
    if (!compressed)
    {
        writeElement(stream, root);
        return !mRefused && stream.getStatus() == Stream::Ok;
    }
    ZipSubWStream deflater;
    if (!deflater.attachStream(&stream))
        return false;
    writeElement(deflater, root);
    // The deflater's status is taken while it is still attached and the outer stream's after
    // detaching, so bytes sent out by detaching count too.
    const bool deflated = deflater.getStatus() == Stream::Ok;
    deflater.detachStream();
    return !mRefused && deflated && stream.getStatus() == Stream::Ok;
}

// Record order fixed by the form: names, ids, fields, children, custom nodes.
void VrixBinaryWriter::writeElement(Stream& stream, const VrixWriteNode* node)
{
    mRefused |= !writeShortString(stream, node->mObject->getClassName());
    mRefused |= !writeShortString(stream, node->mObjectName.isNull() ? "" : node->mObjectName.c_str());
    if (node->mReferencedNode)
    {
        // A repeated object is only names and two ids. If the object has id 1, its full record
        // carries 1, 0 and each later one 0, 1.
        writeU32(stream, 0);
        writeU32(stream, node->mReferencedNode->mRefId);
        return;
    }
    writeU32(stream, node->mRefId);
    writeU32(stream, 0);

    // Records carry no length, so every list is preceded by its count.
    writeU32(stream, static_cast<std::uint32_t>(node->mFields.size()));
    for (const VrixWriteField& field : node->mFields)
    {
        mRefused |= !writeShortString(stream, field.mName.c_str());
        mRefused |= !writeCountedText(stream, field.mValue.c_str(), MaxFieldValueLength);
    }

    const std::uint32_t childCount =
        node->mChildren ? static_cast<std::uint32_t>(node->mChildren->size()) : 0;
    writeU32(stream, childCount);
    for (std::uint32_t i = 0; i < childCount; ++i)
        writeElement(stream, (*node->mChildren)[i]);

    const auto& customNodes = node->mCustomNodes.getList();
    writeU32(stream, customNodes.size());
    for (const VrixCustomNode* custom : customNodes)
    {
        mRefused |= !writeShortString(stream, custom->getNodeName().c_str());
        writeU32(stream, custom->getChildren().size());
        for (const VrixCustomNode* child : custom->getChildren())
            writeCustomNode(stream, child);
    }
}

void VrixBinaryWriter::writeCustomNode(Stream& stream, const VrixCustomNode* node)
{
    // The leading byte separates the two shapes: 1 for an object's own record, 0 for a plain node
    // with name, text, children and fields.
    if (node->getNodeObject() && node->getObjectWriteNode())
    {
        writeU8(stream, 1);
        writeElement(stream, node->getObjectWriteNode());
        return;
    }
    writeU8(stream, 0);
    mRefused |= !writeShortString(stream, node->getNodeName().c_str());
    mRefused |= !writeCountedText(stream, node->getNodeTextValue(), MaxCustomValueLength);
    writeU32(stream, node->getChildren().size());
    for (const VrixCustomNode* child : node->getChildren())
        writeCustomNode(stream, child);
    writeU32(stream, node->getFields().size());
    for (const VrixCustomField* field : node->getFields())
    {
        mRefused |= !writeShortString(stream, field->getFieldName().c_str());
        mRefused |= !writeCountedText(stream, field->getFieldValue(), MaxCustomValueLength);
    }
}
