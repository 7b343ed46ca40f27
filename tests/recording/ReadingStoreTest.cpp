#include "recording/ReadingStore.h"

#include <gtest/gtest.h>

#include <vector>

// The store has room for 65535 pairs of stamp separators; a compact stamp
// with a pair beyond them is kept as its text and reads back the same.
TEST(ReadingStoreTest, AStampWithNoTimeFormLeftIsKeptAsItsText)
{
    ReadingStore store;
    ReadingStore::RowCodes c;
    c.channel = c.value = c.unit = c.judge = store.internText("x");
    c.timeIsText = false;
    c.rowState = kRowStateAdded;
    std::vector<ReadingStore::RowCodes> rows;
    // 256 x 256 separator pairs: one more than there are time forms.
    for (int d = 0; d < 256; ++d) {
        for (int t = 0; t < 256; ++t) {
            c.no = d * 256 + t + 1;
            c.time = static_cast<quint32>(c.no);
            c.dateSeparator = QChar(0x100 + d);
            c.timeSeparator = QChar(0x100 + t);
            rows.push_back(c);
        }
    }
    const size_t appended = 65535; // one row per time form
    for (size_t i = 0; i <= appended; ++i)
        store.appendCodes(rows[i]);
    const ReadingRow last = store.row(store.rowCount() - 1);
    const ReadingRow alike = store.row(0);
    EXPECT_EQ(last.no, static_cast<int>(appended) + 1);
    EXPECT_TRUE(store.codes(store.rowCount() - 1).timeIsText);
    EXPECT_FALSE(store.codes(store.rowCount() - 2).timeIsText);
    EXPECT_EQ(last.time.size(), alike.time.size());
    EXPECT_EQ(last.time.at(4), rows[appended].dateSeparator);
    EXPECT_EQ(last.time.at(13), rows[appended].timeSeparator);
}
