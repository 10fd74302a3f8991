// Waiting on the mouse buttons: each turn of the loop lets the machine idle
// instead of spinning, so a wait for a click costs no processor time.
#include "platform/platform.h"

void WaitWhileButtons(uint16_t state) {
    while (MouseButtons() == state) IdleWait();
}

void WaitUntilButtons(uint16_t state) {
    while (MouseButtons() != state) IdleWait();
}
