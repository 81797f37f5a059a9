#pragma once
// The one behaviour of every instrument link on Cancel: a wait on the line
// keeps the window's messages flowing and ends as Stopped once the
// library's cancel flag is set.

#include "platform/transport/transport.h"

namespace nerabell {

void WatchCancel(transport::WaitContext& waits);

}  // namespace nerabell
