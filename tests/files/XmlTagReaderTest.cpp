// Tags as the packet reader sees them.
#include "files/XmlTagReader.h"
#include "files/InputBuffer.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The bytes behind a tag reader.
struct TagSource {
    // The fields are built in declaration order, so the device exists before the InputBuffer and
    // reader wrap it; the bytes are set and the device is opened only in the body, after both are
    // made but before anything reads.
    explicit TagSource(const QByteArray& bytes) : input(device), reader(input)
    {
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
    }
    QBuffer device;
    InputBuffer input;
    XmlTagReader reader;
};

// One expected tag: the bytes to read, then the kind, the name and the attribute name and value
// pairs in the order they appear in the bytes.
struct TagCase {
    const char* bytes;
    XmlTag::Kind kind;
    const char* name;
    // The pairs are compared by position, so the order of the attributes in the tag matters.
    std::vector<std::pair<const char*, const char*>> attributes;
};

class WellFormedTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(WellFormedTagTest, GivesKindNameAndRawValues)
{
    QBuffer device;
    device.setData(GetParam().bytes);
    device.open(QIODevice::ReadOnly);
    InputBuffer input(device);
    XmlTagReader reader(input);
    XmlTag tag;
    // On failure, why() is printed so the reader's own reason shows in the test output.
    ASSERT_EQ(reader.next(tag), XmlTagReader::Result::Ok) << reader.why().toStdString();
    EXPECT_EQ(tag.kind, GetParam().kind);
    EXPECT_EQ(tag.name, QByteArrayView(GetParam().name));
    // This is an ASSERT so that the loop below never indexes past the end of either list.
    ASSERT_EQ(tag.attributes.size(), GetParam().attributes.size());
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        EXPECT_EQ(tag.attributes[i].name, QByteArrayView(GetParam().attributes[i].first));
        // Values are compared raw: the quotes are gone, but a '>' or the other quote mark inside
        // them stays, as in the case whose value is a"b>c.
        EXPECT_EQ(tag.attributes[i].value, QByteArrayView(GetParam().attributes[i].second));
    }
    // Each case ends in "x", with one blank before it in the ROW case; skipBlanks drops that
    // blank, so a single byte left shows that next took the whole tag and nothing after it.
    EXPECT_EQ(reader.skipBlanks(), XmlTagReader::Result::Ok);
    EXPECT_EQ(input.size(), 1); // the byte after the tag
}

// Seventy 'v' characters, the same run that is written out in the last case's bytes.
const std::string kLong(70, 'v');

// The cases cover declarations with and without attributes, a blank before '>' on a closing tag,
// empty tags with and without a blank before "/>", single and double quotes, an empty value,
// newlines, tabs and CRLF between attributes, and several attributes kept in order.
INSTANTIATE_TEST_SUITE_P(
    Tags, WellFormedTagTest,
    ::testing::Values(
        TagCase{"<?xml version=\"1.0\"?>x", XmlTag::Declaration, "xml", {{"version", "1.0"}}},
        TagCase{"<?xml?>x", XmlTag::Declaration, "xml", {}},
        TagCase{"</ROWDATA >x", XmlTag::Close, "ROWDATA", {}},
        TagCase{"<a/>x", XmlTag::Empty, "a", {}}, TagCase{"<a />x", XmlTag::Empty, "a", {}},
        TagCase{"<ROW x = 'a\"b>c' y=\"\"/> x", XmlTag::Empty, "ROW", {{"x", "a\"b>c"}, {"y", ""}}},
        TagCase{"<a\n\tb=\"1\"\r\n>x", XmlTag::Open, "a", {{"b", "1"}}},
        TagCase{"<a AUnit=\"1\" AT1T2=\"2\" ATime=\"3\">x",
                XmlTag::Open,
                "a",
                {{"AUnit", "1"}, {"AT1T2", "2"}, {"ATime", "3"}}},
        TagCase{
            "<a b=\"vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\"/>x",
            XmlTag::Empty,
            "a",
            {{"b", kLong.c_str()}}}));

class MalformedTagTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedTagTest, IsMalformed)
{
    QBuffer device;
    device.setData(GetParam());
    device.open(QIODevice::ReadOnly);
    InputBuffer input(device);
    XmlTagReader reader(input);
    XmlTag tag;
    EXPECT_EQ(reader.next(tag), XmlTagReader::Result::Malformed);
    EXPECT_FALSE(reader.why().isEmpty());
}

// The refused forms are a repeated attribute (with the same quotes, with mixed quotes, or with
// another attribute between), '<' inside a value, no blank between attributes, an attribute or '/'
// on a closing tag, a blank between '/' and '>', '?>' missing or used on an ordinary tag, an
// unquoted value, a missing name, a blank after '<', and input that ends inside the tag.
INSTANTIATE_TEST_SUITE_P(Tags, MalformedTagTest,
                         ::testing::Values("<a b=\"1\" b=\"2\"/>", "<a ATime=\"1\" ATime='2'>",
                                           "<a longer_name=\"1\" x=\"\" longer_name=\"2\">",
                                           "<a b=\"1<\"/>", "<a b=\"1\"c=\"2\"/>", "</a b=\"1\">",
                                           "</a/>", "<a/ >", "<?xml >", "<a?>", "<a b=1/>",
                                           "<a =\"1\"/>", "< a/>", "<a b=\"1\"", "<a", "<"));

TEST(MalformedTag, NamesOfOtherLengthsAreNoRepeat)
{
    // A long name and a prefix of it are two names.
    const QByteArray name(300, 'n');
    // The second name is the first 44 bytes of the 300-byte first name, so the two can only be
    // told apart if their lengths are compared as well.
    const QByteArray bytes = "<a " + name + "=\"1\" " + name.first(44) + "=\"2\"/>";
    TagSource source(bytes);
    XmlTagReader& reader = source.reader;
    XmlTag tag;
    ASSERT_EQ(reader.next(tag), XmlTagReader::Result::Ok) << reader.why().toStdString();
    // Both attributes are kept and the tag is Ok.
    EXPECT_EQ(tag.attributes.size(), 2u);
}

} // namespace

namespace {

TEST(TagSequence, NamesLikeTheTagBeforeAreStillCheckedWhereTheyDiffer)
{
    // Each tag after the first starts as the one before and then differs;
    // the third repeats an attribute.
    QBuffer device;
    // The second tag repeats "<R RowState=" from the first, and "ab" is a prefix of "abc"; the
    // third tag has RowState before and after abc.
    device.setData("<R RowState=\"1\" ab=\"2\"/><R RowState=\"3\" abc=\"4\"/>"
                   "<R RowState=\"5\" abc=\"6\" RowState=\"7\"/>");
    device.open(QIODevice::ReadOnly);
    InputBuffer input(device);
    XmlTagReader reader(input);
    XmlTag tag;
    ASSERT_EQ(reader.next(tag), XmlTagReader::Result::Ok);
    ASSERT_EQ(reader.next(tag), XmlTagReader::Result::Ok);
    ASSERT_EQ(tag.attributes.size(), 2u);
    // The name comes out whole as "abc", even though the tag before had "ab" at the same place.
    EXPECT_EQ(tag.attributes[1].name, QByteArrayView("abc"));
    EXPECT_EQ(tag.attributes[1].value, QByteArrayView("4"));
    // The third tag is refused because RowState appears twice in it.
    EXPECT_EQ(reader.next(tag), XmlTagReader::Result::Malformed);
}

} // namespace
