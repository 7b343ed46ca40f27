/*
 * Writes the rows as an XML data packet. First comes a fixed head that declares the six FIELDs,
 * then PARAMS with the change log as its CHANGE_LOG attribute when there is one. After that comes
 * one ROW element per row, then the closing tags. Output gathers in FileOutput's buffer: the
 * change log is flushed whenever the buffer fills, and rows are fetched and handed on in batches
 * of kRowsPerBatch. Any failure returns false, and texts are escaped through xmlref::appendEscaped
 * by way of EncodedTexts.
 */
#include "files/XmlPacketWriter.h"

#include "files/FileOutput.h"
#include "files/RowSource.h"
#include "files/XmlReferences.h"

#include <algorithm>

namespace {

const char kHead[] =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"ANo\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"ATime\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"AT1T2\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"AValue\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"AUnit\" fieldtype=\"string.uni\" WIDTH=\"100\"/>"
    "<FIELD attrname=\"AJudge\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"
    "</FIELDS>";

} // namespace

bool writeXmlPacket(const RowSource& rows, QIODevice& out, FileProgress* progress)
{
    FileOutput file(out, progress, rows.rowCount());
    QByteArray& b = file.bytes;
    EncodedTexts texts(&xmlref::appendEscaped);
    b.append(kHead);
    // An empty change log is written as <PARAMS/>, with no CHANGE_LOG attribute.
    if (rows.changes().isEmpty()) {
        b.append("<PARAMS/>");
    } else {
        // Three numbers per row: written out in pieces like the rows.
        b.append("<PARAMS CHANGE_LOG=\"");
        // separator is empty only before the first number, so the numbers are separated by single
        // blanks with none before the first. Two triples give "1 2 3 4 5 6".
        const char* separator = "";
        bool ok = true;
        rows.changes().forEach([&](const ChangeList::Triple& t) {
            for (const qint64 n : {t.a, t.b, t.c}) {
                b.append(separator);
                file.appendNumber(n);
                separator = " ";
            }
            // Once a flush fails, ok stays false and no further flush is tried, but forEach still
            // runs to its end; the failure is returned after that.
            ok = ok && file.flushIfFull();
        });
        if (!ok)
            return false;
        b.append("\"/>");
    }
    b.append("</METADATA><ROWDATA>");
    // An attribute's name with its blank before and '="' after it.
    static const char* const kNames[] = {" ATime=\"", " AT1T2=\"", " AValue=\"", " AUnit=\"",
                                         " AJudge=\""};
    for (int first = 0; first < rows.rowCount(); first += FileOutput::kRowsPerBatch) {
        const int count = std::min(FileOutput::kRowsPerBatch, rows.rowCount() - first);
        const bool present = rows.read(first, count, [&](const ReadingStore& store, int r) {
            const ReadingStore::RowCodes c = store.codes(r);
            b.append("<ROW");
            // A RowState of 0 is left out, as is ANo when the row has no number.
            if (c.rowState != 0) {
                b.append(" RowState=\"");
                file.appendNumber(c.rowState);
                b.append('"');
            }
            if (c.hasNo) {
                b.append(" ANo=\"");
                file.appendNumber(c.no);
                b.append('"');
            }
            const quint32 ids[] = {c.time, c.channel, c.value, c.unit, c.judge};
            for (int f = 0; f < 5; ++f) {
                // A time held as a stamp is always written. A pooled text that is empty gets no
                // attribute at all.
                const bool stamp = f == 0 && !c.timeIsText;
                if (!stamp && store.pooledText(ids[f]).isEmpty())
                    continue; // an empty field has no attribute
                b.append(kNames[f]);
                if (stamp)
                    texts.appendStamp(b, c);
                else
                    texts.append(b, store, ids[f]);
                b.append('"');
            }
            b.append("/>");
        });
        if (!present || !file.batchDone(first + count))
            return false;
    }
    b.append("</ROWDATA></DATAPACKET>");
    return file.flush();
}
