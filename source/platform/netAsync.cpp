// Name lookups on the GLOBAL thread pool.
#include "platform/netAsync.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace NetAsync
{
namespace
{
// Main thread only; the pool threads reach their records through their items.
std::vector<std::shared_ptr<LookupRecord>>& records()
{
    static std::vector<std::shared_ptr<LookupRecord>> list;
    return list;
}

auto findRecord(std::int32_t socket)
{
    auto& list = records();
    return std::find_if(list.begin(), list.end(),
                        [socket](const std::shared_ptr<LookupRecord>& record)
                        { return record->socket == socket; });
}
} // namespace

NameLookupWorkItem::NameLookupWorkItem(std::shared_ptr<LookupRecord> record)
    : ThreadPool::WorkItem(ThreadPool::Context::getRoot()), mRecord(std::move(record))
{
}

void NameLookupWorkItem::execute()
{
    LookupRecord& record = *mRecord;
    addrinfo hints{};
    // Restricting the answer to IPv4 is what makes the cast to sockaddr_in below valid. Only the
    // first address is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(record.name, nullptr, &hints, &answer) == 0 && answer)
    {
        std::memset(record.address, 0, sizeof(record.address));
        const auto* in = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
        std::memcpy(record.address, &in->sin_addr, sizeof(in->sin_addr));
        record.addressLength = static_cast<std::int32_t>(sizeof(in->sin_addr));
    }
    if (answer)
        freeaddrinfo(answer);
    // Must stay the last write: the release pairs with the acquire in checkLookup, so a reader
    // that sees done also sees the address and its length. It is set after a failed lookup too.
    record.done.store(true, std::memory_order_release);
}

void queueLookup(const char* name, std::int32_t socket)
{
    // One lookup per socket: a second request is ignored until the first is collected or
    // cancelled.
    if (findRecord(socket) != records().end())
        return;
    auto record = std::make_shared<LookupRecord>();
    record->socket = socket;
    // Copied because the caller's string may be gone when a pool thread runs the item.
    std::strncpy(record->name, name, LookupRecord::MaxNameLength - 1);
    records().push_back(record);

    ThreadPool::WorkItemRef item(new NameLookupWorkItem(record));
    if (ThreadPool* pool = ThreadPool::getGlobal())
        pool->queueWorkItem(item.ptr());
    else
        item->process(); // before start-up or after shutdown: no pool would ever run it
}

// Returns false for an unknown socket as well as for a running lookup, leaving the outputs
// untouched. A finished result is handed out once, then its record is erased.
bool checkLookup(std::int32_t socket, std::uint8_t* address, std::int32_t* addressLength)
{
    auto found = findRecord(socket);
    if (found == records().end() || !(*found)->done.load(std::memory_order_acquire))
        return false;
    std::memcpy(address, (*found)->address, sizeof((*found)->address));
    *addressLength = (*found)->addressLength;
    records().erase(found);
    return true;
}

// Does not stop a running lookup; its result is simply dropped, and the socket number can be
// queued again at once.
void cancelLookup(std::int32_t socket)
{
    auto found = findRecord(socket);
    if (found != records().end())
        records().erase(found);
}

// Also counts finished lookups that have not been collected.
std::uint32_t getPendingCount()
{
    return static_cast<std::uint32_t>(records().size());
}
} // namespace NetAsync
