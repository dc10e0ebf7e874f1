// Zip reading: a 200 MiB member inflated through the engine's member stream
// against `unzip -p` and a bare zlib inflate loop, and a 65,535-entry
// central directory loaded by the engine against `unzip -l`. The archives
// are made with the zip tool in a temporary folder when the program starts.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/mountSystem.h"
#include "core/stream/filterStream.h"
#include "core/util/zip/zipArchive.h"
#include "platform/posixVolume.h"

namespace
{
// Has to be a whole number of the 1 MiB blocks written below (200 here): the loop writes full
// blocks, and any other size would fail the length checks.
constexpr std::size_t MemberSize = 200u * 1024 * 1024;
constexpr int DirectoryEntries = 65535;

// ready turns true only as the constructor's last step, so any earlier return makes the benchmarks
// skip with an error. The destructor goes by folder instead and also clears up after a setup that
// stopped halfway.
struct Fixture
{
    std::string folder;
    std::string bigArchive;
    std::string manyArchive;
    /// The raw deflate data of the big member, for the bare zlib loop.
    std::vector<std::uint8_t> compressed;
    bool ready = false;

    Fixture()
    {
        // mkdtemp replaces the six X in place, so it needs a writable string. On failure folder
        // stays empty and there is nothing to remove.
        std::string pattern = (std::filesystem::temp_directory_path() / "quenor-zipbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        bigArchive = folder + "/big.zip";
        manyArchive = folder + "/many.zip";

        // Text-like data with some noise: deflate gets about 3:1 from it.
        {
            std::ofstream out(folder + "/big.bin", std::ios::binary);
            std::vector<char> block(1 << 20);
            std::uint32_t x = 12345;
            for (std::size_t written = 0; written < MemberSize; written += block.size())
            {
                for (std::size_t i = 0; i < block.size(); ++i)
                {
                    x = x * 1103515245u + 12345u;
                    // Every fifth byte is the top byte of x, the rest are letters from a to p.
                    // From the seed 12345 the first step gives x = 3554416254 and the byte 211,
                    // the second 2802067423 and 42756 % 16 = 4, the letter e.
                    block[i] = (i % 5 == 0) ? char(x >> 24) : char('a' + (x >> 16) % 16);
                }
                out.write(block.data(), std::streamsize(block.size()));
            }
        }
        std::filesystem::create_directories(folder + "/many");
        for (int i = 0; i < DirectoryEntries; ++i)
            std::ofstream(folder + "/many/f" + std::to_string(i) + ".txt");
        // Each step runs only if the one before succeeded. -D leaves out the entry for the folder
        // itself, which would make the count 65,536.
        const std::string commands = "cd '" + folder + "' && zip -q big.zip big.bin && rm big.bin && " +
                                     "zip -q -r -D many.zip many && rm -r many";
        if (std::system(commands.c_str()) != 0)
            return;

        // The member's data: behind the local header (30 bytes, the name, the extra field).
        std::ifstream in(bigArchive, std::ios::binary);
        std::vector<std::uint8_t> header(30);
        in.read(reinterpret_cast<char*>(header.data()), 30);
        // Little-endian size at offset 18: the bytes 00 00 40 04 give 4 << 24 plus 64 << 16,
        // 71,303,168. The top byte is made unsigned first, since a value from 128 up would not fit
        // an int after the shift.
        const std::uint32_t compressedSize =
            header[18] | header[19] << 8 | header[20] << 16 | std::uint32_t(header[21]) << 24;
        const std::uint32_t skip = (header[26] | header[27] << 8) + (header[28] | header[29] << 8);
        in.seekg(30 + skip);
        compressed.resize(compressedSize);
        in.read(reinterpret_cast<char*>(compressed.data()), compressedSize);

        Quenor::FS::getMountSystem().mount(String("bench"), Platform::createNativeFS(String(folder.c_str())));
        ready = true;
    }
    ~Fixture()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

// The first call comes from a benchmark's ready check, ahead of its timed loop, and does the whole
// setup.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void runCommand(benchmark::State& state, const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        state.SkipWithError("popen failed");
        return;
    }
    char buffer[4096];
    // Reads until the command closes its output; pclose then waits for it and returns its exit
    // status.
    while (std::fread(buffer, 1, sizeof(buffer), pipe) > 0)
    {
    }
    if (pclose(pipe) != 0)
        state.SkipWithError("command failed");
}

void Inflate_ZipMemberStream(benchmark::State& state)
{
    if (!fixture().ready)
        return state.SkipWithError("no archive");
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (auto _ : state)
    {
        StrongRef<Zip::ZipArchive> archive(new Zip::ZipArchive);
        if (!archive->openArchive("bench:/big.zip", Zip::ZipArchive::AccessMode::Read))
            return state.SkipWithError("open failed");
        Stream* member = archive->openFile("big.bin");
        auto* counter = dynamic_cast<IStreamByteCount*>(member);
        std::uint64_t total = 0;
        while (member->read(std::uint32_t(buffer.size()), buffer.data()))
        {
            // Counted before the EOS test, as the read that reaches the end may still have brought
            // bytes.
            total += counter->getLastBytesRead();
            if (member->getStatus() == Stream::EOS)
                break;
        }
        archive->closeFile(member);
        if (total != MemberSize)
            return state.SkipWithError("short member");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(MemberSize));
}
BENCHMARK(Inflate_ZipMemberStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void Inflate_UnzipTool(benchmark::State& state)
{
    if (!fixture().ready)
        return state.SkipWithError("no archive");
    for (auto _ : state)
        runCommand(state, "unzip -p '" + fixture().bigArchive + "' big.bin > /dev/null");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(MemberSize));
}
// unzip works in a child process, whose CPU time is not charged to this one, so wall time is used.
BENCHMARK(Inflate_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void Inflate_BareZlib(benchmark::State& state)
{
    if (!fixture().ready)
        return state.SkipWithError("no archive");
    const std::vector<std::uint8_t>& in = fixture().compressed;
    std::vector<std::uint8_t> out(64 * 1024);
    for (auto _ : state)
    {
        z_stream z{};
        // Negative window bits mean raw deflate, as zip members are stored, with no zlib header;
        // 15 stands for a 32 KiB window.
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        std::uint64_t total = 0;
        int result = Z_OK;
        // inflate returns Z_OK while there is more to come; Z_STREAM_END and errors both end the
        // loop, and the total shows a stop that came too early.
        while (result == Z_OK)
        {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            result = inflate(&z, Z_NO_FLUSH);
            total += out.size() - z.avail_out;
        }
        // Before the length check, so that the early return frees zlib's memory too.
        inflateEnd(&z);
        if (total != MemberSize)
            return state.SkipWithError("short inflate");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(MemberSize));
}
BENCHMARK(Inflate_BareZlib)->Unit(benchmark::kMillisecond)->UseRealTime();

void CentralDirectory_ZipArchive(benchmark::State& state)
{
    if (!fixture().ready)
        return state.SkipWithError("no archive");
    for (auto _ : state)
    {
        StrongRef<Zip::ZipArchive> archive(new Zip::ZipArchive);
        if (!archive->openArchive("bench:/many.zip", Zip::ZipArchive::AccessMode::Read) ||
            archive->entryCount() != DirectoryEntries)
            return state.SkipWithError("open failed");
        archive->closeArchive();
    }
}
BENCHMARK(CentralDirectory_ZipArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void CentralDirectory_UnzipList(benchmark::State& state)
{
    if (!fixture().ready)
        return state.SkipWithError("no archive");
    // unzip -l formats a line per entry, and that work is timed though the text is dropped.
    for (auto _ : state)
        runCommand(state, "unzip -l '" + fixture().manyArchive + "' > /dev/null");
}
BENCHMARK(CentralDirectory_UnzipList)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
