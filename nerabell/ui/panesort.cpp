/*
 * Orders the rows of a list by a chosen column. ReadRowKeys queries an object once and keeps what
 * sorting needs, so CompareRows works on plain values without calling the object again. SortState
 * holds the column and the direction. CompareRows ranks directories above files and negates its
 * text comparisons, so it is the reversed order that puts directories first and names from A to Z.
 */
#include "nerabell/ui/panesort.h"

#include "platform/com/bstr.h"
#include "platform/com/ptr.h"

namespace nerabell {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Ignores the case of ASCII letters; when one text begins the other, the shorter is less, so "ab"
// comes before "abc".
int CompareText(const std::u16string& a, const std::u16string& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        char16_t x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T>
int Order(T a, T b)
{
    // Compares instead of subtracting, since a difference of unsigned values would wrap.
    return a == b ? 0 : (a < b ? -1 : 1);
}

int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const uint16_t x[] = {a.wYear, a.wMonth, a.wDayOfWeek, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds};
    const uint16_t y[] = {b.wYear, b.wMonth, b.wDayOfWeek, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds};
    for (size_t i = 0; i < 8; ++i)
        if (int c = Order(x[i], y[i]))
            return c;
    return 0;
}

std::u16string Text(HRESULT (ISystemInfo::*get)(BSTR*), ISystemInfo* object)
{
    com::Bstr text;
    if (FAILED((object->*get)(text.Out())))
        return {};
    return std::u16string(text.View());
}

}  // namespace

RowKeys ReadRowKeys(ISystemInfo* object)
{
    RowKeys keys;
    // A row without an object gets default keys and can still be compared.
    if (!object)
        return keys;
    auto unknown = com::Ptr<ISystemInfo>::Share(object);
    if (auto directory = unknown.Query<IDirectoryInfo>(IID_IDirectoryInfo)) {
        keys.directory = true;
        int32_t flags = 0;
        keys.canMakeDirectory = SUCCEEDED(object->GetFlags(&flags)) && (flags & flags::kCanMakeDirectory);
        keys.path = Text(&ISystemInfo::GetPath, object);
        // A directory's remaining keys stay at their defaults, as CompareRows reads just its flag
        // and path.
        return keys;
    }
    keys.name = Text(&ISystemInfo::GetName, object);
    // A value that cannot be read falls back to zero, so a failing object still has a place in the
    // order.
    if (FAILED(object->GetAttributes(&keys.attributes)))
        keys.attributes = 0;
    if (auto file = unknown.Query<IFileInfo>(IID_IFileInfo)) {
        if (FAILED(file->GetSize(&keys.size)))
            keys.size = 0;
        com::Bstr type;
        if (SUCCEEDED(file->GetTypeName(type.Out())))
            keys.type = std::u16string(type.View());
        if (FAILED(file->GetModifiedTime(&keys.modified)))
            keys.modified = SYSTEMTIME{};
    }
    return keys;
}

int CompareRows(const RowKeys& a, const RowKeys& b, int32_t column)
{
    // Directories and files are kept apart before the column is looked at, so the column affects
    // files alone.
    if (a.directory != b.directory)
        return a.directory ? 1 : -1;
    if (a.directory) {
        if (a.canMakeDirectory != b.canMakeDirectory)
            return a.canMakeDirectory ? 1 : -1;
        return -CompareText(a.path, b.path);
    }
    switch (column) {
        case kSortSize:
            return -Order(a.size, b.size);
        case kSortType:
            return -CompareText(a.type, b.type);
        case kSortModified:
            return CompareTimes(a.modified, b.modified);
        case kSortAttributes:
            return -Order(a.attributes, b.attributes);
        // An unlisted column sorts by name. In the other columns, equal values return 0 with no
        // second key.
        default:
            return -CompareText(a.name, b.name);
    }
}

void SortState::Click(int32_t clicked)
{
    // A newly clicked column starts reversed, which for sizes means smallest first; another click
    // on the same column flips it. The test needs the old column, so it comes before the
    // assignment.
    reverse = clicked == column ? !reverse : true;
    column = clicked;
}

}  // namespace nerabell
