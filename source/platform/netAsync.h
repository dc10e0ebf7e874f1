// Name lookups for outgoing connections, resolved on the GLOBAL thread pool
// so that a host name never stalls the frame. One lookup per socket at a
// time; Net::process takes finished ones on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/threads/threadPool.h"

namespace NetAsync
{
/// One pending or finished lookup. Shared by the list and the work item that
/// fills it, so it stays in place while a pool thread writes it even when
/// the list lets go of it.
struct LookupRecord
{
    static constexpr std::uint32_t MaxNameLength = 4096;

    std::int32_t socket = -1;
    char name[MaxNameLength] = {};
    std::uint8_t address[4096] = {};
    /// -1 until a lookup succeeds, and still -1 when it failed.
    std::int32_t addressLength = -1;
    /// Stored last, with release order: address and length are visible once it reads true.
    std::atomic<bool> done{false};
};

/// Resolves one name on a pool thread.
class NameLookupWorkItem final : public ThreadPool::WorkItem
{
public:
    explicit NameLookupWorkItem(std::shared_ptr<LookupRecord> record);
    ~NameLookupWorkItem() override = default;
    void execute() override;

private:
    std::shared_ptr<LookupRecord> mRecord;
};

/// Queues a lookup of name for the socket unless one is queued for it already.
/// Without a GLOBAL pool the lookup runs at once on the calling thread.
void queueLookup(const char* name, std::int32_t socket);
/// When the socket's lookup has finished: copies the address bytes and their
/// length (-1: not found), forgets the lookup and returns true.
bool checkLookup(std::int32_t socket, std::uint8_t* address, std::int32_t* addressLength);
/// Forgets the socket's lookup, finished or not (its socket was closed).
void cancelLookup(std::int32_t socket);
/// Lookups queued and not yet taken.
std::uint32_t getPendingCount();
} // namespace NetAsync
