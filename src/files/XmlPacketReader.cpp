/*
 * Parses an XML data packet into a StagedTable whose rows replace the table. PacketReader pulls
 * tags from XmlTagReader over a chunked InputBuffer and checks the fixed order DATAPACKET,
 * METADATA, FIELDS, optional PARAMS, ROWDATA, appending one coded row per ROW. FIELD elements map
 * attribute names to table columns, and every later ROW looks its attributes up in that map.
 * PARAMS is scanned byte by byte so that a long CHANGE_LOG never has to fit into one tag. Every
 * step returns a Stop, and the first failure text is kept. readXmlPacket runs one reader and, if a
 * declared UTF-8 proves invalid, seeks back and runs a fresh one that reads each byte as its own
 * value.
 */
#include "files/XmlPacketReader.h"

#include "files/FileProgress.h"
#include "files/PooledTexts.h"
#include "files/StampReader.h"
#include "files/XmlReferences.h"
#include "files/XmlTagReader.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Upper bound for RowState, ANo and CHANGE_LOG numbers. It is kept as qint64 so that a running
// value one digit past it still fits.
constexpr qint64 kMaxNumber = std::numeric_limits<qint32>::max();

// Why a read stopped; BadUtf8 makes a declared-UTF-8 file be read again.
enum class Stop { None, Malformed, BadUtf8, Input };

using Tag = XmlTag;
using Attribute = XmlAttribute;

// unitOf gives decimal() one code-unit type for both decoded text (QStringView) and raw attribute
// bytes (char).
char16_t unitOf(QChar c)
{
    return c.unicode();
}

char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c); // bytes of 0x80 and above are no digits either way
}

// Decimal digits with an optional '-' (allowSign), within min..max.
template <typename Text>
std::optional<qint64> decimal(const Text& text, bool allowSign, qint64 min, qint64 max)
{
    // Empty text, or a lone '-', gives nullopt. Leading zeros are accepted, so "007" gives 7.
    qsizetype i = 0;
    bool negative = false;
    if (allowSign && i < text.size() && unitOf(text[i]) == u'-') {
        negative = true;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = unitOf(text[i]);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Stopping once the value exceeds max + 1 keeps value * 10 from overflowing on long digit
        // strings. max + 1 itself is let through so that a negated minimum can be reached. Example
        // with max 2147483647: "-2147483648" builds 2147483648, is negated, and passes when min is
        // the qint32 minimum, while an unsigned "2147483648" fails the range check below.
        if (value > max + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

// A packet field's attrname (as the rows' attribute names spell it) and the
// table field it fills (-1: none).
struct PacketField {
    // The decoded attrname as UTF-8; ROW attribute names are compared with it byte for byte, in
    // their raw form.
    QByteArray name;
    int column = -1;
};

// Made for one read call; readXmlPacket builds a new reader for each pass. why() gives the first
// failure text, and input() tells whether the device was cancelled. The FIELD map (fields_,
// fieldAt_) and the text pool carry over from one ROW to the next.
class PacketReader {
public:
    // bytesOnly: a declared UTF-8 is not honoured (the file proved not to be).
    PacketReader(QIODevice& in, FileProgress* progress, bool bytesOnly, qsizetype chunkBytes)
        : input_(in, progress, chunkBytes), tags_(input_), bytesOnly_(bytesOnly)
    {
    }

    Stop read(StagedTable& staged, bool& declaredUtf8, bool& byteOrderMark);
    const InputBuffer& input() const { return input_; }
    const QString& why() const { return why_; }

private:
    // Only the first message is kept, so a later failure cannot hide the cause. The result is
    // Malformed every time.
    Stop fail(const QString& why)
    {
        if (why_.isEmpty())
            why_ = why;
        return Stop::Malformed;
    }
    // The device ran dry, failed or was cancelled; this message replaces any earlier one.
    Stop inputStop()
    {
        why_ = QStringLiteral("read stopped");
        return Stop::Input;
    }
    // Translates a tag-reader result; a malformed tag takes the tag reader's own message.
    Stop stop(XmlTagReader::Result result)
    {
        switch (result) {
        case XmlTagReader::Result::Ok: return Stop::None;
        case XmlTagReader::Result::Input: return inputStop();
        case XmlTagReader::Result::Malformed: break;
        }
        return fail(tags_.why());
    }
    // Pulls chunks until at least n bytes are buffered, and returns false when more() gives
    // nothing before that. Callers use atEnd() to tell a short file from a stopped read.
    bool ensure(qsizetype n)
    {
        while (input_.size() < n)
            if (!input_.more())
                return false;
        return true;
    }
    Stop nextTag(Tag& tag) { return stop(tags_.next(tag)); }
    Stop expect(Tag::Kind kind, const char* name, Tag& tag);
    Stop decode(QByteArrayView raw, QString& out);
    Stop readFields(Tag& tag);
    Stop readParams(ChangeList& changes);
    Stop readChangeLog(char quote, ChangeList& changes);
    Stop readRows(ReadingStore& rows);
    Stop readRow(const Tag& tag, ReadingStore& rows);
    Stop readTail();
    Stop number(const Attribute& a, bool allowSign, qint64 min, const char* name, qint64& value);
    Stop textId(int column, const Attribute& a, quint32& id);
    int columnOf(size_t at, QByteArrayView name);

    InputBuffer input_;
    XmlTagReader tags_;
    bool bytesOnly_;
    bool utf8_ = false;
    QString why_;
    QString scratch_;
    std::vector<PacketField> fields_;
    std::array<size_t, 8> fieldAt_{}; // by attribute position: the field found there last
    // Built in read() on the target store, so it cannot exist before the store is known.
    std::optional<PooledTexts> texts_;
    // Pool id of the empty text, given to every text field a ROW leaves out.
    quint32 empty_ = 0;
    StampReader stamps_;
};

Stop PacketReader::expect(Tag::Kind kind, const char* name, Tag& tag)
{
    if (Stop s = nextTag(tag); s != Stop::None)
        return s;
    if (tag.kind != kind || tag.name != QByteArrayView(name))
        return fail(QStringLiteral("expected %1").arg(QLatin1String(name)));
    return Stop::None;
}

// Decodes references, and UTF-8 when utf8_ is set, into out. BadUtf8 is kept apart from Malformed
// so that readXmlPacket can retry the file byte by byte. It records its own message only when none
// is set yet.
Stop PacketReader::decode(QByteArrayView raw, QString& out)
{
    switch (xmlref::decode(raw, utf8_, out)) {
    case xmlref::Decoded::Ok: return Stop::None;
    case xmlref::Decoded::BadUtf8:
        if (why_.isEmpty())
            why_ = QStringLiteral("invalid UTF-8");
        return Stop::BadUtf8;
    case xmlref::Decoded::BadReference: break;
    }
    return fail(QStringLiteral("bad reference"));
}

// Reads FIELD elements up to </FIELDS>. Each table field must appear exactly once with a fitting
// type: an integer type for ANo, string.uni for the texts. Other attrnames are kept with column
// -1, so that ROW attributes by those names are checked and dropped. Any attrname, known or not,
// that is given twice fails.
Stop PacketReader::readFields(Tag& tag)
{
    std::array<bool, kReadingFieldCount> found{};
    while (true) {
        if (Stop s = nextTag(tag); s != Stop::None)
            return s;
        if (tag.kind == Tag::Close && tag.name == "FIELDS")
            break;
        if (tag.kind != Tag::Empty || tag.name != "FIELD")
            return fail(QStringLiteral("expected FIELD"));
        QString name, type;
        bool hasName = false;
        for (const Attribute& a : tag.attributes) {
            // Attributes other than attrname and fieldtype are decoded into scratch_ only to check
            // them. hasName is tracked apart from name because an attrname that decodes to nothing
            // must fail as well.
            QString& text = a.name == "attrname" ? name : a.name == "fieldtype" ? type : scratch_;
            hasName = hasName || a.name == "attrname";
            if (Stop s = decode(a.value, text); s != Stop::None)
                return s;
        }
        if (!hasName || name.isEmpty())
            return fail(QStringLiteral("FIELD without attrname"));
        // column stays -1 for a name that is no table field.
        const auto field = readingFieldByName(name);
        int column = -1;
        if (field) {
            column = static_cast<int>(*field);
            if (found[column])
                return fail(QStringLiteral("field %1 given twice").arg(name));
            found[column] = true;
            static const char* const kIntegers[] = {"i1", "i2", "i4", "i8", "ui1", "ui2", "ui4"};
            bool typeOk = false;
            if (*field == ReadingField::ANo) {
                for (const char* t : kIntegers)
                    typeOk = typeOk || type == QLatin1String(t);
            } else {
                typeOk = type == QLatin1String("string.uni");
            }
            if (!typeOk)
                return fail(QStringLiteral("field %1 has type %2").arg(name, type));
        }
        // Duplicates are found by the UTF-8 bytes of the decoded name, so two spellings that
        // decode alike count as one field.
        const QByteArray utf8 = name.toUtf8();
        for (const PacketField& known : fields_)
            if (known.name == utf8)
                return fail(QStringLiteral("FIELD %1 given twice").arg(name));
        fields_.push_back({utf8, column});
    }
    // A table field missing from FIELDS fails the whole read, even when no ROW would use it.
    for (int f = 0; f < kReadingFieldCount; ++f)
        if (!found[f])
            return fail(QStringLiteral("no FIELD for %1")
                            .arg(readingFieldName(static_cast<ReadingField>(f))));
    return Stop::None;
}

// PARAMS is read byte by byte, not as a tag: its CHANGE_LOG holds three
// numbers per row and may be far longer than any other element.
Stop PacketReader::readParams(ChangeList& changes)
{
    // read() has already matched these seven bytes and checked the byte after them.
    input_.consume(7); // "<PARAMS"
    while (true) {
        // Running out of bytes is a malformed file only at the real end of input; otherwise the
        // device stopped.
        if (!ensure(1))
            return input_.atEnd() ? fail(QStringLiteral("unfinished PARAMS")) : inputStop();
        const char c = input_.data()[0];
        if (XmlTagReader::isBlank(c)) {
            input_.consume(1);
            continue;
        }
        // '/' must be followed by '>' to form <PARAMS/>. A plain '>' requires the </PARAMS> tag
        // right after it, with no content between.
        if (c == '>' || c == '/') {
            const bool empty = c == '/';
            if (empty && (!ensure(2) || input_.data()[1] != '>'))
                return fail(QStringLiteral("bad PARAMS"));
            input_.consume(empty ? 2 : 1);
            Tag close;
            return empty ? Stop::None : expect(Tag::Close, "PARAMS", close);
        }
        // name = 'value' or "value", blanks allowed around the '='
        QByteArray name;
        // Name bytes are collected up to 257, one past the limit, so an overlong name is caught
        // below instead of being read without end.
        while (ensure(1) && XmlTagReader::isNameChar(input_.data()[0]) && name.size() <= 256) {
            name.append(input_.data()[0]);
            input_.consume(1);
        }
        const auto skipBlanks = [this] {
            while (ensure(1) && XmlTagReader::isBlank(input_.data()[0]))
                input_.consume(1);
        };
        skipBlanks();
        if (name.isEmpty() || name.size() > 256 || !ensure(1) || input_.data()[0] != '=')
            return fail(QStringLiteral("bad PARAMS attribute"));
        input_.consume(1);
        skipBlanks();
        if (!ensure(1) || (input_.data()[0] != '"' && input_.data()[0] != '\''))
            return fail(QStringLiteral("bad PARAMS attribute"));
        const char quote = input_.data()[0];
        input_.consume(1);
        // A CHANGE_LOG is parsed straight from the buffer; one that comes after a CHANGE_LOG that
        // gave triples fails.
        if (name == "CHANGE_LOG") {
            if (!changes.isEmpty())
                return fail(QStringLiteral("CHANGE_LOG given twice"));
            if (Stop s = readChangeLog(quote, changes); s != Stop::None)
                return s;
        } else {
            QByteArray value;
            while (true) {
                if (!ensure(1))
                    return input_.atEnd() ? fail(QStringLiteral("unfinished PARAMS")) : inputStop();
                const char d = input_.data()[0];
                input_.consume(1);
                if (d == quote)
                    break;
                // Other values are limited to 1 MiB (1 << 20 bytes) before the closing quote.
                if (value.size() >= (1 << 20))
                    return fail(QStringLiteral("PARAMS attribute too long"));
                value.append(d);
            }
            if (Stop s = decode(value, scratch_); s != Stop::None)
                return s; // an attribute the table has no use for: checked, then dropped
        }
        // A value must be followed by a blank or the tag's end; for example, a="1"b="2" fails
        // here.
        if (!ensure(1))
            return fail(QStringLiteral("unfinished PARAMS"));
        const char after = input_.data()[0];
        if (!XmlTagReader::isBlank(after) && after != '/' && after != '>')
            return fail(QStringLiteral("bad PARAMS attribute list"));
    }
}

// Decimal numbers 0..2147483647 separated by blanks, taken three at a
// time, up to the closing quote; read a buffer at a time.
Stop PacketReader::readChangeLog(char quote, ChangeList& changes)
{
    // triple gathers numbers until it holds three, and inTriple counts how many it holds so far.
    std::array<qint64, 3> triple{};
    int inTriple = 0;
    qint64 number = -1; // none being read
    while (true) {
        if (!ensure(1))
            return input_.atEnd() ? fail(QStringLiteral("unfinished CHANGE_LOG")) : inputStop();
        const char* p = input_.data();
        const qsizetype n = input_.size();
        // The whole buffered chunk is scanned in place and then consumed at once. number carries
        // over between chunks, so a number split across two chunks still reads as one.
        for (qsizetype i = 0; i < n; ++i) {
            const char d = p[i];
            if (d >= '0' && d <= '9') {
                number = (number < 0 ? 0 : number) * 10 + (d - '0');
                // Checked after every digit, so a running value never goes past kMaxNumber * 10 +
                // 9.
                if (number > kMaxNumber)
                    return fail(QStringLiteral("CHANGE_LOG number out of range"));
                continue;
            }
            // Any non-digit first closes a pending number, so the closing quote also completes the
            // last one.
            if (number >= 0) {
                triple[inTriple++] = number;
                number = -1;
                if (inTriple == 3) {
                    changes.append({triple[0], triple[1], triple[2]});
                    inTriple = 0;
                }
            }
            if (d == quote) {
                input_.consume(i + 1);
                // Example: a value of 1 2 3 gives one triple (1, 2, 3), while 1 2 ends with
                // inTriple at 2 and fails.
                if (inTriple != 0)
                    return fail(QStringLiteral("CHANGE_LOG is not a list of triples"));
                return Stop::None;
            }
            // Only a space separates numbers; a tab, a line break or any other byte fails.
            if (d != ' ')
                return fail(QStringLiteral("CHANGE_LOG holds other than numbers"));
        }
        input_.consume(n);
    }
}

// A number attribute of RowState or ANo.
Stop PacketReader::number(const Attribute& a, bool allowSign, qint64 min, const char* name,
                          qint64& value)
{
    // Raw bytes are parsed directly; only a value holding references is decoded first, into
    // scratch_.
    std::optional<qint64> read;
    if (a.hasReference) {
        if (Stop s = decode(a.value, scratch_); s != Stop::None)
            return s;
        read = decimal(QStringView(scratch_), allowSign, min, kMaxNumber);
    } else {
        read = decimal(a.value, allowSign, min, kMaxNumber);
    }
    if (!read)
        return fail(QStringLiteral("bad %1").arg(QLatin1String(name)));
    value = *read;
    return Stop::None;
}

// The callback decodes the raw value into the text it is handed and reports whether that worked.
// Any Stop it meets comes out through the captured stop, which stays None if the pool never calls
// it.
Stop PacketReader::textId(int column, const Attribute& a, quint32& id)
{
    Stop stop = Stop::None;
    texts_->id(static_cast<ReadingField>(column), a.value, id, [&](QString& text) {
        stop = decode(a.value, text);
        return stop == Stop::None;
    });
    return stop;
}

// Rows list their attributes in the same order: the field found at this
// place in the row before is tried first. -1: no table field.
int PacketReader::columnOf(size_t at, QByteArrayView name)
{
    // Positions past the array's end share its last slot. Example: when AValue is a ROW's third
    // attribute, later ROWs find it at fields_[guess] without a scan. An unknown name leaves the
    // guess unchanged.
    size_t& guess = fieldAt_[std::min(at, fieldAt_.size() - 1)];
    if (guess < fields_.size() && fields_[guess].name == name)
        return fields_[guess].column;
    for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f].name == name) {
            guess = f;
            return fields_[f].column;
        }
    return -1;
}

Stop PacketReader::readRow(const Tag& tag, ReadingStore& rows)
{
    // Every text field starts as the empty text and ANo as absent, so attributes left out of a ROW
    // give empty fields.
    ReadingStore::RowCodes c;
    c.hasNo = false;
    c.time = c.channel = c.value = c.unit = c.judge = empty_;
    // Indexed by column; slot 0 stays null because the text branch below only takes columns above
    // 0.
    quint32* ids[kReadingFieldCount] = {nullptr, &c.time, &c.channel, &c.value, &c.unit, &c.judge};
    for (const Attribute& a : tag.attributes) {
        qint64 n = 0;
        // RowState is matched by its exact name before the field lookup. A repeated RowState or
        // field attribute overwrites the earlier value.
        if (a.name == "RowState") {
            if (Stop s = number(a, false, 0, "RowState", n); s != Stop::None)
                return s;
            c.rowState = static_cast<qint32>(n);
            continue;
        }
        // The attribute's index within the tag is the position columnOf uses for its guess.
        const int column = columnOf(size_t(&a - tag.attributes.data()), a.name);
        if (column == static_cast<int>(ReadingField::ANo)) {
            if (Stop s = number(a, true, std::numeric_limits<qint32>::min(), "ANo", n);
                s != Stop::None)
                return s;
            c.no = static_cast<qint32>(n);
            c.hasNo = true;
        } else if (column == static_cast<int>(ReadingField::ATime) && !a.hasReference &&
                   stamps_.read(a.value, c)) {
            continue;
        } else if (column > 0) {
            if (Stop s = textId(column, a, *ids[column]); s != Stop::None)
                return s;
            if (column == static_cast<int>(ReadingField::ATime))
                c.timeIsText = true;
        } else if (Stop s = decode(a.value, scratch_); s != Stop::None) {
            return s; // an attribute the table has no field for: checked, then dropped
        }
    }
    rows.appendCodes(c);
    return Stop::None;
}

// ROW elements up to </ROWDATA>, then the end of the packet.
Stop PacketReader::readRows(ReadingStore& rows)
{
    Tag tag;
    while (true) {
        if (Stop s = nextTag(tag); s != Stop::None)
            return s;
        if (tag.kind == Tag::Close && tag.name == "ROWDATA")
            return readTail();
        if (tag.kind != Tag::Empty || tag.name != "ROW")
            return fail(QStringLiteral("expected ROW"));
        // Rows are counted in an int, so adding one at its maximum is refused.
        if (rows.rowCount() == std::numeric_limits<int>::max())
            return fail(QStringLiteral("too many rows"));
        if (Stop s = readRow(tag, rows); s != Stop::None)
            return s;
    }
}

// What follows </ROWDATA>: </DATAPACKET>, then only blanks to the end.
Stop PacketReader::readTail()
{
    Tag tag;
    if (Stop s = expect(Tag::Close, "DATAPACKET", tag); s != Stop::None)
        return s;
    if (Stop s = stop(tags_.skipBlanks()); s != Stop::None)
        return s;
    // skipBlanks reads past the trailing blanks; anything still buffered after that is content
    // after the packet.
    return input_.size() == 0 ? Stop::None : fail(QStringLiteral("content after the packet"));
}

Stop PacketReader::read(StagedTable& staged, bool& declaredUtf8, bool& byteOrderMark)
{
    // The result replaces the table even when it holds no rows.
    staged.apply = StagedTable::Apply::Replace;
    ReadingStore& rows = staged.rows;
    // The pool is built on this store, and empty_ is taken from it before any row is read.
    texts_.emplace(rows);
    empty_ = texts_->id(QString());
    // ensure(3) may fall short on a tiny file; the size test below covers that case.
    ensure(3);
    byteOrderMark = input_.size() >= 3 && QByteArrayView(input_.data(), 3) == "\xEF\xBB\xBF";
    if (byteOrderMark)
        input_.consume(3);
    // Without a leading '<', the reason given depends on whether the device stopped or the bytes
    // are wrong.
    if (!ensure(1) || input_.data()[0] != '<')
        return input_.failed() || input_.cancelled() ? inputStop()
                                                     : fail(QStringLiteral("no '<' at the start"));
    Tag tag;
    if (Stop s = nextTag(tag); s != Stop::None)
        return s;
    if (tag.kind == Tag::Declaration) {
        if (tag.name != "xml")
            return fail(QStringLiteral("bad declaration"));
        // declaredUtf8 is set only by an encoding that equals UTF-8 in any case, and the last
        // encoding attribute wins.
        for (const Attribute& a : tag.attributes)
            if (a.name == "encoding")
                declaredUtf8 = a.value.compare("UTF-8", Qt::CaseInsensitive) == 0;
        if (Stop s = nextTag(tag); s != Stop::None)
            return s;
    }
    // A byte-order mark forces UTF-8 even in the bytesOnly pass, which is why readXmlPacket does
    // not retry such files.
    utf8_ = byteOrderMark || (declaredUtf8 && !bytesOnly_);
    if (tag.kind != Tag::Open || tag.name != "DATAPACKET")
        return fail(QStringLiteral("expected DATAPACKET"));
    // DATAPACKET's attributes are decoded only to check them.
    for (const Attribute& a : tag.attributes)
        if (Stop s = decode(a.value, scratch_); s != Stop::None)
            return s;
    if (Stop s = expect(Tag::Open, "METADATA", tag); s != Stop::None)
        return s;
    if (Stop s = expect(Tag::Open, "FIELDS", tag); s != Stop::None)
        return s;
    if (Stop s = readFields(tag); s != Stop::None)
        return s;
    ChangeList changes;
    if (Stop s = stop(tags_.skipBlanks()); s != Stop::None)
        return s;
    // ensure(8) covers the seven bytes of the name and the one byte that must end it. Anything
    // else is left to the METADATA close below.
    if (ensure(8) && QByteArrayView(input_.data(), 7) == "<PARAMS" &&
        (XmlTagReader::isBlank(input_.data()[7]) || input_.data()[7] == '/' ||
         input_.data()[7] == '>')) {
        if (Stop s = readParams(changes); s != Stop::None)
            return s;
    }
    if (Stop s = expect(Tag::Close, "METADATA", tag); s != Stop::None)
        return s;
    if (Stop s = nextTag(tag); s != Stop::None)
        return s;
    // <ROWDATA/> means no rows and goes straight to the closing DATAPACKET.
    if (tag.name != "ROWDATA" || (tag.kind != Tag::Open && tag.kind != Tag::Empty))
        return fail(QStringLiteral("expected ROWDATA"));
    if (Stop s = tag.kind == Tag::Open ? readRows(rows) : readTail(); s != Stop::None)
        return s;
    // The change log is stored only after the rows and the packet's tail have all been read.
    rows.setChanges(std::move(changes));
    return Stop::None;
}

} // namespace

LoadOutcome readXmlPacket(QIODevice& in, FileProgress* progress, qsizetype chunkBytes)
{
    // For a seekable device the start position is kept for a retry, and the progress total is the
    // bytes from there to the end. A sequential device reports a total of 0.
    const qint64 start = in.isSequential() ? 0 : in.pos();
    if (progress)
        progress->total.store(in.isSequential() ? 0 : in.size() - start, std::memory_order_relaxed);
    // At most two passes. The first honours a declared UTF-8; the second runs only after a BadUtf8
    // stop in a file without a byte-order mark, and reads each byte as its own value.
    for (bool bytesOnly : {false, true}) {
        LoadOutcome out;
        bool declaredUtf8 = false, byteOrderMark = false;
        PacketReader reader(in, progress, bytesOnly, chunkBytes);
        const Stop stop = reader.read(out.staged, declaredUtf8, byteOrderMark);
        if (stop == Stop::None) {
            out.ok = true;
            return out;
        }
        // A file declared UTF-8 whose bytes are not is read again byte by byte.
        const bool retry = stop == Stop::BadUtf8 && !byteOrderMark && !bytesOnly;
        if (!retry) {
            if (reader.input().cancelled()) {
                // A cancelled read drops any staged rows and reports only the cancellation.
                out = LoadOutcome{};
                out.cancelled = true;
                out.error = QStringLiteral("cancelled");
                return out;
            }
            return LoadOutcome::failure(reader.why());
        }
        // The second pass must start where the first began, which a sequential device cannot do.
        if (in.isSequential() || !in.seek(start))
            return LoadOutcome::failure(QStringLiteral("cannot read the file again"));
        // Progress restarts from zero for the second pass.
        if (progress)
            progress->done.store(0, std::memory_order_relaxed);
    }
    return LoadOutcome::failure(QStringLiteral("unreadable"));
}
