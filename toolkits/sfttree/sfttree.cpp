/*
 * Holds the items, columns and selection of a tree control, while a separate window object draws
 * them and handles scrolling. The items are one flat list in display order; parents and children
 * follow from the levels alone. Most calls change this data and then call Changed, which repaints
 * if a window exists, so the tree can be filled before it is created. The text functions work on
 * the selected column, column_, and the versions that take a column number leave that column
 * selected. User actions enter through ClickItem, OpenItem and ClickCell and end in EvSelChange or
 * EvOpenItem, which a derived class can override.
 */
#include "toolkits/sfttree/sfttree.h"

#include <algorithm>

#include <wx/wx.h>

#include "platform/ui/placeholder.h"
#include "platform/ui/wxhost.h"
#include "toolkits/sfttree/treewin.h"

namespace {

int CompareNoCase(const std::string& a, const std::string& b) {
    return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b));
}

}  // namespace

TSftTree::TSftTree(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module)
    : owl::TControl(parent, id, {}, x, y, w, h, module) {}

TSftTree::TSftTree(owl::TWindow* parent, int resourceId, owl::TModule* module)
    : owl::TControl(parent, resourceId, module) {}

TSftTree::~TSftTree() {
    // The values of items still in the tree are handed to onDelete_ here, as DeleteString and
    // ResetContent do for the items they remove.
    if (onDelete_)
        for (const Item& item : items_)
            onDelete_(item.value);
}

bool TSftTree::Create() {
    // Calling this again while the window exists is harmless and reports success.
    if (IsWindow())
        return true;
    return owl::TakePlaceholder(*this) && owl::TControl::Create();
}

owl::HWND TSftTree::CreateHandle(owl::HWND parentHandle) {
    window_ = new TSftTreeWindow(parentHandle, Attr.Id > 0 ? Attr.Id : wxID_ANY, Position(), Extent(), *this);
    return window_;
}

TSftTreeWindow* TSftTree::Window() const {
    // The handle goes when the platform window does.
    return window_ && GetHandle() == window_ ? window_ : nullptr;
}

void TSftTree::Changed() {
    if (Window())
        Window()->Refresh();
}

// --- items ---

int TSftTree::AddString(const std::string& text) { return InsertString(-1, text); }

int TSftTree::InsertString(int index, const std::string& text) {
    // An index equal to the count is allowed and appends, just as -1 does.
    if (index < -1 || index > GetCount())
        return -1;
    if (index == -1)
        index = GetCount();
    Item item;
    item.texts.push_back(text);
    items_.insert(items_.begin() + index, std::move(item));
    // Keeps the current item and the caret on the same items: with current 3, an insertion at 2 or
    // 3 makes it 4, one at 4 leaves it. A value of -1 stays -1.
    for (int* i : {&current_, &caret_})
        if (*i >= index)
            ++*i;
    Changed();
    return index;
}

int TSftTree::DeleteString(int index) {
    if (!Valid(index))
        return -1;
    // Copied out first because the item is gone by the time onDelete_ runs.
    const uintptr_t value = items_[static_cast<size_t>(index)].value;
    // Just this one item goes; its children stay in the list with their levels, and a caller that
    // wants the branch removed must delete them too.
    items_.erase(items_.begin() + index);
    for (int* i : {&current_, &caret_}) {
        // Deleting the current item leaves none current, and EvSelChange is not called for it.
        if (*i == index)
            *i = -1;
        else if (*i > index)
            --*i;
    }
    // Called after the list and indexes are in order again, so the callback sees a consistent
    // tree.
    if (onDelete_)
        onDelete_(value);
    Changed();
    return GetCount();
}

void TSftTree::ResetContent() {
    std::vector<Item> gone;
    // The items are moved out before onDelete_ is called, so a callback that looks at the tree
    // finds it already empty.
    gone.swap(items_);
    current_ = caret_ = -1;
    top_ = 0;
    if (onDelete_)
        for (const Item& item : gone)
            onDelete_(item.value);
    Changed();
}

int TSftTree::GetCount() const { return static_cast<int>(items_.size()); }

int TSftTree::GetItemLevel(int index) const { return Valid(index) ? items_[static_cast<size_t>(index)].level : -1; }

int TSftTree::SetItemLevel(int index, int level) {
    if (!Valid(index) || level < 0)
        return -1;
    items_[static_cast<size_t>(index)].level = level;
    Changed();
    return 0;
}

// An index out of range also gives 0, so a stored 0 cannot be told from a missing item by this
// result.
uintptr_t TSftTree::GetItemData(int index) const { return Valid(index) ? items_[static_cast<size_t>(index)].value : 0; }

int TSftTree::SetItemData(int index, uintptr_t value) {
    if (!Valid(index))
        return -1;
    // The value replaced is not passed to onDelete_; a caller that owns something through it must
    // release it first.
    items_[static_cast<size_t>(index)].value = value;
    return 0;
}

int TSftTree::FindItemData(int start, uintptr_t value) const {
    for (int i = std::max(0, start); i < GetCount(); ++i)
        if (items_[static_cast<size_t>(i)].value == value)
            return i;
    return -1;
}

int TSftTree::SetItemBitmap(int index, TItemPicture picture) {
    if (!Valid(index))
        return -1;
    items_[static_cast<size_t>(index)].picture = picture;
    Changed();
    return 0;
}

TItemPicture TSftTree::GetItemBitmap(int index) const {
    return Valid(index) ? items_[static_cast<size_t>(index)].picture : TItemPicture::None;
}

int TSftTree::SetItemBitmap2(int index, TItemPicture picture) {
    // Here -1 stands for every item, whereas SetItemBitmap rejects it.
    if (index == -1) {
        for (Item& item : items_)
            item.picture2 = picture;
    } else if (Valid(index)) {
        items_[static_cast<size_t>(index)].picture2 = picture;
    } else {
        return -1;
    }
    Changed();
    return 0;
}

TItemPicture TSftTree::GetItemBitmap2(int index) const {
    return Valid(index) ? items_[static_cast<size_t>(index)].picture2 : TItemPicture::None;
}

void TSftTree::SetItemBitmaps(TItemPicture closed, TItemPicture open, TItemPicture leaf) {
    closed_ = closed;
    open_ = open;
    leaf_ = leaf;
    Changed();
}

TItemPicture TSftTree::PictureOf(int index) const {
    // The index is not checked and must be valid. A picture set on the item itself wins over the
    // three defaults, which depend on children and folding.
    const Item& item = items_[static_cast<size_t>(index)];
    if (item.picture != TItemPicture::None)
        return item.picture;
    if (!HasChildren(index))
        return leaf_;
    return item.collapsed ? closed_ : open_;
}

// --- columns ---

int TSftTree::SelectColumn(int column) {
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return -1;
    // The choice lasts until the next selection, so a call such as GetColumnText(row, 2) also
    // changes what a later GetText reads.
    column_ = column;
    return column;
}

std::string TSftTree::GetText(int index) const {
    if (!Valid(index))
        return {};
    const auto& texts = items_[static_cast<size_t>(index)].texts;
    // A row may hold fewer texts than there are columns; the missing ones read as empty.
    return static_cast<size_t>(column_) < texts.size() ? texts[static_cast<size_t>(column_)] : std::string();
}

int TSftTree::SetText(int index, const std::string& text) {
    if (!Valid(index))
        return -1;
    auto& texts = items_[static_cast<size_t>(index)].texts;
    // The row grows as needed: setting column 2 on a row with one text makes three, with an empty
    // one in between.
    if (texts.size() <= static_cast<size_t>(column_))
        texts.resize(static_cast<size_t>(column_) + 1);
    texts[static_cast<size_t>(column_)] = text;
    Changed();
    return 0;
}

int TSftTree::SetColumnTitle(const std::string& text) {
    columns_[static_cast<size_t>(column_)].Title = text;
    Changed();
    return 0;
}

int TSftTree::FindString(int start, const std::string& text) const {
    // Compares whole texts, not beginnings, and includes the start item itself; a negative start
    // means the first item.
    for (int i = std::max(0, start); i < GetCount(); ++i)
        if (CompareNoCase(GetText(i), text) == 0)
            return i;
    return -1;
}

void TSftTree::Sort(const TCompare& cmp) {
    const size_t c = static_cast<size_t>(column_);
    auto textOf = [c](const Item& i) { return c < i.texts.size() ? i.texts[c] : std::string(); };
    // Orders the whole flat list by one column without looking at levels, so in a nested list
    // children can be parted from their parents. Items that compare equal keep their order. A
    // given cmp must return a negative number when its first item belongs earlier, and must be
    // consistent, as std::stable_sort requires.
    std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
        return (cmp ? cmp(textOf(a), textOf(b), a.value, b.value) : CompareNoCase(textOf(a), textOf(b))) < 0;
    });
    // The old indexes would now name other items. The selected flags are part of the items and
    // move with them.
    current_ = caret_ = -1;
    Changed();
}

int TSftTree::SetColumnText(const std::string& text, int row, int column) {
    return SelectColumn(column) < 0 ? -1 : SetText(row, text);
}

std::string TSftTree::GetColumnText(int row, int column) {
    return SelectColumn(column) < 0 ? std::string() : GetText(row);
}

int TSftTree::FindColumnString(const std::string& text, int start, int column) {
    return SelectColumn(column) < 0 ? -1 : FindString(start, text);
}

void TSftTree::SetColumnTitleText(int column, const std::string& text) {
    if (SelectColumn(column) >= 0)
        SetColumnTitle(text);
}

void TSftTree::SortColumn(int column, const TCompare& cmp) {
    if (SelectColumn(column) >= 0)
        Sort(cmp);
}

void TSftTree::SetColumnInfo(const std::vector<TSftColumn>& columns) {
    // An empty list is replaced by one column that fills the width. Together with the reset of
    // column_ below, this keeps columns_[column_] valid, which SetColumnTitle relies on without a
    // check.
    columns_ = columns.empty() ? std::vector<TSftColumn>{TSftColumn{-1, 0, 0, {}}} : columns;
    if (column_ >= static_cast<int>(columns_.size()))
        column_ = 0;
    Changed();
}

void TSftTree::ShowColumnTitles(bool show) {
    titles_ = show;
    Changed();
}

int TSftTree::TextWidth(const std::string& text) const {
    // Measuring on a memory bitmap needs no window, so widths can be worked out before the control
    // is created.
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(owl::DefaultFont());
    return dc.GetTextExtent(owl::ToWx(text)).x;
}

void TSftTree::AutoSizeColumns(int column) {
    for (size_t c = 0; c < columns_.size(); ++c) {
        // A column that fills the rest keeps doing so.
        if ((column >= 0 && static_cast<int>(c) != column) || columns_[c].Width < 0)
            continue;
        int widest = TextWidth(columns_[c].Title);
        // Items folded away are measured as well, so unfolding a branch later does not need wider
        // columns. A title 30 wide and a longest text of 50 in column 1 give 58.
        for (int i = 0; i < GetCount(); ++i) {
            const Item& item = items_[static_cast<size_t>(i)];
            if (c < item.texts.size()) {
                int w = TextWidth(item.texts[c]);
                if (c == 0) {  // room for the fold button, indentation and pictures
                    w += 12 + item.level * TSftTreeWindow::kIndent;
                    for (TItemPicture p : {item.picture2, PictureOf(i)})
                        if (p != TItemPicture::None)
                            w += TSftTreeWindow::kPicture + 2;
                }
                widest = std::max(widest, w);
            }
        }
        columns_[c].Width = widest + 8;
    }
    Changed();
}

owl::TRect TSftTree::GetCellRect(int row, int column) const {
    if (!Window() || !Valid(row) || column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    // RowOf turns an item index into a display row; a negative result gives an empty rectangle.
    const int r = Window()->RowOf(row);
    if (r < 0)
        return {};
    std::vector<int> widths;
    const std::vector<int> lefts = Window()->ColumnLefts(&widths);
    // With a header of 20, rows of 18 and row 5 at the top, row 7 starts at 20 + 2 * 18 = 56. A
    // row scrolled off above gets a smaller top than the header's height, not an empty rectangle.
    const int top = Window()->HeaderHeight() + (r - Window()->FirstVisibleRow()) * Window()->RowHeight();
    const size_t c = static_cast<size_t>(column);
    return owl::TRect(lefts[c], top, lefts[c] + widths[c], top + Window()->RowHeight());
}

// --- selection ---

int TSftTree::SetCurSel(int index) {
    // Passing -1 clears the current item. EvSelChange is not called from here; ClickItem does that
    // for the user's actions.
    if (index != -1 && !Valid(index))
        return -1;
    current_ = caret_ = index;
    // With single selection the flags follow the current item. With multiple selection they are
    // independent and left alone.
    if (!multiple_)
        for (int i = 0; i < GetCount(); ++i)
            items_[static_cast<size_t>(i)].selected = i == index;
    if (Window() && index >= 0) {
        const int row = Window()->RowOf(index);
        const int first = Window()->FirstVisibleRow();
        // At least one row is assumed, even if the window is lower than its header.
        const int shown = std::max(1, (Window()->GetClientSize().y - Window()->HeaderHeight()) / Window()->RowHeight());
        if (row >= 0 && (row < first || row >= first + shown))
            Window()->ScrollToRow(row < first ? row : row - shown + 1);
    }
    Changed();
    return index;
}

int TSftTree::SetCaretIndex(int index) {
    if (!Valid(index))
        return -1;
    caret_ = index;
    Changed();
    return 0;
}

int TSftTree::GetTopIndex() const {
    TSftTreeWindow* w = Window();
    if (!w)
        return top_;
    // The window knows the real scroll position, so top_ is used just while there is none. A list
    // without a top item gives 0.
    const int item = w->ItemOfRow(w->FirstVisibleRow());
    return item < 0 ? 0 : item;
}

int TSftTree::SetTopIndex(int index) {
    if (!Valid(index))
        return -1;
    top_ = index;
    if (Window())
        Window()->ScrollToRow(Window()->RowOf(index));
    return 0;
}

int TSftTree::GetSel(int index) const {
    if (!Valid(index))
        return -1;
    return items_[static_cast<size_t>(index)].selected ? 1 : 0;
}

int TSftTree::SetSel(bool select, int index) {
    // With -1 every item is changed. The current item and the caret stay where they are, and
    // EvSelChange is not called.
    if (index == -1) {
        for (Item& item : items_)
            item.selected = select;
    } else if (Valid(index)) {
        items_[static_cast<size_t>(index)].selected = select;
    } else {
        return -1;
    }
    Changed();
    return 0;
}

int TSftTree::GetSelCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

std::vector<int> TSftTree::GetSelItems() const {
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (items_[static_cast<size_t>(i)].selected)
            out.push_back(i);
    return out;
}

int TSftTree::SetSelItems(bool select, int count, const int* indexes) {
    // A negative count means all items; indexes is then not read, and the result is 0 instead of a
    // count.
    if (count < 0)
        return SetSel(select, -1);
    int done = 0;
    for (int i = 0; i < count; ++i)
        if (SetSel(select, indexes[i]) >= 0)
            ++done;
    return done;
}

// --- folding ---

bool TSftTree::HasChildren(int index) const {
    // As the list is in display order, a first child can only be the very next item, so one
    // comparison of levels is enough.
    return Valid(index) && Valid(index + 1) &&
           items_[static_cast<size_t>(index + 1)].level > items_[static_cast<size_t>(index)].level;
}

bool TSftTree::IsExpanded(int index) const { return Valid(index) && !items_[static_cast<size_t>(index)].collapsed; }

int TSftTree::Expand(int index, bool expand) {
    if (!Valid(index))
        return -1;
    // Just this item's flag changes. Folded items below keep theirs, so unfolding the parent shows
    // the branch as it was.
    items_[static_cast<size_t>(index)].collapsed = !expand;
    Changed();
    return 0;
}

bool TSftTree::IsItemVisible(int index) const {
    if (!Valid(index))
        return false;
    int level = items_[static_cast<size_t>(index)].level;
    // Climbs from parent to parent, each being the nearest earlier item with a lower level; one
    // collapsed ancestor hides the item. With levels 0, 1, 2, 2 the last item skips its sibling
    // and checks items 1 and 0. Scrolling plays no part in the answer.
    for (int i = index - 1; i >= 0 && level > 0; --i) {
        const Item& up = items_[static_cast<size_t>(i)];
        if (up.level < level) {
            if (up.collapsed)
                return false;
            level = up.level;
        }
    }
    return true;
}

// --- user actions ---

void TSftTree::ClickItem(int index, bool toggle) {
    if (!Valid(index))
        return;
    // A toggling click flips one flag and moves the caret, but leaves the current item alone and
    // does not call EvSelChange.
    if (multiple_ && toggle) {
        SetSel(!items_[static_cast<size_t>(index)].selected, index);
        caret_ = index;
        return;
    }
    if (multiple_)
        SetSel(false, -1);
    // Must be worked out before SetCurSel overwrites current_.
    const bool changed = index != current_;
    SetCurSel(index);
    if (multiple_)
        SetSel(true, index);
    // Comes last, so a handler finds the new current item and flags in place. Clicking the item
    // that is already current does not call it.
    if (changed)
        EvSelChange();
}

void TSftTree::OpenItem(int index, unsigned how) {
    if (!Valid(index))
        return;
    // EvOpenItem is not given the index, so the item has to be current before it is called.
    if (index != current_)
        ClickItem(index);
    EvOpenItem(how);
}

void TSftTree::ClickCell(int index, int column, bool toggle) {
    if (!Valid(index))
        return;
    // Stored before the click is handled, so that it is up to date for the handlers of both the
    // selection change and the cell click.
    mouseColumn_ = column;
    ClickItem(index, toggle);
    // Sent for every click on a valid item, even if the current item did not change.
    owl::NotifyParent(GetHandle(), ntCellClick);
}

void TSftTree::EvSelChange() { owl::NotifyParent(GetHandle(), ntSelChange); }
// The way of opening is itself the notification code the parent receives. An override that does
// not call this version keeps the parent from getting it.
void TSftTree::EvOpenItem(unsigned how) { owl::NotifyParent(GetHandle(), how); }
