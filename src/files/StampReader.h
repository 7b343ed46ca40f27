#pragma once

#include "recording/ReadingStore.h"

#include <QByteArrayView>

// Canonical time stamps read from 19 ASCII bytes (yyyy D mm D dd _ hh T mm
// T ss) as compact seconds, so that a file of millions of rows does not
// keep a text per row. Rows of one day share the date part: it is worked
// out once per day, and only the time of day from the digits.
class StampReader {
public:
    // Sets the row's time to the stamp's seconds; false when the bytes are
    // not a canonical stamp (the row then keeps the stamp as text).
    bool read(QByteArrayView bytes, ReadingStore::RowCodes& c);

private:
    static constexpr qsizetype kLength = 19;
    // A stamp of another day than the last (or of no day read yet).
    bool readDay(const char* p, ReadingStore::RowCodes& c);

    char date_[11] = {}; // the date and the '_' after it
    char timeSeparator_ = 0;
    quint32 dayStart_ = 0;
    QChar dateSeparatorChar_, timeSeparatorChar_;
    bool valid_ = false;
};
