#pragma once
// The library-wide cancel flag: Cancel buttons and reported errors set it,
// each pane operation, dialog run and download clears it first, and every
// block transfer and protocol loop stops when it is set. A copy may run on
// its own thread, so it is atomic.

#include <atomic>

namespace nerabell {

void SetCancel();
void ClearCancel();
bool CancelSet();
// The flag itself, for transfer engines that watch an atomic.
const std::atomic<bool>& CancelFlag();

}  // namespace nerabell
