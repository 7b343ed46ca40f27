#pragma once

#include <QString>

// The run's messages on standard error, one line each, prefixed with the
// program's name; quiet keeps only the errors.
class Messages {
public:
    explicit Messages(bool quiet) : quiet_(quiet) {}
    void info(const QString& text) const;
    void error(const QString& text) const;

private:
    bool quiet_;
};
