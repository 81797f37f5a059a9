#pragma once
// Message boxes whose texts come from the string table or from formats. The
// box itself is shown by a presenter: the window layer installs the real
// one; tests install VRecordingMessageBoxPresenter. Without a presenter the
// text goes to the debug output and the box's default button answers.

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/os/stringtable.h"
#include "platform/os/winuser.h"

class VMessageBoxPresenter {
public:
    virtual ~VMessageBoxPresenter() = default;
    // Shows the box and returns the button pressed (IDOK, IDYES, ...).
    virtual int Show(os::HWND owner, const std::string& text, const std::string& caption,
                     unsigned style) = 0;
};

// Installs the presenter (not owned; nullptr for none) and returns the
// previous one.
VMessageBoxPresenter* vSetMessageBoxPresenter(VMessageBoxPresenter* presenter);

// Keeps every box it is asked to show and answers from a queue, or with the
// box's default button when the queue is empty.
class VRecordingMessageBoxPresenter : public VMessageBoxPresenter {
public:
    struct Box {
        os::HWND owner;
        std::string text;
        std::string caption;
        unsigned style;
    };
    int Show(os::HWND owner, const std::string& text, const std::string& caption,
             unsigned style) override;
    void QueueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<Box>& Boxes() const { return boxes_; }

private:
    std::vector<Box> boxes_;
    std::deque<int> answers_;
};

// The button a box with this style answers when its default button is pressed.
int iDefaultMessageBoxAnswer(unsigned style);

// Longest texts: a message and a caption from the string table, and a
// formatted message (1 to 499 characters; other lengths are assertion
// failures, checked before anything longer is written).
constexpr int kMessageBoxTextChars = 250;
constexpr int kMessageBoxCaptionChars = 50;
constexpr int kMessageBoxFormattedChars = 499;

// One module registered with the three-dimensional dialog library around its
// message boxes. That library exists only on old Windows versions and is never
// loaded here, so no record is ever made and boxes look the same without it
// (docs/linux-mapping.md).
struct VRegistrationInfo {
    HINSTANCE module = nullptr;
    int32_t count = 0;
    bool operator==(const VRegistrationInfo& other) const { return module == other.module; }
};

// Without an owner, and unless the style is MB_SYSTEMMODAL, the box is made
// task-modal.
int iMessageBox(os::HWND owner, const char* text, const char* caption, unsigned style, HINSTANCE module);
int iMessageBoxRes(os::HWND owner, unsigned textId, unsigned captionId, unsigned style, HINSTANCE module);
int iMessageBoxResF(os::HWND owner, unsigned textId, unsigned captionId, unsigned style, HINSTANCE module, ...);
int iMessageBoxResV(os::HWND owner, unsigned textId, unsigned captionId, unsigned style, HINSTANCE module,
                    va_list args);
int iMessageBoxF(os::HWND owner, const char* format, const char* caption, unsigned style, HINSTANCE module,
                 ...);
int iMessageBoxV(os::HWND owner, const char* format, const char* caption, unsigned style, HINSTANCE module,
                 va_list args);
