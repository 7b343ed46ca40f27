#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The test machine's side of the emulated cable: what it logged, plugging
// it in and out, and a second cable made through uhid whose feature
// reports fail.
namespace guest {

// The lines the emulated cable logged ("feature 60 09 ...", "output 01 07 ...",
// the bytes after the report ID, and "sent 32 30 ...", a meter message's
// bytes) in hexadecimal.
QStringList cableLog();
// The reports among log lines, without the messages the cable sent.
QStringList reportsIn(const QStringList& lines);
// How the log shows the program's speed feature report, its preamble and
// a meter command (1 live, 7 stored readings, 2 stop).
extern const QString kSpeed;
extern const QString kPreamble;
QString command(int code);

// Binds the gadget to the dummy controller (plugged in) or unbinds it, and
// waits until its hidraw node has appeared or gone and udevd has handled
// every event; false after 30 s.
bool plugCable(bool plugged);

// "USB to Serial" on the virtual bus, without USB parent: the kernel hands
// every feature report to this object, which refuses it. Under another
// product name it stands for any other HID device plugged in.
class FailingCable {
public:
    explicit FailingCable(const char* product = "USB to Serial", unsigned productId = 0x5679);
    ~FailingCable();
    FailingCable(const FailingCable&) = delete;
    FailingCable& operator=(const FailingCable&) = delete;

    bool created() const { return fd_ >= 0; }
    int refusedFeatures() const { return refused_; }
    // Output reports received, the bytes after the report ID.
    std::vector<std::vector<unsigned char>> outputs() const;

private:
    void serve();

    int fd_ = -1;
    std::atomic<bool> running_{true};
    std::atomic<int> refused_{0};
    mutable std::mutex mutex_;
    std::vector<std::vector<unsigned char>> outputs_;
    std::thread thread_;
};

} // namespace guest
