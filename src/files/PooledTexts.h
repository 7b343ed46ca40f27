#pragma once

#include "recording/ReadingStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

// The pool ids of the texts a reader meets, found by the bytes they were
// read from, so that a text repeated on millions of rows is decoded and
// interned once. The bytes must mean the same text each time they occur
// (one code page or one encoding per reader). The cache stops growing at
// a limit, after which new texts are decoded each time.
class PooledTexts {
public:
    explicit PooledTexts(ReadingStore& rows) : rows_(rows) {}

    // The id of the text of these bytes; decode(QString&) gives the text,
    // or false when the bytes have none (then this gives false).
    // A field's text mostly repeats the row before: the field's last bytes
    // are compared first.
    template <typename Decode>
    bool id(ReadingField field, QByteArrayView bytes, quint32& id, const Decode& decode)
    {
        Last& last = last_[static_cast<int>(field)];
        if (last.known && last.bytes == bytes) {
            id = last.id;
            return true;
        }
        // Raw data: the look-up copies nothing.
        auto found = ids_.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (found == ids_.constEnd()) {
            QString text;
            if (!decode(text))
                return false;
            const quint32 interned = rows_.internText(text);
            if (ids_.size() >= kMaxTexts) {
                id = interned;
                return true;
            }
            found = ids_.insert(bytes.toByteArray(), interned);
        }
        id = *found;
        last.known = true;
        last.bytes = found.key(); // the cache's key: its bytes stay where they are
        last.id = id;
        return true;
    }
    // The id of a text that does not stand for its bytes.
    quint32 id(const QString& text) { return rows_.internText(text); }

private:
    static constexpr qsizetype kMaxTexts = 1 << 16; // a few MB
    ReadingStore& rows_;
    QHash<QByteArray, quint32> ids_;
    struct Last {
        bool known = false;
        QByteArrayView bytes;
        quint32 id = 0;
    };
    Last last_[kReadingFieldCount];
};
