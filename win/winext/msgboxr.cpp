/*
 * The variants form a chain: the resource versions load their strings, the V versions format, the
 * F versions only wrap their arguments in a va_list, and each ends in iMessageBox. There the
 * modality is settled and the box goes to the one global presenter, or to the debug output when
 * none is installed. Whichever way it goes, the caller gets a button id back. The presenter
 * pointer is shared by all callers and is not locked here.
 */
#include "win/winext/msgboxr.h"

#include <cstdio>

#include "indep/except/vxbase.h"
#include "indep/strutil/strutil.h"
#include "platform/os/debugout.h"
#include "win/winext/vloadsz.h"

namespace {

VMessageBoxPresenter* g_presenter = nullptr;

std::string Format(const char* format, va_list args) {
    char text[kMessageBoxFormattedChars + 1];
    va_list copy;
    va_copy(copy, args);
    // vsnprintf returns the length the whole text would need but writes no more than the buffer
    // holds. A message of 600 characters is therefore cut in the buffer and then caught by the
    // assertion, as are an empty one (0) and a format error (negative).
    int n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    vAssert(n >= 1 && n <= kMessageBoxFormattedChars);
    return std::string(text, static_cast<size_t>(n));
}

}  // namespace

VMessageBoxPresenter* vSetMessageBoxPresenter(VMessageBoxPresenter* presenter) {
    // After the swap the parameter holds the former presenter, which lets a caller put it back
    // later.
    std::swap(g_presenter, presenter);
    return presenter;
}

int iDefaultMessageBoxAnswer(unsigned style) {
    // Rows follow the numeric order of the MB_ button types, columns the default button. Rows with
    // fewer than three buttons repeat the last one, so a third default still names a button the
    // box has.
    static const int buttons[][3] = {
        {os::IDOK, os::IDOK, os::IDOK},          {os::IDOK, os::IDCANCEL, os::IDCANCEL}, {os::IDABORT, os::IDRETRY, os::IDIGNORE},
        {os::IDYES, os::IDNO, os::IDCANCEL},     {os::IDYES, os::IDNO, os::IDNO},        {os::IDRETRY, os::IDCANCEL, os::IDCANCEL},
    };
    unsigned type = style & os::MB_TYPEMASK;
    // The default button sits in bits 8 and up: MB_YESNO (4) with MB_DEFBUTTON2 (0x100) gives row
    // 4, column 1, which is IDNO. An unknown type falls back to the OK row and an unknown default
    // to the first button.
    unsigned def = (style & os::MB_DEFMASK) >> 8;
    if (type >= std::size(buttons)) type = 0;
    if (def > 2) def = 0;
    return buttons[type][def];
}

int VRecordingMessageBoxPresenter::Show(os::HWND owner, const std::string& text, const std::string& caption,
                                        unsigned style) {
    boxes_.push_back(Box{owner, text, caption, style});
    if (answers_.empty()) return iDefaultMessageBoxAnswer(style);
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

int iMessageBox(os::HWND owner, const char* text, const char* caption, unsigned style, HINSTANCE) {
    // Done before the presenter is called, so a recorded box shows the changed style, not the one
    // the caller passed.
    if (!owner && !(style & os::MB_SYSTEMMODAL)) style |= os::MB_TASKMODAL;
    std::string t = text ? text : "";
    std::string c = caption ? caption : "";
    if (g_presenter) return g_presenter->Show(owner, t, c, style);
    os::OutputDebugString(c + ": " + t + "\n");
    return iDefaultMessageBoxAnswer(style);
}

int iMessageBoxRes(os::HWND owner, unsigned textId, unsigned captionId, unsigned style, HINSTANCE module) {
    if (!module) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    char text[kMessageBoxTextChars + 1];
    char caption[kMessageBoxCaptionChars + 1];
    iLoadSz(text, sizeof text, textId, module);
    iLoadSz(caption, sizeof caption, captionId, module);
    return iMessageBox(owner, text, caption, style, module);
}

int iMessageBoxResV(os::HWND owner, unsigned textId, unsigned captionId, unsigned style, HINSTANCE module,
                    va_list args) {
    if (!module) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    char format[kMessageBoxTextChars + 1];
    char caption[kMessageBoxCaptionChars + 1];
    iLoadSz(format, sizeof format, textId, module);
    iLoadSz(caption, sizeof caption, captionId, module);
    // The loaded string is itself the format, so its placeholders must match the arguments in
    // number and type.
    std::string text = Format(format, args);
    return iMessageBox(owner, text.c_str(), caption, style, module);
}

int iMessageBoxResF(os::HWND owner, unsigned textId, unsigned captionId, unsigned style, HINSTANCE module, ...) {
    va_list args;
    va_start(args, module);
    int answer = iMessageBoxResV(owner, textId, captionId, style, module, args);
    va_end(args);
    return answer;
}

int iMessageBoxV(os::HWND owner, const char* format, const char* caption, unsigned style, HINSTANCE module,
                 va_list args) {
    // Stricter than iMessageBox, which takes a null text or caption as empty.
    vAssert(boIsValidString(format) && boIsValidString(caption));
    std::string text = Format(format, args);
    return iMessageBox(owner, text.c_str(), caption, style, module);
}

int iMessageBoxF(os::HWND owner, const char* format, const char* caption, unsigned style, HINSTANCE module, ...) {
    va_list args;
    va_start(args, module);
    int answer = iMessageBoxV(owner, format, caption, style, module, args);
    va_end(args);
    return answer;
}
