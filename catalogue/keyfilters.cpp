#include "catalogue/keyfilters.h"

#include "platform/platform.h"

namespace {

constexpr int backspace = 8;

} // namespace

bool isNumberKey(int code) {
    return code == backspace || (code >= '0' && code <= '9');
}

// Any number of points, anywhere: the leading-number rule reads what it can.
bool isPriceKey(int code) {
    return code == '.' || isNumberKey(code);
}

bool acceptKey(bool accepted, Platform& platform) {
    if (!accepted)
        platform.dialogs.beep();
    return accepted;
}
