/*
 * Keeps the listed HID devices with their captions and picks the meter's cable among them, by
 * caption or by a required interface path. The lines own their device objects, which clear deletes
 * except for one spared device, so a kept cable survives a relisting.
 */
#include "session/CableList.h"

#include "usb/THidDevice.h"

namespace {

const char* const kCableProduct = "USB to Serial";

} // namespace

QString CableList::caption(THidDevice* device)
{
    QString text = device->QueryProduct();
    if (text.isEmpty()) {
        // Without a product string the caption falls back to the vendor and product ids, four hex
        // digits each: vendor id 1 shows as VID=0001.
        text = QString::asprintf("Device VID=%.4X PID=%.4X", device->Attributes().VendorID,
                                 device->Attributes().ProductID);
    }
    const QString serial = device->QuerySerial();
    if (!serial.isEmpty())
        text += QStringLiteral(" (Serial=%1)").arg(serial);
    return text;
}

void CableList::add(const QString& caption, THidDevice* checkedOut)
{
    lines_.push_back({caption, checkedOut});
}

void CableList::clear(const THidDevice* spared)
{
    chosen_ = -1;
    for (const Line& line : lines_) {
        if (line.device != spared)
            delete line.device;
    }
    lines_.clear();
}

void CableList::chooseCable(const THidDevice* kept)
{
    // A kept device that is still listed keeps its row. Otherwise the loop runs to the end without
    // stopping, so the last matching line wins, and with a required path the caption is not looked
    // at.
    chosen_ = kept ? rowOf(kept) : -1;
    if (chosen_ >= 0)
        return;
    for (int row = 0; row < count(); ++row) {
        const bool wanted = requiredPath_.isEmpty()
                                ? caption(row) == QLatin1String(kCableProduct)
                                : path(device(row)) == requiredPath_;
        if (wanted)
            chosen_ = row;
    }
}

QString CableList::path(const THidDevice* device)
{
    return device ? device->InterfaceInfo().InterfacePath : QString();
}

int CableList::rowOf(const THidDevice* device) const
{
    for (int row = 0; row < count(); ++row) {
        if (lines_[std::size_t(row)].device == device)
            return row;
    }
    return -1;
}

THidDevice* CableList::device(int row) const
{
    return row >= 0 && row < count() ? lines_[std::size_t(row)].device : nullptr;
}
