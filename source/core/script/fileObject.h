// FileObject: the scripts' plain text-file tool. Opened for reading it loads
// the whole file once and hands it out line by line; opened for writing or
// appending it writes lines and object definitions through a FileStream.
//
// Contract: at most one of the loaded text and the write stream exists; every
// open first does what close does. readLine ends each line in place and
// returns a pointer into the loaded text, valid until the next open or close.
// Writes without a write stream do nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simObject.h"

class FileStream;

class FileObject : public SimObject
{
public:
    static ConcreteClassRep<FileObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    FileObject();
    ~FileObject() override;

    /// Loads the whole file with one read. False (Idle) for a missing file,
    /// a directory, an empty file, a short read or a file too big to hold.
    [[nodiscard]] bool openForRead(const char* fileName);
    /// Creates or empties the file.
    [[nodiscard]] bool openForWrite(const char* fileName);
    /// Keeps the content; writing starts at its end.
    [[nodiscard]] bool openForAppend(const char* fileName);
    void close();

    /// True when the read position is at the loaded size (so also when
    /// nothing is loaded).
    bool isEOF() const { return mReadPosition == mLoadedSize; }
    /// The next line, ended at CR, LF or CR LF; the empty text at the end.
    const char* readLine();
    /// The line at the read position, at most 511 characters, in the shared
    /// result buffer; the read position does not move.
    const char* peekLine();
    /// The text, then CR LF.
    void writeLine(const char* text);
    /// Writes out what is buffered; false when the file is not open for
    /// writing or any write since the open failed.
    [[nodiscard]] bool flushWrites();
    /// prepend (CR LF when empty), then the object's text definition.
    void writeObject(SimObject* object, const char* prepend);

    /// The loaded bytes (null when nothing is loaded) and their count.
    const char* getLoadedText() const { return mLoadedText.get(); }
    std::uint32_t getLoadedSize() const { return mLoadedSize; }

private:
    bool openWriteStream(const char* fileName, bool append);

    std::unique_ptr<char[]> mLoadedText;
    std::uint32_t mLoadedSize = 0;
    std::uint32_t mReadPosition = 0;
    std::unique_ptr<FileStream> mWriteStream;
};
