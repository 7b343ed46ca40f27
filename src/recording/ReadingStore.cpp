/*
 * Stores reading rows as 16-byte packed records in chunks of 32768 rows, each pointing into a text
 * pool and into a table of shared kinds, and rebuilds the shown texts on read. Rows enter through
 * appendRecorded, appendRow, appendStoredRow, appendCodes or appendRowsOf, and all of them go
 * through push; the logging ones add a triple per row, or a run, to the change list. Kinds are
 * found through kindIds_, and two one-entry caches skip the hash for repeated kinds: recentKind_
 * for recorded rows and recentCodes_ for rows given as codes. clear resets all of these together,
 * because pool ids and kind indices mean something only within one store.
 */
#include "recording/ReadingStore.h"

#include <QDateTime>
#include <QHashFunctions>

#include <limits>

bool ReadingStore::Kind::operator==(const Kind& o) const
{
    return channel == o.channel && unit == o.unit && judge == o.judge && rowState == o.rowState &&
           timeForm == o.timeForm && hasNo == o.hasNo;
}

size_t qHash(const ReadingStore::Kind& kind, size_t seed)
{
    return qHashMulti(seed, kind.channel, kind.unit, kind.judge, kind.rowState, kind.timeForm,
                      kind.hasNo);
}

const ReadingStore::PackedRow& ReadingStore::packed(int r) const
{
    Q_ASSERT(r >= 0 && r < rowCount_);
    // Row r lives in chunk r >> 15 at slot r & 32767: row 40000 is chunk 1, slot 7232.
    return chunk(static_cast<size_t>(r) >> kChunkBits)[r & (kChunkRows - 1)];
}

// Inline: the file readers append millions of rows through it.
inline void ReadingStore::push(const PackedRow& row)
{
    // A chunk is added only when the row count sits on a chunk boundary and no chunk exists there
    // yet: with 32768 rows the next push adds chunk 1, and after clear growth starts again at
    // chunk 0.
    if ((rowCount_ & (kChunkRows - 1)) == 0 &&
        static_cast<size_t>(rowCount_) >> kChunkBits == chunks_.size()) {
        chunks_.add();
    }
    chunk(static_cast<size_t>(rowCount_) >> kChunkBits)[rowCount_ & (kChunkRows - 1)] = row;
    ++rowCount_;
}

// Returns the index of an equal stored kind, else appends this one; ids are dense indices into
// kinds_, so PackedRow::kind indexes it directly.
quint32 ReadingStore::kindId(const Kind& kind)
{
    const auto found = kindIds_.constFind(kind);
    if (found != kindIds_.constEnd())
        return *found;
    const auto id = static_cast<quint32>(kinds_.size());
    kinds_.push_back(kind);
    kindIds_.insert(kind, id);
    return id;
}

// A linear search, since few separator pairs occur. Once 65535 forms exist no more are made, and
// the caller stores the stamp as text instead; this also keeps any form index from equalling
// kTimeAsText.
quint16 ReadingStore::timeFormId(QChar dateSeparator, QChar timeSeparator)
{
    for (size_t i = 0; i < timeForms_.size(); ++i)
        if (timeForms_[i].dateSeparator == dateSeparator &&
            timeForms_[i].timeSeparator == timeSeparator)
            return static_cast<quint16>(i);
    if (timeForms_.size() >= kTimeAsText)
        return kTimeAsText;
    timeForms_.push_back({dateSeparator, timeSeparator});
    return static_cast<quint16>(timeForms_.size() - 1);
}

std::pair<quint32, quint16> ReadingStore::encodeTime(const QString& text)
{
    // Only text that CompactTimeStamp parses gets the compact form; anything else, or a stamp
    // whose separators find no free form, is interned as text and shown exactly as given.
    if (const auto stamp = CompactTimeStamp::fromText(text)) {
        const quint16 form = timeFormId(stamp->dateSeparator, stamp->timeSeparator);
        if (form != kTimeAsText)
            return {stamp->seconds, form};
    }
    return {texts_.intern(text), kTimeAsText};
}

QString ReadingStore::timeText(const PackedRow& row, const Kind& kind) const
{
    // With kTimeAsText the time field is a pool id; otherwise it holds compact seconds, turned
    // back into text with the separators of the kind's form.
    if (kind.timeForm == kTimeAsText)
        return texts_.text(row.time);
    const TimeForm& form = timeForms_[kind.timeForm];
    CompactTimeStamp stamp;
    stamp.seconds = row.time;
    stamp.dateSeparator = form.dateSeparator;
    stamp.timeSeparator = form.timeSeparator;
    return stamp.text();
}

ReadingRow ReadingStore::row(int r) const
{
    const PackedRow& p = packed(r);
    const Kind& kind = kinds_[p.kind];
    ReadingRow out;
    // Without a number the stored 0 is ignored and out.no stays empty.
    if (kind.hasNo)
        out.no = p.no;
    out.time = timeText(p, kind);
    out.channel = texts_.text(kind.channel);
    out.value = texts_.text(p.value);
    out.unit = texts_.text(kind.unit);
    out.judge = texts_.text(kind.judge);
    return out;
}

QString ReadingStore::text(int r, ReadingField field) const
{
    const PackedRow& p = packed(r);
    const Kind& kind = kinds_[p.kind];
    switch (field) {
    case ReadingField::ANo: return kind.hasNo ? QString::number(p.no) : QString();
    case ReadingField::ATime: return timeText(p, kind);
    case ReadingField::AT1T2: return texts_.text(kind.channel);
    case ReadingField::AValue: return texts_.text(p.value);
    case ReadingField::AUnit: return texts_.text(kind.unit);
    case ReadingField::AJudge: return texts_.text(kind.judge);
    }
    return {};
}

std::optional<qint32> ReadingStore::number(int r) const
{
    const PackedRow& p = packed(r);
    if (!kinds_[p.kind].hasNo)
        return std::nullopt;
    return p.no;
}

qint32 ReadingStore::rowState(int r) const
{
    return kinds_[packed(r).kind].rowState;
}

void ReadingStore::appendRecorded(qint32 no, const QDateTime& when, const TimeStampFormat& format,
                                  const QString& channel, const QString& value, const QString& unit,
                                  const QString& judge)
{
    const auto stamp = CompactTimeStamp::fromDateTime(when, format);
    const quint16 timeForm =
        stamp ? timeFormId(stamp->dateSeparator, stamp->timeSeparator) : kTimeAsText;
    // Consecutive readings mostly share channel, unit and judgement.
    RecentKind& recent = recentKind_;
    // The cached strings are compared instead of interning them: when channel, unit, judge and
    // time form match the last recorded row, its kind id is reused and only the value (and a
    // textual stamp) is interned.
    if (!recent.valid || recent.timeForm != timeForm || recent.channel != channel ||
        recent.unit != unit || recent.judge != judge) {
        Kind kind;
        kind.channel = texts_.intern(channel);
        kind.unit = texts_.intern(unit);
        kind.judge = texts_.intern(judge);
        kind.rowState = kRowStateAdded;
        kind.timeForm = timeForm;
        // hasNo keeps its default of true, because a recorded row always carries a number.
        recent = {true, timeForm, channel, unit, judge, kindId(kind)};
    }
    PackedRow row{no, 0, texts_.intern(value), recent.kind};
    // A stamp that fromDateTime could not make compact, or whose form could not be added, is
    // stored as its formatted text.
    row.time = timeForm == kTimeAsText ? texts_.intern(format.text(when)) : stamp->seconds;
    push(row);
    // push has already incremented rowCount_, so the triple holds the new row's 1-based position.
    changes_.appendAddedRow(rowCount_);
}

void ReadingStore::append(const ReadingRow& row, qint32 rowState)
{
    Kind kind;
    kind.channel = texts_.intern(row.channel);
    kind.unit = texts_.intern(row.unit);
    kind.judge = texts_.intern(row.judge);
    kind.rowState = rowState;
    kind.hasNo = row.no.has_value();
    const auto [time, form] = encodeTime(row.time);
    kind.timeForm = form;
    // A missing number is stored as 0 and marked by hasNo in the kind, so a real 0 and no number
    // stay distinct.
    push({row.no.value_or(0), time, texts_.intern(row.value), kindId(kind)});
}

void ReadingStore::appendRow(const ReadingRow& row)
{
    append(row, kRowStateAdded);
    changes_.appendAddedRow(rowCount_);
}

void ReadingStore::appendStoredRow(const ReadingRow& row, qint32 rowState)
{
    append(row, rowState);
}

ReadingStore::RowCodes ReadingStore::codes(int r) const
{
    const PackedRow& p = packed(r);
    const Kind& kind = kinds_[p.kind];
    RowCodes c;
    c.no = p.no;
    c.hasNo = kind.hasNo;
    c.timeIsText = kind.timeForm == kTimeAsText;
    c.time = p.time;
    // Separators are filled in only for compact stamps; for text stamps they stay null QChars,
    // which sameKind compares as well.
    if (!c.timeIsText) {
        c.dateSeparator = timeForms_[kind.timeForm].dateSeparator;
        c.timeSeparator = timeForms_[kind.timeForm].timeSeparator;
    }
    c.channel = kind.channel;
    c.value = p.value;
    c.unit = kind.unit;
    c.judge = kind.judge;
    c.rowState = kind.rowState;
    return c;
}

inline bool ReadingStore::RecentCodes::sameKind(const RowCodes& c) const
{
    return valid && codes.channel == c.channel && codes.unit == c.unit && codes.judge == c.judge &&
           codes.rowState == c.rowState && codes.hasNo == c.hasNo &&
           codes.timeIsText == c.timeIsText && codes.dateSeparator == c.dateSeparator &&
           codes.timeSeparator == c.timeSeparator;
}

void ReadingStore::appendCodes(const RowCodes& c)
{
    // Rows of a file mostly share their kind with the row before: then
    // neither the kind nor the time form needs looking up.
    if (recentCodes_.sameKind(c)) {
        // The cached kind already fixes the time form, so c.time is pushed exactly as given.
        push({c.hasNo ? c.no : 0, c.time, c.value, recentCodes_.kind});
        return;
    }
    Kind kind;
    kind.channel = c.channel;
    kind.unit = c.unit;
    kind.judge = c.judge;
    kind.rowState = c.rowState;
    kind.hasNo = c.hasNo;
    kind.timeForm = c.timeIsText ? kTimeAsText : timeFormId(c.dateSeparator, c.timeSeparator);
    quint32 time = c.time;
    // A compact stamp for which no form was left is turned into its text and interned, so the row
    // holds kTimeAsText and a pool id.
    if (kind.timeForm == kTimeAsText && !c.timeIsText) {
        CompactTimeStamp stamp;
        stamp.seconds = c.time;
        stamp.dateSeparator = c.dateSeparator;
        stamp.timeSeparator = c.timeSeparator;
        time = texts_.intern(stamp.text());
    }
    const quint32 id = kindId(kind);
    // A stamp that had to become text (no time form left) is not repeated
    // by the shortcut above.
    recentCodes_ = {kind.timeForm != kTimeAsText || c.timeIsText, c, id};
    push({c.hasNo ? c.no : 0, time, c.value, id});
}

void ReadingStore::appendRowsOf(ReadingStore&& rows)
{
    // An empty store takes the other store whole by move and keeps only its own change list; the
    // taken rows are logged as one run from position 1, so 500 rows give the triple (1, 0, 4) with
    // count 500.
    if (isEmpty()) {
        ChangeList kept = std::move(changes_);
        const qint64 count = rows.rowCount_;
        *this = std::move(rows);
        changes_ = std::move(kept);
        changes_.appendAddedRun(1, count);
        return;
    }
    // Rows copied as codes; each text of the other pool is interned once.
    const qint64 first = rowCount_ + 1;
    // ids maps each pool id of rows to this store's id, with the maximum value meaning not yet
    // interned, so each text is interned at most once however many rows use it.
    std::vector<quint32> ids(rows.texts_.size(), std::numeric_limits<quint32>::max());
    const auto remap = [&](quint32 id) {
        if (ids[id] == std::numeric_limits<quint32>::max())
            ids[id] = texts_.intern(rows.texts_.text(id));
        return ids[id];
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        RowCodes c = rows.codes(r);
        c.channel = remap(c.channel);
        c.value = remap(c.value);
        c.unit = remap(c.unit);
        c.judge = remap(c.judge);
        // Only a textual time is a pool id; compact seconds are copied as they are.
        if (c.timeIsText)
            c.time = remap(c.time);
        appendCodes(c);
    }
    // first was taken before the loop, so the run starts right after the rows already present:
    // with 10 rows here and 5 appended it covers positions 11 to 15.
    changes_.appendAddedRun(first, rows.rowCount());
    rows.clear();
}

void ReadingStore::clear()
{
    chunks_.clear();
    rowCount_ = 0;
    texts_.clear();
    kinds_.clear();
    kindIds_.clear();
    timeForms_.clear();
    changes_.clear();
    // The caches are reset as well, because they hold kind ids and pool ids that clear has just
    // made meaningless.
    recentKind_ = RecentKind{};
    recentCodes_ = RecentCodes{};
}
