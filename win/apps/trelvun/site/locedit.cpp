/*
 * Edits the points of a table one at a time, keeping a sorted list of names, the index of the
 * current one, and a coordinate page and name box that show it. Start fills the list and has to
 * run first. New, NameChosen and Ok go through CommitCurrent, which stores the typed point or
 * refuses with a message, before they go on. The shared steps leave loading, storing and creating
 * a point to VSiteEditor. Stored points remain revertible in the document until Ok commits them;
 * Cancel reverts them.
 */
#include "win/apps/trelvun/site/locedit.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <strings.h>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/site/sitedoc.h"
#include "win/apps/trelvun/site/sitetexts.h"
#include "win/winext/msgboxr.h"

namespace {

// Removes blanks at both ends but not tabs; text of blanks alone becomes empty. "  Base 1 " gives
// "Base 1".
std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    text.erase(0, first);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The name box's order: letter case ignored, then exact.
bool NameLess(const std::string& a, const std::string& b) {
    // The exact comparison settles ties, so "Base" comes before "base" and only identical names
    // count as equal.
    const int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

VLocationEditor::VLocationEditor(VLocationFileLayerDocument& doc, VCoordinateEntry& page, VLocationNameView& view,
                                 uint16_t capacity)
    : doc_(doc), page_(page), view_(view), capacity_(capacity) {}

// Cuts before it trims, so leading blanks use up capacity: with 16, two blanks and 16 letters
// leave 14 letters.
std::string VLocationEditor::NameBoxText() const { return Trimmed(view_.NameText().substr(0, capacity_)); }

void VLocationEditor::ShowNames() {
    view_.ShowNames(names_, current_);
    // Deleting is not offered for the last remaining point.
    view_.EnableDelete(names_.size() > 1);
}

void VLocationEditor::ShowException(const std::string& text) const {
    iMessageBox(nullptr, text.c_str(), sSiteText(kTextSiteCaption).c_str(), os::MB_OK | os::MB_ICONEXCLAMATION,
                nullptr);
}

// Needs the list sorted and returns the new index: "Mast" put into Base, Rover lands at 1.
int VLocationEditor::InsertName(const std::string& name) {
    const auto at = std::upper_bound(names_.begin(), names_.end(), name, NameLess);
    const auto inserted = names_.insert(at, name);  // may move the list: begin() only after it
    return static_cast<int>(inserted - names_.begin());
}

int VLocationEditor::FindName(const std::string& name) const {
    auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

void VLocationEditor::RefillNames() {
    names_.clear();
    std::unique_ptr<VLocationIterator> it(doc_.GetIterator());
    while (it->IsValid())
        names_.push_back(it->Next().GetName());
    std::sort(names_.begin(), names_.end(), NameLess);
    // With an empty list this leaves -1, the mark for no current point.
    if (current_ >= static_cast<int>(names_.size()))
        current_ = static_cast<int>(names_.size()) - 1;
    ShowNames();
}

void VLocationEditor::Start(const VCoordinate* given) {
    RefillNames();
    if (given) {
        page_.SetCoordinate(*given);
        // Tells NewLocation to read the page even when the table is empty; the page already holds
        // the given coordinate by then.
        coordinateGiven_ = true;
        NewLocation();
    } else if (!names_.empty()) {
        current_ = std::clamp(GetInitialSelection(), 0, static_cast<int>(names_.size()) - 1);
    } else {
        NewLocation();
    }
    ShowSelectedLocation();
    ShowNames();
    view_.FocusName();
}

// True means the current point may be left, either stored or without changes. On false a typed
// value was refused or the store failed, and the list is as it was.
bool VLocationEditor::CommitCurrent() {
    if (current_ < 0 || names_.empty())
        return true;
    const std::string name = NameBoxText();
    if (name.empty()) {
        view_.FocusName();
        ShowNameMessage(kTextNameRequired);
        return false;
    }
    VCoordinate c;
    if (!page_.GetCoordinate(c))
        return false;
    const uint16_t projection = page_.GetSelectedProjectionId();
    // A copy, because it has to identify the stored record while the point already carries its new
    // name.
    const std::string old = names_[current_];
    Store how = Store::Update;
    // The comparison is exact, so changing "base" to "Base" is a rename. PrepareRename lets it
    // pass because it skips the current entry.
    if (name != old) {
        if (!PrepareRename(name))
            return false;
        how = Store::Rename;
    } else if (!NeedsUpdate()) {
        return true;
    }
    try {
        StoreLocation(name, c, how, projection, old);
    } catch (const VXBase& e) {
        ShowException(e.what());
        return false;
    }
    // The list follows only after the document has accepted the store. Renaming Base to Tower in
    // Base, Mast, Rover removes index 0 and inserts at 2, which becomes the current index.
    if (how == Store::Rename) {
        names_.erase(names_.begin() + current_);
        current_ = InsertName(name);
        ShowNames();
    }
    return true;
}

bool VLocationEditor::PrepareRename(const std::string& newName) {
    for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
        if (i != current_ && strcasecmp(names_[i].c_str(), newName.c_str()) == 0) {
            view_.FocusName();
            ShowNameMessage(kTextNameUsed);
            return false;
        }
    }
    return true;
}

// False covers both a current point that could not be stored and a new one that could not be
// added.
bool VLocationEditor::New() {
    bool made = false;
    if (CommitCurrent()) {
        try {
            made = NewLocation();
        } catch (const VXBase& e) {
            ShowException(e.what());
        }
        if (made)
            ShowSelectedLocation();
    }
    view_.FocusName();
    return made;
}

void VLocationEditor::Delete() {
    if (current_ < 0)
        return;
    try {
        doc_.Delete(names_[current_].c_str());
        // Reached only when the document's delete did not throw. The next name then slides into
        // the current index; after deleting the last of three, index 2 steps back to 1.
        names_.erase(names_.begin() + current_);
        if (names_.empty()) {
            current_ = -1;
            page_.SetCoordinate(VCoordinate());
        } else {
            if (current_ >= static_cast<int>(names_.size()))
                --current_;
            ShowSelectedLocation();
        }
    } catch (const VXBase& e) {
        ShowException(e.what());
    }
    ShowNames();
    view_.FocusName();
}

void VLocationEditor::NameChosen(int index) {
    if (index < 0 || index >= static_cast<int>(names_.size()))
        return;
    // Both texts are copied because the commit may reorder the list. If Base is retyped as Tower
    // in Base, Mast, Rover and index 1 is picked, the list becomes Mast, Rover, Tower and index 1
    // would mean Rover instead of Mast.
    const std::string chosen = names_[index];
    const std::string typed = view_.NameText();
    if (!CommitCurrent()) {
        // Puts the view back on the current point, since the choice was not carried out.
        ShowNames();
        return;
    }
    int found = FindName(chosen);
    // The chosen name is gone when the user picked the very entry just renamed. The first name
    // that starts with the typed text, ignoring case, is taken instead.
    if (found < 0) {
        for (int i = 0; i < static_cast<int>(names_.size()) && found < 0; ++i)
            if (strncasecmp(names_[i].c_str(), typed.c_str(), typed.size()) == 0)
                found = i;
    }
    if (found < 0)
        return;
    current_ = found;
    ShowSelectedLocation();
    ShowNames();
}

// Sites

std::string sSiteNameTyped(const std::string& typed) {
    // Keeps printable ASCII except / ( ) < > and the comma, up to 16 characters; dropped ones do
    // not count. "Mast (N), 2" becomes "Mast N 2".
    std::string kept;
    for (char ch : typed) {
        if (ch < ' ' || ch > '~' || std::string_view("/()<>,").find(ch) != std::string_view::npos)
            continue;
        if (kept.size() < kSiteNameCapacity)
            kept += ch;
    }
    return kept;
}

VSiteEditor::VSiteEditor(VSiteFileLayerDocument& doc, VCoordinateEntry& page, VLocationNameView& view)
    : VLocationEditor(doc, page, view, kSiteNameCapacity), sites_(doc) {}

void VSiteEditor::SetInitialName(const std::string& name) {
    if (!name.empty())
        initialName_ = name.substr(0, kSiteNameCapacity);
}

void VSiteEditor::ShowSelectedLocation() {
    if (names_.empty() || current_ < 0)
        return;
    VSite site;
    if (!sites_.GetLocation(site, names_[current_].c_str()))
        return;
    page_.SetCoordinate(site.GetCoordinate());
    // The whole record is kept, because StoreLocation writes this copy back with the obstructions
    // and selected flag that the page does not show.
    site_ = site;
}

// Tries the initial name, then the first selected point in table order, then index 0. A matched
// initial name is cleared, so it serves once.
int VSiteEditor::GetInitialSelection() {
    if (!initialName_.empty()) {
        const int index = FindName(initialName_);
        if (index >= 0) {
            initialName_.clear();
            return index;
        }
    }
    std::unique_ptr<VLocationIterator> it(sites_.GetIterator());
    for (it->SetSelectedOnly(true); it->IsValid();) {
        const int index = FindName(it->Next().GetName());
        if (index >= 0)
            return index;
    }
    return 0;
}

// A changed name is not tested here, since CommitCurrent asks only when the name is the same.
bool VSiteEditor::NeedsUpdate() { return page_.IsModified() || site_.GetObstructionDataManager().IsUsed(); }

void VSiteEditor::StoreLocation(const std::string& name, const VCoordinate& c, Store how, uint16_t projectionId,
                                const std::string& oldName) {
    site_.SetName(name.c_str());
    site_.SetAttribute(static_cast<int16_t>(projectionId));
    site_.SetCoordinate(c);
    switch (how) {
    case Store::Update:
        sites_.Update(site_);
        break;
    case Store::Add:
        sites_.Add(site_);
        break;
    case Store::Rename:
        // In place: delete plus add would lose the point in a full table.
        sites_.Rename(oldName.c_str(), site_);
        break;
    }
    // Skipped when the store throws, so the obstruction list stays marked and the next commit
    // tries again.
    site_.GetObstructionDataManager().SetUsed(false);
}

bool VSiteEditor::NewLocation() {
    char name[kSiteNameCapacity + 8] = {};
    if (sites_.GetUniqueName(name, sizeof name) <= 0 || name[0] == '\0')
        vThrowAssert(__FILE__, __LINE__);
    VSite site;
    site.SetName(name);
    // In an empty table with no coordinate given, the page is not read and the first point keeps
    // the default coordinate.
    if (current_ >= 0 || !names_.empty() || coordinateGiven_) {
        VCoordinate c;
        if (!page_.GetCoordinate(c))
            return false;
        site.SetAttribute(static_cast<int16_t>(page_.GetSelectedProjectionId()));
        site.SetCoordinate(c);
    }
    if (!sites_.Add(site))
        return false;  // the document has said why
    // The name enters the list only after the document has added the record, so the two stay in
    // step.
    current_ = InsertName(site.GetName());
    site_ = site;
    ShowNames();
    return true;
}

void VSiteEditor::ShowNameMessage(uint32_t messageId) {
    if (messageId == 0)
        vThrowAssert(__FILE__, __LINE__);
    char text[256];
    std::snprintf(text, sizeof text, sSiteText(messageId).c_str(), sSiteText(kTextPointKind).c_str());
    iMessageBox(nullptr, text, sSiteText(kTextSiteCaption).c_str(), os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
}

bool VSiteEditor::Ok() {
    if (!CommitCurrent())
        return false;
    try {
        sites_.CommitChanges();
        VSite selected;
        // With no point selected, the one in the name box is selected if this editor is set to do
        // so. CommitCurrent has just stored any new name, so the lookup uses the text as it
        // stands.
        if (!sites_.SelectedSite(selected) && selectsWhenNone_) {
            if (!sites_.GetLocation(selected, NameBoxText().c_str()))
                throw VXBase("The point \"" + NameBoxText() + "\" is not in the table.");
            selected.SetSelected(true);
            sites_.Update(selected);
            sites_.CommitChanges();
            selectedByOk_ = selected.GetName();
        }
        sites_.SelectionChanged(selected);
    } catch (const VXBase& e) {
        ShowException(e.what());
        return false;
    }
    return true;
}

void VSiteEditor::Cancel() {
    try {
        sites_.RevertChanges();
    } catch (const VXBase& e) {
        ShowException(e.what());
    }
}

void VSiteEditor::EditObstructions(const ObstructionRunner& run) {
    const std::string name = NameBoxText();
    if (name.empty()) {
        view_.FocusName();
        ShowNameMessage(kTextNameRequired);
        return;
    }
    VObstructionDataManager& list = site_.GetObstructionDataManager();
    // Remembered so that a cancelled edit restores the mark and NeedsUpdate does not see a change.
    const bool used = list.IsUsed();
    // The dialog works on a copy, which replaces the list only when the run is accepted. The
    // result stays in the editor until the next commit stores the point.
    VObstructionListPtr copy(new VObstructionDataManager(list));
    if (run(copy, name))
        list = *copy;
    else
        list.SetUsed(used);
}
