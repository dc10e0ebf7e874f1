// The game's sounds, synthesised: short tones, noise bursts and sweeps as
// RIFF WAVE files (16-bit mono PCM) for the sound profiles to name.
#include <cmath>

#include "contentParts.h"
#include "core/stream/memStream.h"
#include "pictureDrawing.h"

namespace contentgen
{
namespace
{
constexpr std::uint32_t kSampleRate = 22050;
constexpr float kPi = 3.14159265358979f;

const char* const kWaves[] = {"tone", "noise", "sweep", "thud"};

/// One sample in -1..1 at time t (seconds) of a sound lasting length.
float waveSample(const std::string& wave, float frequency, float t, float length, Noise& noise)
{
    // Every sound fades in over 5 ms and out to its end, so none clicks.
    const float envelope = std::fmin(1.0f, t / 0.005f) * (1.0f - t / length);
    if (wave == "tone")
        return envelope * std::sin(2.0f * kPi * frequency * t);
    if (wave == "noise")
        return envelope * envelope * (noise.next() * 2.0f - 1.0f);
    if (wave == "sweep")
        return envelope * std::sin(2.0f * kPi * frequency * t * (1.0f + t / length));
    // A falling low tone with a little grit: footsteps, blows and doors.
    return envelope * envelope * envelope *
           (0.8f * std::sin(2.0f * kPi * frequency * t * (1.0f - 0.5f * t / length)) +
            0.2f * (noise.next() * 2.0f - 1.0f));
}
} // namespace

std::vector<Column> soundColumns()
{
    return {
        textColumn("path", 200, false),
        textColumn("wave", 16, false),
        rangeColumn("frequency", 20, 10000, true, "440"),
        rangeColumn("milliseconds", 10, 5000, false),
        rangeColumn("volume", 1, 100, true, "70"),
    };
}

void checkSounds(const Recipes& recipes, RecipeErrors& errors)
{
    for (const RecipeRow& row : recipes.sounds.rows)
    {
        bool known = false;
        for (const char* wave : kWaves)
            known = known || row.text("wave") == wave;
        if (!known)
            errors.report(recipes.sounds.file, row.line, "unknown wave \"" + row.text("wave") + "\"");
        const std::string& path = row.text("path");
        if (!isGameFileName(path, ".wav"))
            errors.report(recipes.sounds.file, row.line,
                          "path \"" + path + "\" is not a .wav inside the game");
    }
}

void makeSounds(const Recipes& recipes, ContentOutput& out)
{
    std::uint32_t seed = 101;
    for (const RecipeRow& row : recipes.sounds.rows)
    {
        Noise noise(seed++);
        const std::uint32_t count = std::uint32_t(row.integer("milliseconds")) * kSampleRate / 1000;
        const float length = float(count) / float(kSampleRate);
        const float volume = float(row.integer("volume")) / 100.0f;
        const float frequency = float(row.integer("frequency"));
        // Looked up once: the row's cells are a map keyed by column name.
        const std::string& wave = row.text("wave");
        const std::uint32_t dataSize = count * 2;
        MemStream stream(dataSize + 64);
        bool ok =
            stream.write(4, "RIFF") && stream.write(std::uint32_t(36 + dataSize)) && stream.write(4, "WAVE");
        // The format chunk: PCM, one channel, 16 bits.
        ok = ok && stream.write(4, "fmt ") && stream.write(std::uint32_t(16)) &&
             stream.write(std::uint16_t(1)) && stream.write(std::uint16_t(1)) && stream.write(kSampleRate) &&
             stream.write(kSampleRate * 2) && stream.write(std::uint16_t(2)) &&
             stream.write(std::uint16_t(16));
        ok = ok && stream.write(4, "data") && stream.write(dataSize);
        for (std::uint32_t i = 0; i < count && ok; ++i)
        {
            const float sample = volume * waveSample(wave, frequency, float(i) / kSampleRate, length, noise);
            ok =
                stream.write(std::int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, sample)) * 32767.0f)));
        }
        if (!ok)
        {
            out.fail("cannot make " + row.text("path"));
            continue;
        }
        out.add(row.text("path"), stream);
    }
}
} // namespace contentgen
