/*
 * The defaults accept every input and transfer or adjust nothing, so a derived validator overrides
 * just what it needs; Valid joins the overridable IsValid and Error.
 */
#include "platform/ui/validator.h"

namespace owl {

void TValidator::Error(TWindow*) {}
bool TValidator::IsValidInput(std::string&, bool) { return true; }
bool TValidator::IsValid(const std::string&) { return true; }
unsigned TValidator::Transfer(std::string&, void*, TTransferDirection) { return 0; }
bool TValidator::Adjust(std::string&, int&, int&, int) { return false; }

bool TValidator::Valid(const std::string& input, TWindow* owner) {
    if (IsValid(input))
        return true;
    Error(owner);
    return false;
}

}  // namespace owl
