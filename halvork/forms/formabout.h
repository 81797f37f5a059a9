#pragma once
// The library's About box: a picture, the version and the legal notice.

#include "platform/ui/vcl/controls.h"

namespace halvork {

class TFormAbout : public vcl::TForm {
public:
    TFormAbout();

    vcl::TButton& Button1() { return *button1_; }

private:
    void Button1Click();

    vcl::TImage* aboutImage_;
    vcl::TLabel* label1_;
    vcl::TLabel* label2_;
    vcl::TLabel* label3_;
    vcl::TButton* button1_;
};

}  // namespace halvork
