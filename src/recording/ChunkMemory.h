#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Fixed-size chunks of memory for a store that only grows at its end and is
// emptied all at once: rows never move, and growing never copies them. A
// chunk's pages are touched only as its rows are written.
class ChunkMemory {
public:
    explicit ChunkMemory(size_t chunkBytes) : chunkBytes_(chunkBytes) {}
    ChunkMemory(ChunkMemory&& other) noexcept;
    ChunkMemory& operator=(ChunkMemory&& other) noexcept;

    size_t size() const { return chunks_.size(); }
    void* operator[](size_t i) const { return chunks_[i].get(); }
    // A new chunk at the end, its bytes undefined.
    void* add();
    void clear() { chunks_.clear(); }

private:
    size_t chunkBytes_;
    std::vector<std::unique_ptr<char[]>> chunks_;
};
