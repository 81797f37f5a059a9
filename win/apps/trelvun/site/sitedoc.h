#pragma once
// Location table documents: a table of sites (or control points) edited in a
// working copy inside a transaction, reached through named properties. The
// user's files change only when the document is saved. The user's table is
// kept open (shared) meanwhile, and a save is refused, with a message, when
// another program saved the table after it was opened here: saving would
// throw away that program's changes.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/dbase/tablewatch.h"
#include "platform/ui/docview.h"
#include "toolkits/codebase/cpp/source/mgrdb.h"
#include "toolkits/codebase/cpp/source/opentable.h"
#include "win/apps/trelvun/site/location.h"

// Document open-mode bits.
inline constexpr int kDocModeWrite = 0x0002;
inline constexpr int kDocModeNoCreate = 0x0020;
inline constexpr int kDocModeNoReplace = 0x0040;

// A table holds at most this many records, deleted ones included.
inline constexpr int32_t kMaxSiteRecords = 5000;

// View notification sent with the location whose selection changed.
inline constexpr int kViewSelectionChanged = 102;

class VLocationFileLayerDocument : public owl::TDocument {
public:
    enum {
        PrevProperty = NextProperty - 1,
        AddProperty,            // 6 "Add"
        DeleteProperty,         // 7 "Delete"
        UpdateProperty,         // 8 "Update"
        GetIteratorProperty,    // 9 "GetIterator"
        GetLocationProperty,    // 10 "GetLocation"
        GetUniqueNameProperty,  // 11 "GetUniqueName"
        CommitChangesProperty,  // 12 "CommitChanges"
        RevertChangesProperty,  // 13 "RevertChanges"
        NextLocationProperty,
    };

    explicit VLocationFileLayerDocument(owl::TDocument* parent = nullptr, bool hasMemo = true);
    ~VLocationFileLayerDocument() override;

    int NumProperties() override { return NextLocationProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;
    bool SetProperty(int index, const void* src) override;

    bool Open(int mode, const char* path = nullptr) override;
    // Opens a table held in memory: `files` are the user's table, kept by the
    // caller while the document is open (empty bytes: a new table). The
    // working copy and its log are in memory too, and a save replaces `files`
    // with the working copy. Nothing reaches a disk.
    virtual bool Open(int mode, dbase::MemoryTable& files);
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    bool IsOpen() override { return table_ != nullptr; }

    // Where messages go (message boxes in the program; a recorder in tests).
    void SetUi(VOpenTableUi* ui) { ui_ = ui; }
    int GetOpenMode() const { return openMode_; }

    void GoTop();
    bool Add(const VLocation& location);
    void Delete(const char* name);
    // Renames in place: the record keeps its slot, so a full table can still
    // rename (delete plus add would lose the point at the limit). A record
    // that already holds the new name is overwritten and the old one deleted.
    bool Rename(const char* oldName, const VLocation& location);
    VLocationIterator* GetIterator();
    bool GetLocation(VLocation& location, const char* name);
    int GetUniqueName(char* buffer, int size);
    void Update(const VLocation& location);
    bool CommitChanges();
    bool RevertChanges();

    // For tests and the selection writers: the working copy's table.
    Data4* Table() { return table_.get(); }
    Mgrdb& Engine() { return code_; }

protected:
    // A new empty working copy: at path, or in memory for a table in memory.
    virtual int CreateTable(const std::filesystem::path& path);
    void BeginOpen(int mode);
    // The packed working copy over the user's files, unless another program
    // saved them since they were opened here; false (said) when not saved.
    bool SaveToFiles();
    // Starts the log and the document's transaction on the open working copy.
    void FinishOpen();
    VOpenParameters GetOpenParameters();
    void Report(const std::string& text);
    // A table open's failure, with what to do when the table is damaged.
    void ReportTableOpenError(const VOpenParameters& params, int result, const std::string& path);
    // The table positioned on the record of that name (full name compared,
    // letter case ignored); deleted records only when asked.
    bool FindRecord(const char* name, bool includeDeleted);
    void ReadObstructions(VSite& site);
    void RepairObstructions();
    void Store(const VLocation& location, bool append);
    virtual void OnChanged() { SetDirty(); }

    std::unique_ptr<Data4> table_;
    Mgrdb code_;
    bool hasMemo_;
    int openMode_ = 0;
    VOpenTableUi* ui_ = nullptr;
    std::filesystem::path logPath_;
    dbase::TableWatch watch_;
    // For a table in memory: the user's bytes and the working copy.
    dbase::MemoryTable* userFiles_ = nullptr;
    dbase::MemoryTable working_;
};

class VSiteFileLayerDocument : public VLocationFileLayerDocument {
public:
    enum { SelectedSiteProperty = NextLocationProperty, NextSiteProperty };

    explicit VSiteFileLayerDocument(owl::TDocument* parent = nullptr) : VLocationFileLayerDocument(parent, true) {}
    ~VSiteFileLayerDocument() override;

    int NumProperties() override { return NextSiteProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;
    bool SetProperty(int index, const void* src) override;

    bool Open(int mode, const char* path = nullptr) override;
    bool Open(int mode, dbase::MemoryTable& files) override;
    bool Close() override;
    bool SetDocPath(const std::string& path) override;
    bool IsSelectionChanged() const { return selectionChanged_; }

    // Fills site with the selected site, or the mean of several named
    // "Multiple Points" with all their obstructions; false without any.
    bool SelectedSite(VSite& site);
    void SelectionChanged(VLocation& location);

private:
    // Opens through `open` with the name tag selected; an error thrown is said
    // once, naming the table `shown`.
    bool OpenSelected(const std::function<bool()>& open, const std::string& shown);
    void OnChanged() override {
        selectionChanged_ = true;
        SetDirty();
    }

    VSite selected_;
    bool selectionChanged_ = false;
};
