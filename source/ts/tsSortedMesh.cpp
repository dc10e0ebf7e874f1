/*
 * Loads and stores a sorted mesh record in one fixed order, which both directions must share: the
 * common mesh part, eight-word sort records, four counted word lists and a flag, closed by a
 * guard.
 */
#include "ts/tsSortedMesh.h"

#include <cstring>

#include "ts/tsShapeStream.h"

bool TSSortedMesh::readData(TSBlockReader& reader, bool skip)
{
    // Strip joining is off only while readBase runs, and the saved setting returns before the
    // result is tested, so a failed read cannot leave it off for later meshes.
    const bool joined = sJoinStrips;
    sJoinStrips = false;
    const bool base = readBase(reader, skip);
    sJoinStrips = joined;
    if (!base || !checkRecord(reader))
        return false;
    buildTangents(positions, normals);

    std::int32_t count = 0;
    const std::uint32_t* words = nullptr;
    if (!reader.readCount(count, 8) || !reader.words(8ull * count, words))
        return false;
    sortRecords.resize(count);
    if (count)
        std::memcpy(static_cast<void*>(sortRecords.data()), words, std::size_t(count) * sizeof(SortRecord));
    for (std::vector<std::uint32_t>* list : {&sortListA, &sortListB, &sortListC, &sortListD})
    {
        if (!reader.readCount(count, 1) || !reader.words(count, words))
            return false;
        list->assign(words, words + count);
    }
    std::uint32_t flag = 0;
    if (!reader.read(flag))
        return false;
    // Any nonzero word reads as true, and writeData stores 1 for it.
    sortFlag = flag != 0;
    return reader.guard();
}

void TSSortedMesh::writeData(TSBlockWriter& writer)
{
    writeBase(writer);
    writer.write(std::int32_t(sortRecords.size()));
    writer.writeWords(sortRecords.data(), std::uint32_t(sortRecords.size() * 8));
    for (const std::vector<std::uint32_t>* list : {&sortListA, &sortListB, &sortListC, &sortListD})
    {
        writer.write(std::int32_t(list->size()));
        writer.writeWords(list->data(), std::uint32_t(list->size()));
    }
    writer.write(std::uint32_t(sortFlag ? 1 : 0));
    writer.guard();
}
