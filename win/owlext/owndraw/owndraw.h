#pragma once
// Lists whose lines show a small picture and then text in columns. Each
// line's data value is a VOwnerDrawData (or 0); the list draws, measures and
// deletes the lines' data objects.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "win/owlext/listbox/tabstops.h"

// The data object of one line: a picture (may be absent) and a text.
class VOwnerDrawData {
public:
    static constexpr std::size_t kTextSize = 100;  // with the terminating zero

    VOwnerDrawData() = default;
    VOwnerDrawData(std::unique_ptr<owl::TDib> picture, const std::string& text);
    // A copy gets a picture of its own, so each object deletes only its own.
    VOwnerDrawData(const VOwnerDrawData& other);
    VOwnerDrawData& operator=(const VOwnerDrawData& other);
    virtual ~VOwnerDrawData();

    // The picture, true when it exists and holds pixels.
    virtual bool GetDib(const owl::TDib*& out);
    void SetDib(std::unique_ptr<owl::TDib> picture) { picture_ = std::move(picture); }
    const std::string& GetText() const { return text_; }
    // Keeps at most 99 characters.
    void SetText(const std::string& text);

private:
    std::unique_ptr<owl::TDib> picture_;
    std::string text_;
};

// What a list tells its drawer about one line.
struct TOwnerDrawItem {
    int index = -1;
    int count = 0;  // lines in the list
    VOwnerDrawData* data = nullptr;
    owl::TRect rect;
    bool selected = false;
    bool focused = false;
};

// Draws, measures, compares and deletes lines of owner-drawn controls.
class VOwnerDraw {
public:
    // bitmapWidth 0 means as wide as high.
    VOwnerDraw(unsigned bitmapHeight, int bitmapWidth);
    virtual ~VOwnerDraw() = default;

    // Columns start at the left edges of the dialog's controls with these ids,
    // in the list's client pixels. A count below 1 is an assertion failure.
    virtual void SetColumns(owl::TWindow* dialog, owl::TWindow* list, int count, const int* controlIds);
    virtual int CompareItem(const VOwnerDrawData* a, const VOwnerDrawData* b) const;
    // The line height: at least the picture's height and 2.
    virtual unsigned MeasureItem(unsigned height) const;
    virtual void DrawItem(owl::TDC& dc, const TOwnerDrawItem& item, const owl::TColor* textColor = nullptr);
    virtual void DeleteItem(VOwnerDrawData* data);

    const std::vector<int>& GetColumns() const { return columns_; }
    unsigned GetBitmapHeight() const { return bitmapHeight_; }
    int GetBitmapWidth() const { return bitmapWidth_; }
    // Whether the control deletes its lines' data objects (on by default).
    void SetOwnsItemData(bool owns) { ownsItemData_ = owns; }
    bool OwnsItemData() const { return ownsItemData_; }
    // Where the picture of every line starts.
    static int PictureX();

protected:
    unsigned bitmapHeight_;
    int bitmapWidth_;
    std::vector<int> columns_;
    bool ownsItemData_ = true;
};

class VListBoxOwnerDraw : public VOwnerDraw, public TListBoxTabStops {
public:
    VListBoxOwnerDraw(owl::TWindow* parent, int resourceId, unsigned bitmapHeight, int bitmapWidth);
    ~VListBoxOwnerDraw() override;

    void SetColumns(owl::TWindow* dialog, owl::TWindow* list, int count, const int* controlIds) override;
    // Lines arrive with their text in the data object, so adding a line
    // records no width; setting its data object does.
    int AddString(const std::string& text) override;
    int InsertString(const std::string& text, int index) override;
    int DeleteString(int index) override;
    void ClearList() override;
    int SetItemData(int index, uintptr_t data) override;
    VOwnerDrawData* GetData(int index) const { return reinterpret_cast<VOwnerDrawData*>(GetItemData(index)); }

    int LineHeight() const override;
    void DrawLine(owl::TDC& dc, int index, const owl::TRect& rect, bool selected, bool caret) override;

private:
    int DataWidth(const VOwnerDrawData& data) { return TextWidth((" \t" + data.GetText()).c_str()); }
};

// A drop-down list whose lines are drawn as the lists above draw theirs. It
// takes the place of the template's control with its id; its drop-down list
// is five lines of the closed box high.
class VComboBoxOwnerDraw : public owl::TComboBox, public VOwnerDraw {
public:
    VComboBoxOwnerDraw(owl::TWindow* parent, int resourceId, int textLimit, unsigned bitmapHeight, int bitmapWidth);
    ~VComboBoxOwnerDraw() override;

    bool Create() override;
    void SetupWindow() override;
    void CleanupWindow() override;

    VOwnerDrawData* GetData(int index) const { return reinterpret_cast<VOwnerDrawData*>(GetItemData(index)); }
    // Remove lines, deleting their data objects when the box owns them.
    int DeleteString(int index);
    void ClearList();
    void DrawLine(owl::TDC& dc, int index, const owl::TRect& rect, bool selected, bool focused);
    int LineHeight() const;
    int GetDropDownHeight() const { return dropDownHeight_; }

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    int dropDownHeight_ = 0;
};
