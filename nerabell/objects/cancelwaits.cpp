/*
 * Gives a wait an idle callback that pumps messages before testing the flag, so a Cancel handled
 * there counts at once.
 */
#include "nerabell/objects/cancelwaits.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/portwrapper.h"

namespace nerabell {

void WatchCancel(transport::WaitContext& waits) {
    waits.SetIdle([] {
        port::PumpMessages();
        return CancelSet() ? transport::WaitContext::kCancelled : 0;
    });
}

}  // namespace nerabell
