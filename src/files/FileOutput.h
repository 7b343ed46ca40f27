#pragma once

#include "files/FileProgress.h"
#include "recording/ReadingStore.h"

#include <QByteArray>

#include <optional>
#include <vector>

class QIODevice;

// The bytes of a file being written: formatted rows are collected in memory
// and handed to the device in pieces of about 256 KB. The progress counts
// rows, and may ask the writer to stop between two batches.
class FileOutput {
public:
    FileOutput(QIODevice& out, FileProgress* progress, qint64 totalRows);

    static constexpr int kRowsPerBatch = 4096;

    QByteArray bytes;
    // Decimal text of a whole number, '-' first when negative.
    void appendNumber(qint64 n);

    // Writes the bytes once they make a full piece; false when writing fails.
    bool flushIfFull();
    // After a batch of rows: writes a full piece and reports the rows done.
    // False when writing failed or the progress asks to stop.
    bool batchDone(qint64 rowsDone);
    // Writes what is left; false when writing fails.
    bool flush();

private:
    QIODevice& out_;
    FileProgress* progress_;
};

// The bytes a writer gives the texts of a store's pool and its compact
// time stamps. Channel, unit, judgement and most values are a few texts
// repeated on millions of rows: each is encoded once (up to a limit of
// texts, after which they are encoded each time). A stamp's date part is
// worked out once per day.
class EncodedTexts {
public:
    using Encoder = void (*)(QByteArray& out, QStringView text);
    explicit EncodedTexts(Encoder encoder) : encoder_(encoder) {}

    // Appends the bytes of pool text `id`.
    void append(QByteArray& out, const ReadingStore& store, quint32 id);
    // Appends the stamp of a row whose time is compact.
    void appendStamp(QByteArray& out, const ReadingStore::RowCodes& c);

private:
    static constexpr quint32 kMaxIds = 1 << 16;
    Encoder encoder_;
    std::vector<std::optional<QByteArray>> byId_;
    qint64 day_ = -1;
    QChar dateSeparator_, timeSeparator_;
    QByteArray date_;          // "yyyy/mm/dd_" of day_, encoded
    QByteArray timeSeparatorBytes_;
};
