#pragma once

#include <QByteArray>

struct ReadingRow;

// The lines of the tab-separated text file (TextFileWriter.h gives the
// layout) one at a time, for output that is written as rows arrive: the
// header line, then one line per row, together byte for byte what
// writeTextFile writes for the same rows.
namespace textrow {

QByteArray headerLine();
void appendLine(QByteArray& out, const ReadingRow& row);

} // namespace textrow
