// CIO: the game's output helper. Every game message goes through its four
// printers ("Warning: ", "Test: ", "Info: ", "Error: " around the message);
// it also reads numbered script arrays with a cached size and a random pick,
// splits texts, reads colours from script variables and makes texts safe
// as file names.
//
// Contract: the printers are static and keep no state; a message is cut at
// 4,095 characters and never used as a format itself. CIO::error also raises
// a Fatal assertion (whose answer follows the headless setting when no one
// can answer) and returns; CIO::dataError, for what a file holds, does not. The caches, the buffered log and
// the palette belong to the one instance, which the game singleton owns; get() is null outside its life. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/util/str.h"
#include "math/mColor.h"

/// The logger's shared-memory views: a view with the handle kept beside it,
/// and further views, each with its own handle (on Linux a handle is a file
/// descriptor and a view a mapping of it). It starts with none and owns what
/// it is given: going, it closes the kept handle and unmaps every view,
/// closing its handle. The game singleton holds the logger's; nothing in the
/// game maps one yet.
class CIOSharedViews
{
public:
    struct View
    {
        void* address = nullptr;
        std::size_t size = 0;
        int handle = -1;
    };

    CIOSharedViews() = default;
    ~CIOSharedViews();
    CIOSharedViews(const CIOSharedViews&) = delete;
    CIOSharedViews& operator=(const CIOSharedViews&) = delete;

    /// Takes over a mapping and its handle: the first given becomes the view
    /// with the handle kept beside it, later ones further views.
    void adopt(const View& view);
    bool isEmpty() const { return !mView.address && mHandle < 0 && mFurther.empty(); }
    /// The view and the further ones.
    std::size_t getViewCount() const { return (mView.address ? 1 : 0) + mFurther.size(); }

private:
    View mView;
    int mHandle = -1;
    std::vector<View> mFurther;
};

class CIO
{
public:
    /// The source file and line the fatal assertion of error names.
    static constexpr const char* ErrorFile = "source/krn_common/gameio";
    static constexpr std::int32_t ErrorLine = 100;
    /// Entries a script array may have at most.
    static constexpr std::int32_t MaxScriptArraySize = 1000;

    struct LogLine
    {
        std::int32_t channel = 0;
        String text;
    };

    CIO();
    ~CIO();
    CIO(const CIO&) = delete;
    CIO& operator=(const CIO&) = delete;

    /// The one instance, or null.
    static CIO* get() { return smInstance; }

    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void test(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// The "Error: " line alone, for bad data read from outside (a damaged
    /// file): that breaks no invariant of the program, so nothing is raised.
    static void dataError(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /// Consecutive non-empty entries prefix0, prefix1 ... (at most 1,000),
    /// counted once per prefix and then cached.
    std::int32_t getScriptArraySize(const char* prefix);
    static String getScriptArrayEntry(const char* prefix, std::int32_t index);
    /// An entry dealt from a deck kept per prefix (built with the first
    /// count); entry 0 when count is below 2.
    String getRandomScriptArrayEntry(const char* prefix, std::int32_t count);

    /// The pieces between the separators; a last empty piece is left out.
    static std::vector<String> splitString(const char* text, const char* separator);
    /// The variable's "r g b" as an opaque colour; black with a warning
    /// when it is not exactly three pieces.
    static ColorI loadColor3i(const char* variableName);
    /// Replaces characters and whole reserved device names that cannot
    /// form a file name.
    static void makeValidFileName(String& name);
    /// The last '.' of text, or null.
    static const char* findLastDot(const char* text);

    const std::vector<LogLine>& getBufferedLog() const { return mBufferedLog; }
    void clearBufferedLog() { mBufferedLog.clear(); }
    /// Prints every buffered line of the channel as a normal console line.
    void printBufferedLog(std::int32_t channel) const;

    const ColorI& getDebugColor(std::uint32_t index) const { return mDebugColors[index < 6 ? index : 0]; }

private:
    std::vector<LogLine> mBufferedLog;
    std::map<std::string, std::int32_t> mScriptArraySizes;
    ColorI mDebugColors[6];

    static CIO* smInstance;
};
