/*
 * Hands the verdict back unchanged and, for a refused key, beeps through the platform's dialogs
 * first.
 */
#include "catalogue/keyfilters.h"

#include "platform/platform.h"

bool acceptKey(bool accepted, Platform& platform) {
    if (!accepted)
        platform.dialogs.beep();
    return accepted;
}
