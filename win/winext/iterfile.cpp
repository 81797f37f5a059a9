#include "win/winext/iterfile.h"

#include <cstring>

#include "indep/except/vxbase.h"

TMultiSelectFileNameIterator::TMultiSelectFileNameIterator(char* list, int nulSeparated)
    : list_(list), nulSeparated_(nulSeparated) {
    if (!list) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    Restart();
}

const char* TMultiSelectFileNameIterator::EndOfName(const char* name) const {
    if (nulSeparated_) return name + std::strlen(name);
    const char* sep = std::strchr(name, ' ');
    return sep ? sep : name + std::strlen(name);
}

void TMultiSelectFileNameIterator::Restart() {
    folder_.clear();
    path_.clear();
    current_ = list_;
    const char* sep = nulSeparated_ ? list_ + std::strlen(list_) : std::strchr(list_, ' ');
    if (!sep || (nulSeparated_ && sep[1] == '\0')) return;  // one full path
    size_t firstLength = static_cast<size_t>(sep - list_);
    // A first item that ends like a file name (".xxx") is a path, not a folder.
    if (firstLength >= 4 && list_[firstLength - 4] == '.') return;
    folder_.assign(list_, firstLength);
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
    current_ = sep + 1;
}

const char* TMultiSelectFileNameIterator::Current() {
    vAssert(current_ != nullptr);
    path_ = folder_;
    path_.append(current_, EndOfName(current_));
    return path_.c_str();
}

const char* TMultiSelectFileNameIterator::Next() {
    Current();
    const char* end = EndOfName(current_);
    // Without a following name the walk ends here; staying on the separator
    // would repeat an empty name for ever.
    bool another = (nulSeparated_ || *end != '\0') && end[1] != '\0';
    current_ = (another && !folder_.empty()) ? end + 1 : nullptr;
    return path_.c_str();
}

TMultiSelectFileNameIterator::operator int() const { return current_ != nullptr && *current_ != '\0'; }
