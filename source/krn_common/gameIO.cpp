// The game's output helper: printers, script arrays, text services and its
// three script functions.
#include "krn_common/gameIO.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/strings/stringFunctions.h"
#include "krn_common/randomSystem.h"
#include "platform/platformAssert.h"
#include "platform/platformFont.h"

// Set by the constructor and cleared by the destructor, so it is null before the helper exists and
// after it is gone; users must check for that.
CIO* CIO::smInstance = nullptr;

// Releases the descriptors and mappings taken over by adopt. A mapping outlives the closing of its
// descriptor, so either may go first.
CIOSharedViews::~CIOSharedViews()
{
    if (mHandle >= 0)
        ::close(mHandle);
    if (mView.address)
        ::munmap(mView.address, mView.size);
    for (const View& view : mFurther)
    {
        if (view.address)
            ::munmap(view.address, view.size);
        if (view.handle >= 0)
            ::close(view.handle);
    }
}

// Takes over the view's descriptor and mapping, which the destructor then releases. The first view
// goes to the main slot and later ones to the further list.
void CIOSharedViews::adopt(const View& view)
{
    if (!mView.address && mHandle < 0)
    {
        mView = view;
        mHandle = view.handle;
        // The descriptor now belongs to mHandle alone. Clearing the copy in the view keeps a
        // single owner, so it is not closed twice.
        mView.handle = -1;
        return;
    }
    mFurther.push_back(view);
}

namespace
{
constexpr std::size_t kMessageSize = 4096;

/// Prints the caller's message, cut to 4,095 characters, inside the level's
/// wrapper; the message is never a format itself.
void printWrapped(void (*print)(const char*, ...), const char* wrapper, const char* format, std::va_list args,
                  String* messageOut = nullptr)
{
    char message[kMessageSize];
    (void)formatToBufferV(message, sizeof(message), format, args);
    print(wrapper, message);
    // The caller gets the cut message without the wrapper's prefix.
    if (messageOut)
        *messageOut = String(message);
}
} // namespace

CIO::CIO()
    : mDebugColors{ColorI(0, 0, 111, 255),     ColorI(0, 100, 135, 255),   ColorI(0, 0, 0, 255),
                   ColorI(255, 255, 255, 255), ColorI(200, 200, 200, 255), ColorI(255, 0, 0, 255)}
{
    smInstance = this;
}

CIO::~CIO()
{
    // If a newer helper has taken the place, destroying an older one must not clear it.
    if (smInstance == this)
        smInstance = nullptr;
}

// ---------------------------------------------------------------------------
// Printers

void CIO::warning(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    printWrapped(&Con::warnLine, "Warning: %s", format, args);
    va_end(args);
}

void CIO::test(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    printWrapped(&Con::printLine, "Test: %s", format, args);
    va_end(args);
}

void CIO::info(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    printWrapped(&Con::printLine, "Info: %s", format, args);
    va_end(args);
}

// Prints the line and then passes the unprefixed message to the platform's assert reporter. Use
// dataError where the printed line alone is wanted.
void CIO::error(const char* format, ...)
{
    String message;
    std::va_list args;
    va_start(args, format);
    printWrapped(&Con::errorLine, "Error: %s", format, args, &message);
    va_end(args);
    // The reporter's answer (break into a debugger or not) is not used; the
    // caller goes on and handles the failed case itself.
    (void)platformAssert(PlatformAssert::Fatal, ErrorFile, ErrorLine, message.c_str());
}

void CIO::dataError(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    printWrapped(&Con::errorLine, "Error: %s", format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Script arrays

String CIO::getScriptArrayEntry(const char* prefix, std::int32_t index)
{
    // The entry is read by running a small script: prefix "$Name" and index 2 give "return
    // $Name2;". A missing text comes back as an empty string, which getScriptArraySize takes as
    // the end of the array.
    ScriptValueRef result = Con::evaluateFormatted("return %s%d;", prefix, index);
    const char* text = result.getText();
    return String(text ? text : "");
}

// Counts entries from index 0 up to the first empty one, so a gap ends the array: with 0, 1 and 3
// filled the size is 2. The count is kept per prefix, zero included, because each entry counted
// costs a script run; later calls return the kept number.
std::int32_t CIO::getScriptArraySize(const char* prefix)
{
    const std::string key = prefix ? prefix : "";
    if (const auto cached = mScriptArraySizes.find(key); cached != mScriptArraySizes.end())
        return cached->second;
    std::int32_t count = 0;
    while (count < MaxScriptArraySize && !getScriptArrayEntry(key.c_str(), count).isEmpty())
        ++count;
    mScriptArraySizes[key] = count;
    return count;
}

// Draws an entry through a random deck named after the prefix. With fewer than two entries, or
// without a random system, it takes entry 0.
String CIO::getRandomScriptArrayEntry(const char* prefix, std::int32_t count)
{
    std::int32_t index = 0;
    CRandomSystem* random = CRandomSystem::get();
    if (count >= 2 && random)
    {
        const String name(prefix ? prefix : "");
        // The deck is made on the first draw and found by name afterwards, so draws continue from
        // the same deck. The count matters only when it is made: a count of 4 gives the bounds 0
        // and 3.
        if (!random->hasRNG(name))
        {
            RandomDeckParams params;
            params.enumerateRange = true;
            params.subrangeCount = 1;
            params.maxRepeats = 0;
            RandomDeck deck(0.0f, static_cast<float>(count - 1), static_cast<float>(count), DeckInt, &params);
            random->addRNG(name, deck);
        }
        index = random->getInt(name, false);
    }
    return getScriptArrayEntry(prefix ? prefix : "", index);
}

// ---------------------------------------------------------------------------
// Text services

std::vector<String> CIO::splitString(const char* text, const char* separator)
{
    std::vector<String> pieces;
    // An empty separator would match everywhere without moving forward, so the text is returned as
    // one piece instead. Null or empty text gives no pieces.
    if (!text || !separator || !*separator)
    {
        if (text && *text)
            pieces.emplace_back(text);
        return pieces;
    }
    // The text's length is taken once: a search from each piece's start
    // through strstr would measure the rest of the text again every time.
    const std::string_view all(text);
    const std::string_view sep(separator);
    std::size_t at = 0;
    for (std::size_t found = all.find(sep); found != std::string_view::npos; found = all.find(sep, at))
    {
        pieces.emplace_back(String(all.data() + at, static_cast<std::uint32_t>(found - at)));
        at = found + sep.size();
    }
    // The last piece runs to the text's terminator, so it needs no length, unlike the pieces
    // before it.
    if (at < all.size())
        pieces.emplace_back(all.data() + at);
    return pieces;
}

// Reads an opaque colour from an object field path or, if that gives no text, from a script
// variable of the same name.
ColorI CIO::loadColor3i(const char* variableName)
{
    const char* fieldText = Con::getObjectFieldPathText(variableName ? variableName : "");
    const char* text = fieldText ? fieldText : Con::getVariableText(variableName ? variableName : "");
    const std::vector<String> pieces = splitString(text ? text : "", " ");
    // Exactly three pieces are required. "255 0 0" is accepted, but a double space between numbers
    // adds an empty piece, and the result is then a warning and opaque black.
    if (pieces.size() != 3)
    {
        warning("%s - wrong color format.", "CIO::loadColor3i");
        return ColorI(0, 0, 0, 255);
    }
    // Values outside 0..255 keep their low 8 bits.
    auto channel = [](const String& piece)
    { return static_cast<std::uint8_t>(std::strtol(piece.c_str(), nullptr, 10)); };
    return ColorI(channel(pieces[0]), channel(pieces[1]), channel(pieces[2]), 255);
}

// Rewrites the name in place: forbidden characters become underscores, then reserved device names
// and names made only of dots get "save" added. "a:b" becomes "a_b", "con" becomes "consave" and
// ".." becomes "..save". An empty name stays empty.
void CIO::makeValidFileName(String& name)
{
    if (name.isEmpty())
        return;
    std::string text = name.c_str();
    // strchr would also match a zero character, but the string was built from a C string and holds
    // none.
    for (char& c : text)
        if (std::strchr("/\\:*?\"<>|", c))
            c = '_';
    static const char* const kReserved[] = {"CON",  "PRN",  "AUX",  "CLOCK$", "NUL",  "COM0", "COM1",
                                            "COM2", "COM3", "COM4", "COM5",   "COM6", "COM7", "COM8",
                                            "COM9", "LPT0", "LPT1", "LPT2",   "LPT3", "LPT4", "LPT5",
                                            "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const char* reserved : kReserved)
        if (strcasecmp(text.c_str(), reserved) == 0)
        {
            text += "save";
            break;
        }
    if (text.find_first_not_of('.') == std::string::npos)
        text += "save";
    name = String(text.c_str());
}

// The result points into the caller's text, at the dot itself, and lasts only as long as that
// text: "a.b.c" gives ".c". Null means no dot or no text.
const char* CIO::findLastDot(const char* text)
{
    return text ? std::strrchr(text, '.') : nullptr;
}

// Prints one channel's lines in the order they are stored. Each goes in as an argument, so percent
// signs in it are printed as they are.
void CIO::printBufferedLog(std::int32_t channel) const
{
    for (const LogLine& line : mBufferedLog)
        if (line.channel == channel)
            Con::printLine("%s", line.text.c_str());
}

// ---------------------------------------------------------------------------
// Script functions

ConsoleFunction(printBufferedLog, void, 2, 2, "")
{
    // argv[0] is the function's own name, so the channel is argv[1]. Without a helper nothing is
    // printed.
    if (const CIO* io = CIO::get())
        io->printBufferedLog(static_cast<std::int32_t>(argv[1].getInt()));
}

ConsoleFunction(setDiceSeed, void, 2, 2,
                "(int seed) Deals the game's dice from the seed: the same seed and the same moves give the "
                "same rolls.")
{
    CRandomSystem* random = CRandomSystem::get();
    if (!random)
    {
        Con::errorLine("setDiceSeed - the game's dice are not set up");
        return;
    }
    // Read as an unsigned decimal so that seeds up to 4294967295 fit. Text that does not start
    // with a number gives seed 0.
    random->setSeed(static_cast<std::uint32_t>(std::strtoul(argv[1].getText(), nullptr, 10)));
}

ConsoleFunction(clearBufferedLog, void, 1, 1, "")
{
    if (CIO* io = CIO::get())
        io->clearBufferedLog();
}

ConsoleFunction(addGameFont, bool, 2, 2, "")
{
    // The script gets true only for a positive result from the font call.
    return PlatformFont::addFontFile(argv[1].getText()) > 0;
}
