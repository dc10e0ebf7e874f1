// The two events of file transfer: the client's request for files by name
// and the server's chunks of the file being sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/util/str.h"
#include "sim/netEvent.h"

class FileDownloadRequestEvent : public NetEvent
{
public:
    static ConcreteClassRep<FileDownloadRequestEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    FileDownloadRequestEvent() = default;
    /// The first 31 names, each cut to 255 characters.
    explicit FileDownloadRequestEvent(const std::vector<String>& names);

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    /// Sends the first file the server has; MsgNextFileRequest when none.
    void process(NetConnection* connection) override;

    const std::vector<std::string>& getFileNames() const { return mFileNames; }

private:
    std::vector<std::string> mFileNames;
};

class FileChunkEvent : public NetEvent
{
public:
    static ConcreteClassRep<FileChunkEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Size 0 tells the client the server has no such file.
    explicit FileChunkEvent(const std::uint8_t* data = nullptr, std::uint32_t size = 0);

    void write(NetConnection* connection, BitStream* stream) override { pack(connection, stream); }
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;
    /// Each delivered chunk releases the next one.
    void notifyDelivered(NetConnection* connection, bool delivered) override;

    std::uint32_t getChunkSize() const { return mChunkSize; }

private:
    std::uint8_t mData[64] = {};
    std::uint32_t mChunkSize = 0;
};
