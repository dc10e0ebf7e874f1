// One HTTP GET or POST over a TCPObject: the request goes out once
// connected; the status line and headers are dropped, chunked coding is
// decoded, and every line of the body is raised through onLine.
//
// Contract: plain HTTP/1.1, no TLS. The status code is ignored, so error
// pages arrive as body lines. A plain body runs until the server closes; a
// chunked one ends at its last chunk. A chunk size past 32 bits ends the
// body. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/net/tcpObject.h"

class HTTPObject : public TCPObject
{
    typedef TCPObject Parent;

public:
    enum ParseState : std::int32_t
    {
        ParsingStatusLine = 0,
        ParsingHeader = 1,
        ParsingChunkHeader = 2,
        ProcessingBody = 3,
        ProcessingDone = 4,
    };

    HTTPObject() = default;
    ~HTTPObject() override = default;

    static ConcreteClassRep<HTTPObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// address is "host:port"; path goes on the request line as given
    /// (escaped); an empty query sends no '?'.
    void get(const char* address, const char* path, const char* query);
    void post(const char* address, const char* path, const char* query, const char* post);

    std::uint32_t receiveBytes(char* buffer, std::uint32_t length) override;
    bool handleLine(const char* line) override;
    void notifyConnected() override;
    void notifyConnectFailed() override;
    void notifyDisconnected() override;

    /// The request notifyConnected sends for the stored address, path, query
    /// and post data.
    std::string buildRequest() const;
    /// The URL escaping of requests: controls, space, the nine characters
    /// " # $ % ' + - _ ~ and bytes 128 to 255 become "%XX".
    static std::string escapeUrl(const char* source);

    std::int32_t getParseState() const { return mParseState; }

protected:
    std::uint32_t receiveLines(char* buffer, std::uint32_t length);

private:
    void start(const char* address, const char* path, const char* query, const char* post, bool isPost);
    void clearRequest();

    std::int32_t mParseState = ParsingStatusLine;
    bool mChunked = false;
    std::uint32_t mChunkRemaining = 0;
    bool mHasRequest = false;
    std::string mHost;
    std::string mPath;
    std::string mQuery;
    bool mHasPostData = false;
    std::string mPostData;
    bool mHasSavedLine = false;
    std::string mSavedLine;
};
