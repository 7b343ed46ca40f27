/*
 * Prints the run's messages to standard error, one flushed line each with the program's prefix;
 * quiet drops info but never error.
 */
#include "headless/Messages.h"

#include <cstdio>

namespace {

void line(const QString& text)
{
    std::fprintf(stderr, "thermologger: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void Messages::info(const QString& text) const
{
    if (!quiet_)
        line(text);
}

void Messages::error(const QString& text) const
{
    line(text);
}
