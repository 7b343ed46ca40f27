/*
 * Drives the test machine's side of the emulated cable: reads the log the cable writes, binds or
 * unbinds the USB gadget through configfs, and creates a uhid device whose thread refuses feature
 * and get reports and records output reports. plugCable and the FailingCable destructor both poll
 * /sys/class/hidraw every 20 ms for up to 30 s, so a later listing sees the device present or
 * gone. FailingCable's thread shares only the output list, under a mutex, and the refusal count
 * with callers.
 */
#include "GuestCable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

namespace guest {

namespace {

// Writing a controller name here binds the gadget, plugging it in; writing an empty line unbinds
// it.
const char* const kUdcFile = "/sys/kernel/config/usb_gadget/cable/UDC";
const QString kLog = QStringLiteral("/run/cable.log");

// The emulated cable's report layout: 8 bytes in, 8 out, 9 feature, unnumbered.
const unsigned char kDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                     0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01,
                                     0x81, 0x02, 0x95, 0x08, 0x09, 0x01, 0x91, 0x02, 0x95,
                                     0x09, 0x09, 0x01, 0xB1, 0x02, 0xC0};

// A hidraw node whose HID device's sysfs path contains `where`.
bool nodePresent(const QString& where)
{
    const QDir dir(QStringLiteral("/sys/class/hidraw"));
    for (const QString& node : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The node's device link resolves to the HID device's sysfs path, which names the bus it
        // hangs from; the /dev node must exist as well.
        const QString target =
            QFileInfo(dir.filePath(node) + QStringLiteral("/device")).canonicalFilePath();
        if (target.contains(where) && QFile::exists(QStringLiteral("/dev/") + node))
            return true;
    }
    return false;
}

// On the USB gadget's bus.
bool gadgetNodePresent()
{
    // The gadget cable hangs from the dummy host controller, which no uhid device does.
    return nodePresent(QStringLiteral("dummy_hcd"));
}

} // namespace

const QString kSpeed = QStringLiteral("feature 60 09 00 00 03 00 00 00 00");
const QString kPreamble = QStringLiteral("output 02 5A 00 00 00 00 00 00");

QString command(int code)
{
    // The code is padded to two decimal digits: command(7) gives "output 01 07 00 00 00 00 00 00",
    // and 10 would give "10", not "0A".
    return QStringLiteral("output 01 %1 00 00 00 00 00 00").arg(code, 2, 10, QLatin1Char('0'));
}

QStringList reportsIn(const QStringList& lines)
{
    QStringList reports;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("feature ")) || line.startsWith(QStringLiteral("output ")))
            reports << line;
    return reports;
}

QStringList cableLog()
{
    QFile file(kLog);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing log gives an empty list, and empty lines are dropped, so a mark taken as a count
    // stays a valid index.
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool plugCable(bool plugged)
{
    // The controller is written only when the node's presence differs from the wanted state, so a
    // repeated call only waits.
    if (gadgetNodePresent() != plugged) {
        QFile udc(QString::fromLatin1(kUdcFile));
        if (!udc.open(QIODevice::WriteOnly))
            return false;
        udc.write(plugged ? "dummy_udc.0\n" : "\n");
        udc.close();
    }
    QDeadlineTimer limit(30000);
    while (gadgetNodePresent() != plugged) {
        if (limit.hasExpired())
            return false;
        ::usleep(20000);
    }
    // udevd's workers for the device's other nodes would otherwise still
    // compete for the machine's two processors when the test goes on.
    return std::system("udevadm settle --timeout=30") == 0;
}

FailingCable::FailingCable(const char* product, unsigned productId)
{
    // On failure fd_ stays -1, created() is false and no thread is started.
    fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        return;
    uhid_event create{};
    create.type = UHID_CREATE2;
    // The event is zeroed and at most size - 1 bytes are copied, so the name always stays
    // terminated.
    std::strncpy(reinterpret_cast<char*>(create.u.create2.name), product,
                 sizeof create.u.create2.name - 1);
    create.u.create2.rd_size = sizeof kDescriptor;
    create.u.create2.bus = 0x06; // BUS_VIRTUAL
    create.u.create2.vendor = 0x1234;
    create.u.create2.product = productId;
    std::memcpy(create.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
    // A short write leaves no device, so the descriptor is closed and the object reports not
    // created.
    if (::write(fd_, &create, sizeof create) != ssize_t(sizeof create)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread(&FailingCable::serve, this);
}

FailingCable::~FailingCable()
{
    // The serve loop rechecks running_ at least every 100 ms, and it is joined before the device
    // is destroyed and its descriptor closed.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0) {
        uhid_event destroy{};
        destroy.type = UHID_DESTROY;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &destroy, sizeof destroy);
        ::close(fd_);
        // Gone before the next test lists the devices.
        QDeadlineTimer limit(30000);
        // Waits until no uhid-backed hidraw node is left in sysfs, or 30 s pass.
        while (nodePresent(QStringLiteral("/uhid/")) && !limit.hasExpired())
            ::usleep(20000);
    }
}

std::vector<std::vector<unsigned char>> FailingCable::outputs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy under the lock, since the serve thread appends concurrently.
    return outputs_;
}

void FailingCable::serve()
{
    while (running_) {
        pollfd p{fd_, POLLIN, 0};
        // The 100 ms poll timeout bounds how long the destructor waits for the loop to see
        // running_ go false.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        uhid_event event{};
        if (::read(fd_, &event, sizeof event) <= 0)
            continue;
        uhid_event reply{};
        switch (event.type) {
        case UHID_SET_REPORT:
            reply.type = UHID_SET_REPORT_REPLY;
            // The reply carries the request's id so the kernel can match it, and EIO makes the
            // request fail.
            reply.u.set_report_reply.id = event.u.set_report.id;
            reply.u.set_report_reply.err = EIO;
            // Only set-report requests are counted; refused get-report requests are not.
            ++refused_;
            break;
        case UHID_GET_REPORT:
            reply.type = UHID_GET_REPORT_REPLY;
            reply.u.get_report_reply.id = event.u.get_report.id;
            reply.u.get_report_reply.err = EIO;
            break;
        case UHID_OUTPUT: {
            const auto& out = event.u.output;
            // Unnumbered reports arrive with a 0 in front.
            std::vector<unsigned char> bytes(out.data + 1, out.data + out.size);
            std::lock_guard<std::mutex> lock(mutex_);
            outputs_.push_back(std::move(bytes));
            // Output reports need no reply, so the loop skips the write below.
            continue;
        }
        default: continue;
        }
        [[maybe_unused]] const ssize_t n = ::write(fd_, &reply, sizeof reply);
    }
}

} // namespace guest
