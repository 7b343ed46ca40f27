#pragma once

#include "headless/HeadlessOptions.h"

#include <QString>

#include <memory>

class QIODevice;
class RowSource;
struct ReadingRow;

// One output format of a headless run. Rows are written as they are
// recorded, each flushed to the device at once so that a pipe or tail -f
// sees it; the XML packet is only valid whole, so it is written from all
// rows when the run ends. Every call returns false when the device refused
// the bytes.
class RowWriter {
public:
    virtual ~RowWriter() = default;

    virtual bool begin() = 0;                 // a header, where the format has one
    virtual bool write(const ReadingRow&) = 0; // one recorded row
    virtual bool finish(const RowSource& all) = 0;

    // decimalSep: the separator the rows' value texts were decoded with.
    static std::unique_ptr<RowWriter> make(RowFormat format, QIODevice& out,
                                           const QString& decimalSep);
};
