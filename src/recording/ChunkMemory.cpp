#include "recording/ChunkMemory.h"

// A moved-from store is empty and grows again from its first chunk.
ChunkMemory::ChunkMemory(ChunkMemory&& other) noexcept
    : chunkBytes_(other.chunkBytes_), chunks_(std::move(other.chunks_))
{
    other.clear();
}

ChunkMemory& ChunkMemory::operator=(ChunkMemory&& other) noexcept
{
    if (this != &other) {
        chunkBytes_ = other.chunkBytes_;
        chunks_ = std::move(other.chunks_);
        other.clear();
    }
    return *this;
}

void* ChunkMemory::add()
{
    // Not value-initialised: the bytes are written before they are read.
    chunks_.push_back(std::unique_ptr<char[]>(new char[chunkBytes_]));
    return chunks_.back().get();
}
