// Named per-frame measurements (sample keys) logged every nth frame through
// an exchangeable backend; the CSV backend writes one row per sampled frame.
//
// Contract: keys are switched on and off by name pattern only while not
// sampling; keys enabled when sampling begins are the log's columns. Failures
// are console lines and leave sampling off. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/stream/fileStream.h"

class ISamplerBackend
{
public:
    virtual ~ISamplerBackend() = default;
    /// False (with an error line) when the location cannot be written.
    virtual bool init(const char* location) = 0;
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    virtual void sample(std::uint32_t key, const char* value) = 0;
    virtual void sample(std::uint32_t key, float value) = 0;
    virtual void sample(std::uint32_t key, std::uint32_t value) = 0;
    virtual void sample(std::uint32_t key, bool value) = 0;
};

/// Comma-separated rows, LF line ends; a frame's last sample of a key wins
/// and a key without a sample leaves its column empty. Texts are quoted with
/// inner quotes doubled, so commas, quotes and line breaks stay in one cell.
class CSVSamplerBackend : public ISamplerBackend
{
public:
    bool init(const char* location) override;
    void beginFrame() override {}
    void endFrame() override;
    void sample(std::uint32_t key, const char* value) override;
    void sample(std::uint32_t key, float value) override;
    void sample(std::uint32_t key, std::uint32_t value) override;
    void sample(std::uint32_t key, bool value) override;

private:
    struct Record
    {
        std::uint32_t key;
        bool isSet = false;
        std::variant<bool, std::int32_t, float, std::string> value;
    };
    Record* findRecord(std::uint32_t key);

    FileStream mStream;
    std::vector<Record> mRecords;
};

namespace Sampler
{
/// Binds "$Sampler::frequency" (start-up).
void init();
/// Stops sampling, destroys the backend and forgets every key (shutdown).
void destroy();

/// Bracket every frame.
void beginFrame();
void endFrame();

/// The key's id (its index plus 1), appending a disabled key when new.
std::uint32_t registerKey(const char* name);
/// Handed to the backend only inside a sampled frame; unknown keys are ignored.
void sample(std::uint32_t key, const char* value);
void sample(std::uint32_t key, float value);
void sample(std::uint32_t key, std::uint32_t value);
void sample(std::uint32_t key, bool value);

/// An earlier sampling stops first; an unknown backend name is an error.
void beginSampling(const char* location, const char* backend);
void stopSampling();
bool isSampling();
/// Pattern matching ignores case; "*" stands for the rest of one name segment.
void enableKeys(const char* pattern, bool state);
bool patternMatches(const char* pattern, const char* name);
} // namespace Sampler
