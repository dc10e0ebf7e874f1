// Id pool with a list of returned ids, newest last.
#include "core/util/idGenerator.h"

std::uint32_t IdGenerator::alloc()
{
    if (!mReturned.empty())
    {
        const std::uint32_t id = mReturned.last();
        mReturned.pop_back();
        // Taking an id can uncover one next to the unused range: with 1 to 5 out, freeing 4, 2 and
        // 5 leaves 4 hidden under 2 until this call takes 2.
        reclaim();
        return id;
    }
    if (mNextId == mBase + mLimit)
        return 0;
    return mNextId++;
}

void IdGenerator::free(std::uint32_t id)
{
    if (id + 1 == mNextId)
    {
        --mNextId;
        reclaim();
    }
    else
        mReturned.push_back(id);
}

void IdGenerator::reclaim()
{
    while (!mReturned.empty() && mReturned.last() + 1 == mNextId)
    {
        mReturned.pop_back();
        --mNextId;
    }
}
