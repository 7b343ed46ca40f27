#pragma once

#include "headless/HeadlessOptions.h"

#include <QFileDevice>
#include <QString>

#include <memory>

// Where the rows go: standard output for "-", else the named file. An XML
// packet goes through a save file that replaces the named file only once
// the packet is whole; the streamed formats are written in place, so what
// was written is there whatever happens to the program.
namespace output {

// Null with error set when the file cannot be opened for writing.
std::unique_ptr<QFileDevice> open(const QString& name, RowFormat format, QString& error);
// Flushes and closes (commits a save file); false with error set.
bool close(QFileDevice& file, QString& error);

} // namespace output
