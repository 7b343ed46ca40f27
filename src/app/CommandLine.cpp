/*
 * Turns the program's arguments into a CommandLine value, then turns its device choice into a
 * meter and a HID platform. parse offers each argument to the headless options first; whatever
 * they do not take is matched against the help, version, simulate, journal and replay-interval
 * options, and anything else is an error. After the loop, a replay interval without a replay file
 * is rejected. Unless help or version was asked for, the headless options then check themselves.
 * Callers use loadMeter and pass its result to makePlatform; journalFolderInUse resolves where the
 * journal lives.
 */
#include "app/CommandLine.h"

#include "journal/JournalFolder.h"
#include "sim/ReplayScript.h"
#include "sim/SimHidPlatform.h"
#include "usb/platform/linux/LinuxHidPlatform.h"

#include <QLocale>

namespace {

const QLatin1String kSimulate("--simulate");
const QLatin1String kReplayInterval("--replay-interval=");
const QLatin1String kJournal("--journal=");
const QLatin1String kNoJournal("--no-journal");
// One day: 24 × 60 × 60 × 1000 = 86,400,000 ms, which still fits in an int.
constexpr int kMaxIntervalMs = 24 * 60 * 60 * 1000;

} // namespace

bool CommandLine::parse(const QStringList& arguments, CommandLine& out, QString& error)
{
    // Resets out so that no value from an earlier parse survives; on failure out is left partly
    // filled.
    out = CommandLine{};
    bool intervalGiven = false;
    const QString decimalSep = QLocale::system().decimalPoint();
    for (const QString& argument : arguments) {
        // The headless options get the first look at every argument: Wrong ends the parse with the
        // error they wrote, Taken skips the matching below, and anything else falls through to it.
        const HeadlessOptions::Take taken = out.headless.take(argument, decimalSep, error);
        if (taken == HeadlessOptions::Take::Wrong)
            return false;
        if (taken == HeadlessOptions::Take::Taken)
            continue;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            out.help = true;
        } else if (argument == QLatin1String("--version")) {
            out.version = true;
        } else if (argument == kSimulate) {
            out.devices = Devices::Simulator;
            // Clears any earlier --simulate=FILE, so the last simulate option on the line decides
            // the devices.
            out.replayFile.clear();
        } else if (argument.startsWith(kSimulate + QLatin1Char('='))) {
            // Skips the name and its '=': for "--simulate=a.txt", kSimulate.size() is 10 and
            // mid(11) gives "a.txt". The bare "--simulate" never gets here because the exact match
            // above comes first.
            out.replayFile = argument.mid(kSimulate.size() + 1);
            if (out.replayFile.isEmpty()) {
                error = QStringLiteral("--simulate= needs a file name");
                return false;
            }
            out.devices = Devices::Replay;
        } else if (argument.startsWith(kJournal)) {
            out.journalFolder = argument.mid(kJournal.size());
            if (out.journalFolder.isEmpty()) {
                error = QStringLiteral("--journal= needs a folder");
                return false;
            }
            // --journal=DIR and --no-journal override each other in order. A folder given before
            // --no-journal stays stored, but journalFolderInUse then returns an empty string.
            out.journal = true;
        } else if (argument == kNoJournal) {
            out.journal = false;
        } else if (argument.startsWith(kReplayInterval)) {
            bool ok = false;
            // toInt fails on an empty string or on non-digits, so "--replay-interval=" and
            // "--replay-interval=5e2" are both rejected, while "--replay-interval=500" gives 500.
            const int ms = argument.mid(kReplayInterval.size()).toInt(&ok);
            if (!ok || ms < 0 || ms > kMaxIntervalMs) {
                error =
                    QStringLiteral("--replay-interval wants milliseconds from 0 to %1, not '%2'")
                        .arg(kMaxIntervalMs)
                        .arg(argument.mid(kReplayInterval.size()));
                return false;
            }
            out.replayIntervalMs = ms;
            intervalGiven = true;
        } else {
            error = QStringLiteral("unknown option '%1'").arg(argument);
            return false;
        }
    }
    // This check runs after the loop, so --replay-interval may come before or after
    // --simulate=FILE. Asking for help or version skips it.
    if (intervalGiven && !out.help && !out.version && out.devices != Devices::Replay) {
        error = QStringLiteral("--replay-interval needs --simulate=FILE");
        return false;
    }
    // With help or version set, the expression short-circuits: check is never called and error
    // stays as it was.
    return out.help || out.version || out.headless.check(error);
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: thermologger [--simulate | --simulate=FILE [--replay-interval=MS]]\n"
        "                    [--journal=DIR | --no-journal]\n"
        "       thermologger --headless [RECORDING OPTIONS] [--simulate...] [--journal...]\n"
        "       thermologger --list-devices\n"
        "       thermologger --recover=FORMAT [--output=FILE] [--journal=DIR]\n"
        "       thermologger --help | --version\n"
        "\n"
        "Logs the readings of the thermocouple meter behind its USB interface cable.\n"
        "\n"
        "  --simulate             use a simulated meter and cable instead of the\n"
        "                         machine's HID devices\n"
        "  --simulate=FILE        replay the meter messages of FILE on the simulated\n"
        "                         cable: one message per line as its first 17 frame\n"
        "                         digits (20235100000000001: live T1 reading 23.5 C,\n"
        "                         type K); blank lines and lines starting with # are\n"
        "                         skipped\n"
        "  --replay-interval=MS   time between replayed messages (default 500)\n"
        "  --journal=DIR          keep the table's journal in DIR instead of\n"
        "                         $XDG_STATE_HOME/thermologger (by default\n"
        "                         ~/.local/state/thermologger)\n"
        "  --no-journal           keep no journal: a crash loses the table\n"
        "  -h, --help             show this help\n"
        "      --version          show the program's version\n"
        "\n"
        "Without a window (no display needed):\n"
        "  --headless             record until Ctrl+C, SIGTERM or a limit below\n"
        "  --list-devices         list the HID devices: caption, node, meter cable or not\n"
        "  --recover=FORMAT       write the newest left-over journal to --output\n"
        "  --device=PATH          use the HID device at PATH (a /dev/hidraw node)\n"
        "  --wait=SECONDS         wait that long for the cable to appear (default 0)\n"
        "  --t1-limits=LO:HI      pass/fail limits of T1 (default 0:0)\n"
        "  --t2-limits=LO:HI      pass/fail limits of T2 (default 0:0)\n"
        "  --interval=SECONDS     seconds between records, 0 every reading (default 1)\n"
        "  --skip-repeats         record no reading equal to the last record\n"
        "  --max-records=N        end after N records (default 10000, at most 10000000)\n"
        "  --download             fetch the meter's stored readings, then end\n"
        "  --duration=TIME        end after TIME: 30s, 15m, 2h or 3d\n"
        "  --samples=N            end after N rows\n"
        "  --output=FILE          where the rows go (default -, standard output)\n"
        "  --format=FORMAT        txt, csv, jsonl or xml (default: from the output's\n"
        "                         extension, .xls and .txt being txt; txt on standard\n"
        "                         output)\n"
        "  --quiet                print errors only\n"
        "  --exit-on-unplug       end when the cable is unplugged instead of waiting\n"
        "                         for it to come back\n"
        "\n"
        "While it runs, the program mirrors its table into a journal (an SQLite file)\n"
        "so that a crash or power cut loses at most the last second of a recording;\n"
        "the next start offers it back. Quit and the window's close box delete it, as\n"
        "does a headless run that ends with its output written.\n"
        "\n"
        "Exit status: 0 when the window was closed, a headless run ended cleanly, or\n"
        "after --help and --version; 1 for a failure while running (no cable, an\n"
        "output that cannot be written); 2 for a wrong option or a replay file that\n"
        "cannot be used.\n");
}

QString CommandLine::versionText()
{
    return QStringLiteral("thermologger " THERMO_VERSION);
}

QString CommandLine::journalFolderInUse() const
{
    if (!journal)
        return {};
    // An empty folder here can only mean that no --journal= was given, because parse rejects the
    // empty form.
    return journalFolder.isEmpty() ? JournalFolder::defaultPath() : journalFolder;
}

bool CommandLine::loadMeter(std::unique_ptr<MeterMessages>& meter, QString& error) const
{
    switch (devices) {
    case Devices::Machine: meter.reset(); return true;
    case Devices::Simulator: meter = MeterMessages::builtIn(); return true;
    case Devices::Replay:
        // Converts milliseconds to microseconds, for example 500 to 500000. The qint64 cast keeps
        // the largest allowed value, 86,400,000 × 1000, from overflowing an int.
        meter = ReplayScript::load(replayFile, qint64(replayIntervalMs) * 1000, error);
        // A null meter means the replay file could not be used; error then holds whatever load
        // wrote.
        return meter != nullptr;
    }
    // Reached only if devices holds a value outside the three enumerators.
    return false;
}

std::unique_ptr<hid::Platform> CommandLine::makePlatform(std::unique_ptr<MeterMessages> meter) const
{
    // A null meter, which loadMeter gives for Devices::Machine, selects the machine's own Linux
    // HID devices.
    if (!meter)
        return hid::makeLinuxHidPlatform();
    // The meter's ownership passes to the simulated cable, which is driven by the system clock.
    return std::make_unique<SimHidPlatform>(std::move(meter), SimClock::system());
}
