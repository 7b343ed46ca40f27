// Files of many chunks: every row in order, the first failure by its line,
// nothing after a byte 0 or after the packet, and a stop on a read error or
// cancel with nothing staged.
#include "files/FileProgress.h"
#include "files/RowSource.h"
#include "files/TableFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

constexpr int kRows = 40000; // about 1.9 MB of text: many chunks

// Values of the readout's shape and others, repeating as readings do.
QString valueOf(int n)
{
    // Every eleventh value is not a number, e.g. n = 22 gives "v22"; the rest run from -100.0 to
    // 199.9 in tenths, e.g. n = 5 gives (5 - 1000) / 10 = "-99.5".
    if (n % 11 == 0)
        return QStringLiteral("v%1").arg(n % 300);
    return QString::number((n % 3000 - 1000) / 10.0, 'f', 1);
}

// Some judgements hold a quote: a text that is not its bytes in either file.
ReadingRow rowOf(int n)
{
    // Record numbers start at 1, channels switch between T1 and T2 every 250 rows, and every 97th
    // row, row 0 among them, takes the quoted judgement instead of Pass or Fail.
    return {n + 1, "2024/05/06_09:03:07", n % 500 < 250 ? "T1" : "T2", valueOf(n), "#-K",
            n % 97 == 0 ? "a\"b" : n % 40 < 20 ? "Pass" : "Fail"};
}

QByteArray tokenOf(const QString& text)
{
    // Text with a quote is written as one quoted token with each quote doubled, so a"b becomes
    // "a""b"; other text goes out as its Latin-1 bytes.
    return text.contains('"') ? '"' + text.toLatin1().replace("\"", "\"\"") + '"'
                              : text.toLatin1();
}

// A header, then one tab-separated line per row, each ended by lineEnd; the judge is the only
// field that passes through tokenOf.
QByteArray textFile(const QByteArray& lineEnd, int rows = kRows)
{
    QByteArray file = "No\tTime\tT1/T2\tValue\tUnit\tJudge" + lineEnd;
    for (int n = 0; n < rows; ++n) {
        const ReadingRow row = rowOf(n);
        file += QByteArray::number(*row.no) + '\t' + row.time.toLatin1() + '\t' +
                row.channel.toLatin1() + '\t' + row.value.toLatin1() + '\t' +
                row.unit.toLatin1() + '\t' + tokenOf(row.judge) + lineEnd;
    }
    return file;
}

QByteArray packet(int rows = kRows)
{
    // The table writer makes the reference packet from the same rows, so reading it back tests the
    // writer and the reader as a pair.
    ReadingStore store;
    for (int n = 0; n < rows; ++n)
        store.appendRow(rowOf(n));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeTable(TableFormat::XmlPacket, RowSource(store), out);
    return out.data();
}

// Stops at the first row that differs from rowOf and reports its index.
void expectRows(const LoadOutcome& out, int rows)
{
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_EQ(out.staged.rows.rowCount(), rows);
    for (int n = 0; n < rows; ++n)
        ASSERT_EQ(out.staged.rows.row(n), rowOf(n)) << "row " << n;
}

TEST(LargeFileRead, TextOfEveryLineEndGivesEveryRowInOrder)
{
    for (const QByteArray lineEnd : {"\r\n", "\n", "\r"})
        expectRows(readTableBytes(TableFormat::Text, textFile(lineEnd)), kRows);
}

TEST(LargeFileRead, TextFailsAtItsFirstBadLineAndStopsAtAByteZero)
{
    const QByteArray file = textFile("\r\n");
    // Walks past one '\n' for each earlier line of the unchanged file; with CRLF line ends, '\n'
    // is the last byte of each line.
    const auto lineStart = [&](int line) { // 1: the header
        qsizetype at = 0;
        for (int l = 1; l < line; ++l)
            at = file.indexOf('\n', at) + 1;
        return at;
    };
    struct Case {
        const char* name;
        int line;
        QByteArray inserted;
        const char* error; // empty: the rows before the line
    } cases[] = {
        {"seven tokens", 30002, "1 2 3 4 5 6 7\r\n", "line 30002: more than six tokens"},
        {"no number", 38000, "x\r\n", "line 38000: no record number"},
        {"first of two", 20001, "\"open\r\n", "line 20001: unclosed quote"},
        {"byte 0", 25001, QByteArray("\0 1 2 3 4 5 6 7\r\n", 17), ""},
    };
    for (const Case& c : cases) {
        QByteArray bad = file;
        bad.insert(lineStart(c.line), c.inserted);
        // A seven-token line is also added further into the file, so the expected error shows that
        // only the first bad line is reported.
        if (QByteArrayView(c.name) == "first of two")
            bad.insert(lineStart(36000), "1 2 3 4 5 6 7\r\n");
        const LoadOutcome out = readTableBytes(TableFormat::Text, bad);
        if (*c.error) {
            EXPECT_FALSE(out.ok) << c.name;
            EXPECT_EQ(out.error.toStdString(), c.error) << c.name;
        } else {
            expectRows(out, c.line - 2);
        }
    }
}

TEST(LargeFileRead, PacketGivesEveryRowAndItsEndMayCrossChunks)
{
    const QByteArray file = packet();
    expectRows(readTableBytes(TableFormat::XmlPacket, file), kRows);

    // Blanks of several chunks between and after the closing tags.
    const qsizetype close = file.lastIndexOf("</ROWDATA>");
    // 3 << 20 is 3145728 spaces, inserted before </DATAPACKET> and again after it.
    const QByteArray blanks(3 << 20, ' ');
    QByteArray spread = file;
    spread.insert(spread.lastIndexOf("</DATAPACKET>"), blanks);
    spread.append(blanks);
    expectRows(readTableBytes(TableFormat::XmlPacket, spread), kRows);

    const QByteArray row = "<ROW RowState=\"4\" ANo=\"1\"/>";
    // close + 10 is just past the ten bytes of "</ROWDATA>"; the two insertions before close land
    // among the last rows, so each fault follows thousands of good rows.
    const struct {
        const char* name;
        QByteArray bytes;
    } bad[] = {
        {"a row after ROWDATA", file.left(close + 10) + blanks + row + file.mid(close + 10)},
        {"a row after the packet", file + blanks + row},
        {"no DATAPACKET end", file.left(file.lastIndexOf("</DATAPACKET>")) + blanks},
        {"no ROWDATA end", file.left(close)},
        {"another tag among the rows", file.left(close - 5000) + "<OTHER/>" + file.mid(close - 5000)},
        {"a late row without a number",
         file.left(close - 200) + "<ROW ANo=\"x\"/>" + file.mid(close - 200)},
    };
    // However far the rows got, a bad packet must stage none of them.
    for (const auto& b : bad) {
        const LoadOutcome out = readTableBytes(TableFormat::XmlPacket, b.bytes);
        EXPECT_FALSE(out.ok) << b.name;
        EXPECT_EQ(out.staged.rows.rowCount(), 0) << b.name;
    }
}

// Chunks of a few bytes put a bound inside every line end (CR | LF), token,
// stamp, reference and tag: each size gives what one chunk gives.
TEST(LargeFileRead, ChunksOfAnySizeGiveWhatOneChunkGives)
{
    static const char kZeroInside[] = "h\n1 a\n2 b\0\n3 c\n";
    const struct {
        TableFormat format;
        QByteArray bytes;
    } files[] = {
        {TableFormat::Text, textFile("\r\n", 60) + "x\r\n"}, // fails on line 62
        {TableFormat::Text, "h\r1\t2024/05/06_09:03:07\tT1\t 1.5\r\n2\t2024/05/06_09:03:08\tT1\r"
                            "\n\r\n3 \"a \"\"b\" x\n4\t2024/05/06_09:03:08123\tT1\t1.5\r"},
        {TableFormat::Text, "h\n1 a\n2 b\n3 \"open\n4 d\n"},
        {TableFormat::Text, QByteArray(kZeroInside, sizeof kZeroInside - 1)},
        {TableFormat::XmlPacket, packet(60)},
        {TableFormat::XmlPacket, packet(30).replace("Pass", "P&#955;&amp;&#x3bb;s")},
        {TableFormat::XmlPacket, packet(30).replace("</ROWDATA>", "<ROW ANo=\"x\"/></ROWDATA>")},
    };
    for (const auto& f : files) {
        // A chunk one byte longer than the file reads it all at once; this result is the reference
        // for every smaller chunk.
        const LoadOutcome whole = readTableBytes(f.format, f.bytes, f.bytes.size() + 1);
        for (qsizetype chunkBytes = 1; chunkBytes <= 32; ++chunkBytes) {
            const LoadOutcome out = readTableBytes(f.format, f.bytes, chunkBytes);
            ASSERT_EQ(out.ok, whole.ok) << chunkBytes;
            ASSERT_EQ(out.error.toStdString(), whole.error.toStdString()) << chunkBytes;
            ASSERT_EQ(out.staged.rows.rowCount(), whole.staged.rows.rowCount()) << chunkBytes;
            for (int r = 0; r < whole.staged.rows.rowCount(); ++r)
                ASSERT_EQ(out.staged.rows.row(r), whole.staged.rows.row(r)) << chunkBytes;
            // The staged table's changes() numbers must match too, not only its rows.
            ASSERT_EQ(out.staged.rows.changes().numbers(), whole.staged.rows.changes().numbers());
        }
    }
}

// Fails its reads, or asks to cancel, once `after` bytes are read.
class StoppingBuffer : public QBuffer {
public:
    StoppingBuffer(qint64 after, FileProgress* cancel) : after_(after), cancel_(cancel) {}

protected:
    // Past the mark, with no progress object it fails the read with -1; with one it sets the
    // cancel flag and still hands out the bytes, so the reader must stop on the flag by itself.
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (pos() >= after_) {
            if (!cancel_)
                return -1;
            cancel_->cancelRequested = true;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    qint64 after_;
    FileProgress* cancel_;
};

TEST(LargeFileRead, AReadErrorOrCancelHalfWayStagesNothing)
{
    for (const TableFormat format : {TableFormat::Text, TableFormat::XmlPacket}) {
        const QByteArray file = format == TableFormat::Text ? textFile("\n") : packet();
        for (const bool cancel : {false, true}) {
            FileProgress progress;
            // The stop comes at half the file, after many rows have been read.
            StoppingBuffer in(file.size() / 2, cancel ? &progress : nullptr);
            in.setData(file);
            in.open(QIODevice::ReadOnly);
            const LoadOutcome out = readTable(format, in, &progress);
            EXPECT_FALSE(out.ok) << cancel;
            // A read error is a failure but not a cancel; cancelled is set only when the flag was
            // raised.
            EXPECT_EQ(out.cancelled, cancel);
            EXPECT_EQ(out.staged.rows.rowCount(), 0);
        }
    }
}

} // namespace
