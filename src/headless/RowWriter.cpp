/*
 * Holds the four output formats behind RowWriter, and make picks one of them. The text, csv and
 * jsonl writers each turn a recorded row into one line and flush it at once. The XML writer
 * ignores single rows and writes the whole packet from the row source in finish. Callers call
 * begin once, then write for each row, then finish.
 */
#include "headless/RowWriter.h"

#include "files/RowSource.h"
#include "files/TextRowLine.h"
#include "files/XmlPacketWriter.h"
#include "headless/RowFields.h"
#include "recording/ReadingRow.h"

#include <QFileDevice>

namespace {

// Writes and flushes one piece of bytes.
bool put(QIODevice& out, const QByteArray& bytes)
{
    // A short write fails the call without flushing. Devices that are not file devices are not
    // flushed here.
    if (out.write(bytes) != bytes.size())
        return false;
    // A file device buffers: flushing hands the row to the system now.
    if (auto* file = qobject_cast<QFileDevice*>(&out))
        return file->flush();
    return true;
}

class TextWriter final : public RowWriter {
public:
    explicit TextWriter(QIODevice& out) : out_(out) {}
    bool begin() override { return put(out_, textrow::headerLine()); }
    bool write(const ReadingRow& row) override
    {
        // The line buffer is kept between rows and only cleared, so its memory is reused for each
        // row.
        line_.clear();
        textrow::appendLine(line_, row);
        return put(out_, line_);
    }
    bool finish(const RowSource&) override { return true; }

private:
    QIODevice& out_;
    QByteArray line_;
};

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled; lines end in CR LF.
class CsvWriter final : public RowWriter {
public:
    CsvWriter(QIODevice& out, const QString& decimalSep) : out_(out), decimalSep_(decimalSep) {}
    bool begin() override
    {
        QStringList names;
        for (const char* name : RowFields::kNames)
            names << QString::fromLatin1(name);
        return put(out_, (names.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
    }
    bool write(const ReadingRow& row) override
    {
        const RowFields fields = RowFields::of(row, decimalSep_);
        QString line;
        for (int i = 0; i < RowFields::kCount; ++i) {
            if (i > 0)
                line += QLatin1Char(',');
            line += quoted(fields.values[i]);
        }
        line += QStringLiteral("\r\n");
        return put(out_, line.toUtf8());
    }
    bool finish(const RowSource&) override { return true; }

private:
    // Only fields holding a comma, quote, CR or LF are quoted, so a"b becomes "a""b". Other
    // fields, empty ones included, go out bare.
    static QString quoted(const QString& text)
    {
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
            !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            return text;
        QString doubled = text;
        doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + doubled + QLatin1Char('"');
    }

    QIODevice& out_;
    QString decimalSep_;
};

// One JSON object per line; every field a string but the number and the
// value, which are numbers or null.
class JsonlWriter final : public RowWriter {
public:
    JsonlWriter(QIODevice& out, const QString& decimalSep) : out_(out), decimalSep_(decimalSep) {}
    bool begin() override { return true; }
    bool write(const ReadingRow& row) override
    {
        const RowFields fields = RowFields::of(row, decimalSep_);
        QString line = QStringLiteral("{");
        for (int i = 0; i < RowFields::kCount; ++i) {
            if (i > 0)
                line += QLatin1Char(',');
            line += QLatin1Char('"') + QLatin1String(RowFields::kNames[i]) + QStringLiteral("\":");
            // Fields 0 and 3 hold no and value, whose texts are already numbers, so they go out
            // unquoted, and an empty one becomes null.
            const bool numeric = i == 0 || i == 3;
            const QString& value = fields.values[i];
            line += numeric ? (value.isEmpty() ? QStringLiteral("null") : value) : string(value);
        }
        line += QStringLiteral("}\n");
        return put(out_, line.toUtf8());
    }
    bool finish(const RowSource&) override { return true; }

private:
    static QString string(const QString& text)
    {
        QString out = QStringLiteral("\"");
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\') + c;
            else if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        return out + QLatin1Char('"');
    }

    QIODevice& out_;
    QString decimalSep_;
};

class XmlWriter final : public RowWriter {
public:
    explicit XmlWriter(QIODevice& out) : out_(out) {}
    bool begin() override { return true; }
    // Rows passed here are dropped. finish writes everything from the row source and flushes only
    // when the device is a file device.
    bool write(const ReadingRow&) override { return true; }
    bool finish(const RowSource& all) override
    {
        if (!writeXmlPacket(all, out_))
            return false;
        auto* file = qobject_cast<QFileDevice*>(&out_);
        return !file || file->flush();
    }

private:
    QIODevice& out_;
};

} // namespace

std::unique_ptr<RowWriter> RowWriter::make(RowFormat format, QIODevice& out,
                                           const QString& decimalSep)
{
    switch (format) {
    case RowFormat::Text: return std::make_unique<TextWriter>(out);
    case RowFormat::Csv: return std::make_unique<CsvWriter>(out, decimalSep);
    case RowFormat::Jsonl: return std::make_unique<JsonlWriter>(out, decimalSep);
    case RowFormat::Xml: return std::make_unique<XmlWriter>(out);
    }
    // Reached only for a value outside the enum, and the caller then gets a null writer.
    return nullptr;
}
