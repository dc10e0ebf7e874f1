// Saving and loading the world state of a long game (20 districts of 50
// characters, each with a 16 KiB blob: about 16 MB) against cereal's binary
// archive of the same records and fwrite/fread of the same bytes, all in
// memory (fmemopen for stdio), in MB/s.
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/stream/memStream.h"
#include "qv/gameWorldState.h"

namespace
{
constexpr int kDistricts = 20;
constexpr int kCharacters = 50;
constexpr std::uint32_t kBlobBytes = 16u << 10;

GameWorldState makeState()
{
    GameWorldState state;
    std::vector<std::uint8_t> bytes(kBlobBytes);
    // Fixed pattern, so each run saves the same bytes: byte 9 is 279 cut to 8 bits, 23. As 31 is
    // odd, the values repeat only after 256 bytes.
    for (std::uint32_t i = 0; i < kBlobBytes; ++i)
        bytes[i] = std::uint8_t(i * 31u);
    for (int d = 0; d < kDistricts; ++d)
    {
        DistrictState district;
        district.name = String(("district" + std::to_string(d) + ".mis").c_str());
        for (int c = 0; c < kCharacters; ++c)
        {
            CharacterState character;
            // Ids start at 1 and stay unique across districts: the last one is 19 * 50 + 49 + 1 =
            // 1000.
            character.charId = d * kCharacters + c + 1;
            character.liveness = 2;
            character.blob = std::make_shared<MemStream>(kBlobBytes);
            (void)character.blob->write(kBlobBytes, bytes.data());
            character.charVersion = character.unitVersion = 221;
            character.markerName = "Gate";
            district.characters.push_back(character);
        }
        state.mDistricts.push_back(district);
    }
    return state;
}

// Built on the first call and kept until exit. The saved bytes and the cereal records are both
// taken from this object, so both sides work on equal data.
GameWorldState& benchState()
{
    static GameWorldState state = makeState();
    return state;
}

std::vector<std::uint8_t> savedBytes()
{
    MemStream out(1u << 20);
    (void)benchState().saveToStream(out);
    return std::vector<std::uint8_t>(out.getBuffer(), out.getBuffer() + out.getStreamSize());
}

// The save behind it runs once, on the first call; BM_WorldStateSave and BM_WorldStateLoad make
// that call before their loops, so it stays out of the timing.
const std::vector<std::uint8_t>& benchBytes()
{
    static const std::vector<std::uint8_t> bytes = savedBytes();
    return bytes;
}

// ---- The same records for cereal.
struct CerealCharacter
{
    // The field order must match the brace list in makeCerealState: two swapped integers would
    // still compile and land in each other's place.
    std::int32_t charId = 0;
    std::int32_t liveness = 0;
    std::vector<std::uint8_t> blob;
    std::int32_t charVersion = 0;
    std::int32_t unitVersion = 0;
    std::string markerName;
    // Serves both directions: cereal calls it with the output archive to save and the input
    // archive to load. The binary form holds no field names, so the order of the arguments is the
    // layout.
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(charId, liveness, blob, charVersion, unitVersion, markerName);
    }
};
struct CerealDistrict
{
    std::string name;
    std::vector<CerealCharacter> characters;
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(name, characters);
    }
};

std::vector<CerealDistrict> makeCerealState()
{
    std::vector<CerealDistrict> districts;
    for (const DistrictState& district : benchState().mDistricts)
    {
        CerealDistrict copy;
        copy.name = district.name.c_str();
        // Takes kBlobBytes from each blob's buffer without asking for its size, so makeState has
        // to fill at least that many.
        for (const CharacterState& character : district.characters)
            copy.characters.push_back({character.charId, character.liveness,
                                       std::vector<std::uint8_t>(character.blob->getBuffer(),
                                                                 character.blob->getBuffer() + kBlobBytes),
                                       character.charVersion, character.unitVersion,
                                       character.markerName.c_str()});
        districts.push_back(std::move(copy));
    }
    return districts;
}

// Counts the engine's saved size per pass in every benchmark here, cereal's too, whose archive has
// its own layout. Equal rates therefore mean equal time per pass.
void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(benchBytes().size()));
}

void BM_WorldStateSave(benchmark::State& state)
{
    GameWorldState& world = benchState();
    // One target for every pass, as fwrite's has.
    std::vector<std::uint8_t> target(benchBytes().size());
    for (auto _ : state)
    {
        MemStream out(std::uint32_t(target.size()), target.data());
        benchmark::DoNotOptimize(world.saveToStream(out));
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_WorldStateLoad(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = benchBytes();
    for (auto _ : state)
    {
        MemStream in(std::uint32_t(bytes.size()), bytes.data(), true, false);
        // Made anew so that nothing from the previous pass is left in it; its construction and
        // destruction are timed as well.
        GameWorldState world;
        benchmark::DoNotOptimize(world.loadFromStream(in, GameWorldState::SaveVersion));
    }
    setBytes(state);
}

void BM_CerealSave(benchmark::State& state)
{
    const std::vector<CerealDistrict> districts = makeCerealState();
    for (auto _ : state)
    {
        std::ostringstream out;
        {
            // cereal promises complete output only once the archive is destroyed, so the inner
            // scope ends before the length is read.
            cereal::BinaryOutputArchive archive(out);
            archive(districts);
        }
        benchmark::DoNotOptimize(out.tellp());
    }
    setBytes(state);
}

void BM_CerealLoad(benchmark::State& state)
{
    std::ostringstream out;
    {
        cereal::BinaryOutputArchive archive(out);
        archive(makeCerealState());
    }
    const std::string bytes = out.str();
    for (auto _ : state)
    {
        std::istringstream in(bytes);
        std::vector<CerealDistrict> districts;
        cereal::BinaryInputArchive archive(in);
        archive(districts);
        benchmark::DoNotOptimize(districts.data());
    }
    setBytes(state);
}

void BM_FwriteSameBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = benchBytes();
    // The extra byte is for the null that fmemopen adds behind the data on a flush or close when
    // there is room.
    std::vector<char> target(bytes.size() + 1);
    for (auto _ : state)
    {
        std::FILE* file = fmemopen(target.data(), target.size(), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
        // stdio may still hold the tail of the data, and closing flushes it into target, so this
        // belongs inside the timed loop.
        std::fclose(file);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_FreadSameBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = benchBytes();
    std::vector<std::uint8_t> read(bytes.size());
    for (auto _ : state)
    {
        std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
        benchmark::DoNotOptimize(std::fread(read.data(), 1, read.size(), file));
        std::fclose(file);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
} // namespace

// Registered as three saves, then three loads, so the rows to compare stand next to each other in
// the report.
BENCHMARK(BM_WorldStateSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CerealSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldStateLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CerealLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
