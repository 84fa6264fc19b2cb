/*
 * Reports each key release once: presses gather until takeKeySnapshot folds them into a snapshot,
 * and keyWentUp compares that snapshot with its own latch, so a press it is not asked about while
 * down is missed.
 */
#include "desktop/key_latches.h"

namespace {

// The two Ctrl keys' PC set-1 codes, as desktop.h numbers them.
constexpr std::size_t kLeftCtrl = 29, kRightCtrl = 0x80 + 29;

}  // namespace

void noteKeyPress(KeyLatches& keys, int scanCode)
{
    if (scanCode >= 0 && scanCode <= 255) keys.pressed[static_cast<std::size_t>(scanCode)] = true;
}

void takeKeySnapshot(KeyLatches& keys, const KeyStates& downNow)
{
    for (std::size_t code = 0; code < keys.down.size(); ++code) keys.down[code] = downNow[code] || keys.pressed[code];
    // Cleared only after the merge, so a quick tap reads as down in this snapshot and up in the
    // next.
    keys.pressed.fill(false);
    keys.haveSnapshot = true;
}

bool keyIsDown(const KeyLatches& keys, int scanCode)
{
    return keys.haveSnapshot && scanCode >= 0 && scanCode <= 255 && keys.down[static_cast<std::size_t>(scanCode)];
}

bool keyWentUp(KeyLatches& keys, int scanCode)
{
    if (!keys.haveSnapshot || scanCode < 0 || scanCode > 255) return false;
    const auto code = static_cast<std::size_t>(scanCode);
    if (keys.down[code]) {
        // Sampled only while the latch is off, so Ctrl changing during a hold does not alter it.
        if (!keys.latched[code]) keys.ctrlAtPress[code] = keys.down[kLeftCtrl] || keys.down[kRightCtrl];
        keys.latched[code] = true;
        return false;
    }
    const bool wentUp = keys.latched[code];
    keys.latched[code] = false;
    return wentUp;
}

bool ctrlDownAtPress(const KeyLatches& keys, int scanCode)
{
    return scanCode >= 0 && scanCode <= 255 && keys.ctrlAtPress[static_cast<std::size_t>(scanCode)];
}
