#include "files/TextFileReader.h"

#include "files/CodePage.h"
#include "files/FileProgress.h"
#include "files/PooledTexts.h"
#include "files/StampReader.h"
#include "files/TextTokenizer.h"

#include <QIODevice>

#include <limits>

namespace {

bool recordNumber(QByteArrayView raw, qint32& number)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < raw.size() && (raw[i] == '+' || raw[i] == '-'))
        negative = raw[i++] == '-';
    if (i == raw.size())
        return false;
    qint64 value = 0;
    for (; i < raw.size(); ++i) {
        if (raw[i] < '0' || raw[i] > '9')
            return false;
        value = value * 10 + (raw[i] - '0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<qint32>::max())
        return false;
    number = static_cast<qint32>(value);
    return true;
}

// Splits the input into lines: CR LF, a lone CR or a lone LF ends one, the
// last needs no end, and a byte 0 ends the text.
class LineReader {
public:
    explicit LineReader(InputBuffer& input) : input_(input) {}

    // The next line, valid until the next call; false at the end of the
    // text or when reading stopped (the input's flags say why).
    bool next(QByteArrayView& line)
    {
        input_.consume(pendingConsume_);
        pendingConsume_ = 0;
        if (ended_)
            return false;
        qsizetype i = 0;
        while (true) {
            const char* p = input_.data();
            const qsizetype n = input_.size();
            while (i < n && p[i] != '\r' && p[i] != '\n' && p[i] != '\0')
                ++i;
            if (i < n && !(p[i] == '\r' && i + 1 == n && input_.more())) {
                p = input_.data(); // more() may have moved the bytes
                line = QByteArrayView(p, i);
                if (p[i] == '\0') {
                    // The text ends here; nothing before the 0 on this line is no line.
                    ended_ = true;
                    return i > 0;
                }
                const bool crlf = p[i] == '\r' && i + 1 < input_.size() && p[i + 1] == '\n';
                pendingConsume_ = i + (crlf ? 2 : 1);
                return true;
            }
            if (i < input_.size())
                continue; // a CR last in the bytes read: the byte after it decides
            if (!input_.more()) {
                ended_ = true;
                if (input_.failed() || input_.tooLong() || input_.cancelled() || i == 0)
                    return false;
                line = QByteArrayView(input_.data(), i);
                pendingConsume_ = i;
                return true;
            }
        }
    }

private:
    InputBuffer& input_;
    qsizetype pendingConsume_ = 0;
    bool ended_ = false;
};

// Turns the tokens of one line into a row of the staged store.
class RowMaker {
public:
    explicit RowMaker(ReadingStore& rows) : texts_(rows), empty_(texts_.id(QString())) {}

    // False with `why` set for a bad line; a line without tokens gives no
    // row and no failure.
    bool add(QByteArrayView line, ReadingStore& rows, QString& why)
    {
        int count = 0;
        const Tokenized result = tokenizeLine(line, tokens_, kReadingFieldCount, count);
        if (result != Tokenized::Ok) {
            why = result == Tokenized::TooMany ? QStringLiteral("more than six tokens")
                                               : QStringLiteral("unclosed quote");
            return false;
        }
        if (count == 0)
            return true;
        ReadingStore::RowCodes c;
        if (!recordNumber(tokens_[0].raw, c.no)) {
            why = QStringLiteral("no record number");
            return false;
        }
        c.rowState = kRowStateAdded;
        if (count < 2 || !plain(tokens_[1]) || !stamps_.read(tokens_[1].raw, c))
            c.time = textId(1, count);
        c.channel = textId(2, count);
        c.value = textId(3, count);
        c.unit = textId(4, count);
        c.judge = textId(5, count);
        rows.appendCodes(c);
        return true;
    }

private:
    // A quoted token with doubled quotes inside: its text is not its bytes.
    static bool plain(const TextToken& token) { return !token.quoted || !token.raw.contains('"'); }

    quint32 textId(int t, int count)
    {
        if (t >= count)
            return empty_;
        const TextToken& token = tokens_[t];
        if (!plain(token))
            return texts_.id(token.text());
        quint32 id = 0;
        texts_.id(static_cast<ReadingField>(t), token.raw, id, [&token](QString& text) {
            text = codepage::decode(token.raw.data(), token.raw.size());
            return true;
        });
        return id;
    }

    PooledTexts texts_;
    quint32 empty_;
    StampReader stamps_;
    TextToken tokens_[kReadingFieldCount];
};

} // namespace

LoadOutcome readTextFile(QIODevice& in, FileProgress* progress, qsizetype chunkBytes)
{
    if (progress)
        progress->total.store(in.isSequential() ? 0 : in.size(), std::memory_order_relaxed);
    InputBuffer input(in, progress, chunkBytes);
    LineReader lines(input);
    LoadOutcome out;
    out.staged.apply = StagedTable::Apply::Append;
    ReadingStore& rows = out.staged.rows;
    RowMaker maker(rows);
    QByteArrayView line;
    bool header = lines.next(line);
    for (qint64 number = 2; header && lines.next(line); ++number) {
        QString why;
        if (!maker.add(line, rows, why))
            return LoadOutcome::failure(QStringLiteral("line %1: %2").arg(number).arg(why));
        if (rows.rowCount() == std::numeric_limits<int>::max())
            return LoadOutcome::failure(QStringLiteral("too many rows"));
    }
    if (input.cancelled()) {
        LoadOutcome c;
        c.cancelled = true;
        c.error = QStringLiteral("cancelled");
        return c;
    }
    if (input.failed())
        return LoadOutcome::failure(QStringLiteral("read error"));
    if (input.tooLong())
        return LoadOutcome::failure(QStringLiteral("line longer than 1 MB"));
    if (!header)
        return LoadOutcome::failure(QStringLiteral("no header line"));
    ChangeList added;
    added.appendAddedRun(1, rows.rowCount());
    rows.setChanges(std::move(added));
    out.ok = true;
    return out;
}
