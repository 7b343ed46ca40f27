/*
 * Runs the program without a window and returns an exit status from each path. The device listing
 * is checked first, then recovery, and only then does a recording run. Recovery restores a
 * left-over journal into a row store and replays it through the same RowWriter a recording uses.
 * It deletes the journal only when the output closed whole and nothing in the journal was lost.
 */
#include "headless/Windowless.h"

#include "files/RowSource.h"
#include "headless/HeadlessRun.h"
#include "headless/Messages.h"
#include "headless/OutputFile.h"
#include "headless/RowWriter.h"
#include "journal/JournalFolder.h"
#include "session/LoggerSession.h"

#include <QDir>
#include <QLocale>

#include <cstdio>

namespace windowless {

int run(const HeadlessOptions& options, hid::Platform* platform, const QString& journalFolder)
{
    if (options.listDevices)
        return listDevices(platform);
    if (options.recover)
        return recover(options, journalFolder);
    HeadlessRun recording(options, platform, journalFolder);
    return recording.exec();
}

int listDevices(hid::Platform* platform)
{
    LoggerSession session;
    session.openDevices(platform);
    const CableList& cables = session.cables();
    for (int row = 0; row < cables.count(); ++row) {
        std::printf("%s\t%s\t%s\n", cables.caption(row).toUtf8().constData(),
                    CableList::path(cables.device(row)).toUtf8().constData(),
                    row == cables.chosen() ? "meter cable" : "other");
    }
    std::fflush(stdout);
    // The listing exits with 0 even when there is no device. The note about that goes to the
    // messages, not to standard output.
    if (cables.count() == 0)
        Messages(false).info(QStringLiteral("no HID devices found"));
    session.closeDevices();
    return 0;
}

int recover(const HeadlessOptions& options, const QString& journalFolder)
{
    const Messages messages(options.quiet);
    if (journalFolder.isEmpty()) {
        messages.error(QStringLiteral("--recover needs a journal folder (not --no-journal)"));
        return 2;
    }
    const JournalFolder folder(journalFolder);
    const std::vector<JournalSummary> leftovers = folder.leftovers();
    // Takes the first summary without an error, in the order leftovers() gives them. The errors of
    // unreadable ones are reported only when none is readable.
    const auto readable = std::find_if(leftovers.begin(), leftovers.end(),
                                       [](const JournalSummary& s) { return s.error.isEmpty(); });
    if (readable == leftovers.end()) {
        for (const JournalSummary& summary : leftovers)
            messages.error(summary.error);
        messages.error(QStringLiteral("no left-over recording in %1")
                           .arg(QDir::toNativeSeparators(journalFolder)));
        return 1;
    }
    const RestoredJournal restored = restoreJournal(readable->fileName);
    if (!restored.ok) {
        messages.error(restored.message);
        return 1;
    }
    QString error;
    const RowFormat format = options.formatInUse();
    const std::unique_ptr<QFileDevice> out = output::open(options.output, format, error);
    if (!out) {
        messages.error(error);
        return 1;
    }
    const std::unique_ptr<RowWriter> writer =
        RowWriter::make(format, *out, QLocale::system().decimalPoint());
    // Writing stops at the first refused row, and finish runs only if every row went through.
    bool ok = writer->begin();
    const ReadingStore& rows = restored.rows;
    for (int r = 0; ok && r < rows.rowCount(); ++r)
        ok = writer->write(rows.row(r));
    ok = ok && writer->finish(RowSource(rows));
    // close runs before ok is checked, so the device is closed even after a failed write. When
    // close gives no error text, a general message stands in.
    if (!output::close(*out, error) || !ok) {
        messages.error(error.isEmpty() ? QStringLiteral("cannot write the output") : error);
        return 1;
    }
    // The output written so far stays in place. Only the journal's deletion is skipped, and the
    // exit status is 1.
    if (!restored.message.isEmpty()) {
        // Part of the journal could not be read: it stays for another try.
        messages.error(restored.message);
        return 1;
    }
    JournalFolder::removeFiles(readable->fileName);
    messages.info(QStringLiteral("%1 rows recovered from %2")
                      .arg(rows.rowCount())
                      .arg(QDir::toNativeSeparators(readable->fileName)));
    return 0;
}

} // namespace windowless
