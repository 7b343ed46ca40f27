/*
 * Canonical 19-byte time stamps are turned into compact seconds. The first stamp of a day goes
 * through readDay, which parses it fully and keeps its date bytes, day start and separators; later
 * stamps that share those bytes take the fast path in read, which only parses the time digits.
 */
#include "files/StampReader.h"

#include "recording/TimeStampFormat.h"

#include <cstring>

namespace {

int twoDigits(const char* p)
{
    // Bytes below '0' wrap to large unsigned values, so one comparison with 9 rejects every
    // non-digit.
    const unsigned tens = unsigned(static_cast<unsigned char>(p[0])) - '0';
    const unsigned ones = unsigned(static_cast<unsigned char>(p[1])) - '0';
    return tens > 9 || ones > 9 ? -1 : int(tens * 10 + ones);
}

} // namespace

bool StampReader::read(QByteArrayView bytes, ReadingStore::RowCodes& c)
{
    if (bytes.size() != kLength)
        return false;
    const char* p = bytes.data();
    // Offsets 13 and 16 hold the time separators, so both must match the cached day.
    if (valid_ && std::memcmp(p, date_, sizeof date_) == 0 && p[13] == timeSeparator_ &&
        p[16] == timeSeparator_) {
        const int h = twoDigits(p + 11), m = twoDigits(p + 14), s = twoDigits(p + 17);
        // The OR is negative only when some twoDigits returned -1. For example "12:34:56" adds
        // 45296 to dayStart_.
        if ((h | m | s) >= 0 && h < 24 && m < 60 && s < 60) {
            c.timeIsText = false;
            c.time = dayStart_ + static_cast<quint32>(h * 3600 + m * 60 + s);
            c.dateSeparator = dateSeparatorChar_;
            c.timeSeparator = timeSeparatorChar_;
            return true;
        }
    }
    // An unreadable time, another day or changed separators all go through a full parse.
    return readDay(p, c);
}

bool StampReader::readDay(const char* p, ReadingStore::RowCodes& c)
{
    char16_t units[kLength];
    for (qsizetype i = 0; i < kLength; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b >= 0x80)
            return false; // not ASCII: the code page or UTF-8 decides, keep as text
        units[i] = b;
    }
    // fromText decides whether the stamp is canonical, so its parse failure leaves the row's time
    // as text.
    const auto stamp = CompactTimeStamp::fromText(QStringView(units, kLength));
    if (!stamp)
        return false;
    c.timeIsText = false;
    c.time = stamp->seconds;
    c.dateSeparator = stamp->dateSeparator;
    c.timeSeparator = stamp->timeSeparator;
    std::memcpy(date_, p, sizeof date_);
    timeSeparator_ = p[13];
    // The seconds of midnight of the stamp's day, which the fast path adds to.
    dayStart_ = stamp->seconds - stamp->seconds % 86400;
    dateSeparatorChar_ = stamp->dateSeparator;
    timeSeparatorChar_ = stamp->timeSeparator;
    valid_ = true;
    return true;
}
