// The program itself, run with --headless as a child with no display, on
// the simulated cable replaying known meter messages: what each format
// writes, how signals and limits end it, and which arguments it refuses.
#include "files/RowSource.h"
#include "files/TableFile.h"
#include "files/TextFileWriter.h"
#include "recording/ReadingStore.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#ifdef THERMO_PROGRAM

namespace {

// The macro is joined to the literal by string-literal concatenation, so THERMO_HEADLESS_DATA must
// expand to a string literal.
const QString kReplay = QStringLiteral(THERMO_HEADLESS_DATA "/known.replay");

struct Ended {
    // -1 is kept when the child did not exit normally, so a crash is never mistaken for exit code
    // 0.
    int status = -1;
    QByteArray out, err;
};

class HeadlessProgram : public ::testing::Test {
protected:
    // The program with no display, the C locale and UTC, so the bytes are
    // known; the journal in this test's folder.
    void start(QStringList arguments, int replayMs = 20)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the display variables removed, the child runs as it would on a machine without a
        // display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // The C locale and UTC fix the decimal point and the clock, so the bytes written can be
        // compared exactly.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        child.setProcessEnvironment(environment);
        // Every run uses the simulated cable at the given replay pace, and keeps its journal
        // inside this test's temporary folder.
        arguments << QStringLiteral("--simulate=") + kReplay
                  << QStringLiteral("--replay-interval=%1").arg(replayMs)
                  << QStringLiteral("--journal=") + journal();
        child.start(QStringLiteral(THERMO_PROGRAM), arguments);
        // An ASSERT inside a helper only returns from the helper; the test goes on, and wait then
        // reports that the child never finished.
        ASSERT_TRUE(child.waitForStarted());
    }
    Ended wait(int limitMs = 30000)
    {
        EXPECT_TRUE(child.waitForFinished(limitMs));
        Ended e;
        e.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        // Output is read only after the child has ended, so all of it is collected in one read.
        e.out = child.readAllStandardOutput();
        e.err = child.readAllStandardError();
        return e;
    }
    Ended run(const QStringList& arguments)
    {
        start(arguments);
        return wait();
    }
    QString journal() const { return dir.filePath(QStringLiteral("journal")); }
    QStringList journals() const
    {
        // Journal files are found by their .sqlite ending; an empty list means that no journal is
        // left behind.
        return QDir(journal()).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray read(const QString& name)
    {
        QFile f(name);
        // A file that is missing or cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Time stamps vary with the run: each becomes "@".
    static QByteArray timeless(QByteArray bytes)
    {
        // The pattern matches the text file's "2024/05/06_09:03:07" as well as the ISO
        // "2024-05-06T09:03:07+00:00"; both become "@". The expression is static, so it is
        // compiled only once.
        static const QRegularExpression stamp(
            QStringLiteral("\\d{4}[-/]\\d\\d[-/]\\d\\d[T_]\\d\\d:\\d\\d:\\d\\d(\\+00:00)?"));
        return QString::fromUtf8(bytes).replace(stamp, QStringLiteral("@")).toUtf8();
    }

    QTemporaryDir dir;
    QProcess child;
};

// Four messages, every reading recorded: the bytes each format writes.
TEST_F(HeadlessProgram, EachFormatWritesTheKnownReplay)
{
    // txt keeps the meter's shown value and unit code and ends its lines in CRLF; csv and jsonl
    // give the value as a number and name the unit and the type; jsonl ends each line in LF and
    // has no header.
    const std::pair<const char*, const char*> formats[] = {
        {"txt",
         "No\tTime\tT1/T2\tValue\tUnit\tJudge\r\n"
         "1\t@\tT1\t023.5\t#-K\tPass\r\n"
         "2\t@\tT2\t-012.5\t?-J\tFail\r\n"
         "3\t@\tT1-T2\t0300\tK-T\tFail\r\n"
         "4\t@\tT1\t023.5\t#-K\tPass\r\n"},
        {"csv",
         "no,time,channel,value,unit,type,judgement,shown\r\n"
         "1,@,T1,23.5,°C,K,Pass,023.5\r\n"
         "2,@,T2,-12.5,°F,J,Fail,-012.5\r\n"
         "3,@,T1-T2,300,K,T,Fail,0300\r\n"
         "4,@,T1,23.5,°C,K,Pass,023.5\r\n"},
        {"jsonl",
         "{\"no\":1,\"time\":\"@\",\"channel\":\"T1\",\"value\":23.5,\"unit\":\"°C\","
         "\"type\":\"K\",\"judgement\":\"Pass\",\"shown\":\"023.5\"}\n"
         "{\"no\":2,\"time\":\"@\",\"channel\":\"T2\",\"value\":-12.5,\"unit\":\"°F\","
         "\"type\":\"J\",\"judgement\":\"Fail\",\"shown\":\"-012.5\"}\n"
         "{\"no\":3,\"time\":\"@\",\"channel\":\"T1-T2\",\"value\":300,\"unit\":\"K\","
         "\"type\":\"T\",\"judgement\":\"Fail\",\"shown\":\"0300\"}\n"
         "{\"no\":4,\"time\":\"@\",\"channel\":\"T1\",\"value\":23.5,\"unit\":\"°C\","
         "\"type\":\"K\",\"judgement\":\"Pass\",\"shown\":\"023.5\"}\n"},
    };
    for (const auto& [format, expected] : formats) {
        // With no --output, the rows go to stdout; --samples=4 ends the run after four readings.
        const Ended e = run({"--headless", "--interval=0", "--samples=4", "--quiet",
                             "--t1-limits=20:25", QStringLiteral("--format=") + format});
        EXPECT_EQ(e.status, 0) << format << e.err.toStdString();
        EXPECT_EQ(e.err, QByteArray()) << "--quiet: no message";
        EXPECT_EQ(timeless(e.out), QByteArray(expected)) << format;
    }

    // The text equals what the window's Save writes of the same rows, and
    // a packet of the same replay holds the same rows.
    const Ended text = run({"--headless", "--interval=0", "--samples=4", "--output=" + file("r.xls")});
    const Ended xml = run({"--headless", "--interval=0", "--samples=4", "--output=" + file("r.xml")});
    ASSERT_EQ(text.status + xml.status, 0);
    const LoadOutcome saved = readTableBytes(TableFormat::Text, read(file("r.xls")));
    const LoadOutcome packet = readTableBytes(TableFormat::XmlPacket, read(file("r.xml")));
    ASSERT_TRUE(saved.ok && packet.ok);
    QBuffer resaved; // as the window's Save writes the rows it opened
    resaved.open(QIODevice::WriteOnly);
    // Writing the loaded rows again through the Save writer must reproduce the headless file byte
    // for byte.
    ASSERT_TRUE(writeTextFile(RowSource(saved.staged.rows), resaved));
    EXPECT_EQ(resaved.data(), read(file("r.xls")));
    ASSERT_EQ(packet.staged.rows.rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        ReadingRow fromText = saved.staged.rows.row(r);
        ReadingRow fromPacket = packet.staged.rows.row(r);
        // The packet keeps the value untrimmed and each run has its own times, so these two fields
        // are evened out before the rows are compared.
        fromPacket.value = fromPacket.value.trimmed(); // the text file trims
        fromPacket.time = fromText.time = QString();    // two runs, two times
        EXPECT_EQ(fromPacket, fromText) << "row " << r;
    }
    // A normal end deletes the journal.
    EXPECT_TRUE(journals().isEmpty()) << "a clean end removes the journal";
}

// Whether a file of the format is whole: the packet by xmllint and the
// table reader, csv by Python's csv module, each jsonl line by a JSON parser.
void expectValid(const QString& format, const QString& name, int minRows)
{
    SCOPED_TRACE(format.toStdString());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (format == QLatin1String("xml")) {
        // xmllint with --noout prints nothing and returns 0 only for a well-formed file.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {"--noout", name}), 0);
        const LoadOutcome packet = readTableBytes(TableFormat::XmlPacket, bytes);
        ASSERT_TRUE(packet.ok);
        EXPECT_GE(packet.staged.rows.rowCount(), minRows);
    } else if (format == QLatin1String("csv")) {
        QProcess python;
        // The script parses the file with the csv module, asserts that every row has 8 fields, and
        // prints the row count less the header; a failed assertion gives a non-zero exit code.
        python.start(QStringLiteral("python3"),
                     {"-c", "import csv,sys\n"
                            "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                            "assert all(len(r)==8 for r in rows)\n"
                            "print(len(rows)-1)",
                      name});
        ASSERT_TRUE(python.waitForFinished());
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        EXPECT_GE(python.readAllStandardOutput().trimmed().toInt(), minRows);
    } else if (format == QLatin1String("jsonl")) {
        ASSERT_TRUE(bytes.endsWith('\n'));
        // chopped(1) drops the final newline, so the split leaves no empty last line; every line
        // must then parse as a JSON object.
        const QList<QByteArray> lines = bytes.chopped(1).split('\n');
        EXPECT_GE(lines.size(), minRows);
        for (const QByteArray& line : lines)
            EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
    } else {
        // Any other format is read as text: it must load, and it must end in CRLF, so that the
        // last line was written whole.
        const LoadOutcome text = readTableBytes(TableFormat::Text, bytes);
        ASSERT_TRUE(text.ok);
        EXPECT_GE(text.staged.rows.rowCount(), minRows);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
    }
}

TEST_F(HeadlessProgram, SignalsMidRunLeaveAValidFileOfEveryFormat)
{
    // Both signals are tried with all four formats, which makes eight runs.
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const char* format : {"txt", "csv", "jsonl", "xml"}) {
            SCOPED_TRACE(signal);
            const QString name = file("signalled.") + format;
            // The file from the round before is removed, so expectValid sees only this run's
            // output.
            QFile::remove(name);
            // A reading every 50 ms, each a row, the replay looped by none:
            // the run is mid-way when the signal comes.
            start({"--headless", "--interval=0", "--output=" + name}, 300);
            // The child is given time to write some rows before the signal is sent.
            QThread::msleep(1200);
            ::kill(pid_t(child.processId()), signal);
            const Ended e = wait();
            // Status 0 means the child exited normally on the signal rather than being killed by
            // it, since wait gives -1 otherwise.
            EXPECT_EQ(e.status, 0) << e.err.toStdString();
            expectValid(QString::fromLatin1(format), name, 2);
            EXPECT_TRUE(journals().isEmpty());
        }
    }
}

TEST_F(HeadlessProgram, DurationAndSamplesStopWhereTheySay)
{
    QElapsedTimer clock;
    clock.start();
    Ended e = run({"--headless", "--interval=0", "--duration=2s", "--format=csv"});
    EXPECT_EQ(e.status, 0);
    // The run must last at least the 2 s it was given; the upper bound leaves room for starting
    // and finishing.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LT(clock.elapsed(), 6000);

    for (const int samples : {1, 3}) {
        e = run({"--headless", "--interval=0", QStringLiteral("--samples=%1").arg(samples)});
        EXPECT_EQ(e.status, 0);
        // No format or output is given, so text goes to stdout: a header plus one line for each
        // sample, for example 2 lines for --samples=1.
        EXPECT_EQ(e.out.count('\n'), samples + 1) << "header and one line a sample";
    }
    // The record limit ends the run too, with the rows it allowed.
    e = run({"--headless", "--interval=0", "--max-records=2", "--format=jsonl"});
    EXPECT_EQ(e.status, 0);
    // jsonl has no header, so 2 lines are exactly the 2 records allowed.
    EXPECT_EQ(e.out.count('\n'), 2);
}

TEST_F(HeadlessProgram, WrongFormsEndWithStatusTwoAndOneLine)
{
    // Each of these is a wrong form or an unknown argument: the run must end with status 2, one
    // message prefixed with the program name, and empty stdout.
    for (const char* argument :
         {"--interval=soon", "--duration=1y", "--samples=0", "--format=pdf", "--t1-limits=5",
          "--wait=-1", "--bogus"}) {
        const Ended e = run({"--headless", QString::fromLatin1(argument)});
        EXPECT_EQ(e.status, 2) << argument;
        EXPECT_TRUE(e.err.startsWith("thermologger: ")) << argument;
        EXPECT_TRUE(e.out.isEmpty());
    }
}

TEST_F(HeadlessProgram, FailuresEndWithStatusOneAndSayWhy)
{
    // These fail only while the program runs (no such device, an output that cannot be written),
    // so they end with status 1 rather than 2.
    const std::pair<QStringList, const char*> cases[] = {
        {{"--headless", "--device=/dev/hidraw99"}, "no /dev/hidraw99 found"},
        {{"--headless", "--output=/nonexistent/dir/run.csv"}, "cannot write"},
    };
    for (const auto& [arguments, says] : cases) {
        const Ended e = run(arguments);
        EXPECT_EQ(e.status, 1);
        EXPECT_TRUE(e.err.contains(says)) << e.err.toStdString();
    }
}

TEST_F(HeadlessProgram, RecoverWritesOutWhatAKilledRunLeft)
{
    start({"--headless", "--interval=0", "--output=" + file("killed.csv")}, 100);
    QThread::msleep(2500); // the journal commits within a second
    ::kill(pid_t(child.processId()), SIGKILL);
    wait();
    ASSERT_EQ(journals().size(), 1);
    // The rows that reached the csv file, less the header.
    const int written = read(file("killed.csv")).count('\n') - 1;

    const Ended e = run({"--recover=csv", "--output=" + file("recovered.csv")});
    EXPECT_EQ(e.status, 0) << e.err.toStdString();
    const QByteArray recovered = read(file("recovered.csv"));
    // This allows the recovered file to have one row fewer than the killed run wrote.
    EXPECT_GE(recovered.count('\n') - 1, written - 1) << "at most the last second is lost";
    // The recovered file must be a prefix of the killed run's file: the same header and the same
    // rows, in the same bytes.
    EXPECT_TRUE(read(file("killed.csv")).startsWith(recovered)) << "the same rows, the same bytes";
    EXPECT_TRUE(journals().isEmpty());
    // Recovery removes the journal, so a second recovery finds nothing and ends with status 1.
    EXPECT_EQ(run({"--recover=csv", "--output=" + file("again.csv")}).status, 1)
        << "nothing left to recover";
}

} // namespace

#endif
