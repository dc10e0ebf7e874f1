// The console log's file: plain native file writes for the one file the
// console output path keeps, "console.log".
//
// Contract: failures are reported through isOpen() only; a failed open or
// write loses the text silently, as the log requires. Not locked: callers
// serialise access.
#pragma once

#include <cstddef>

class ConsoleLogFile
{
public:
    enum class Access
    {
        ReadWriteKeep, ///< create when missing, keep what the file holds
        WriteTruncate, ///< create when missing, empty it
    };

    ConsoleLogFile() = default;
    ~ConsoleLogFile();
    ConsoleLogFile(const ConsoleLogFile&) = delete;
    ConsoleLogFile& operator=(const ConsoleLogFile&) = delete;

    /// Closes a file already open first. False when the file cannot be opened.
    bool open(const char* path, Access access);
    bool isOpen() const { return mFd >= 0; }
    /// Moves the write position to the end of the file.
    void seekToEnd();
    /// Writes count bytes at the current position; false on failure or when
    /// no file is open.
    bool write(const void* bytes, std::size_t count);
    void close();

private:
    int mFd = -1;
};
