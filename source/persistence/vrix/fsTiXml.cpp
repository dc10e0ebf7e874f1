// The Vrix XML layout printer and engine-stream loading of XML documents.
#include "persistence/vrix/fsTiXml.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/stream/stream.h"
#include "core/util/str.h"
#include "core/util/xmlLimits.h"

namespace
{
// Prints TinyXML trees in the Vrix layout and moves documents between text and tree through engine
// streams. fsTiXmlPrint() picks the form for each node type and hands elements to printElement(),
// which calls back into it for the children, so depth grows by one per element level. Loading
// reads the whole stream, normalises line ends, checks the nesting and only then parses. Write
// results are not looked at here; errors stay in the stream's status.
void put(Stream& stream, const std::string& text)
{
    if (!text.empty())
        stream.write(static_cast<std::uint32_t>(text.size()), text.data());
}

void put(Stream& stream, const char* text)
{
    if (text && *text)
        stream.write(static_cast<std::uint32_t>(std::strlen(text)), text);
}

void indent(Stream& stream, std::uint32_t depth)
{
    for (std::uint32_t i = 0; i < depth; ++i)
        put(stream, "    ");
}

// Null counts as empty text. Markup characters and both kinds of quote become entities.
std::string escaped(const char* text)
{
    std::string out;
    TiXmlBase::EncodeString(std::string(text ? text : ""), &out);
    return out;
}

// The value is escaped whichever quote surrounds it, so a"b prints as name='a&quot;b'.
void printAttribute(Stream& stream, const TiXmlAttribute& attribute, std::uint32_t depth)
{
    indent(stream, depth);
    // A value holding a double quote is put between apostrophes.
    const bool apostrophes = std::strchr(attribute.Value(), '"') != nullptr;
    const char* quote = apostrophes ? "'" : "\"";
    put(stream, escaped(attribute.Name()) + "=" + quote + escaped(attribute.Value()) + quote);
}

void printElement(Stream& stream, const TiXmlElement& element, std::uint32_t depth)
{
    indent(stream, depth);
    put(stream, std::string("<") + element.Value());
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
    {
        put(stream, "\n");
        printAttribute(stream, *attribute, depth + 1);
    }
    const TiXmlNode* first = element.FirstChild();
    if (!first)
    {
        put(stream, " />");
        return;
    }
    // A lone text child stays on the line of its tags, because added line breaks and blanks would
    // become part of the value. A lone CDATA child comes this way too and brings its own line
    // breaks.
    if (first == element.LastChild() && first->ToText())
    {
        put(stream, ">");
        fsTiXmlPrint(stream, *first, depth + 1);
        put(stream, std::string("</") + element.Value() + ">");
        return;
    }
    put(stream, ">");
    for (const TiXmlNode* child = first; child; child = child->NextSibling())
    {
        // Text among other children gets no line break in front, which keeps the layout from
        // adding to it. Other nodes start on a new line and indent themselves.
        if (!child->ToText())
            put(stream, "\n");
        fsTiXmlPrint(stream, *child, depth + 1);
    }
    put(stream, "\n");
    indent(stream, depth);
    put(stream, std::string("</") + element.Value() + ">");
}

} // namespace

// Recursive over the whole subtree. The caller supplies the line break before or after a node;
// only CDATA writes its own.
void fsTiXmlPrint(Stream& stream, const TiXmlNode& node, std::uint32_t depth)
{
    switch (node.Type())
    {
    case TiXmlNode::TINYXML_DOCUMENT:
        for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        {
            fsTiXmlPrint(stream, *child, depth);
            put(stream, "\n");
        }
        break;
    case TiXmlNode::TINYXML_DECLARATION:
    {
        const TiXmlDeclaration* declaration = node.ToDeclaration();
        std::string text = "<?xml ";
        // Empty parts are left out, so a declaration with just a version prints as <?xml
        // version="1.0" ?>.
        if (*declaration->Version())
            text += std::string("version=\"") + declaration->Version() + "\" ";
        if (*declaration->Encoding())
            text += std::string("encoding=\"") + declaration->Encoding() + "\" ";
        if (*declaration->Standalone())
            text += std::string("standalone=\"") + declaration->Standalone() + "\" ";
        put(stream, text + "?>");
        break;
    }
    case TiXmlNode::TINYXML_ELEMENT:
        printElement(stream, *node.ToElement(), depth);
        break;
    case TiXmlNode::TINYXML_TEXT:
        // CDATA goes out unescaped, since a parser does not decode entities inside it and would
        // return them as literal text.
        if (node.ToText()->CDATA())
        {
            put(stream, "\n");
            indent(stream, depth);
            put(stream, std::string("<![CDATA[") + node.Value() + "]]>\n");
        }
        else
            put(stream, escaped(node.Value()));
        break;
    case TiXmlNode::TINYXML_COMMENT:
        indent(stream, depth);
        put(stream, std::string("<!--") + node.Value() + "-->");
        break;
    // Unknown nodes keep everything between the angle brackets as their value, so a DOCTYPE comes
    // back as it was read.
    default:
        indent(stream, depth);
        put(stream, std::string("<") + node.Value() + ">");
        break;
    }
}

bool fsTiXmlSaveInLibraryLayout(const TiXmlDocument& document, const char* expandedPath)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    SafeFileWrite file{String(expandedPath ? expandedPath : "")};
    if (!file.open())
        return false;
    put(file.stream(), printer.Str());
    return file.commit();
}

bool fsTiXmlDocument::LoadFile(const char* fileName)
{
    char expanded[1024];
    // A failed expansion leaves an empty name instead of an undefined buffer.
    if (!expandScriptFilename(expanded, fileName ? fileName : ""))
        expanded[0] = 0;
    FileStream stream;
    if (!stream.open(String(expanded), Quenor::FS::AccessMode::Read))
    {
        Con::warnLine("VrixXmlParser::parse() - Could not open filename '%s' for parse.", expanded);
        return false;
    }
    if (!LoadFile(stream))
    {
        Con::warnLine("VrixXmlParser: Could not load Vrix XML file from stream.");
        return false;
    }
    stream.close();
    return true;
}

bool fsTiXmlDocument::LoadFile(Stream& stream)
{
    // A document object can be loaded again: the old tree, error and byte-order mark are dropped
    // first, so a failed load does not leave earlier content behind.
    Clear();
    ClearError();
    mByteOrderMark = false;
    const std::uint32_t size = stream.getStreamSize();
    if (size == 0 || size == 0xFFFFFFFFu)
    {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    // The sum is made in std::size_t so that the extra byte for the terminator cannot wrap. A
    // failed allocation gives null here and ends as a load error, not an exception.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::size_t(size) + 1]);
    if (!buffer || !stream.read(size, buffer.get()))
    {
        SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    buffer[size] = 0;

    // Line ends become single line feeds; the text ends at the first zero byte.
    char* out = buffer.get();
    // Works in place: each step reads at least one character and writes exactly one, so out never
    // passes in. The terminator makes in[1] readable at the last character. "a\r\nb\rc" becomes
    // "a\nb\nc".
    for (const char* in = buffer.get(); *in; ++in)
    {
        if (*in == '\r')
        {
            *out++ = '\n';
            if (in[1] == '\n')
                ++in;
        }
        else
            *out++ = *in;
    }
    *out = 0;

    // Short texts need no length test: the terminator fails a comparison and && stops before
    // reading past it. SaveFile() uses the flag to put the mark back.
    mByteOrderMark = static_cast<unsigned char>(buffer[0]) == 0xEF &&
                     static_cast<unsigned char>(buffer[1]) == 0xBB &&
                     static_cast<unsigned char>(buffer[2]) == 0xBF;
    // Must come before Parse(), which itself recurses with the nesting.
    if (XmlLimits::check(buffer.get(), MaxNestingDepth) != XmlLimits::Verdict::Within)
    {
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    Parse(buffer.get(), nullptr, TIXML_DEFAULT_ENCODING);
    return !Error();
}

bool fsTiXmlDocument::SaveFile(const char* fileName) const
{
    char expanded[1024];
    if (!expandScriptFilename(expanded, fileName ? fileName : ""))
        expanded[0] = 0;
    SafeFileWrite file{String(expanded)};
    if (!file.open())
    {
        Con::warnLine("Vrix::writeFile() - Could not open filename '%s' for write.", expanded);
        return false;
    }
    // The mark is not part of the tree, so print() would lose it; it has to be the first bytes of
    // the file.
    if (mByteOrderMark)
    {
        static const unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
        file.stream().write(3, mark);
    }
    print(file.stream());
    return file.commit();
}

void fsTiXmlDocument::print(Stream& stream) const
{
    fsTiXmlPrint(stream, *this, 0);
}
