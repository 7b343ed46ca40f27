// The window on the real Linux backend and a real kernel: run inside the
// test machine (tests/system/vm/run-vm), where the emulated cable is a USB
// device enumerated by the kernel's own HID drivers and udevd reports it
// coming and going. Outside that machine every test skips.
#include "EventLoopWait.h"
#include "GuestCable.h"
#include "WindowTest.h"
#include "app/TFCOMM.h"
#include "recording/ReadingTable.h"
#include "usb/THidDevice.h"
#include "usb/THidDeviceReadThread.h"
#include "usb/platform/linux/LinuxHidPlatform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <thread>

namespace {

using guest::command;
using guest::kPreamble;
using guest::kSpeed;

// hidraw nodes this process holds open for reading only: the read
// threads' handles (the window's own handle for writes is read/write).
int readHandles()
{
    // Counts each descriptor in /proc/self/fd that links to a hidraw node and whose fdinfo flags,
    // read as octal, have both access-mode bits clear, which is O_RDONLY.
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System)) {
        if (!fd.symLinkTarget().startsWith(QStringLiteral("/dev/hidraw")))
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            // The flags field is octal and its low two bits are the access mode: 0100000 & 3 is 0,
            // so it counts, while 0100002 (read/write) does not.
            if (line.startsWith("flags:") && (line.mid(6).trimmed().toInt(nullptr, 8) & 3) == 0)
                ++n;
        }
    }
    return n;
}

class CableSystemTest : public WindowTest {
protected:
    // SetUp opens the window itself, after the cable is plugged in and the Linux platform exists,
    // so the first listing can hold the cable.
    CableSystemTest() : WindowTest(Deferred{}) {}
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral("/sys/kernel/config/usb_gadget/cable")))
            GTEST_SKIP() << "not inside the test machine";
        ASSERT_TRUE(guest::plugCable(true));
        platform = hid::makeLinuxHidPlatform();
        openWindow(platform.get());
        window->RecordSI->setChecked(false); // every reading becomes a record
        ASSERT_TRUE(cableSelected());
    }
    void TearDown() override
    {
        // The window was given a raw pointer to the platform, so it is destroyed first and never
        // outlives it.
        window.reset();
        platform.reset();
    }

    THidDevice* cable() const { return window->DevListBoxDevice(window->DevListBox->currentRow()); }
    bool cableSelected() const
    {
        // The current line may be selected only some time after the listing arrives, so this polls
        // until it reads "USB to Serial" and is selected.
        return pumpUntil([&] {
            const QListWidgetItem* line = window->DevListBox->currentItem();
            return line && line->isSelected() && line->text() == QStringLiteral("USB to Serial");
        });
    }
    // What the cable received since the test's mark.
    QStringList received() const { return guest::cableLog().mid(mark); }
    // The log file is reread whole each time, so the mark is a line index into it; received()
    // returns only the lines after it.
    void markLog() { mark = guest::cableLog().size(); }
    bool cableReceived(const QString& line, int limitMs = 60000)
    {
        // Waits up to 60 s by default; downloads pass a longer limit.
        return pumpUntil([&] { return received().contains(line); }, limitMs);
    }
    // The reports the cable received since the mark, without the messages
    // it sent: one still on its way from before may be logged at any time.
    QStringList commands() const { return guest::reportsIn(received()); }
    // The live readings the cable sent after command 1 since the mark, in
    // tenths of a degree.
    std::vector<int> sentReadings() const
    {
        std::vector<int> tenths;
        const QStringList lines = received();
        // If command 1 is not in the log, indexOf gives -1 and the slice starts at 0, so every
        // line is scanned.
        for (const QString& line : lines.mid(lines.indexOf(command(1)) + 1)) {
            // Drops the leading word; only "sent" lines with at least 17 bytes whose 17th byte is
            // 31 count as live readings.
            const QStringList bytes = line.split(QLatin1Char(' ')).mid(1);
            if (!line.startsWith(QStringLiteral("sent ")) || bytes.size() < 17 ||
                bytes[16] != QStringLiteral("31"))
                continue;
            int value = 0;
            // Bytes 2 to 5 each give their low nibble as one decimal digit: "30 32 33 34" gives 0,
            // 2, 3, 4, so 234 tenths, 23.4.
            for (int i = 1; i <= 4; ++i)
                value = value * 10 + (bytes[i].toInt(nullptr, 16) & 0x0F);
            tenths.push_back(value);
        }
        return tenths;
    }
    // The first `count` rows' values, in tenths.
    std::vector<int> recordedReadings(int count) const
    {
        std::vector<int> tenths;
        // Rounding after multiplying keeps "23.4" at 234 where a binary fraction would truncate to
        // 233.
        for (int r = 0; r < count; ++r)
            tenths.push_back(
                qRound(window->cds1->rows().text(r, ReadingField::AValue).toDouble() * 10));
        return tenths;
    }
    void connectCable()
    {
        markLog();
        window->USBCon->click();
    }

    std::unique_ptr<hid::Platform> platform;
    int mark = 0;
};

TEST_F(CableSystemTest, ListingShowsTheCableWithItsReportsAndNoSerialNumber)
{
    // The gadget cable is the only HID device listed in the test machine.
    EXPECT_EQ(window->DevListBox->count(), 1);
    THidDevice* device = cable();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->CheckedOut());
    EXPECT_TRUE(device->CanReadWrite());
    EXPECT_EQ(device->Attributes().VendorID, 0x1234);
    EXPECT_EQ(device->Attributes().ProductID, 0x5678);
    EXPECT_EQ(device->Attributes().VersionNumber, 0x0110);
    const THidCaps caps = device->QueryCaps();
    EXPECT_EQ(caps.InputReportByteLength, 9);
    EXPECT_EQ(caps.OutputReportByteLength, 9);
    EXPECT_EQ(caps.FeatureReportByteLength, 10);
    EXPECT_EQ(device->QueryProduct(), QStringLiteral("USB to Serial"));
    EXPECT_TRUE(device->QuerySerial().isEmpty());
    // On Linux the interface path is the hidraw device node the program opens.
    EXPECT_TRUE(device->InterfaceInfo().InterfacePath.startsWith(QStringLiteral("/dev/hidraw")));
}

TEST_F(CableSystemTest, UdevRuleGivesTheSeatUserTheCable)
{
    // The rule shipped for users: udevd has read it from /etc/udev/rules.d.
    QProcess udevadm;
    // Asks udevd for the properties it stored for the cable's hidraw node; a TAGS line with
    // uaccess means logind grants the seat's user access to it.
    udevadm.start(QStringLiteral("udevadm"),
                  {QStringLiteral("info"), QStringLiteral("--query=property"),
                   cable()->InterfaceInfo().InterfacePath});
    ASSERT_TRUE(udevadm.waitForFinished(60000));
    const QString properties = QString::fromLocal8Bit(udevadm.readAllStandardOutput());
    const auto tags =
        properties.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^TAGS=")));
    // Exactly one TAGS line is expected; on failure all properties are printed to show what udevd
    // applied.
    ASSERT_EQ(tags.size(), 1) << properties.toStdString();
    EXPECT_TRUE(tags.first().contains(QStringLiteral(":uaccess:"))) << properties.toStdString();
}

TEST_F(CableSystemTest, ConnectSendsSpeedPreambleAndStartThenLiveReadingsBecomeRows)
{
    connectCable();
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() >= 2; }))
        << received().join(QLatin1Char('\n')).toStdString();
    // Connecting sends the speed feature report, then the preamble, then command 1 for live
    // readings, in that order.
    EXPECT_EQ(commands().mid(0, 3), (QStringList{kSpeed, kPreamble, command(1)}));
    EXPECT_EQ(window->cds1->rows().text(0, ReadingField::AT1T2), QStringLiteral("T1"));
    EXPECT_TRUE(window->cds1->rows().text(1, ReadingField::AValue).contains(QStringLiteral("23.")))
        << window->cds1->rows().text(1, ReadingField::AValue).toStdString();
    EXPECT_EQ(window->USBCon->text(), QStringLiteral("USB Disconnect"));
    // While connected, exactly one hidraw handle is read-only: the read thread's.
    EXPECT_EQ(readHandles(), 1);

    window->USBCon->click(); // disconnect: command 2, then the reader stops
    EXPECT_TRUE(cableReceived(command(2)));
    EXPECT_FALSE(cable()->HasReader());
    EXPECT_EQ(window->USBCon->text(), QStringLiteral("USB Connection"));
    // After the stop command the read thread's handle is closed as well.
    EXPECT_EQ(readHandles(), 0);
}

// A download, plain and with the window stalled for 10 s as it starts:
// the kernel keeps only 0.64 s of reports for a reader that does not read.
class CableDownloadTest : public CableSystemTest, public ::testing::WithParamInterface<int> {};

TEST_P(CableDownloadTest, EveryStoredReadingArrivesThenCommandTwo)
{
    window->RecallData->setChecked(true);
    // The timer is queued before the click and fires only once events are processed again, so the
    // window stalls after the connection has begun.
    if (const int stallSeconds = GetParam())
        QTimer::singleShot(
            0, [stallSeconds] { std::this_thread::sleep_for(std::chrono::seconds(stallSeconds)); });
    connectCable();
    ASSERT_TRUE(cableReceived(command(2), 180000)) << window->cds1->rowCount() << " rows";
    // A download starts with command 7 instead of 1, after the same speed report and preamble.
    EXPECT_EQ(commands().mid(0, 3), (QStringList{kSpeed, kPreamble, command(7)}));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral(" Record deleted "));
    // The download must produce exactly 100 rows, the last numbered 100.
    ASSERT_EQ(window->cds1->rowCount(), 100);
    EXPECT_EQ(window->cds1->rows().number(99), 100);
    EXPECT_EQ(window->State.CurrentFrame.mid(6, 2), QStringLiteral("99"));
    ASSERT_TRUE(cable()->Reader());
    // Even after the 10 s stall no report was lost, so the read thread kept draining the kernel's
    // queue while the window was blocked.
    EXPECT_EQ(cable()->Reader()->ReportsLost(), 0u);
}

// Names the two instances by stall, so a failure shows which case it was.
INSTANTIATE_TEST_SUITE_P(Stall, CableDownloadTest, ::testing::Values(0, 10), [](const auto& info) {
    return info.param ? "WindowStalledTenSeconds" : "WindowResponsive";
});

TEST_F(CableSystemTest, UnpluggedCableComesBackAndTheLinkResumesByItself)
{
    connectCable();
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() >= 1; }));

    ASSERT_TRUE(guest::plugCable(false));
    // Unplugging empties the list; the button is unchecked but still reads "USB Disconnect", and
    // the window holds no active cable.
    ASSERT_TRUE(pumpUntil([&] { return window->DevListBox->count() == 0; }));
    EXPECT_FALSE(window->USBCon->isChecked());
    EXPECT_EQ(window->USBCon->text(), QStringLiteral("USB Disconnect"));
    EXPECT_EQ(window->ActiveCable, nullptr);
    pumpFor(5000); // out for a while; nothing is pressed from here on
    EXPECT_EQ(readHandles(), 0);
    const int rows = window->cds1->rowCount();

    // Marked before plugging back in, so the commands checked below are only those of the resumed
    // link.
    markLog();
    ASSERT_TRUE(guest::plugCable(true));
    ASSERT_TRUE(cableSelected());
    // Two new rows, not one, so the link is seen delivering after it resumed.
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() > rows + 1; }))
        << received().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->USBCon->isChecked());
    EXPECT_EQ(window->USBCon->text(), QStringLiteral("USB Disconnect"));
    // The resumed link repeats the live start sequence and never asks for a download with command
    // 7.
    EXPECT_EQ(commands().mid(0, 3), (QStringList{kSpeed, kPreamble, command(1)}));
    EXPECT_FALSE(received().contains(command(7)));
    EXPECT_EQ(readHandles(), 1);
}

TEST_F(CableSystemTest, OtherDevicesComingAndGoingLoseNoReading)
{
    connectCable();
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() >= 1; }));
    for (int round = 1; round <= 3; ++round) {
        // A uhid device under another name and product ID stands in for an unrelated device
        // plugged in next to the cable.
        auto other = std::make_unique<guest::FailingCable>("Optical Mouse", 0x0002);
        ASSERT_TRUE(other->created()) << "no /dev/uhid";
        // The other device is listed too, so the list changes while the cable is connected.
        ASSERT_TRUE(pumpUntil([&] { return window->DevListBox->count() == 2; })) << round;
        int rows = window->cds1->rowCount();
        // A new row arrives while the other device is present, and another after it has gone, in
        // each of three rounds.
        ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() > rows; })) << round;
        other.reset();
        ASSERT_TRUE(pumpUntil([&] { return window->DevListBox->count() == 1; })) << round;
        EXPECT_TRUE(cableSelected()) << round;
        rows = window->cds1->rowCount();
        ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() > rows; })) << round;
    }
    EXPECT_TRUE(window->USBCon->isChecked());
    // The link was never restarted: that would restart the meter too.
    EXPECT_EQ(commands(), (QStringList{kSpeed, kPreamble, command(1)}));
    const std::vector<int> sent = sentReadings();
    ASSERT_GE(sent.size(), 7u); // one before and two in each round at least
    // The cable's log may show a message before its row is appended, so this waits for the rows to
    // catch up.
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() >= int(sent.size()); }))
        << window->cds1->rowCount() << " rows, " << sent.size() << " readings sent";
    // Values compared in order: no reading was lost, duplicated or reordered while the list
    // changed.
    EXPECT_EQ(recordedReadings(int(sent.size())), sent);
    EXPECT_EQ(cable()->Reader()->ReportsLost(), 0u);
}

TEST_F(CableSystemTest, RefusedFeatureReportGoesUnreportedAndTheConnectionGoesOn)
{
    // The window is closed and the gadget unplugged first, so the refusing uhid cable is the only
    // "USB to Serial" listed.
    window.reset();
    ASSERT_TRUE(guest::plugCable(false));
    auto failingCable = std::make_unique<guest::FailingCable>();
    guest::FailingCable& failing = *failingCable;
    ASSERT_TRUE(failing.created()) << "no /dev/uhid";
    openWindow(platform.get());
    ASSERT_TRUE(cableSelected());

    window->USBCon->click();
    // Exactly one feature report, the speed report, was refused, yet the output reports still
    // follow.
    EXPECT_EQ(failing.refusedFeatures(), 1);
    ASSERT_TRUE(pumpUntil([&] { return failing.outputs().size() >= 2; }));
    // Bytes after the report ID: the preamble's "02 5A", then command 1's "01 01", the same as
    // kPreamble and command(1) in the log.
    EXPECT_EQ(failing.outputs()[0], (std::vector<unsigned char>{2, 0x5A, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(failing.outputs()[1], (std::vector<unsigned char>{1, 1, 0, 0, 0, 0, 0, 0}));
    // The refused feature report brings up no dialog.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(window->USBCon->isChecked());
    EXPECT_EQ(window->USBCon->text(), QStringLiteral("USB Disconnect"));
    EXPECT_TRUE(cable()->ReaderRunning());

    // The window goes before the uhid cable it holds, and the gadget is plugged back in for the
    // tests that follow.
    window.reset();
    failingCable.reset();
    EXPECT_TRUE(guest::plugCable(true));
}

TEST_F(CableSystemTest, ClosingWhileConnectedEndsTheReaderAndLeavesTheCableUsable)
{
    connectCable();
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() >= 1; }));
    // Closing and destroying the window while connected must close the read thread's handle.
    window->close();
    window.reset();
    EXPECT_EQ(readHandles(), 0);

    // The cable is still there for the next run of the program.
    openWindow(platform.get());
    // A new window starts with the box checked again, so it is cleared as in SetUp.
    window->RecordSI->setChecked(false);
    ASSERT_TRUE(cableSelected());
    connectCable();
    ASSERT_TRUE(pumpUntil([&] { return window->cds1->rowCount() >= 1; }));
}

} // namespace
