/*
 * Checks what reaches the message box presenter and what comes back from it. A fixture swaps in a
 * recording presenter for each of its tests, so calls return at once with a queued or default
 * answer, and the recorded style, owner and texts can be compared. The last test runs outside the
 * fixture to see the answers given with no presenter installed.
 */
#include "win/winext/msgboxr.h"

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"

namespace {

using namespace os;  // the Win32 names

const os::StringEntry kBoxEntries[] = {
    {10, "Cannot open %s."}, {11, "Orbelle"}, {12, "%s"}, {13, "Plain text"}};
const os::ResourceModule kBoxModule{"test", kBoxEntries};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = vSetMessageBoxPresenter(&boxes_); }
    // The presenter pointer is shared by the whole program and boxes_ dies with the fixture, so
    // the earlier one must go back.
    void TearDown() override { vSetMessageBoxPresenter(previous_); }
    VRecordingMessageBoxPresenter boxes_;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(MessageBoxTest, WithoutOwnerBoxesAreTaskModalUnlessSystemModal) {
    // A made-up handle will do, as the test only compares it.
    auto owner = reinterpret_cast<HWND>(0x1234);
    iMessageBox(nullptr, "t", "c", MB_OK, &kBoxModule);
    iMessageBox(nullptr, "t", "c", MB_OK | MB_SYSTEMMODAL, &kBoxModule);
    iMessageBox(owner, "t", "c", MB_OK, &kBoxModule);
    ASSERT_EQ(boxes_.Boxes().size(), 3u);
    EXPECT_EQ(boxes_.Boxes()[0].style, MB_OK | MB_TASKMODAL);
    EXPECT_EQ(boxes_.Boxes()[1].style, MB_OK | MB_SYSTEMMODAL);
    EXPECT_EQ(boxes_.Boxes()[2].style, MB_OK);
    EXPECT_EQ(boxes_.Boxes()[2].owner, owner);
}

TEST_F(MessageBoxTest, TextsComeFromTheTableAndFormats) {
    // The one queued answer goes to the first box; the next two fall back to IDOK.
    boxes_.QueueAnswer(IDNO);
    EXPECT_EQ(iMessageBoxResF(nullptr, 10, 11, MB_YESNO, &kBoxModule, "a.alm"), IDNO);
    // Entry 99 is not in the table, so the caption becomes the fallback text while the box still
    // appears.
    EXPECT_EQ(iMessageBoxRes(nullptr, 13, 99, MB_OK, &kBoxModule), IDOK);
    EXPECT_EQ(iMessageBoxF(nullptr, "%d sites", "Import", MB_OK, &kBoxModule, 3), IDOK);
    ASSERT_EQ(boxes_.Boxes().size(), 3u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Cannot open a.alm.");
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Orbelle");
    EXPECT_EQ(boxes_.Boxes()[1].caption, "(#R99) Internal Software Error.");
    EXPECT_EQ(boxes_.Boxes()[2].text, "3 sites");
}

TEST_F(MessageBoxTest, FormattedTextMustBeOneTo499Characters) {
    // The two lengths sit on either side of the limit, and entry 12 is a bare "%s", so the
    // argument's length is the text's length.
    std::string text499(499, 'x'), text500(500, 'x');
    iMessageBoxResF(nullptr, 12, 11, MB_OK, &kBoxModule, text499.c_str());
    EXPECT_EQ(boxes_.Boxes().back().text, text499);
    EXPECT_THROW(iMessageBoxResF(nullptr, 12, 11, MB_OK, &kBoxModule, text500.c_str()), VXAssert);
    EXPECT_THROW(iMessageBoxF(nullptr, "%s", "c", MB_OK, &kBoxModule, ""), VXAssert);
    EXPECT_THROW(iMessageBoxF(nullptr, "\x01", "c", MB_OK, &kBoxModule), VXAssert);
    EXPECT_THROW(iMessageBoxRes(nullptr, 13, 11, MB_OK, nullptr), VXInvalidPtr);
    // Still one box: the refused calls threw before reaching the presenter.
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST(MessageBoxDefault, DefaultButtonAnswersWithoutPresenter) {
    // The default-button flag picks by position, so the second of Yes and No gives IDNO, and an
    // icon flag in the same style must not disturb that.
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
                 {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
    for (const auto& c : cases) {
        EXPECT_EQ(iDefaultMessageBoxAnswer(c.style), c.answer) << c.style;
        EXPECT_EQ(iMessageBox(nullptr, "text", "caption", c.style, nullptr), c.answer);
    }
}

}  // namespace
