// Texts found again by their bytes: each distinct text is decoded and
// interned once, whichever field it comes in and however rows alternate.
#include "files/PooledTexts.h"

#include <gtest/gtest.h>

namespace {

class PooledTextsTest : public ::testing::Test {
protected:
    // The id of the bytes in a field, counting the decodes.
    quint32 idOf(ReadingField field, QByteArrayView bytes)
    {
        quint32 id = 0;
        EXPECT_TRUE(texts.id(field, bytes, id, [&](QString& text) {
            ++decodes;
            text = QString::fromLatin1(bytes.data(), bytes.size());
            return true;
        }));
        return id;
    }

    ReadingStore rows;
    PooledTexts texts{rows};
    int decodes = 0;
};

TEST_F(PooledTextsTest, EachTextIsDecodedOnceAndKeepsItsId)
{
    const struct {
        ReadingField field;
        QByteArray bytes;
    } seen[] = {
        {ReadingField::AValue, "23.5"}, {ReadingField::AValue, "23.6"},
        {ReadingField::AValue, "23.5"}, {ReadingField::AJudge, "23.5"},
        {ReadingField::AJudge, "Pass"}, {ReadingField::AJudge, "Pass"},
        {ReadingField::AT1T2, "Pas"},   {ReadingField::AT1T2, ""},
        {ReadingField::AValue, "23.6"},
    };
    for (const auto& s : seen) {
        // A copy elsewhere in memory: the bytes count, not where they lie.
        const QByteArray copy(s.bytes.constData(), s.bytes.size());
        const quint32 id = idOf(s.field, copy);
        EXPECT_EQ(rows.pooledText(id), QString::fromLatin1(s.bytes)) << s.bytes.constData();
    }
    EXPECT_EQ(decodes, 5); // 23.5, 23.6, Pass, Pas and the empty text
}

TEST_F(PooledTextsTest, BytesWithoutATextGiveNoIdAndAreNotKept)
{
    quint32 id = 99;
    EXPECT_FALSE(texts.id(ReadingField::AValue, "&bad;", id, [](QString&) { return false; }));
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(rows.pooledText(idOf(ReadingField::AValue, "&bad;")), QStringLiteral("&bad;"));
    EXPECT_EQ(decodes, 1);
}

} // namespace
