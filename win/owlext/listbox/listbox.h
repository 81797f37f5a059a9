#pragma once
// List boxes of the toolkit. VListBox mends two things of the platform's list
// box: a sorted multiple-selection list filled from a transfer record selects
// the items the record names, and an edit left with an invalid text gets the
// focus straight back when the user moves into the list.
//
// Its list operations are virtual, so the transfer fills a derived list (the
// drawn lists with tab stops) through that list's own operations.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class wxFocusEvent;

inline constexpr uint32_t LBS_MULTIPLESEL = 0x0008;

// The transfer record of a list box: its lines, their data values and the
// indexes of the selected lines.
struct TListBoxData {
    std::vector<std::string> Strings;
    std::vector<uintptr_t> ItemDatas;
    std::vector<int> SelIndices;

    void AddStringItem(const std::string& text, uintptr_t data, bool selected = false);
};

class VListBox : public owl::TListBox {
public:
    VListBox(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    VListBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    ~VListBox() override;

    virtual int AddString(const std::string& text);
    virtual int InsertString(const std::string& text, int index);
    virtual int DeleteString(int index);
    virtual void ClearList();
    virtual int SetItemData(int index, uintptr_t data);
    virtual int GetCount() const;
    virtual std::string GetString(int index) const;
    virtual uintptr_t GetItemData(int index) const;
    virtual int GetSelIndex() const;
    virtual int SetSelIndex(int index);
    virtual int FindExactString(const std::string& text, int startIndex = -1) const;
    // Multiple selection: selects or deselects one line; the selected lines.
    virtual bool SetSel(int index, bool select);
    virtual std::vector<int> GetSelIndexes() const;
    virtual bool IsMultipleSel() const;

    // Fills the list from the record or reads it into the record; returns the record's size.
    unsigned Transfer(TListBoxData* data, owl::TTransferDirection direction);
    void EvSetFocus(owl::HWND lostFocus) override;
    void SetupWindow() override;

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    void OnSiblingLostFocus(wxFocusEvent& e);

    std::vector<owl::HWND> watched_;
    owl::HWND lastLostFocus_ = nullptr;
};
