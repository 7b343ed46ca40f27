#include "files/InputBuffer.h"

#include "files/FileProgress.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

InputBuffer::InputBuffer(QIODevice& device, FileProgress* progress, qsizetype chunkBytes,
                         qsizetype maxPiece)
    : device_(device), progress_(progress), chunkBytes_(std::max<qsizetype>(chunkBytes, 1)),
      maxPiece_(maxPiece)
{
}

bool InputBuffer::more()
{
    if (atEnd_ || failed_ || cancelled_)
        return false;
    if (progress_ && progress_->cancelled()) {
        cancelled_ = true;
        return false;
    }
    const qsizetype kept = size();
    if (kept >= maxPiece_) {
        tooLong_ = true;
        return false;
    }
    // The kept bytes move to the front, so that the buffer keeps its memory
    // from chunk to chunk.
    std::memmove(buffer_.data(), buffer_.constData() + pos_, static_cast<size_t>(kept));
    pos_ = 0;
    while (true) {
        buffer_.resize(kept + chunkBytes_);
        const qint64 got = device_.read(buffer_.data() + kept, chunkBytes_);
        buffer_.resize(kept + std::max<qint64>(got, 0));
        if (got < 0) {
            failed_ = true;
            return false;
        }
        if (got > 0) {
            read_ += got;
            if (progress_)
                progress_->done.store(read_, std::memory_order_relaxed);
            return true;
        }
        // A file read to its end; a sequential device may only be waiting.
        if (device_.atEnd() || !device_.isSequential() || !device_.waitForReadyRead(-1)) {
            atEnd_ = true;
            return false;
        }
    }
}
