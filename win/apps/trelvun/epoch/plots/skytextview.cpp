/*
 * Supplies the text list view with the project format's file filter and extension, and passes
 * saving in that format to a callback.
 */
#include "win/apps/trelvun/epoch/plots/skytextview.h"

#include <algorithm>
#include <cstring>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/epochtexts.h"

namespace {
const char* const kSource = "win/apps/trelvun/epoch/plots/skytextview";
}  // namespace

VSkyvaneTextView::VSkyvaneTextView(owl::TDocument& document, owl::TWindow* parent) : VTextListView(document, parent) {}

void VSkyvaneTextView::GetOtherFilter(char* buffer, int size) {
    if (!buffer || size < 1) vThrowAssert(kSource, __LINE__);
    const char* filter = lpszEpochText(kTextProjectFilter);
    // A filter that is too long is cut: with a size of 10, at most 9 characters and the terminator
    // are written.
    const size_t n = std::min(std::strlen(filter), static_cast<size_t>(size - 1));
    std::memcpy(buffer, filter, n);
    buffer[n] = '\0';
}

void VSkyvaneTextView::GetOtherExtension(char* buffer, int size) {
    const char* extension = lpszEpochText(kTextProjectExtension);
    // An extension must fit whole: three characters need a size of at least 4.
    if (!buffer || static_cast<size_t>(size) <= std::strlen(extension)) vThrowAssert(kSource, __LINE__);
    std::strcpy(buffer, extension);
}

// Without a path or a callback the answer is false and nothing is saved.
bool VSkyvaneTextView::SaveOtherFormat(const char* path) { return path && saveProject_ && saveProject_(path); }
