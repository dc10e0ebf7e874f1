#include "platform/platformCrashReport.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);
constexpr std::size_t kPathBytes = 1024;
// Enough for the handler's own frames after a stack overflow.
constexpr std::size_t kAltStackBytes = 64 * 1024;

struct CrashReporterState
{
    bool installed = false;
    volatile sig_atomic_t screenshots = 0;
    char userFolder[kPathBytes] = {};
    struct sigaction previous[kSignalCount] = {};
    stack_t previousStack = {};
    alignas(16) char altStack[kAltStackBytes] = {};
};

CrashReporterState gCrashReporter;

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);

struct QuitSignalState
{
    bool installed = false;
    struct sigaction previous[kQuitSignalCount] = {};
    volatile sig_atomic_t received = 0;
    volatile sig_atomic_t taken = 0;
};

QuitSignalState gQuitSignals;

struct SavedTerminalState
{
    volatile sig_atomic_t saved = 0;
    int fd = -1;
    termios settings = {};
};

SavedTerminalState gSavedTerminal;

/// Async-signal-safe: tcsetattr is on the list.
void restoreSavedTerminal()
{
    if (gSavedTerminal.saved)
        ::tcsetattr(gSavedTerminal.fd, TCSANOW, &gSavedTerminal.settings);
}

/// Appends text to buffer (capacity kPathBytes); false when it does not fit.
bool appendText(char* buffer, std::size_t& length, const char* text)
{
    const std::size_t extra = std::strlen(text);
    if (length + extra + 1 > kPathBytes)
        return false;
    std::memcpy(buffer + length, text, extra);
    length += extra;
    buffer[length] = '\0';
    return true;
}

/// Decimal digits of value into out (at least 21 bytes).
void formatUnsigned(unsigned long value, char* out)
{
    char digits[21];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 20);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

/// "0x" and the hexadecimal digits of value into out (at least 19 bytes).
void formatHex(std::uintptr_t value, char* out)
{
    char digits[16];
    int count = 0;
    do
    {
        digits[count++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value != 0 && count < 16);
    out[0] = '0';
    out[1] = 'x';
    for (int i = 0; i < count; ++i)
        out[2 + i] = digits[count - 1 - i];
    out[2 + count] = '\0';
}

void writeText(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void copyFile(const char* from, const char* to)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0)
    {
        char block[4096];
        ssize_t count = 0;
        while ((count = ::read(in, block, sizeof(block))) > 0)
        {
            const char* at = block;
            while (count > 0)
            {
                const ssize_t written = ::write(out, at, static_cast<std::size_t>(count));
                if (written <= 0)
                {
                    count = 0;
                    break;
                }
                at += written;
                count -= written;
            }
        }
        ::close(out);
    }
    ::close(in);
}

const char* signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

// The program exports none of its own names (the loader would bind and
// the start-up page in tens of thousands of them), so a frame of its code
// has no name the loader knows: the report reads it from the program's own
// symbol table, mapped from its file only when a crash report is written.
struct ProgramCode
{
    /// What the program's addresses are offset by from its file's (its load bias).
    std::uintptr_t bias = 0;
    bool known = false;
};

ProgramCode gProgramCode;

/// The program's load bias, from its program headers in the auxiliary vector.
ProgramCode findProgramCode()
{
    ProgramCode code;
    const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(::getauxval(AT_PHDR));
    const unsigned long count = ::getauxval(AT_PHNUM);
    for (unsigned long i = 0; headers && i < count; ++i)
    {
        if (headers[i].p_type == PT_PHDR)
        {
            code.bias = reinterpret_cast<std::uintptr_t>(headers) - headers[i].p_vaddr;
            code.known = true;
        }
    }
    return code;
}

/// The program's own symbol table, mapped from its file for one report.
class ProgramSymbols
{
public:
    ProgramSymbols()
    {
        const int file = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return;
        struct stat info = {};
        if (::fstat(file, &info) == 0 && info.st_size > static_cast<off_t>(sizeof(ElfW(Ehdr))))
        {
            void* image = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, file, 0);
            if (image != MAP_FAILED)
            {
                mImage = static_cast<const unsigned char*>(image);
                mSize = static_cast<std::size_t>(info.st_size);
            }
        }
        ::close(file);
        if (mImage)
            findTable();
    }
    ~ProgramSymbols()
    {
        if (mImage)
            ::munmap(const_cast<unsigned char*>(mImage), mSize);
    }
    ProgramSymbols(const ProgramSymbols&) = delete;
    ProgramSymbols& operator=(const ProgramSymbols&) = delete;

    /// The name of the function of the program's file holding fileAddress
    /// and fileAddress's offset into it; null when the table names none.
    const char* nameOf(std::uintptr_t fileAddress, std::uintptr_t& offset) const
    {
        const char* best = nullptr;
        std::uintptr_t bestStart = 0;
        for (std::size_t i = 0; i < mSymbolCount; ++i)
        {
            const ElfW(Sym)& symbol = mSymbols[i];
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
                symbol.st_name >= mNamesSize)
                continue;
            const std::uintptr_t start = symbol.st_value;
            const std::uintptr_t size = symbol.st_size ? symbol.st_size : 1;
            if (fileAddress < start || fileAddress - start >= size || (best && start < bestStart))
                continue;
            // A name must end inside the table.
            if (!std::memchr(mNames + symbol.st_name, '\0', mNamesSize - symbol.st_name))
                continue;
            best = mNames + symbol.st_name;
            bestStart = start;
        }
        offset = fileAddress - bestStart;
        return best;
    }

private:
    void findTable()
    {
        ElfW(Ehdr) header;
        std::memcpy(&header, mImage, sizeof(header));
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
            header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shoff >= mSize ||
            header.e_shnum > (mSize - header.e_shoff) / sizeof(ElfW(Shdr)))
            return;
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(mImage + header.e_shoff);
        for (unsigned i = 0; i < header.e_shnum; ++i)
        {
            const ElfW(Shdr)& table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header.e_shnum)
                continue;
            const ElfW(Shdr)& names = sections[table.sh_link];
            if (table.sh_offset > mSize || table.sh_size > mSize - table.sh_offset ||
                names.sh_offset > mSize || names.sh_size > mSize - names.sh_offset || names.sh_size == 0)
                return;
            mSymbols = reinterpret_cast<const ElfW(Sym)*>(mImage + table.sh_offset);
            mSymbolCount = table.sh_size / sizeof(ElfW(Sym));
            mNames = reinterpret_cast<const char*>(mImage + names.sh_offset);
            mNamesSize = names.sh_size;
            return;
        }
    }

    const unsigned char* mImage = nullptr;
    std::size_t mSize = 0;
    const ElfW(Sym)* mSymbols = nullptr;
    std::size_t mSymbolCount = 0;
    const char* mNames = nullptr;
    std::size_t mNamesSize = 0;
};

/// The backtrace's lines as the C library writes them
/// ("file(name+0x1f)[0x...]"), with the program's own frames named from its
/// symbol table.
void writeBacktrace(int report, void* const* frames, int frameCount)
{
    const ProgramSymbols symbols;
    // The program's file is the object its program headers lie in.
    Dl_info program = {};
    const bool programFound =
        gProgramCode.known && ::dladdr(reinterpret_cast<void*>(::getauxval(AT_PHDR)), &program);
    for (int i = 0; i < frameCount; ++i)
    {
        Dl_info info = {};
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        std::uintptr_t offset = 0;
        const char* name = nullptr;
        if (programFound && ::dladdr(frames[i], &info) && !info.dli_sname && info.dli_fname &&
            info.dli_fbase == program.dli_fbase && address >= gProgramCode.bias)
            name = symbols.nameOf(address - gProgramCode.bias, offset);
        if (!name)
        {
            ::backtrace_symbols_fd(&frames[i], 1, report);
            continue;
        }
        char number[24];
        writeText(report, info.dli_fname);
        writeText(report, "(");
        writeText(report, name);
        writeText(report, "+");
        formatHex(offset, number);
        writeText(report, number);
        writeText(report, ")[");
        formatHex(address, number);
        writeText(report, number);
        writeText(report, "]\n");
    }
}

/// Has the program's own file, started as the picture's helper, write the
/// window of this process into the report folder, and waits for it, ten
/// seconds at most (the helper starts the whole program's file first).
/// Only calls a signal handler may make: the fork is the system call itself
/// (the C library's fork runs its handlers and takes locks a crash may
/// hold), the child does nothing but exec, and the waits are polls.
void takeScreenshot(const char* folder)
{
    if (!gCrashReporter.screenshots)
        return;
    char program[] = "/proc/self/exe";
    char option[32];
    std::size_t optionLength = 0;
    char process[21];
    formatUnsigned(static_cast<unsigned long>(::getpid()), process);
    char picture[kPathBytes];
    std::size_t length = 0;
    if (!appendText(option, optionLength, Platform::CrashScreenshotOption) ||
        !appendText(picture, length, folder) || !appendText(picture, length, "screenshot.jpg"))
        return;
    char* const arguments[] = {program, option, process, picture, nullptr};
    const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child < 0)
        return;
    if (child == 0)
    {
        ::execve(program, arguments, environ);
        ::_exit(127);
    }
    for (int poll = 0; poll < 1000; ++poll)
    {
        int status = 0;
        if (::waitpid(static_cast<pid_t>(child), &status, WNOHANG) != 0)
            return;
        const timespec pause = {0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(static_cast<pid_t>(child), SIGKILL);
    ::waitpid(static_cast<pid_t>(child), nullptr, 0);
}

void writeReport(int signal)
{
    char folder[kPathBytes];
    std::size_t length = 0;
    char stamp[64];
    char number[21];
    formatUnsigned(static_cast<unsigned long>(std::time(nullptr)), stamp);
    formatUnsigned(static_cast<unsigned long>(::getpid()), number);
    std::strcat(stamp, "-");
    std::strcat(stamp, number);

    if (!appendText(folder, length, gCrashReporter.userFolder) ||
        !appendText(folder, length, "crash_reports/"))
        return;
    ::mkdir(folder, 0755);
    if (!appendText(folder, length, stamp) || !appendText(folder, length, "/"))
        return;
    ::mkdir(folder, 0755);

    const char* attachments[] = {"console.log", "prefs.cs"};
    for (const char* name : attachments)
    {
        char from[kPathBytes];
        char to[kPathBytes];
        std::size_t fromLength = 0;
        std::size_t toLength = 0;
        if (appendText(from, fromLength, gCrashReporter.userFolder) && appendText(from, fromLength, name) &&
            appendText(to, toLength, folder) && appendText(to, toLength, name))
            copyFile(from, to);
    }

    char reportPath[kPathBytes];
    std::size_t reportLength = 0;
    if (!appendText(reportPath, reportLength, folder) || !appendText(reportPath, reportLength, "crash.txt"))
        return;
    const int report = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (report < 0)
        return;
    formatUnsigned(static_cast<unsigned long>(signal), number);
    writeText(report, "Signal ");
    writeText(report, number);
    writeText(report, " (");
    writeText(report, signalName(signal));
    writeText(report, ")\nBacktrace:\n");
    void* frames[64];
    const int frameCount = ::backtrace(frames, 64);
    writeBacktrace(report, frames, frameCount);
    ::close(report);
    // Last: the report is whole even when no picture comes.
    takeScreenshot(folder);
}

void onCrashSignal(int signal)
{
    // SA_RESETHAND put the default action back, so the raise below ends the
    // process once this handler returns; a fault re-raises by itself.
    restoreSavedTerminal();
    writeReport(signal);
    ::raise(signal);
}

void onQuitSignal(int signal)
{
    // The first one is read by the frame loop; a runaway script never gets
    // back there, so the next one ends the process as the signal would.
    if (gQuitSignals.received == 0)
    {
        gQuitSignals.received = 1;
        return;
    }
    restoreSavedTerminal();
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}
} // namespace

namespace Platform
{
bool installCrashReporter(const char* userFolder)
{
    if (gCrashReporter.installed)
        uninstallCrashReporter();
    if (!userFolder || std::strlen(userFolder) + 128 > kPathBytes)
        return false;
    std::strcpy(gCrashReporter.userFolder, userFolder);

    // The first backtrace loads the unwinder, which allocates: do it now,
    // not inside the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);
    gProgramCode = findProgramCode();

    stack_t stack = {};
    stack.ss_sp = gCrashReporter.altStack;
    stack.ss_size = sizeof(gCrashReporter.altStack);
    ::sigaltstack(&stack, &gCrashReporter.previousStack);

    struct sigaction action = {};
    action.sa_handler = &onCrashSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kCrashSignals[i], &action, &gCrashReporter.previous[i]);
    gCrashReporter.installed = true;
    return true;
}

void uninstallCrashReporter()
{
    if (!gCrashReporter.installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kCrashSignals[i], &gCrashReporter.previous[i], nullptr);
    ::sigaltstack(&gCrashReporter.previousStack, nullptr);
    gCrashReporter.installed = false;
}

bool isCrashReporterInstalled()
{
    return gCrashReporter.installed;
}

void enableCrashScreenshots(bool enable)
{
    gCrashReporter.screenshots = enable ? 1 : 0;
}

void installQuitSignals()
{
    if (gQuitSignals.installed)
        return;
    gQuitSignals.received = 0;
    gQuitSignals.taken = 0;
    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    // Interrupted waits resume, so a signal never shows up as a failed read.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kQuitSignalCount; ++i)
        ::sigaction(kQuitSignals[i], &action, &gQuitSignals.previous[i]);
    gQuitSignals.installed = true;
}

void uninstallQuitSignals()
{
    if (!gQuitSignals.installed)
        return;
    for (int i = 0; i < kQuitSignalCount; ++i)
        ::sigaction(kQuitSignals[i], &gQuitSignals.previous[i], nullptr);
    gQuitSignals.installed = false;
}

bool takeQuitRequest()
{
    if (!gQuitSignals.received || gQuitSignals.taken)
        return false;
    gQuitSignals.taken = 1;
    return true;
}

void saveTerminalForSignals(int fd, const termios& settings)
{
    gSavedTerminal.saved = 0;
    gSavedTerminal.fd = fd;
    gSavedTerminal.settings = settings;
    gSavedTerminal.saved = 1;
}

void forgetTerminalForSignals()
{
    gSavedTerminal.saved = 0;
}
} // namespace Platform
