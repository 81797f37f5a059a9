/*
 * Ties one key name to a registry store, creates the key on request and turns the store's yes or
 * no into a status word.
 */
#include "win/winext/regkey.h"

#include <utility>

namespace owl {

TRegKey::TRegKey(os::RegistryStore store, std::string_view subkey, TCreateOK create)
    : store_(std::move(store)), key_(subkey) {
    if (create == TCreateOK::Yes && !store_.KeyExists(key_))
        store_.CreateKey(key_);
}

long TRegKey::SetValue(std::string_view name, const os::RegValue& value) {
    return store_.SetValue(key_, name, value) ? kStatusOk : kStatusIoFailed;
}

}  // namespace owl
