#pragma once
// The Toolbar page's two lists as data: the commands the tool bar can hold
// and the ones it holds, in order, and the moves between them. Each entry is
// the owner-drawn list item of its command.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win/options/tbcmds.h"
#include "win/owlext/owndraw/owndraw.h"

// One entry of the lists: its text (the command's description, "Spacer" for
// a separator), its command (1 for a spacer), the id of its bitmap (0 for a
// spacer) and that bitmap's picture (none for a spacer).
class VOwnerDrawCommandData : public VOwnerDrawData {
public:
    VOwnerDrawCommandData(const std::string& text, uint16_t command, uint16_t bitmapId,
                          std::unique_ptr<owl::TDib> picture = nullptr)
        : VOwnerDrawData(std::move(picture), text), command(command), bitmapId(bitmapId) {}

    uint16_t command;
    uint16_t bitmapId;
};

// The customiser's two lists and the moves between them; what the page shows.
class VToolbarCustomizer {
public:
    // The picture of a bitmap id; null when there is none.
    using Pictures = std::function<std::unique_ptr<owl::TDib>(int bitmapId)>;

    VToolbarCustomizer(std::span<const VToolbarCommand> table, const std::optional<std::string>& main,
                       const Pictures& pictures = nullptr);

    const std::vector<VOwnerDrawCommandData>& Available() const { return available_; }
    const std::vector<VOwnerDrawCommandData>& Contents() const { return contents_; }
    int AvailableSel() const { return availableSel_; }
    int ContentsSel() const { return contentsSel_; }
    void SelectAvailable(int index);
    void SelectContents(int index);
    bool Modified() const { return modified_; }

    // Each does nothing (false) when it cannot act; true when the lists changed.
    bool Insert();
    bool Remove();
    bool Up();
    bool Down();

    std::vector<int> Commands() const;
    std::string ListText() const { return sToolbarListText(Commands()); }

private:
    VOwnerDrawCommandData MakeEntry(int command, const Pictures& pictures) const;
    std::span<const VToolbarCommand> table_;
    std::vector<VOwnerDrawCommandData> available_;
    std::vector<VOwnerDrawCommandData> contents_;
    int availableSel_ = -1;
    int contentsSel_ = -1;
    bool modified_ = false;
};
