// The sampler's key table and frame counting, the CSV backend and the
// script functions.
#include "util/sampler.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/volume.h"

namespace
{
// Collects named values during a frame and writes them as CSV rows. Keys are registered and
// enabled first; beginSampling then creates the backend, whose init fixes the columns from the
// enabled keys. Between beginFrame and endFrame the sample calls go through forward to the
// backend, which holds one value per column until endFrame writes the row, and this happens only
// in frames that the frequency selects. The functions share one SamplerState and take no lock.
struct SampleKey
{
    bool enabled = false;
    std::string name;
};

struct SamplerState
{
    std::vector<SampleKey> keys;
    std::unique_ptr<ISamplerBackend> backend;
    bool isSampling = false;
    std::int32_t frameCounter = 0;
    std::int32_t frequency = 1;
    bool inSampledFrame = false;
};

SamplerState& samplerState()
{
    static SamplerState instance;
    return instance;
}

// With a frequency of 3 the counter passes 1 and 2 without effect, is due at 3, and endFrame sets
// it back to 0. Zero and negative frequencies count as 1.
bool isFrameDue(const SamplerState& sampler)
{
    // A frequency lowered below the count must not stop sampling for good.
    return sampler.frameCounter >= std::max(sampler.frequency, 1);
}

/// A CSV cell: texts always quoted; quotes inside are doubled.
std::string quoted(const std::string& text)
{
    std::string cell = "\"";
    for (char c : text)
    {
        // For example a"b becomes "a""b" once the outer quotes are added.
        if (c == '"')
            cell += '"';
        cell += c;
    }
    cell += '"';
    return cell;
}

/// A key name in the header, quoted only when it holds a separator.
std::string headerCell(const std::string& name)
{
    return name.find_first_of(",\"\r\n") == std::string::npos ? name : quoted(name);
}
} // namespace

// ---------------------------------------------------------------------------
// CSV backend

bool CSVSamplerBackend::init(const char* location)
{
    if (!location || !*location || !mStream.open(String(location), Quenor::FS::AccessMode::Write))
    {
        Con::errorLine("CSVSamplerBackend::init -- could not open '%s' for writing",
                       location ? location : "");
        return false;
    }
    Con::printLine("CSVSamplerBackend::init -- writing samples to '%s'", location);

    std::string header;
    const std::vector<SampleKey>& keys = samplerState().keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        if (!keys[i].enabled)
            continue;
        // Tests the records rather than i, because disabled keys ahead of the first enabled one
        // add no column.
        if (!mRecords.empty())
            header += ',';
        header += headerCell(keys[i].name);
        mRecords.push_back(Record{static_cast<std::uint32_t>(i + 1), false, false});
    }
    header += '\n';
    return mStream.write(static_cast<std::uint32_t>(header.size()), header.data());
}

// Null for a key that was disabled or not yet registered when init ran; the sample overloads then
// drop the value.
CSVSamplerBackend::Record* CSVSamplerBackend::findRecord(std::uint32_t key)
{
    for (Record& record : mRecords)
        if (record.key == key)
            return &record;
    return nullptr;
}

void CSVSamplerBackend::sample(std::uint32_t key, const char* value)
{
    if (Record* record = findRecord(key))
    {
        // Stored as a string of its own, so the caller's text need not outlive the call. A later
        // sample of the key in the same frame replaces it.
        record->value = std::string(value ? value : "");
        record->isSet = true;
    }
}

void CSVSamplerBackend::sample(std::uint32_t key, float value)
{
    if (Record* record = findRecord(key))
    {
        record->value = value;
        record->isSet = true;
    }
}

void CSVSamplerBackend::sample(std::uint32_t key, std::uint32_t value)
{
    if (Record* record = findRecord(key))
    {
        record->value = static_cast<std::int32_t>(value);
        record->isSet = true;
    }
}

void CSVSamplerBackend::sample(std::uint32_t key, bool value)
{
    if (Record* record = findRecord(key))
    {
        record->value = value;
        record->isSet = true;
    }
}

void CSVSamplerBackend::endFrame()
{
    std::string row;
    for (std::size_t i = 0; i < mRecords.size(); ++i)
    {
        Record& record = mRecords[i];
        if (i > 0)
            row += ',';
        // The separator is already written, so an unset key leaves an empty cell and later columns
        // stay aligned: three keys with only the second set to 5 give the row ,5, in the file.
        if (!record.isSet)
            continue;
        if (const bool* flag = std::get_if<bool>(&record.value))
            row += *flag ? "true" : "false";
        else if (const std::int32_t* number = std::get_if<std::int32_t>(&record.value))
            row += String::format("%d", *number).c_str();
        else if (const float* real = std::get_if<float>(&record.value))
            row += String::format("%f", static_cast<double>(*real)).c_str();
        else
            row += quoted(std::get<std::string>(record.value));
        // Cleared so that a key not sampled in the next written frame does not repeat this value.
        record.isSet = false;
        record.value = false;
    }
    row += '\n';
    (void)mStream.write(static_cast<std::uint32_t>(row.size()), row.data());
}

// ---------------------------------------------------------------------------
// Sampler

namespace Sampler
{
void init()
{
    samplerState().frequency = 1;
    // Scripts change the frequency through this address, so it can hold any integer; isFrameDue
    // raises low values to 1.
    Con::addVariable("$Sampler::frequency", TypeS32, &samplerState().frequency,
                     "Samples taken every nth frame.\n@ingroup Rendering");
}

// Also forgets the keys, so numbers handed out earlier no longer hold and names must be registered
// again.
void destroy()
{
    SamplerState& sampler = samplerState();
    sampler.backend.reset();
    sampler.isSampling = false;
    sampler.inSampledFrame = false;
    sampler.frameCounter = 0;
    sampler.keys.clear();
}

void beginFrame()
{
    SamplerState& sampler = samplerState();
    ++sampler.frameCounter;
    sampler.inSampledFrame = sampler.backend && isFrameDue(sampler);
    if (sampler.inSampledFrame)
        sampler.backend->beginFrame();
}

void endFrame()
{
    SamplerState& sampler = samplerState();
    if (sampler.backend && isFrameDue(sampler))
    {
        sampler.backend->endFrame();
        sampler.frameCounter = 0;
    }
    sampler.inSampledFrame = false;
}

// The same name, compared with case, gives the same number again. Numbers are the index plus 1, so
// 0 is never a key. New keys start disabled and need enableKeys before beginSampling to get a
// column.
std::uint32_t registerKey(const char* name)
{
    std::vector<SampleKey>& keys = samplerState().keys;
    const std::string text(name ? name : "");
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].name == text)
            return static_cast<std::uint32_t>(i + 1);
    keys.push_back(SampleKey{false, text});
    return static_cast<std::uint32_t>(keys.size());
}

// Keeps the value's type so that the matching backend overload is chosen, and drops values that
// arrive outside a sampled frame.
template <class T>
static void forward(std::uint32_t key, T value)
{
    SamplerState& sampler = samplerState();
    if (sampler.inSampledFrame && sampler.backend)
        sampler.backend->sample(key, value);
}

void sample(std::uint32_t key, const char* value)
{
    forward(key, value);
}
void sample(std::uint32_t key, float value)
{
    forward(key, value);
}
void sample(std::uint32_t key, std::uint32_t value)
{
    forward(key, value);
}
void sample(std::uint32_t key, bool value)
{
    forward(key, value);
}

void beginSampling(const char* location, const char* backendName)
{
    SamplerState& sampler = samplerState();
    // The running capture ends before the new backend name and location are checked, so a failed
    // call leaves no sampling active.
    if (sampler.isSampling)
        stopSampling();
    if (strcasecmp(backendName ? backendName : "", "CSV") != 0)
    {
        Con::errorLine("beginSampling -- No backend called '%s'", backendName ? backendName : "");
        return;
    }
    auto backend = std::make_unique<CSVSamplerBackend>();
    // The backend is installed only after init succeeds; otherwise the unique_ptr discards it and
    // the sampler stays off.
    if (!backend->init(location))
        return;
    sampler.backend = std::move(backend);
    sampler.isSampling = true;
    // A capture started in the middle of a frame is not due at that frame's endFrame, so the first
    // row covers a whole frame.
    sampler.frameCounter = 0;
}

void stopSampling()
{
    SamplerState& sampler = samplerState();
    if (!sampler.isSampling)
        return;
    sampler.backend.reset();
    sampler.isSampling = false;
    // Makes forward ignore samples for the rest of a frame that was already under way.
    sampler.inSampledFrame = false;
}

bool isSampling()
{
    return samplerState().isSampling;
}

bool patternMatches(const char* pattern, const char* name)
{
    const char* p = pattern ? pattern : "";
    const char* n = name ? name : "";
    while (*p)
    {
        // The name ran out first: gpu* still accepts gpu, but a star at the very start does not
        // accept an empty name.
        if (!*n)
            return *p == '*' && p != pattern;
        if (std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n)))
        {
            ++p;
            ++n;
        }
        else if (*p == '*')
        {
            while (*p == '*')
                ++p;
            while (*n && *n != '/')
                ++n;
        }
        else
            return false;
    }
    return true;
}

void enableKeys(const char* pattern, bool enable)
{
    SamplerState& sampler = samplerState();
    // The CSV columns were fixed in init, so a key enabled now would have none.
    if (sampler.isSampling)
    {
        Con::errorLine("Sampler::enableKeys -- cannot change key states while sampling");
        return;
    }
    for (SampleKey& key : sampler.keys)
    {
        if (!patternMatches(pattern, key.name.c_str()))
            continue;
        key.enabled = enable;
        Con::printLine("Sampler::enableKeys -- %s %s", enable ? "enabling" : "disabling", key.name.c_str());
    }
}
} // namespace Sampler

// ---------------------------------------------------------------------------
// Script functions

namespace
{
void scriptBeginSampling(const char* location, const char* backend)
{
    Sampler::beginSampling(location, backend);
}
void scriptStopSampling()
{
    Sampler::stopSampling();
}
void scriptEnableSamples(const char* pattern, bool state)
{
    Sampler::enableKeys(pattern, state);
}
} // namespace

ENGINE_SCRIPT_FUNCTION(
    beginSampling, scriptBeginSampling,
    "void beginSampling( const char* location, const char* backend = \"CSV\" )",
    "(location, [backend]) -@brief Takes a string informing the backend where to store "
    "sample data and optionally a name of the specific logging backend to use.  The default "
    "is the CSV backend. In most cases, the logging store will be a file name.\n@tsexample\n"
    "beginSampling( \"mysamples.csv\" );\n@endtsexample\n\n@ingroup Rendering",
    "CSV");
ENGINE_SCRIPT_FUNCTION0(stopSampling, scriptStopSampling, "void stopSampling()",
                        "()@brief Stops the rendering sampler\n\n@ingroup Rendering\n");
// The final true is the default for state, so a call with only a pattern switches the keys on.
ENGINE_SCRIPT_FUNCTION(enableSamples, scriptEnableSamples,
                       "void enableSamples( const char* pattern, bool state = true )",
                       "(pattern, [state]) -@brief Enable sampling for all keys that match the given name "
                       "pattern. Slashes are treated as separators.\n\n@ingroup Rendering",
                       true);
