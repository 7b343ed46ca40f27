#pragma once

#include <QByteArray>

class QIODevice;
struct FileProgress;

// Files are read in chunks of this many bytes.
constexpr qsizetype kReadChunkBytes = 64 * 1024;

// Reads a device in chunks and keeps the bytes not yet consumed, so that a
// reader sees whole lines or tags without ever holding the file. A piece
// longer than the limit given is refused instead of growing the buffer
// without end. Each read counts its bytes in the progress and asks it
// whether to stop.
class InputBuffer {
public:
    explicit InputBuffer(QIODevice& device, FileProgress* progress = nullptr,
                         qsizetype chunkBytes = kReadChunkBytes, qsizetype maxPiece = 1 << 20);

    const char* data() const { return buffer_.constData() + pos_; }
    qsizetype size() const { return buffer_.size() - pos_; }
    void consume(qsizetype n) { pos_ += n; }

    // Reads one more chunk after the bytes not consumed. False at the end of
    // the input, on a read error, on cancel, or when the unconsumed bytes
    // already reach the piece limit; the flags below say which.
    bool more();

    bool atEnd() const { return atEnd_; }
    bool failed() const { return failed_; }
    bool tooLong() const { return tooLong_; }
    bool cancelled() const { return cancelled_; }

private:
    QIODevice& device_;
    FileProgress* progress_;
    qsizetype chunkBytes_;
    qsizetype maxPiece_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 read_ = 0;
    bool atEnd_ = false, failed_ = false, tooLong_ = false, cancelled_ = false;
};
