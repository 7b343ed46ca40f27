/*
 * Checks that ChunkMemory hands out fixed-size chunks that keep their bytes apart, and that a
 * cleared, moved-from or moved-into store starts again from zero chunks and keeps growing.
 */
#include "recording/ChunkMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 512 << 10 is 524288 bytes, so each chunk's first and last bytes, both checked, lie half a
// mebibyte apart.
constexpr size_t kChunk = 512 << 10;

// Fills every chunk with its own index, then checks that none overwrote another.
void fillAndCheck(ChunkMemory& memory, size_t count)
{
    // Chunk i is filled with i + 1, so chunk 0 holds 1 and chunk 10 holds 11, and no chunk is
    // filled with zeros.
    for (size_t i = 0; i < count; ++i)
        std::memset(memory.add(), static_cast<int>(i + 1), kChunk);
    ASSERT_EQ(memory.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(memory[i]);
        EXPECT_EQ(bytes[0], i + 1);
        EXPECT_EQ(bytes[kChunk - 1], i + 1);
    }
}

} // namespace

TEST(ChunkMemoryTest, ChunksKeepTheirBytes)
{
    ChunkMemory memory(kChunk);
    fillAndCheck(memory, 11);
}

TEST(ChunkMemoryTest, ClearedOrMovedFromMemoryGrowsAgainFromItsFirstChunk)
{
    ChunkMemory memory(kChunk);
    fillAndCheck(memory, 6);
    ChunkMemory moved(std::move(memory));
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_EQ(memory.size(), 0u);
    fillAndCheck(memory, 6);

    ChunkMemory assigned(kChunk);
    fillAndCheck(assigned, 3);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.size(), 6u);
    fillAndCheck(moved, 2);

    assigned.clear();
    EXPECT_EQ(assigned.size(), 0u);
    fillAndCheck(assigned, 7);
}
