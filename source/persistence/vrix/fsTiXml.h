// XML documents loaded and saved through the engine's file streams and
// printed in the Vrix layout: every attribute on a line of its own, four
// blanks of indentation per level. The tree is plain TinyXML; the layout is a
// printer that walks it.
//
// Contract: loads report through their result, the console warnings named
// below and TinyXML's error state; printing never fails (the stream's status
// records write errors). A printed piece of any length is written whole.
// Main thread only.
#pragma once

#include <cstdint>

#include <tinyxml.h>

class Stream;

/// Prints node and everything under it at an indentation depth.
void fsTiXmlPrint(Stream& stream, const TiXmlNode& node, std::uint32_t depth);
/// Writes the document in TinyXML's own print layout to an expanded engine
/// path; false when the file cannot be written.
bool fsTiXmlSaveInLibraryLayout(const TiXmlDocument& document, const char* expandedPath);

class fsTiXmlDocument : public TiXmlDocument
{
public:
    /// Deeper element nesting is refused before parsing, so that neither the
    /// parser nor a reader walking the tree runs out of stack.
    static constexpr std::uint32_t MaxNestingDepth = 512;

    // These hide TinyXML's own loading and saving by name, which open the
    // path directly; call TiXmlDocument::LoadFile / SaveFile for those.

    /// Expands the name as a script file name and loads it through an engine
    /// stream; false with "VrixXmlParser: ..." warnings when it cannot.
    bool LoadFile(const char* fileName);
    /// Expands the name and writes the printed document (after the byte-order
    /// mark when the loaded file had one) through an engine stream.
    bool SaveFile(const char* fileName) const;
    /// The whole of an open stream; false with TinyXML's error recorded.
    bool LoadFile(Stream& stream);

    /// The document's top-level nodes at depth 0, each followed by "\n".
    void print(Stream& stream) const;

    bool hasByteOrderMark() const { return mByteOrderMark; }

private:
    bool mByteOrderMark = false;
};
