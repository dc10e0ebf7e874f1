// Script access to streams. A StreamObject wraps a stream owned by the engine
// object that supplied it (a zip member stream, a FileStreamObject's file);
// a FileStreamObject owns a FileStream and opens files by name and mode.
//
// Contract: every method first checks for a stream and then forwards to the
// Stream operation of the same name; without a stream reads give the empty
// text, 0 or false and writes do nothing. A bare StreamObject made by a
// script has no stream and is refused at registration. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/stream/fileStream.h"

class StreamObject : public SimObject
{
public:
    static ConcreteClassRep<StreamObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    StreamObject() = default;
    /// Wraps stream, which stays its supplier's.
    explicit StreamObject(Stream* stream) : mStream(stream) {}
    ~StreamObject() override = default;

    /// Refused (with an error line) without a stream.
    bool onAdd() override;

    Stream* getStream() const { return mStream; }
    void setStream(Stream* stream) { mStream = stream; }

    /// The status by name; the empty text without a stream.
    const char* getStatus() const;
    /// True without a stream or at the end of the stream.
    bool isEOS() const;
    std::int32_t getPosition() const;
    bool setPosition(std::int32_t position);
    std::int32_t getStreamSize();

    /// At most 255 characters into the shared result buffer.
    const char* readLine();
    void writeLine(const char* line);
    /// The interned text (case-sensitively when asked).
    const char* readSTString(bool caseSensitive);
    /// One length byte, then the characters, into the shared result buffer.
    const char* readString();
    /// A 32-bit length, then the characters. The empty text for a negative
    /// maxLength, a stored length above maxLength or a short read; the buffer
    /// never exceeds what is left in the stream.
    const char* readLongString(std::int32_t maxLength);
    /// Nothing for a negative maxLength.
    void writeLongString(std::int32_t maxLength, const char* text);
    /// maxLength is clamped to 0-255, the range one length byte can count.
    void writeString(const char* text, std::int32_t maxLength);
    /// The rest of other's stream from its position; false when either side
    /// has no stream or other is not a StreamObject.
    bool copyFrom(SimObject* other);

protected:
    Stream* mStream = nullptr;
};

class FileStreamObject : public StreamObject
{
public:
    static ConcreteClassRep<FileStreamObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { StreamObject::registerFields(); }

    FileStreamObject() = default;
    /// Closes the file, flushing what was written.
    ~FileStreamObject() override;

    /// Registers with or without a file.
    bool onAdd() override { return SimObject::onAdd(); }

    /// openMode: Read, Write, ReadWrite or WriteAppend in any case. A bad mode
    /// leaves everything as it was; otherwise the open file is closed first.
    bool open(const char* fileName, const char* openMode);
    void close();

private:
    FileStream mFileStream;
};
