// The rows as the headless outputs write them: text lines byte for byte as
// the window's Save, and the plain fields of csv and jsonl.
#include "files/RowSource.h"
#include "files/TextFileWriter.h"
#include "files/TextRowLine.h"
#include "headless/RowFields.h"
#include "recording/ReadingStore.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

TEST(TextRowLines, AreTheBytesOfTheWholeFileWriter)
{
    const ReadingRow rows[] = {
        {1, "2024/05/06_09:03:07", "T1", " 023.5", "#-K", "Pass"},
        {-2, "2024.05.06_09:03:08", "T2", "-012.5", "?-J", "Fail"},
        {std::nullopt, " ", "", "\t", " K-T ", ""},          // NULLs, trimmed
        {40, "odd stamp", "T1-T2", " 0L ", "#-K", "Pass"},     // a stamp kept as text
        {41, "2024/05/06_09:03:09", "T1", "23,5 °", "#-K", "€ ok"}, // code page
    };
    ReadingStore store;
    QByteArray lines = textrow::headerLine();
    for (const ReadingRow& row : rows) {
        store.appendRow(row);
        textrow::appendLine(lines, row);
    }
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeTextFile(RowSource(store), whole));
    EXPECT_EQ(lines, whole.data());
}

struct FieldCase {
    ReadingRow row;
    QString decimalSep;
    QStringList fields; // no, time, channel, value, unit, type, judgement, shown
};

TEST(RowFieldsOf, GiveNumbersWithAPointAndNamedUnits)
{
    qputenv("TZ", "UTC");
    const FieldCase cases[] = {
        {{1, "2024/05/06_09:03:07", "T1", " 023.5", "#-K", "Pass"},
         ".",
         {"1", "2024-05-06T09:03:07+00:00", "T1", "23.5", "°C", "K", "Pass", "023.5"}},
        {{2, "2024.05.06_09:03:08", "T2", "-012,5", "?-J", "Fail"},
         ",",
         {"2", "2024-05-06T09:03:08+00:00", "T2", "-12.5", "°F", "J", "Fail", "-012,5"}},
        {{3, "2024/05/06_09:03:09", "T1-T2", " 0L ", "K-T", ""},
         ".",
         {"3", "2024-05-06T09:03:09+00:00", "T1-T2", "", "K", "T", "", "0L"}},
        {{std::nullopt, "not a stamp", "T1", "----", "#-K", "Fail"},
         ".",
         {"", "not a stamp", "T1", "", "°C", "K", "Fail", "----"}},
    };
    for (const FieldCase& c : cases) {
        const RowFields fields = RowFields::of(c.row, c.decimalSep);
        EXPECT_EQ(QStringList(std::begin(fields.values), std::end(fields.values)), c.fields)
            << c.row.value.toStdString();
    }
}

} // namespace
