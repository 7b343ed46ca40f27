// The program's headless run as users start it, on the real Linux backend
// in the test machine, which has no display: the emulated cable listed,
// live readings and the meter's stored readings recorded, and a cable
// unplugged and plugged in again picked up by itself. The program is
// placed at /opt/bin/thermologger by run-vm --program; elsewhere every test
// skips.
#include "EventLoopWait.h"
#include "GuestCable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral("/opt/bin/thermologger");

class HeadlessSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kProgram))
            GTEST_SKIP() << "not inside the test machine";
        ASSERT_TRUE(guest::plugCable(true));
        mark = guest::cableLog().size();
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void start(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        program.start(kProgram, arguments);
        ASSERT_TRUE(program.waitForStarted());
    }
    // Runs the program to its end; the lines it wrote to standard output.
    QStringList run(const QStringList& arguments)
    {
        start(arguments);
        EXPECT_TRUE(program.waitForFinished(180000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        return lines();
    }
    QStringList lines()
    {
        out += QString::fromUtf8(program.readAllStandardOutput());
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The reports the cable received since the mark.
    QStringList received() const { return guest::reportsIn(guest::cableLog().mid(mark)); }

    QProcess program;
    QString out;
    int mark = 0;
};

TEST_F(HeadlessSystemTest, ListsTheCableByItsNode)
{
    const QStringList listed = run({QStringLiteral("--list-devices")});
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].contains(
        QRegularExpression(QStringLiteral("^USB to Serial\t/dev/hidraw[0-9]+\tmeter cable$"))))
        << listed[0].toStdString();
}

// Live readings until the sample count, and the meter's stored readings
// until the last: the rows, then the meter told to stop.
struct Recording {
    const char* name;
    QStringList arguments;
    int rows;
    int startCommand;
};

class HeadlessRecordingTest : public HeadlessSystemTest,
                              public ::testing::WithParamInterface<Recording> {};

TEST_P(HeadlessRecordingTest, GivesTheRowsAndTheCommandsExpected)
{
    const QStringList rows =
        run(QStringList{QStringLiteral("--headless"), QStringLiteral("--interval=0"),
                        QStringLiteral("--format=txt")} +
            GetParam().arguments);
    ASSERT_EQ(rows.size(), GetParam().rows + 1) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("No\tTime")));
    const QStringList sent = received();
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent.mid(0, 3),
              (QStringList{guest::kSpeed, guest::kPreamble, guest::command(GetParam().startCommand)}));
    EXPECT_EQ(sent.last(), guest::command(2));
}

INSTANTIATE_TEST_SUITE_P(
    Headless, HeadlessRecordingTest,
    ::testing::Values(Recording{"Live", {QStringLiteral("--samples=3")}, 3, 1},
                      Recording{"Download", {QStringLiteral("--download")}, 100, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessSystemTest, AnUnpluggedCableIsTakenUpAgainWhenItReturns)
{
    start({QStringLiteral("--headless"), QStringLiteral("--interval=0"),
           QStringLiteral("--format=csv")});
    ASSERT_TRUE(pumpUntil([&] { return lines().size() >= 3; }));
    ASSERT_TRUE(guest::plugCable(false));
    pumpFor(5000);
    const int before = lines().size();
    mark = guest::cableLog().size();
    ASSERT_TRUE(guest::plugCable(true));
    ASSERT_TRUE(pumpUntil([&] { return lines().size() >= before + 2; }))
        << program.readAllStandardError().toStdString();
    const QStringList sent = received();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 3), (QStringList{guest::kSpeed, guest::kPreamble, guest::command(1)}));
    EXPECT_FALSE(sent.contains(guest::command(7)));

    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
