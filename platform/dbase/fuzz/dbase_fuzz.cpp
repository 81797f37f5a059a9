// A dBASE table and its memo file of any bytes (the first two bytes give the
// table's length, the rest is the memo file): every record and memo that
// opens reads within the files, a memo written to the first record changes
// that memo and nothing else, and a memo compression keeps every readable
// value.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/dbase.h"
#include "testsupport/fuzzinput.h"  // FUZZ_CHECK

namespace {

// A field's stored text, or for a memo its bytes and read error.
struct Value {
    std::string text;
    int64_t memoError = 0;
    bool operator==(const Value&) const = default;
};

using Table = std::vector<std::vector<Value>>;

Table ReadAll(Data4& data) {
    Table table;
    for (int rc = data.Top(); rc == dbase::kSuccess && !data.Eof(); rc = data.Skip()) {
        FUZZ_CHECK(data.RecNo() == static_cast<int32_t>(table.size()) + 1);
        std::vector<Value>& record = table.emplace_back();
        for (int n = 1; n <= data.NumFields(); ++n) {
            Field4 field(data, n);
            if (field.Type() != 'M') {
                record.push_back({field.Str(), 0});
                continue;
            }
            Field4memo memo(field);
            const int64_t length = memo.Len();
            record.push_back({memo.Bytes(), std::min<int64_t>(length, 0)});
        }
    }
    return table;
}

int FirstMemoField(Data4& data) {
    for (int n = 1; n <= data.NumFields(); ++n)
        if (Field4(data, n).Type() == 'M') return n;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min(size - 2, static_cast<size_t>(data[0] | data[1] << 8));
    const size_t memoSize = size - 2 - split;
    // Held in memory: the engine's one code path over bytes, no files.
    const auto* bytes = reinterpret_cast<const char*>(data);
    dbase::MemoryTable files{std::string(bytes + 2, split), std::string(bytes + 2 + split, memoSize), {}};

    Code4 code;
    code.autoOpen = 0;
    Data4 table;
    if (table.Open(code, files) != dbase::kSuccess) return 0;
    Table expected = ReadAll(table);
    FUZZ_CHECK(static_cast<int32_t>(expected.size()) == table.RecCount());
    for (const auto& record : expected)
        for (const Value& v : record) FUZZ_CHECK(v.text.size() <= std::max(split, memoSize));

    const int memoField = FirstMemoField(table);
    if (expected.empty() || memoField == 0 || !table.HasMemoFile() || !table.Writable()) return 0;
    const std::string written = "fuzz memo\r\n";
    table.Go(1);
    Field4memo(Field4(table, memoField)).Assign(written);
    if (table.Flush() != dbase::kSuccess) return 0;
    expected[0][static_cast<size_t>(memoField - 1)] = {written, 0};
    // A damaged memo may read otherwise once the file has grown (a truncated
    // last entry), but never as the memo written, unless the input itself
    // holds that text (a fuzzer finds it).
    const bool inputHoldsIt =
        std::string_view(reinterpret_cast<const char*>(data), size).find(written) != std::string_view::npos;
    Table after = ReadAll(table);
    FUZZ_CHECK(after.size() == expected.size());
    for (size_t r = 0; r < after.size(); ++r)
        for (size_t f = 0; f < after[r].size(); ++f)
            if (expected[r][f].memoError < 0)
                FUZZ_CHECK(inputHoldsIt || after[r][f].text.find(written) == std::string::npos);
            else
                FUZZ_CHECK(after[r][f] == expected[r][f]);
    expected = after;

    // Compression keeps what reads and empties what does not.
    if (table.MemoCompress() != dbase::kSuccess) return 0;
    for (auto& record : expected)
        for (Value& v : record)
            if (v.memoError < 0) v = {};
    FUZZ_CHECK(ReadAll(table) == expected);
    return 0;
}
