#pragma once

#include "files/InputBuffer.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

struct XmlAttribute {
    QByteArrayView name;
    QByteArrayView value;      // raw, between the quotes
    bool hasReference = false; // the value holds a '&'
};

// One tag: <name a="v" ...>, </name>, <name .../> or <?name ...?>.
struct XmlTag {
    enum Kind { Open, Close, Empty, Declaration } kind = Open;
    QByteArrayView name;
    std::vector<XmlAttribute> attributes;
};

// Reads the tags of an XML document one at a time, with nothing but blanks
// between them (the data packet has no text content). A tag's views stay
// valid until the next call. A '>' inside a quoted value does not end a
// tag; a '<' inside one is malformed, as is an attribute given twice.
class XmlTagReader {
public:
    enum class Result { Ok, Malformed, Input }; // Input: read error or cancel

    explicit XmlTagReader(InputBuffer& input) : input_(input) {}

    // Skips blanks; Ok also at the end of the input (then nothing is left).
    Result skipBlanks();
    Result next(XmlTag& tag);
    const QString& why() const { return why_; } // of the last Malformed

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':';
    }

private:
    enum class Parsed { Ok, Malformed, Short }; // Short: the tag goes on past the bytes read
    Result malformed(const QString& why);
    Parsed parse(const char* p, qsizetype n, XmlTag& tag, qsizetype& length);

    InputBuffer& input_;
    QString why_;
};
