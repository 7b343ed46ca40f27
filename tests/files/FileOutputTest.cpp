// The writers' buffer: numbers in decimal at both ends of their range, and
// pieces that reach the device whole, in order, until a cancel.
#include "files/FileOutput.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FileOutput, NumbersAreDecimalWithASignWhenNegative)
{
    const struct {
        qint64 n;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-1, "-1"},
                 {2147483647, "2147483647"},
                 {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
                 {std::numeric_limits<qint64>::max(), "9223372036854775807"}};
    for (const auto& c : cases) {
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        FileOutput out(device, nullptr, 0);
        out.appendNumber(c.n);
        EXPECT_EQ(out.bytes, QByteArray(c.text));
    }
}

TEST(FileOutput, PiecesReachTheDeviceInOrderUntilACancel)
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    FileProgress progress;
    FileOutput out(device, &progress, 3);
    EXPECT_EQ(progress.total.load(), 3);
    QByteArray expected;
    for (int batch = 1; batch <= 3; ++batch) {
        const QByteArray piece(200 * 1024, char('a' + batch));
        out.bytes.append(piece);
        expected += piece;
        if (batch == 3)
            progress.cancelRequested = true;
        EXPECT_EQ(out.batchDone(batch), batch < 3) << batch;
        EXPECT_EQ(progress.done.load(), batch);
    }
    // Pieces of 256 KB or more were written; the rest waits for flush.
    EXPECT_EQ(device.data(), expected.left(device.data().size()));
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(device.data(), expected);
}

} // namespace
