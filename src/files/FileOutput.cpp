/*
 * Formatted table rows are collected in one reused byte buffer and written to the device in 256 KB
 * pieces. Writers call batchDone after each batch of rows, which writes a full piece, publishes
 * the row count and stops them when the progress is cancelled; flush writes the remainder at the
 * end. EncodedTexts sits beside it, keeping the encoded bytes of each pool text and of the current
 * day's date so that repeated texts and stamps are not re-encoded.
 */
#include "files/FileOutput.h"

#include "files/ReplacingSave.h"

#include <QIODevice>

namespace {

// Pieces are at least this size when written; smaller buffers stay in memory.
constexpr qsizetype kPieceBytes = 256 * 1024;

// Only two digits are written, so n must be 0 to 99.
void appendTwoDigits(QByteArray& out, int n)
{
    const char digits[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    out.append(digits, 2);
}

} // namespace

FileOutput::FileOutput(QIODevice& out, FileProgress* progress, qint64 totalRows)
    : out_(out), progress_(progress)
{
    // The extra 64 KB lets a batch run past a piece before flushIfFull without reallocating.
    bytes.reserve(kPieceBytes + 64 * 1024);
    if (progress_)
        progress_->total.store(totalRows, std::memory_order_relaxed);
}

void FileOutput::appendNumber(qint64 n)
{
    // 21 bytes hold the 20 digits of the largest magnitude plus a '-'.
    char digits[21];
    int k = sizeof digits;
    // Negating in unsigned arithmetic also handles the most negative qint64, whose magnitude has
    // no qint64.
    quint64 magnitude = n < 0 ? 0u - static_cast<quint64>(n) : static_cast<quint64>(n);
    do {
        digits[--k] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (n < 0)
        digits[--k] = '-';
    bytes.append(digits + k, static_cast<qsizetype>(sizeof digits) - k);
}

bool FileOutput::flushIfFull()
{
    // Short-circuits: below a piece nothing is written and the result is true.
    return bytes.size() < kPieceBytes || flush();
}

bool FileOutput::batchDone(qint64 rowsDone)
{
    if (!flushIfFull())
        return false;
    if (progress_) {
        progress_->done.store(rowsDone, std::memory_order_relaxed);
        // Cancellation is checked only after the rows done are stored, so the progress shows the
        // last batch.
        if (progress_->cancelled())
            return false;
    }
    return true;
}

bool FileOutput::flush()
{
    // The buffer is cleared even when writing fails.
    const bool ok = writeAll(out_, bytes.constData(), bytes.size());
    bytes.clear(); // keeps its capacity
    return ok;
}

void EncodedTexts::append(QByteArray& out, const ReadingStore& store, quint32 id)
{
    // Ids of 65536 and above are not cached, which bounds the cache at 65536 entries.
    if (id >= kMaxIds) {
        encoder_(out, store.pooledText(id));
        return;
    }
    // The cache grows lazily to the highest id seen.
    if (id >= byId_.size())
        byId_.resize(id + 1);
    if (!byId_[id]) {
        QByteArray encoded;
        encoder_(encoded, store.pooledText(id));
        byId_[id] = std::move(encoded);
    }
    out.append(*byId_[id]);
}

void EncodedTexts::appendStamp(QByteArray& out, const ReadingStore::RowCodes& c)
{
    const qint64 day = c.time / 86400;
    // The date bytes are rebuilt only when the day or either separator changes; for example 90061
    // seconds is day 1.
    if (day != day_ || c.dateSeparator != dateSeparator_ || c.timeSeparator != timeSeparator_) {
        CompactTimeStamp stamp;
        stamp.seconds = c.time;
        stamp.dateSeparator = c.dateSeparator;
        stamp.timeSeparator = c.timeSeparator;
        date_.clear();
        // The first 11 characters are the date and the '_' after it.
        encoder_(date_, QStringView(stamp.text()).first(11));
        timeSeparatorBytes_.clear();
        encoder_(timeSeparatorBytes_, QStringView(&c.timeSeparator, 1));
        day_ = day;
        dateSeparator_ = c.dateSeparator;
        timeSeparator_ = c.timeSeparator;
    }
    // For 90061 seconds this is 3661, written as 01, 01 and 01.
    const int inDay = static_cast<int>(c.time % 86400);
    out.append(date_);
    appendTwoDigits(out, inDay / 3600);
    out.append(timeSeparatorBytes_);
    appendTwoDigits(out, inDay / 60 % 60);
    out.append(timeSeparatorBytes_);
    appendTwoDigits(out, inDay % 60);
}
