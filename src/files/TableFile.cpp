/*
 * Table files are read and written in two formats, tab-separated text or an XML data packet,
 * chosen by the file name's extension. Each entry point passes to the matching text or XML reader
 * or writer. saveTableFile writes through saveReplacing, and loadTableFile opens the file
 * read-only, so a failed load leaves the named file unchanged.
 */
#include "files/TableFile.h"

#include "files/FileProgress.h"
#include "files/TextFileReader.h"
#include "files/TextFileWriter.h"
#include "files/XmlPacketReader.h"
#include "files/XmlPacketWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

TableFormat formatForFileName(const QString& fileName)
{
    // The last dot is taken, so "log.2.xml" gives ".xml" and a name without a dot gives Text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QStringView extension = dot < 0 ? QStringView() : QStringView(fileName).sliced(dot);
    return extension.compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0
               ? TableFormat::XmlPacket
               : TableFormat::Text;
}

bool writeTable(TableFormat format, const RowSource& rows, QIODevice& out, FileProgress* progress)
{
    return format == TableFormat::XmlPacket ? writeXmlPacket(rows, out, progress)
                                            : writeTextFile(rows, out, progress);
}

LoadOutcome readTable(TableFormat format, QIODevice& in, FileProgress* progress)
{
    return format == TableFormat::XmlPacket ? readXmlPacket(in, progress)
                                            : readTextFile(in, progress);
}

LoadOutcome readTableBytes(TableFormat format, const QByteArray& bytes, qsizetype chunkBytes)
{
    QBuffer buffer;
    // The buffer reads the given bytes, and no progress is passed.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return format == TableFormat::XmlPacket ? readXmlPacket(buffer, nullptr, chunkBytes)
                                            : readTextFile(buffer, nullptr, chunkBytes);
}

SaveOutcome saveTableFile(const QString& fileName, const RowSource& rows, FileProgress* progress)
{
    // Records the writer's own result, which is kept apart from any error saveReplacing reports.
    bool written = true;
    SaveOutcome out = saveReplacing(fileName, [&](QIODevice& file) {
        return written = writeTable(formatForFileName(fileName), rows, file, progress);
    });
    // A failed write with no error from saveReplacing gets the table-changed message, and
    // cancelled is set from the progress.
    if (!written) {
        out.cancelled = progress && progress->cancelled();
        if (out.error.isEmpty())
            out.error = QStringLiteral("The table changed while %1 was written.")
                            .arg(QDir::toNativeSeparators(fileName));
    }
    return out;
}

LoadOutcome loadTableFile(const QString& fileName, FileProgress* progress)
{
    QFile file(fileName);
    // A file that cannot be opened fails with the file's own error text.
    if (!file.open(QIODevice::ReadOnly))
        return LoadOutcome::failure(file.errorString());
    return readTable(formatForFileName(fileName), file, progress);
}
