/*
 * Keeps one process-wide atomic flag behind free functions, so threads can set, clear and poll it
 * without a lock.
 */
#include "nerabell/objects/cancelflag.h"

#include <atomic>

namespace nerabell {

namespace {
std::atomic<bool> g_cancel{false};
}

void SetCancel() { g_cancel.store(true); }
void ClearCancel() { g_cancel.store(false); }
bool CancelSet() { return g_cancel.load(); }
const std::atomic<bool>& CancelFlag() { return g_cancel; }

}  // namespace nerabell
