/*
 * Writes the table's rows as tab-separated text: a fixed header line, then one CR LF line per row
 * with the number, the time and four texts. Rows are fetched in batches of
 * FileOutput::kRowsPerBatch through RowSource::read, and each batch goes to FileOutput::batchDone
 * before the next is fetched. A batch that cannot be read, or a failed write, ends the write with
 * false. Pooled texts are encoded through encodeField, while time stamps go through the code page
 * without trimming.
 */
#include "files/TextFileWriter.h"

#include "files/CodePage.h"
#include "files/FileOutput.h"
#include "files/RowSource.h"

#include <algorithm>

namespace {

// A field's bytes: trimmed of codes 0-32, "NULL" when nothing remains.
void encodeField(QByteArray& out, QStringView text)
{
    const char16_t* u = text.utf16();
    qsizetype first = 0, last = text.size();
    // Trimming example: for the text "  a " the scans stop at first 2 and last 3, so only "a" is
    // encoded. A text of only blanks or control codes ends with first == last and is written as
    // NULL.
    while (first < last && u[first] <= 32)
        ++first;
    while (last > first && u[last - 1] <= 32)
        --last;
    if (first == last)
        out.append("NULL", 4);
    else
        codepage::appendEncoded(out, text.sliced(first, last - first));
}

} // namespace

bool writeTextFile(const RowSource& rows, QIODevice& out, FileProgress* progress)
{
    FileOutput file(out, progress, rows.rowCount());
    QByteArray& b = file.bytes;
    b.append("No\tTime\tT1/T2\tValue\tUnit\tJudge\r\n");
    EncodedTexts texts(&encodeField);
    EncodedTexts stamps(&codepage::appendEncoded);
    for (int first = 0; first < rows.rowCount(); first += FileOutput::kRowsPerBatch) {
        const int count = std::min(FileOutput::kRowsPerBatch, rows.rowCount() - first);
        const bool present = rows.read(first, count, [&](const ReadingStore& store, int r) {
            const ReadingStore::RowCodes c = store.codes(r);
            // A row without a number leaves its first field empty, so its line begins with the
            // tab.
            if (c.hasNo)
                file.appendNumber(c.no);
            b.append('\t');
            if (c.timeIsText)
                texts.append(b, store, c.time);
            else
                stamps.appendStamp(b, c);
            for (const quint32 id : {c.channel, c.value, c.unit, c.judge}) {
                b.append('\t');
                texts.append(b, store, id);
            }
            b.append("\r\n");
        });
        if (!present || !file.batchDone(first + count))
            return false;
    }
    return file.flush();
}
