/*
 * Pulls one XML tag at a time out of an InputBuffer. next skips blanks, checks that a '<' comes
 * first, and hands the buffered bytes to parse. parse either reports the tag's length so next can
 * consume it, rejects the tag, or says the bytes stop inside it. On a short tag next asks the
 * buffer for more and parses again from the tag's start, so parse keeps no state between calls
 * except what it writes into tag. Each rejection goes through malformed, which stores the reason
 * that why() returns.
 */
#include "files/XmlTagReader.h"

XmlTagReader::Result XmlTagReader::malformed(const QString& why)
{
    why_ = why;
    return Result::Malformed;
}

XmlTagReader::Result XmlTagReader::skipBlanks()
{
    // Blanks can span several refills: consume the blanks held, stop once a non-blank byte is
    // buffered, otherwise refill. When nothing more comes, the result is Ok only at the true end
    // with an empty buffer, and Input on a read error or cancel.
    while (true) {
        qsizetype i = 0;
        while (i < input_.size() && isBlank(input_.data()[i]))
            ++i;
        input_.consume(i);
        if (input_.size() > 0)
            return Result::Ok;
        if (!input_.more())
            return input_.atEnd() ? Result::Ok : Result::Input;
    }
}

XmlTagReader::Result XmlTagReader::next(XmlTag& tag)
{
    if (Result r = skipBlanks(); r != Result::Ok)
        return r;
    // skipBlanks also returns Ok with an empty buffer at the end of the input, so an empty buffer
    // here means the document stopped where a tag was expected.
    if (input_.size() == 0)
        return malformed(QStringLiteral("packet ends early"));
    if (input_.data()[0] != '<')
        return malformed(QStringLiteral("text outside an element"));
    // When a Short tag gets no more bytes, it is malformed at the end of the input or when the
    // buffer reports tooLong. Any other refusal is a read error or cancel and becomes Input.
    while (true) {
        qsizetype length = 0;
        switch (parse(input_.data(), input_.size(), tag, length)) {
        case Parsed::Ok: input_.consume(length); return Result::Ok;
        case Parsed::Malformed: return Result::Malformed;
        case Parsed::Short: break;
        }
        // The tag is parsed again from its start once more bytes are in.
        if (!input_.more())
            return input_.atEnd() || input_.tooLong()
                       ? malformed(QStringLiteral("unfinished element"))
                       : Result::Input;
    }
}

// | bytes after '<'          | tag                                        |
// |--------------------------|--------------------------------------------|
// | ? name attributes ?>     | Declaration                                |
// | / name blanks >          | Close                                      |
// | name attributes />       | Empty                                      |
// | name attributes >        | Open                                       |
// attributes: (blanks name blanks = blanks quoted-value)*, then blanks.
XmlTagReader::Parsed XmlTagReader::parse(const char* p, qsizetype n, XmlTag& tag, qsizetype& length)
{
    const auto bad = [this](const char* why) {
        malformed(QString::fromLatin1(why));
        return Parsed::Malformed;
    };
    // Cleared because a reparse after Short would otherwise append the same attributes again and
    // hit "attribute given twice", and because the tag may still hold the previous call's
    // attributes.
    tag.attributes.clear();
    // p[0] is the '<' that next already checked.
    qsizetype k = 1;
    if (k == n)
        return Parsed::Short;
    // For example "</row>" gives Close with k moved past the '/', so the name starts at 2.
    tag.kind = p[k] == '?' ? XmlTag::Declaration : p[k] == '/' ? XmlTag::Close : XmlTag::Open;
    if (tag.kind != XmlTag::Open)
        ++k;
    const qsizetype nameStart = k;
    while (k < n && isNameChar(p[k]))
        ++k;
    // A name that reaches the last buffered byte may go on in bytes not yet read.
    if (k == n)
        return Parsed::Short;
    if (k == nameStart)
        return bad("element without a name");
    // The name and attribute views point into the buffered bytes p, so they last only as long as
    // those bytes stay in the buffer.
    tag.name = QByteArrayView(p + nameStart, k - nameStart);
    while (true) {
        // before marks where the blanks start, so k == before below means an attribute follows the
        // name or a value with no blank between, as in <a b="1"c="2">, which is rejected.
        const qsizetype before = k;
        while (k < n && isBlank(p[k]))
            ++k;
        if (k == n)
            return Parsed::Short;
        const char c = p[k];
        // Worked cases: <?xml v='1'?> ends Declaration with '?'; <a?> and <?x> are bad
        // declarations; </a/> is a bad attribute list. For <a/> the '/' sits at k = 2 and length =
        // 4.
        if (c == '>' || ((c == '/' || c == '?') && k + 1 < n && p[k + 1] == '>')) {
            const bool slash = c == '/', question = c == '?';
            if (question != (tag.kind == XmlTag::Declaration) ||
                (slash && tag.kind != XmlTag::Open))
                return bad(question || tag.kind == XmlTag::Declaration ? "bad declaration"
                                                                       : "bad attribute list");
            if (slash)
                tag.kind = XmlTag::Empty;
            length = k + (c == '>' ? 1 : 2);
            return Parsed::Ok;
        }
        // A '/' or '?' as the last buffered byte may still be followed by '>'.
        if ((c == '/' || c == '?') && k + 1 == n)
            return Parsed::Short;
        // Close tags take no attributes.
        if (k == before || tag.kind == XmlTag::Close)
            return bad("bad attribute list");
        XmlAttribute a;
        const qsizetype nameAt = k;
        while (k < n && isNameChar(p[k]))
            ++k;
        a.name = QByteArrayView(p + nameAt, k - nameAt);
        while (k < n && isBlank(p[k]))
            ++k;
        if (k == n)
            return Parsed::Short;
        if (a.name.isEmpty() || p[k] != '=')
            return bad("bad attribute");
        ++k;
        while (k < n && isBlank(p[k]))
            ++k;
        if (k == n)
            return Parsed::Short;
        if (p[k] != '"' && p[k] != '\'')
            return bad("attribute without quotes");
        const char quote = p[k++];
        const qsizetype valueAt = k;
        // Only the matching quote ends the value, so '>' and the other quote kind may appear
        // inside it, as in a='say "hi"'.
        while (k < n && p[k] != quote) {
            if (p[k] == '<')
                return bad("'<' in an attribute");
            // References are only flagged; the value stays raw for the caller to decode.
            a.hasReference = a.hasReference || p[k] == '&';
            ++k;
        }
        if (k == n)
            return Parsed::Short;
        a.value = QByteArrayView(p + valueAt, k - valueAt);
        ++k;
        // Each new attribute is compared with all earlier ones, so the cost grows with the square
        // of the attribute count.
        for (const XmlAttribute& seen : tag.attributes)
            if (seen.name == a.name)
                return bad("attribute given twice");
        tag.attributes.push_back(a);
    }
}
