#pragma once

#include "headless/HeadlessOptions.h"

#include <QString>

namespace hid {
class Platform;
}

// The program's ends that need no window, each returning the exit status:
// a headless recording, the device listing and the recovery of a left-over
// journal. Call with a QCoreApplication present; journalFolder empty: no
// journal.
namespace windowless {

int run(const HeadlessOptions& options, hid::Platform* platform, const QString& journalFolder);

// One line per HID device: its caption as the window's list shows it, its
// node and "meter cable" or "other", separated by tabs.
int listDevices(hid::Platform* platform);

// Writes the newest left-over journal in the folder to the output in the
// options' format and deletes it once the output is whole.
int recover(const HeadlessOptions& options, const QString& journalFolder);

} // namespace windowless
