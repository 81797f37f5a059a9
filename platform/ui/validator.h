#pragma once
// The validator of an edit: IsValidInput as the user types, IsValid when the
// dialog's OK is pressed (and when the edit loses the focus), Error to tell
// the user what is wrong.

#include <string>

namespace owl {

class TWindow;

enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

class TValidator {
public:
    enum : unsigned { voFill = 0x1, voTransfer = 0x2, voOnAppend = 0x4 };

    TValidator() = default;
    virtual ~TValidator() = default;

    virtual void Error(TWindow* owner);
    virtual bool IsValidInput(std::string& input, bool suppressFill);
    virtual bool IsValid(const std::string& input);
    virtual unsigned Transfer(std::string& text, void* buffer, TTransferDirection direction);
    virtual bool Adjust(std::string& text, int& begPos, int& endPos, int amount);

    // IsValid, and Error when it fails.
    bool Valid(const std::string& input, TWindow* owner);

    void SetOption(unsigned option) { Options |= option; }
    void UnsetOption(unsigned option) { Options &= ~option; }
    bool HasOption(unsigned option) const { return (Options & option) != 0; }

protected:
    unsigned Options = 0;
};

}  // namespace owl
