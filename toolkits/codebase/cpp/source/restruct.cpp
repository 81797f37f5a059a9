#include "toolkits/codebase/cpp/source/restruct.h"

#include <algorithm>
#include <utility>

#include "platform/os/atomicfile.h"
#include "platform/os/tempfile.h"
#include "toolkits/codebase/cpp/source/opentable.h"
#include "toolkits/codebase/cpp/source/vxdatabase.h"

using namespace dbase;

namespace {

// The sibling `f` renamed to the table `table`'s name, keeping its extension.
std::filesystem::path WithNameOf(const std::filesystem::path& f, const std::filesystem::path& table) {
    std::filesystem::path p = table;
    p.replace_extension(f.extension());
    return p;
}

bool CopyRecords(Data4& from, Data4& to) {
    Code4& code = from.Context();
    const int32_t count = from.RecCount();
    for (int32_t r = 1; r <= count; ++r) {
        if (from.Go(r) != kSuccess || to.AppendStart() != kSuccess) return false;
        for (int i = 1; i <= from.NumFields(); ++i) {
            Field4 src(from, i);
            Field4 dst(to, src.Name());
            if (!dst.IsValid()) {  // a field the new structure drops
                code.SetErrorCode(0);
                continue;
            }
            if (src.Type() == 'M' || dst.Type() == 'M') {
                Field4memo m(src);
                std::string bytes = src.Type() == 'M' ? m.Bytes() : src.Str();
                code.SetErrorCode(0);
                if (dst.Type() == 'M')
                    Field4memo(dst).Assign(bytes);
                else
                    dst.Assign(bytes);
            } else if (dst.Type() == 'N' || dst.Type() == 'F') {
                dst.AssignDouble(src.Double());
            } else {
                std::string text = src.Str();
                if (src.Type() == 'N' || src.Type() == 'F') text.erase(0, text.find_first_not_of(' '));
                dst.Assign(text);
            }
        }
        if (from.Deleted()) to.Delete();
        if (to.Append() != kSuccess) return false;
    }
    return true;
}

// Creates the new table (through `create`, over any old file), copies the
// records into it and closes both tables: 0, or 2 or 3 as RestructureTable.
template <class Create>
int BuildNewTable(Data4& table, Code4& code, const std::vector<Tag4info>* tags, Create create) {
    static const std::vector<Tag4info> kNoTags;
    Data4 fresh;
    {
        VXCodebaseSettingT<int> replace(code.safety, 0);
        code.SetErrorCode(0);
        if (create(fresh, tags ? *tags : kNoTags) != kSuccess || code.ErrorCode() != 0) {
            code.SetErrorCode(0);
            return 2;
        }
    }
    if (!CopyRecords(table, fresh)) {
        fresh.CloseAndRemove();
        code.SetErrorCode(0);
        return 3;
    }
    fresh.Close();
    table.Close();
    return 0;
}

// A table in memory: the new bytes take the old ones' place, which come
// back when the new table does not open.
int RestructureInMemory(Data4& table, MemoryTable& files, Code4& code, const std::vector<Field4info>& fields,
                        const std::vector<Tag4info>* tags) {
    MemoryTable made;
    if (int rc = BuildNewTable(table, code, tags, [&](Data4& fresh, const std::vector<Tag4info>& t) {
            return fresh.Create(code, made, fields, t);
        }); rc != 0)
        return rc;
    MemoryTable old = std::exchange(files, std::move(made));
    code.SetErrorCode(0);
    if (table.Open(code, files) != kSuccess) {
        files = std::move(old);
        code.SetErrorCode(0);
        table.Open(code, files);
        return 4;
    }
    return 0;
}

}  // namespace

int RestructureTable(Data4& table, Code4& code, const std::vector<Field4info>& fields,
                     const std::vector<Tag4info>* tags) {
    if (MemoryTable* files = table.MemoryFiles()) return RestructureInMemory(table, *files, code, fields, tags);
    const std::filesystem::path oldPath = table.FileName();
    // The new table is built in the scratch folder: the user's folder only
    // ever sees the atomic replacement of its files.
    auto tmp = os::MakeTempFileName(os::ScratchFolder(), "VST", 0);
    if (!tmp) return 2;
    std::filesystem::path newPath = *tmp;
    newPath.replace_extension(oldPath.extension());
    std::error_code ec;
    std::filesystem::remove(*tmp, ec);

    if (int rc = BuildNewTable(table, code, tags, [&](Data4& fresh, const std::vector<Tag4info>& t) {
            return fresh.Create(code, newPath, fields, t);
        }); rc != 0)
        return rc;

    const auto oldFiles = TableFiles(oldPath);
    const auto newFiles = TableFiles(newPath);
    const auto removeScratch = [&] {
        for (const auto& f : newFiles) std::filesystem::remove(f, ec);
    };
    const auto reopenOld = [&] {
        code.SetErrorCode(0);
        table.Open(code, oldPath);
    };
    // The old contents, to put back should the new table not open, and the
    // new ones under the table's names.
    std::vector<std::pair<std::filesystem::path, std::string>> before, after;
    const auto read = [](const std::filesystem::path& from, const std::filesystem::path& as, auto& into) {
        auto bytes = os::ReadWholeFile(from);
        if (bytes) into.emplace_back(as, std::move(*bytes));
        return bytes.has_value();
    };
    bool readAll = true;
    for (const auto& f : oldFiles) readAll = readAll && read(f, f, before);
    for (const auto& f : newFiles) readAll = readAll && read(f, WithNameOf(f, oldPath), after);
    removeScratch();
    if (!readAll) {
        reopenOld();
        return 4;
    }
    // The old table's files the new one has no match for (a memo file when
    // the memo field went) go once the new files are in.
    std::vector<std::filesystem::path> dropped;
    for (const auto& f : oldFiles)
        if (std::none_of(after.begin(), after.end(), [&](const auto& n) { return n.first == f; }))
            dropped.push_back(f);
    const std::filesystem::path journal = TableSaveJournal(oldPath);
    if (!os::SaveFileGroupAtomically(journal, after)) {
        reopenOld();
        return 4;
    }
    int result = 0;
    for (const auto& f : dropped)
        if (!std::filesystem::remove(f, ec)) result = 5;
    code.SetErrorCode(0);
    if (table.Open(code, oldPath) != kSuccess) {
        for (const auto& [f, bytes] : after)
            if (std::none_of(before.begin(), before.end(), [&](const auto& o) { return o.first == f; }))
                std::filesystem::remove(f, ec);
        os::SaveFileGroupAtomically(journal, before);
        reopenOld();
        return 4;
    }
    return result;
}
