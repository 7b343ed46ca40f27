// A recording ended by a signal at a random moment comes back whole at the
// next start. The program under test is this executable again, started as a
// child that runs the window with its journal on a simulated cable at ten
// readings a second and prints every row as it is appended; the test ends
// it (SIGKILL twenty times, SIGTERM and SIGHUP once), starts a window on the
// same journal folder, restores, saves, and holds the rows against what the
// child printed.
#include "EventLoopWait.h"
#include "ScriptedDialogs.h"
#include "app/TFCOMM.h"
#include "recording/ReadingTable.h"
#include "session/SessionJournal.h"
#include "session/TerminationSignals.h"
#include "sim/MeterMessages.h"
#include "sim/ReplayScript.h"
#include "sim/SimClock.h"
#include "sim/SimHidPlatform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <random>

namespace {

const char* const kFolderVariable = "THERMO_KILL_TEST_JOURNAL";
constexpr int kDurableMs = 1000;

QString rowLine(const ReadingStore& rows, int r)
{
    QStringList fields;
    for (int f = 0; f < kReadingFieldCount; ++f)
        fields << rows.text(r, ReadingField(f));
    fields << QString::number(rows.rowState(r));
    return fields.join(QLatin1Char('\t'));
}

// The child's side: runs until a signal ends it, as the program does.
TEST(KillChild, DISABLED_RecordsUntilEnded)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    ASSERT_FALSE(folder.isEmpty()) << "started by KillTest only";
    std::vector<std::string> messages;
    for (int i = 0; i < 9000; ++i) // 15 minutes of distinct values
        messages.push_back(MeterMessages::reading(i / 10.0, i, '1'));
    SimHidPlatform platform(std::make_unique<ReplayScript>(std::move(messages), 100 * 1000),
                            SimClock::system());
    ScriptedDialogs dialogs;
    TFCOMMServices services;
    services.dialogs = &dialogs;
    services.hidPlatform = &platform;
    services.queryDecimalSeparator = [] { return QStringLiteral("."); };
    services.journalFolder = folder;
    TFCOMM window(services);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received,
                     &TerminationSignals::exitApplication);
    window.RecordSI->setChecked(false); // every reading becomes a row
    QObject::connect(window.cds1, &ReadingTable::rowsAppended, [&window](int first, int last) {
        for (int r = first; r <= last; ++r)
            std::printf("%s\n", qPrintable(rowLine(window.cds1->rows(), r)));
        std::fflush(stdout);
    });
    window.USBCon->click();
    const int status = QCoreApplication::exec();
    std::printf("exit %d\n", status);
    std::fflush(stdout);
}

class KillTest : public ::testing::Test {
protected:
    struct Printed {
        qint64 atMs; // when this test read it
        QString line;
    };

    // Starts the child on `folder`; its rows are collected in printed.
    void startChild(const QString& folder)
    {
        printed.clear();
        exitStatus = -1;
        child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFolderVariable), folder);
        child->setProcessEnvironment(environment);
        QObject::connect(child.get(), &QProcess::readyReadStandardOutput, [this] { readRows(); });
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=KillChild.*")});
        ASSERT_TRUE(child->waitForStarted());
    }
    void readRows()
    {
        while (child->canReadLine()) {
            const QString line = QString::fromUtf8(child->readLine()).chopped(1);
            if (line.startsWith(QLatin1String("exit ")))
                exitStatus = line.mid(5).toInt();
            else if (line.contains(QLatin1Char('\t')))
                printed.push_back({clock.elapsed(), line});
        }
    }
    // Ends the child with `signal`; the time it was sent.
    qint64 end(int signal)
    {
        const qint64 at = clock.elapsed();
        ::kill(pid_t(child->processId()), signal);
        EXPECT_TRUE(child->waitForFinished(30000));
        readRows();
        return at;
    }
    // A new start on the folder, restoring; the rows it shows, and a save.
    QStringList restore(const QString& folder)
    {
        ScriptedDialogs dialogs;
        dialogs.choiceAnswers = {QStringLiteral("Restore")};
        TFCOMMServices services;
        services.dialogs = &dialogs;
        services.queryDecimalSeparator = [] { return QStringLiteral("."); };
        services.journalFolder = folder;
        TFCOMM window(services);
        QStringList rows;
        for (int r = 0; r < window.cds1->rowCount(); ++r)
            rows << rowLine(window.cds1->rows(), r);
        const QString saved = folder + QStringLiteral("/saved.xls");
        dialogs.fileAnswers = {saved};
        window.saveas->click();
        QFile file(saved);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << dialogs.texts().join(' ').toStdString();
        EXPECT_EQ(file.readAll().count('\n'), rows.size() + 1) << "header and one line a row";
        return rows;
    }

    QElapsedTimer clock;
    std::unique_ptr<QProcess> child;
    std::vector<Printed> printed;
    int exitStatus = -1; // as the child's event loop ended
};

TEST_F(KillTest, EveryRowOlderThanASecondComesBackAfterAnyEnd)
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> aliveMs(200, 3000);
    std::vector<int> endings(20, SIGKILL);
    endings.push_back(SIGTERM);
    endings.push_back(SIGHUP);
    clock.start();
    for (size_t round = 0; round < endings.size(); ++round) {
        const int signal = endings[round];
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ", signal "
                                        << signal);
        QTemporaryDir folder;
        startChild(folder.path());
        ASSERT_TRUE(pumpUntil([&] { return !printed.empty(); }, 30000))
            << child->readAllStandardError().toStdString();
        pumpFor(aliveMs(random));
        const qint64 sentAt = end(signal);

        const QStringList restored = restore(folder.path());
        // What came back is what was recorded, in order, none changed or
        // doubled; a row the writer took before the child printed it may
        // come back too.
        const int compared = std::min<int>(restored.size(), printed.size());
        for (int r = 0; r < compared; ++r)
            ASSERT_EQ(restored[r], printed[r].line) << "row " << r;
        ASSERT_LE(restored.size(), int(printed.size()) + 1);
        if (signal == SIGKILL) {
            int due = 0; // printed more than a second before the kill
            while (due < int(printed.size()) && printed[due].atMs < sentAt - kDurableMs)
                ++due;
            EXPECT_GE(restored.size(), due);
        } else {
            // A signal the program handles: it ends with 128 + the signal's
            // number and commits every row on its way out.
            EXPECT_EQ(exitStatus, 128 + signal);
            EXPECT_EQ(restored.size(), int(printed.size()));
        }
    }
}

} // namespace
