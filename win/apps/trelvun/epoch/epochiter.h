#pragma once
// Walks the computed epochs in time order. It shares the list it walks, so a
// view's iterator stays valid while the document computes anew.

#include <memory>
#include <vector>

#include "win/apps/trelvun/epoch/epoch.h"

using VEpochList = std::vector<std::unique_ptr<VEpoch>>;

class VEpochIterator {
public:
    explicit VEpochIterator(std::shared_ptr<const VEpochList> epochs) : epochs_(std::move(epochs)) {}
    bool HasMore() const { return index_ < epochs_->size(); }
    const VEpoch* Current() const { return HasMore() ? (*epochs_)[index_].get() : nullptr; }
    // Returns the current epoch and moves to the next.
    const VEpoch* operator++(int) {
        const VEpoch* epoch = Current();
        if (HasMore()) ++index_;
        return epoch;
    }
    void Restart() { index_ = 0; }
    bool IsLast() const { return index_ + 1 == epochs_->size(); }
    size_t GetCount() const { return epochs_->size(); }

private:
    std::shared_ptr<const VEpochList> epochs_;
    size_t index_ = 0;
};

// An iterator that a collector either owns or only borrows.
class VEpochIteratorRef {
public:
    VEpochIteratorRef(VEpochIterator* iterator, bool owns) : iterator_(iterator), owned_(owns ? iterator : nullptr) {}
    VEpochIterator* Get() const { return iterator_; }

private:
    VEpochIterator* iterator_;
    std::unique_ptr<VEpochIterator> owned_;
};
