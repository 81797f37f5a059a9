#pragma once
// The rules of the Point Editor without its window: the sorted name list, the
// current entry and how an edited entry is written back to its table
// document (update, add, rename in place), New, Delete, choosing another
// name, OK and Cancel. The dialog shows what these classes decide; tests
// drive them through a fake view and a fake coordinate page.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indep/project/coordinate.h"
#include "win/apps/trelvun/site/location.h"
#include "win/apps/trelvun/site/obsedit.h"

class VLocationFileLayerDocument;
class VSiteFileLayerDocument;

// What the dialog needs of its coordinate page.
class VCoordinateEntry {
public:
    virtual ~VCoordinateEntry() = default;
    // False when the entry is invalid; the page has then said why.
    virtual bool GetCoordinate(VCoordinate& c) = 0;
    // Shows a coordinate; the page counts as unmodified afterwards.
    virtual void SetCoordinate(const VCoordinate& c) = 0;
    virtual bool IsModified() const = 0;
    virtual uint16_t GetSelectedProjectionId() const = 0;
    virtual bool IsProjectionChanged() const = 0;
};

// What the rules need of the dialog's name box.
class VLocationNameView {
public:
    virtual ~VLocationNameView() = default;
    virtual std::string NameText() const = 0;
    // Fills the list and shows entry `current` (-1: none) in the box.
    virtual void ShowNames(const std::vector<std::string>& names, int current) = 0;
    virtual void FocusName() = 0;
    virtual void EnableDelete(bool on) = 0;
};

class VLocationEditor {
public:
    VLocationEditor(VLocationFileLayerDocument& doc, VCoordinateEntry& page, VLocationNameView& view,
                    uint16_t capacity);
    virtual ~VLocationEditor() = default;

    // The dialog opening: names listed, the initial entry shown, or a new
    // location made (at `given` when there is one, or in an empty table).
    void Start(const VCoordinate* given = nullptr);
    // Writes the current entry back; false means the caller must not go on.
    bool CommitCurrent();
    void RefillNames();
    // New: commits the current entry, then makes a location with a fresh name.
    bool New();
    void Delete();
    // The user chose list entry `index` in the name box.
    void NameChosen(int index);

    const std::vector<std::string>& Names() const { return names_; }
    int Current() const { return current_; }
    bool CoordinateGiven() const { return coordinateGiven_; }
    VCoordinateEntry& Page() const { return page_; }

protected:
    enum class Store { Update, Add, Rename };

    virtual void ShowSelectedLocation() = 0;
    virtual int GetInitialSelection() { return 0; }
    // A name another entry holds (letter case ignored) is refused with 405.
    virtual bool PrepareRename(const std::string& newName);
    // Whether the unrenamed current entry must be written.
    virtual bool NeedsUpdate() = 0;
    virtual void StoreLocation(const std::string& name, const VCoordinate& c, Store how, uint16_t projectionId,
                               const std::string& oldName) = 0;
    virtual bool NewLocation() = 0;
    virtual void ShowNameMessage(uint32_t messageId) = 0;

    // The trimmed text of the name box, at most the capacity.
    std::string NameBoxText() const;
    // Inserts in the list's order; the new entry's index.
    int InsertName(const std::string& name);
    int FindName(const std::string& name) const;
    void ShowNames();
    void ShowException(const std::string& text) const;

    VLocationFileLayerDocument& doc_;
    VCoordinateEntry& page_;
    VLocationNameView& view_;
    uint16_t capacity_;
    std::vector<std::string> names_;
    int current_ = -1;
    bool coordinateGiven_ = false;
};

// What the name box keeps of a typed text: the characters from blank to "~"
// without "/()<>,", at most 16 of them.
std::string sSiteNameTyped(const std::string& typed);

// The site dialog's rules: each entry is a VSite with its obstructions.
class VSiteEditor : public VLocationEditor {
public:
    // Runs the obstruction editor over a list with a name; true on OK.
    using ObstructionRunner = std::function<bool(VObstructionListPtr list, const std::string& name)>;

    VSiteEditor(VSiteFileLayerDocument& doc, VCoordinateEntry& page, VLocationNameView& view);

    void SetInitialName(const std::string& name);
    void ClearInitialName() { initialName_.clear(); }
    // OK: the entry committed, the table committed and, unless turned off
    // here, a selected site made sure of. False (with a message shown) keeps
    // the dialog open.
    bool Ok();
    // Control points take part in the computation only when the user selects
    // them: their editor marks none on OK.
    void SetSelectsWhenNone(bool on) { selectsWhenNone_ = on; }
    // The point OK marked selected because the table had none; empty otherwise.
    const std::string& SelectedByOk() const { return selectedByOk_; }
    // Cancel: every change since the dialog opened is rolled back.
    void Cancel();
    // The obstruction editor over a copy of the site's list; the copy is kept on OK.
    void EditObstructions(const ObstructionRunner& run);

    const VSite& Site() const { return site_; }
    VSiteFileLayerDocument& Document() { return sites_; }

protected:
    void ShowSelectedLocation() override;
    int GetInitialSelection() override;
    bool NeedsUpdate() override;
    void StoreLocation(const std::string& name, const VCoordinate& c, Store how, uint16_t projectionId,
                       const std::string& oldName) override;
    bool NewLocation() override;
    void ShowNameMessage(uint32_t messageId) override;

private:
    VSiteFileLayerDocument& sites_;
    VSite site_;
    std::string initialName_;
    std::string selectedByOk_;
    bool selectsWhenNone_ = true;
};
