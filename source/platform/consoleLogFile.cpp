// POSIX backend of the console log's file.
#include "platform/consoleLogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Wraps one POSIX file descriptor, with -1 for no file; opening and destruction both go through
// close, so the object holds at most one descriptor.
ConsoleLogFile::~ConsoleLogFile()
{
    close();
}

bool ConsoleLogFile::open(const char* path, Access access)
{
    close();
    if (path == nullptr || path[0] == '\0')
        return false;
    int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    if (access == Access::WriteTruncate)
        flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    // A signal can interrupt open, so EINTR repeats the call; another error ends the loop with a
    // negative descriptor.
    do
        mFd = ::open(path, flags, 0644);
    while (mFd < 0 && errno == EINTR);
    return mFd >= 0;
}

void ConsoleLogFile::seekToEnd()
{
    if (mFd >= 0)
        ::lseek(mFd, 0, SEEK_END);
}

bool ConsoleLogFile::write(const void* bytes, std::size_t count)
{
    if (mFd < 0)
        return false;
    const char* cursor = static_cast<const char*>(bytes);
    // The system may take fewer bytes than asked: when 60 of 100 are taken, the next round writes
    // the other 40.
    while (count > 0)
    {
        const ssize_t written = ::write(mFd, cursor, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        cursor += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

void ConsoleLogFile::close()
{
    if (mFd >= 0)
    {
        ::close(mFd);
        // Forgetting the number keeps a second close from hitting a descriptor the system has
        // since reused.
        mFd = -1;
    }
}
