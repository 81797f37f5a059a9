/*
 * Keeps one process-wide box behind a mutex; ShowNotice copies it and calls the copy unlocked, so
 * a box may itself call SetNoticeBox without deadlock.
 */
#include "halvork/link/notice.h"

#include <mutex>

namespace halvork {

namespace {
std::mutex gMutex;
NoticeBox& Box() {
    static NoticeBox box;
    return box;
}
}  // namespace

NoticeBox SetNoticeBox(NoticeBox box) {
    std::lock_guard lock(gMutex);
    std::swap(Box(), box);
    return box;
}

void ShowNotice(const std::string& text, const std::string& caption, unsigned style) {
    NoticeBox box;
    {
        std::lock_guard lock(gMutex);
        box = Box();
    }
    if (box)
        box(text, caption, style);
}

}  // namespace halvork
