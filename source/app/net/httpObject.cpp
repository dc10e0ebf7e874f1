// HTTPObject: the request, the response decoder and the script interface.
#include "app/net/httpObject.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kHTTPObjectDoc = "Allows communications between the game and a server using HTTP.";
std::int32_t gTypeHTTPObjectRefId = -1;
SimObjectRefConsoleBaseType<HTTPObject> gTypeHTTPObjectRef(&gTypeHTTPObjectRefId, "TypeHTTPObjectRef");

// Built at compile time and indexed by byte value. An entry is true when escapeUrl must write that
// byte as a percent code.
struct EscapeTable
{
    bool escaped[256];
    constexpr EscapeTable() : escaped{}
    {
        // Control characters, the space and every byte outside ASCII are escaped.
        for (std::uint32_t c = 0; c < 256; ++c)
            escaped[c] = c <= 32 || c >= 128;
        // Characters that structure a URL, such as '/', '?', '&' and '=', are left out of this
        // list, so buildRequest can escape path and query as one text. '%' is in it, so callers
        // pass unescaped text: "%20" would go out as "%2520".
        for (const char c : {'"', '#', '$', '%', '\'', '+', '-', '_', '~'})
            escaped[static_cast<unsigned char>(c)] = true;
    }
};
constexpr EscapeTable kEscapeTable;

// False for the terminating zero, which is what stops readChunkSize at the end of a line.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked c with isHexDigit; anything that is neither a digit nor a to f is
// taken for an upper-case letter.
std::uint32_t hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint32_t>(c - 'a' + 10);
    return static_cast<std::uint32_t>(c - 'A' + 10);
}

/// The chunk size at the start of line; false when it does not fit 32 bits.
bool readChunkSize(const char* line, std::uint32_t& size)
{
    std::uint64_t value = 0;
    // Reading stops at the first character that is not a hex digit, so "1A3;x" gives 1, 26, then
    // 419. A line without leading digits gives 0, which handleLine takes as the last chunk.
    for (; isHexDigit(*line); ++line)
    {
        value = value * 16 + hexValue(*line);
        // Tested after each digit, so the 64-bit value never overflows: at most 0xFFFFFFFF goes
        // into the next multiplication. "100000000" fails at its ninth digit, and size keeps what
        // the caller put there.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    size = static_cast<std::uint32_t>(value);
    return true;
}
} // namespace

ConcreteClassRep<HTTPObject> HTTPObject::sClassRep("HTTPObject", "TypeHTTPObject", &TCPObject::sClassRep,
                                                   "Networking", kHTTPObjectDoc);

// The type description is built on the first call, which also obtains the parent's description
// from TCPObject at that moment.
const EngineTypeInfo* HTTPObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<HTTPObject, _Private::_ConcreteClassBase<HTTPObject>>>
        sType("HTTPObject", &EngineExportScope::root(), kHTTPObjectDoc, TCPObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* HTTPObject::getType() const
{
    return staticGetType();
}

// ---------------------------------------------------------------------------
// The request

void HTTPObject::clearRequest()
{
    mHasRequest = false;
    mHost.clear();
    mPath.clear();
    mQuery.clear();
}

// Copies the request into the object, because it is sent only from notifyConnected, when the
// caller's pointers may no longer be valid. Null texts become empty. isPost is kept apart from the
// body, so a POST with an empty body stays a POST. connect comes last, once the fields
// buildRequest reads are filled.
void HTTPObject::start(const char* address, const char* path, const char* query, const char* post,
                       bool isPost)
{
    mHasSavedLine = false;
    mSavedLine.clear();
    mHasRequest = true;
    mHost = address ? address : "";
    mPath = path ? path : "";
    mQuery = query ? query : "";
    mHasPostData = isPost;
    mPostData = isPost && post ? post : "";
    connect(mHost.c_str());
}

void HTTPObject::get(const char* address, const char* path, const char* query)
{
    start(address, path, query, nullptr, false);
}

void HTTPObject::post(const char* address, const char* path, const char* query, const char* post)
{
    start(address, path, query, post, true);
}

std::string HTTPObject::escapeUrl(const char* source)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (const char* at = source; at && *at; ++at)
    {
        // Through unsigned char, since a plain char may be signed and a byte above 127 would then
        // index before the table.
        const auto c = static_cast<unsigned char>(*at);
        if (!kEscapeTable.escaped[c])
        {
            result += static_cast<char>(c);
            continue;
        }
        result += '%';
        // High four bits first, then the low four: '+' is 0x2B and becomes "%2B".
        result += kHex[c >> 4];
        result += kHex[c & 0xF];
    }
    return result;
}

// Path "/list" with query "a=b c" requests "/list?a=b%20c"; an empty query adds no question mark.
// The POST body goes out as given, without escaping.
std::string HTTPObject::buildRequest() const
{
    // Built as growing text, so nothing is cut and Content-Length counts
    // exactly the bytes that follow the headers.
    const std::string url = mQuery.empty() ? mPath : mPath + "?" + mQuery;
    const std::string host = mHost.substr(0, mHost.find(':'));
    std::string request;
    if (!mHasPostData)
        return "GET " + escapeUrl(url.c_str()) + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    return "POST " + escapeUrl(url.c_str()) + " HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(mPostData.size()) + "\r\n\r\n" + mPostData + "\r\n\r\n";
}

void HTTPObject::notifyConnected()
{
    const SimObjectPtr<HTTPObject> self(this);
    Parent::notifyConnected();
    // The onConnected callback may have deleted the object.
    if (self.isNull())
        return;
    const std::string request = buildRequest();
    send(reinterpret_cast<const std::uint8_t*>(request.data()), static_cast<std::uint32_t>(request.size()));
    // Decoding starts afresh for each connection, so the state and chunked flag of an earlier
    // response do not carry over.
    mParseState = ParsingStatusLine;
    mChunked = false;
}

void HTTPObject::notifyConnectFailed()
{
    // Cleared before the parent is told, so a request started during the parent's call is not
    // wiped afterwards.
    clearRequest();
    Parent::notifyConnectFailed();
}

void HTTPObject::notifyDisconnected()
{
    clearRequest();
    Parent::notifyDisconnected();
}

// ---------------------------------------------------------------------------
// The response

std::uint32_t HTTPObject::receiveLines(char* buffer, std::uint32_t length)
{
    return splitLine(buffer, 0, length);
}

// Limits what the line splitter sees to the current chunk, so chunk framing never ends up in the
// body's lines.
std::uint32_t HTTPObject::receiveBytes(char* buffer, std::uint32_t length)
{
    switch (mParseState)
    {
    case ProcessingBody:
        if (!mChunked)
            return receiveLines(buffer, length);
        {
            const std::uint32_t consumed = receiveLines(buffer, std::min(length, mChunkRemaining));
            // The count is unsigned, so the subtraction is capped to keep it from wrapping below
            // zero. With 10 bytes left and 4 consumed, 6 remain.
            mChunkRemaining -= std::min(consumed, mChunkRemaining);
            if (mChunkRemaining == 0)
            {
                // A line running across the chunk's end waits for the next chunk.
                std::string pending = takePendingLine();
                mHasSavedLine = !pending.empty();
                mSavedLine = std::move(pending);
                mParseState = ParsingChunkHeader;
            }
            return consumed;
        }
    case ProcessingDone:
        // After the last chunk, further bytes count as consumed and are dropped.
        return length;
    default:
        return splitLine(buffer, 0, length);
    }
}

// Takes one complete line and moves the decoder on. Status line and headers are consumed here;
// only body lines reach onLine, whatever status the server sent.
bool HTTPObject::handleLine(const char* line)
{
    switch (mParseState)
    {
    case ParsingStatusLine:
        mParseState = ParsingHeader;
        return true;

    case ParsingHeader:
        if (strcasecmp(line, "transfer-encoding: chunked") == 0)
            mChunked = true;
        // The empty line ends the headers, and only then does the chunked flag decide how the body
        // is read.
        if (!*line)
            mParseState = mChunked ? ParsingChunkHeader : ProcessingBody;
        return true;

    case ParsingChunkHeader:
    {
        if (!*line)
            return true; // the line end after each chunk's data
        std::uint32_t size = 0;
        const bool fits = readChunkSize(line, size);
        // The unfinished line goes back only after the size line has been read. If one chunk ends
        // in "Hel" and the next begins with "lo", the script gets "Hello".
        if (mHasSavedLine)
        {
            setPendingLine(mSavedLine);
            mHasSavedLine = false;
            mSavedLine.clear();
        }
        if (fits && size != 0)
        {
            mChunkRemaining = size;
            mParseState = ProcessingBody;
            return true;
        }
        // Set before the call below, so that the leftover text, a last line without a line end,
        // goes to onLine instead of being read as another chunk size.
        mParseState = ProcessingDone;
        const std::string last = takePendingLine();
        if (!last.empty())
            handleLine(last.c_str());
        return true;
    }

    default:
        onLine(line);
        return true;
    }
}

// ---------------------------------------------------------------------------
// Script interface

ENGINE_EXPORT_CREATE(HTTPObject);
ENGINE_EXPORT_STATIC_GET_TYPE(HTTPObject);

namespace
{
const ConsoleExportHeader<void(const char*, const char*, const char*)> kHTTPGet{
    "virtual void", "( const char* Address, const char* requirstURI, const char* query )", "( \"\" )"};
const ConsoleExportHeader<void(const char*, const char*, const char*, const char*)> kHTTPPost{
    "virtual void", "( const char* Address, const char* requirstURI, const char* query, const char* post )",
    ""};

HTTPObject* asHTTP(SimObject* object)
{
    return static_cast<HTTPObject*>(object);
}
} // namespace

// Script arguments begin at argv[2], so the counts 4 and 5 mean address and path, with or without
// a query.
ConsoleMethod(HTTPObject, get, void, 4, 5,
              "(string Address, string requirstURI, string query)\n"
              "@brief Send a GET command to a server to send or retrieve data.\n\n"
              "@param Address HTTP web address to send this get call to, with its port.\n"
              "@param requirstURI Path on the server.\n"
              "@param query Text after the question mark of the URL (optional).",
              Exported, &kHTTPGet)
{
    asHTTP(object)->get(argv[2].getText(), argv[3].getText(), argc > 4 ? argv[4].getText() : "");
}

// All four arguments are required; an unused query or body is passed as an empty text.
ConsoleMethod(HTTPObject, post, void, 6, 6,
              "(string Address, string requirstURI, string query, string post)\n"
              "@brief Send POST command to a server to send or retrieve data.\n\n"
              "@param Address HTTP web address to send this post call to, with its port.\n"
              "@param requirstURI Path on the server.\n"
              "@param query Text after the question mark of the URL.\n"
              "@param post Body of the request.",
              Exported, &kHTTPPost)
{
    asHTTP(object)->post(argv[2].getText(), argv[3].getText(), argv[4].getText(), argv[5].getText());
}
