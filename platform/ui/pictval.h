#pragma once
// Texts checked against a picture: '#' a digit, '?' a letter, '&' a letter
// made upper-case, '@' any character, '!' any character made upper-case,
// ';' takes the next character literally, '*n' repeats the next item or
// group n times ('*' or '*0': any number of times), '[...]' is optional,
// '{...}' groups, ',' separates alternatives; every other character is a
// literal, matched without regard to case. With auto-fill, literals that
// are certain to come next are typed for the user.

#include <memory>
#include <string>

#include "platform/ui/validator.h"

namespace owl {

enum TPicResult { prComplete, prIncomplete, prEmpty, prError, prSyntax };

class TPicture {
public:
    // A picture with unbalanced brackets or a dangling ';' or '*' is refused
    // at construction (std::invalid_argument): pictures are the program's own.
    explicit TPicture(const std::string& picture);
    ~TPicture();
    TPicture(TPicture&&) noexcept;
    TPicture& operator=(TPicture&&) noexcept;

    // Complete: the text matches; incomplete: it can still become a match;
    // empty: no text; error: no text starting so matches. With autoFill the
    // certain literals after the text are appended to it; '&' and '!' turn
    // their characters to upper case in every case.
    TPicResult Match(std::string& input, bool autoFill) const;
    const std::string& Text() const { return Source; }

    struct Node;  // one item of the parsed picture

private:
    std::string Source;
    std::unique_ptr<Node> Root;
};

class TPXPictureValidator : public TValidator {
public:
    explicit TPXPictureValidator(const std::string& picture, bool autoFill = false);

    void Error(TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;
    TPicResult Picture(std::string& input, bool autoFill) const { return Pic.Match(input, autoFill); }

protected:
    TPicture Pic;
};

}  // namespace owl
