// The test machine's side of the power-cut test (vm/power-cut), one run per
// boot on a disk that the previous boot's cut left behind: it checks every
// journal in the folder with SQLite's integrity check, starts the window on
// that folder answering its offer with "Restore", saves the table through
// the window's save path and prints the saved rows, then records live from
// the emulated cable and prints each row as it is appended, until the host
// cuts the machine. The host compares the console's lines:
//   @@INTEGRITY <file> <result>   one per journal found
//   @@SAVED <row>                 each row of the file saved after the restore
//   @@RESTORED <count>            the save is printed whole
//   @@ROW <row>                   a row, as soon as it is appended
// A row is written as the tab-separated table file writes it.
//
//   thermo_power_cut_guest JOURNAL-FOLDER
#include "EventLoopWait.h"
#include "ScriptedDialogs.h"
#include "app/TFCOMM.h"
#include "recording/ReadingTable.h"
#include "usb/platform/linux/LinuxHidPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QListWidget>
#include <QToolButton>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Unattended, the cut is due within a few seconds of the first row.
constexpr int kRecordLimitMs = 300000;

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The journal's own verdict on its pages: "ok", or what is damaged.
QString integrity(const QString& file)
{
    sqlite3* db = nullptr;
    QStringList verdict;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
            while (sqlite3_step(check) == SQLITE_ROW)
                verdict << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        }
        sqlite3_finalize(check);
    }
    if (verdict.isEmpty())
        verdict << QStringLiteral("cannot check: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return verdict.join(QLatin1Char('|'));
}

// A row as the text file holds it: the number, then each text trimmed, or
// NULL when nothing is left of it.
QString rowLine(const ReadingStore& rows, int r)
{
    const std::optional<qint32> number = rows.number(r);
    QString line = number ? QString::number(*number) : QString();
    for (ReadingField field : {ReadingField::ATime, ReadingField::AT1T2, ReadingField::AValue,
                               ReadingField::AUnit, ReadingField::AJudge}) {
        const QString text = rows.text(r, field).trimmed();
        line += QLatin1Char('\t') + (text.isEmpty() ? QStringLiteral("NULL") : text);
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    if (argc != 2) {
        say(QStringLiteral("usage: thermo_power_cut_guest JOURNAL-FOLDER"));
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString& name :
         folder.entryList({QStringLiteral("journal-*.sqlite")}, QDir::Files, QDir::Name))
        say(QStringLiteral("@@INTEGRITY %1 %2").arg(name, integrity(folder.filePath(name))));

    ScriptedDialogs dialogs;
    dialogs.choiceAnswers = QStringList{QStringLiteral("Restore")};
    const std::unique_ptr<hid::Platform> platform = hid::makeLinuxHidPlatform();
    TFCOMMServices services;
    services.dialogs = &dialogs;
    services.hidPlatform = platform.get();
    services.queryDecimalSeparator = [] { return QStringLiteral("."); };
    services.journalFolder = folder.path();
    TFCOMM window(services);
    window.RecordSI->setChecked(false); // every reading becomes a row

    const QString saved = QStringLiteral("/tmp/restored.txt");
    dialogs.fileAnswers = QStringList{saved};
    window.saveas->click();
    QFile file(saved);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("@@ERROR no save: ") + dialogs.texts().join(QLatin1Char('|')));
        return 1;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    int count = 0;
    for (const QByteArray& line : lines.mid(1)) { // after the header
        if (line.trimmed().isEmpty())
            continue;
        say(QStringLiteral("@@SAVED ") + QString::fromLatin1(line).remove(QLatin1Char('\r')));
        ++count;
    }
    say(QStringLiteral("@@RESTORED %1").arg(count));

    if (!pumpUntil([&] {
            const QListWidgetItem* line = window.DevListBox->currentItem();
            return line && line->text() == QStringLiteral("USB to Serial");
        })) {
        say(QStringLiteral("@@ERROR no cable"));
        return 1;
    }
    window.USBCon->click();
    const ReadingStore& rows = window.cds1->rows();
    int printed = rows.rowCount();
    pumpUntil(
        [&] {
            for (; printed < rows.rowCount(); ++printed)
                say(QStringLiteral("@@ROW ") + rowLine(rows, printed));
            return false;
        },
        kRecordLimitMs);
    say(QStringLiteral("@@ERROR the machine was not cut"));
    return 1;
}
