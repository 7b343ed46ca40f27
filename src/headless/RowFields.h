#pragma once

#include <QString>

struct ReadingRow;

// A table row as the csv and jsonl outputs give it: plain values a script
// can use without knowing the meter's display.
//
// | field    | example                   | from                              |
// |----------|---------------------------|-----------------------------------|
// | no       | 12                        | ANo; empty when the row has none  |
// | time     | 2024-05-06T09:03:07+02:00 | ATime, local time with its offset |
// | channel  | T1                        | AT1T2                             |
// | value    | -23.5                     | AValue as a number with '.';      |
// |          |                           | empty for "0L" and dashes         |
// | unit     | °C                        | AUnit's symbol: °C, °F or K       |
// | type     | K                         | AUnit's thermocouple letter       |
// | judgement| Pass                      | AJudge                            |
// | shown    | -023.5                    | AValue as the meter showed it,    |
// |          |                           | without blanks around it          |
struct RowFields {
    static constexpr int kCount = 8;
    static const char* const kNames[kCount];

    QString values[kCount];

    // decimalSep: the separator the value texts were decoded with.
    static RowFields of(const ReadingRow& row, const QString& decimalSep);
};
