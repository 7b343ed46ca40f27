// The headless options: what each form gives, and the forms refused.
#include "headless/HeadlessOptions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Takes the arguments as the program does; the error, empty when accepted.
QString parse(const QStringList& arguments, HeadlessOptions& out,
              const QString& decimalSep = QStringLiteral("."))
{
    QString error;
    // The arguments are taken one at a time; parsing stops at the first argument that take marks
    // Wrong, and the error that take filled in is returned.
    for (const QString& argument : arguments) {
        const HeadlessOptions::Take taken = out.take(argument, decimalSep, error);
        if (taken == HeadlessOptions::Take::Wrong)
            return error;
        // An argument that no option claims is reported with its text, so a test sees which
        // argument was left over.
        if (taken == HeadlessOptions::Take::NotMine)
            return QStringLiteral("not mine: ") + argument;
    }
    // check runs only after every argument has been taken, because it judges rules across options,
    // such as "need --headless" or "exclude each other"; an empty string means the arguments were
    // accepted.
    return out.check(error) ? QString() : error;
}

struct Refused {
    QStringList arguments;
    // Only a substring of the message, not the whole of it.
    const char* errorPart;
};

TEST(HeadlessOptionsRefused, EachWrongFormSaysWhatItWants)
{
    // Each case pairs arguments with a part of the refusal: numbers out of range or not whole, a
    // duration without a known unit or outside 1 second to 366 days, limits that are not exactly
    // two numbers joined by ':', an unknown format, an empty name, a value given to a flag,
    // options used without --headless, and --headless used together with --list-devices.
    const Refused cases[] = {
        {{"--headless", "--interval=-1"}, "--interval wants a whole number from 0"},
        {{"--headless", "--interval=1.5"}, "--interval wants"},
        {{"--headless", "--interval="}, "--interval wants"},
        {{"--headless", "--max-records=0"}, "from 1 to 10000000"},
        {{"--headless", "--max-records=10000001"}, "from 1 to 10000000"},
        {{"--headless", "--samples=+3"}, "--samples wants"},
        {{"--headless", "--duration=10x"}, "30s, 15m, 2h or 3d"},
        {{"--headless", "--duration=0s"}, "--duration wants"},
        {{"--headless", "--duration=367d"}, "--duration wants"},
        {{"--headless", "--t1-limits=20"}, "LO:HI"},
        {{"--headless", "--t2-limits=a:30"}, "LO:HI"},
        {{"--headless", "--t1-limits=1:2:3"}, "LO:HI"},
        {{"--headless", "--format=xls"}, "txt, csv, jsonl or xml"},
        {{"--headless", "--output="}, "a file name or -"},
        {{"--headless", "--device="}, "hidraw"},
        {{"--headless=yes"}, "takes no value"},
        {{"--headless", "--quiet=1"}, "takes no value"},
        {{"--recover=pdf"}, "txt, csv, jsonl or xml"},
        {{"--output=run.csv"}, "need --headless"},
        {{"--duration=1h", "--list-devices"}, "need --headless"},
        {{"--headless", "--list-devices"}, "exclude each other"},
    };
    for (const Refused& c : cases) {
        // A fresh HeadlessOptions is made for each case, so options taken in earlier cases cannot
        // carry over.
        HeadlessOptions options;
        EXPECT_TRUE(parse(c.arguments, options).contains(QLatin1String(c.errorPart)))
            << c.arguments.join(' ').toStdString() << ": "
            << parse(c.arguments, options).toStdString();
    }
}

TEST(HeadlessOptionsAccepted, RecordingOptionsReachTheirFields)
{
    HeadlessOptions o;
    // Every recording option is given in one call, to check that each value reaches its own field.
    ASSERT_EQ(parse({"--headless", "--device=/dev/hidraw3", "--wait=30", "--t1-limits=-5.5:20",
                     "--t2-limits=0:100", "--interval=0", "--skip-repeats", "--max-records=500",
                     "--download", "--duration=15m", "--samples=7", "--output=run.csv",
                     "--quiet", "--exit-on-unplug"},
                    o),
              QString());
    EXPECT_EQ(o.device, QStringLiteral("/dev/hidraw3"));
    EXPECT_EQ(o.waitSeconds, 30);
    // Limits are kept as text, exactly as typed: "-5.5" stays "-5.5".
    EXPECT_EQ(o.limits.t1Lo, QStringLiteral("-5.5"));
    EXPECT_EQ(o.limits.t1Hi, QStringLiteral("20"));
    EXPECT_EQ(o.limits.t2Hi, QStringLiteral("100"));
    EXPECT_EQ(o.interval, 0);
    EXPECT_TRUE(o.skipRepeats && o.download && o.quiet && o.exitOnUnplug);
    EXPECT_EQ(o.maxRecords, 500);
    // For example, "15m" gives 15 × 60 × 1000 = 900000 ms.
    EXPECT_EQ(o.durationMs, 15 * 60 * 1000);
    EXPECT_EQ(o.samples, 7);
    // No --format is given, so the ".csv" ending of the output name picks Csv.
    EXPECT_EQ(o.formatInUse(), RowFormat::Csv);
}

TEST(HeadlessOptionsAccepted, LimitsTakeThePointOrTheSessionsSeparator)
{
    // With "," as the session's separator, both "1.5" and "1,5" are accepted, and both are stored
    // with the comma: "1.5:2,5" gives "1,5" and "2,5".
    for (const char* given : {"--t1-limits=1.5:2,5", "--t1-limits=1,5:2.5"}) {
        HeadlessOptions o;
        ASSERT_EQ(parse({"--headless", given}, o, QStringLiteral(",")), QString()) << given;
        EXPECT_EQ(o.limits.t1Lo, QStringLiteral("1,5"));
        EXPECT_EQ(o.limits.t1Hi, QStringLiteral("2,5"));
    }
}

TEST(HeadlessOptionsAccepted, DurationUnits)
{
    const std::pair<const char*, qint64> cases[] = {
        {"45", 45000}, {"30s", 30000}, {"15m", 900000}, {"2h", 7200000}, {"3d", 259200000}};
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(HeadlessOptions::parseDuration(QString::fromLatin1(text)), ms) << text;
}

TEST(HeadlessOptionsAccepted, FormatFollowsTheOutputNameUnlessGiven)
{
    // The file ending is matched without regard to case ("run.TXT" gives Text); unknown endings
    // such as .xls or .dat, and "-", give Text; an explicit --format wins over the name, so
    // run.xml with csv gives Csv.
    const std::tuple<const char*, const char*, RowFormat> cases[] = {
        {"-", nullptr, RowFormat::Text},          {"run.xls", nullptr, RowFormat::Text},
        {"run.TXT", nullptr, RowFormat::Text},    {"run.csv", nullptr, RowFormat::Csv},
        {"run.jsonl", nullptr, RowFormat::Jsonl}, {"run.xml", nullptr, RowFormat::Xml},
        {"run.dat", nullptr, RowFormat::Text},    {"run.xml", "csv", RowFormat::Csv},
        {"-", "jsonl", RowFormat::Jsonl},
    };
    for (const auto& [output, format, expected] : cases) {
        HeadlessOptions o;
        QStringList arguments{"--headless", QStringLiteral("--output=") + output};
        if (format)
            arguments << QStringLiteral("--format=") + format;
        ASSERT_EQ(parse(arguments, o), QString());
        EXPECT_EQ(o.formatInUse(), expected) << output;
    }
}

} // namespace
