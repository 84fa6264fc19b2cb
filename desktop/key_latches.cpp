#include "desktop/key_latches.h"

bool keyWentUp(KeyLatches& keys, int scanCode)
{
    if (!keys.haveSnapshot || scanCode < 0 || scanCode > 255) return false;
    const auto code = static_cast<std::size_t>(scanCode);
    if (keys.down[code]) {
        keys.latched[code] = true;
        return false;
    }
    const bool wentUp = keys.latched[code];
    keys.latched[code] = false;
    return wentUp;
}
