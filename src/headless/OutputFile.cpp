/*
 * Opens and closes the output of a headless run. "-" wraps standard output, XML goes through
 * QSaveFile so the named file is replaced only on commit, and other formats truncate the named
 * file directly. close flushes, then commits or closes, and turns any failure into a message
 * naming the file.
 */
#include "headless/OutputFile.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace output {

std::unique_ptr<QFileDevice> open(const QString& name, RowFormat format, QString& error)
{
    std::unique_ptr<QFileDevice> file;
    bool opened = false;
    if (name == QLatin1String("-")) {
        auto out = std::make_unique<QFile>();
        // DontCloseHandle leaves standard output open when the QFile is closed or destroyed.
        opened = out->open(fileno(stdout), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
        file = std::move(out);
    } else if (format == RowFormat::Xml) {
        auto out = std::make_unique<QSaveFile>(name);
        opened = out->open(QIODevice::WriteOnly);
        file = std::move(out);
    } else {
        auto out = std::make_unique<QFile>(name);
        opened = out->open(QIODevice::WriteOnly | QIODevice::Truncate);
        file = std::move(out);
    }
    if (!opened) {
        error = QStringLiteral("cannot write %1: %2")
                    .arg(QDir::toNativeSeparators(name), file->errorString());
        // Returning nullptr drops the unopened file, so the caller gets only the error text.
        return nullptr;
    }
    return file;
}

bool close(QFileDevice& file, QString& error)
{
    bool ok = file.flush();
    if (auto* save = qobject_cast<QSaveFile*>(&file))
        ok = save->commit() && ok;
    else
        file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok) {
        // The QFile on standard output has no file name, hence the fallback.
        const QString name = file.fileName().isEmpty() ? QStringLiteral("standard output")
                                                        : file.fileName();
        error = QStringLiteral("cannot write %1: %2")
                    .arg(QDir::toNativeSeparators(name), file.errorString());
    }
    return ok;
}

} // namespace output
