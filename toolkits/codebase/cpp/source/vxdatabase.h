#pragma once
// The database exception and two guards used around engine calls.

#include <string>

#include "indep/except/vxbase.h"
#include "platform/dbase/dbase.h"

// A failed engine operation, with the engine's text for its code.
class VXDatabase : public VXBase {
public:
    explicit VXDatabase(int code) : VXBase(Code4::ErrorText(code)), code_(code) {}
    explicit VXDatabase(const std::string& text, int code = 0) : VXBase(text), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Throws VXDatabase when an engine result is negative; passes it on otherwise.
inline int vCheckDb(int result) {
    if (result < 0) throw VXDatabase(result);
    return result;
}

// Closes a table on the way out of a failed open, unless released; with
// remove set its files (a working copy) are deleted too.
class VXDatabaseCloser {
public:
    VXDatabaseCloser(Data4& table, bool remove) : table_(&table), remove_(remove) {}
    ~VXDatabaseCloser() {
        if (!table_ || !table_->IsValid()) return;
        table_->Context().SetErrorCode(0);
        if (remove_)
            table_->CloseAndRemove();
        else
            table_->Close();
    }
    VXDatabaseCloser(const VXDatabaseCloser&) = delete;
    VXDatabaseCloser& operator=(const VXDatabaseCloser&) = delete;
    void Release() { table_ = nullptr; }

private:
    Data4* table_;
    bool remove_;
};

// Sets an engine setting for a scope and restores it.
template <class T>
class VXCodebaseSettingT {
public:
    VXCodebaseSettingT(T& setting, T value) : setting_(setting), saved_(setting) { setting_ = value; }
    ~VXCodebaseSettingT() { setting_ = saved_; }
    VXCodebaseSettingT(const VXCodebaseSettingT&) = delete;
    VXCodebaseSettingT& operator=(const VXCodebaseSettingT&) = delete;

private:
    T& setting_;
    T saved_;
};
