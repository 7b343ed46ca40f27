/*
 * Builds the tab-separated text lines one at a time from ReadingRow values. headerLine gives the
 * fixed header line, and appendLine gives each row's line: the optional number, then five texts,
 * each trimmed of codes 0-32 and written as NULL when nothing remains, ending in CR LF.
 */
#include "files/TextRowLine.h"

#include "files/CodePage.h"
#include "recording/ReadingRow.h"

namespace {

// A field's bytes: trimmed of codes 0-32, "NULL" when nothing remains.
void appendField(QByteArray& out, QStringView text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    if (first == last)
        out.append("NULL", 4);
    else
        codepage::appendEncoded(out, text.sliced(first, last - first));
}

} // namespace

namespace textrow {

QByteArray headerLine()
{
    return QByteArrayLiteral("No\tTime\tT1/T2\tValue\tUnit\tJudge\r\n");
}

void appendLine(QByteArray& out, const ReadingRow& row)
{
    // An absent number leaves the first field empty; the loop then puts a tab before each of the
    // five texts.
    if (row.no)
        out.append(QByteArray::number(*row.no));
    for (const QString* text : {&row.time, &row.channel, &row.value, &row.unit, &row.judge}) {
        out.append('\t');
        appendField(out, *text);
    }
    out.append("\r\n", 2);
}

} // namespace textrow
