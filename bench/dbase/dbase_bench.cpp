// A 5,000-site table: open (with the index check), seek every name, walk it
// in name order reading each record and its obstruction memo.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/dbase/dbase.h"

namespace {

// Times a table with a unique name index and a memo field. Table() writes it once, on first use,
// and returns its path to the three benchmarks, which only read it. The open benchmark makes new
// objects on each pass, while the other two open the table and select the tag before the clock
// starts.
constexpr int kSites = 5000;

// The number is not padded, so name order differs from record order: SITE10 comes before SITE2.
std::string SiteName(int i) { return "SITE" + std::to_string(i); }

const std::filesystem::path& Table() {
    static const std::filesystem::path path = [] {
        auto dir = std::filesystem::temp_directory_path() / "orbelle-dbase-bench";
        std::filesystem::create_directories(dir);
        auto p = dir / "SITES.DBF";
        // Declared before d so that it is destroyed after it; both are gone when the lambda
        // returns, before a benchmark opens the file.
        Code4 code;
        code.safety = 0;
        Data4 d;
        std::vector<Field4info> fields = {{"NAME", 'C', 64, 0},  {"LAT", 'N', 15, 10}, {"LON", 'N', 15, 10},
                                          {"HGT", 'N', 15, 7},   {"OBSTR", 'M', 10, 0}, {"SELECTED", 'L', 1, 0}};
        // The key is the upper-case name. SiteName already yields capitals, so a seek can pass its
        // result unchanged, and the names are distinct as a unique tag needs.
        d.Create(code, p, fields, {{"NAME_TAG", "UPPER(NAME)", "", dbase::kUnique}});
        // About 500 bytes of obstruction text per site.
        const std::string memo(500, 'o');
        for (int i = 0; i < kSites; ++i) {
            d.AppendStart();
            Field4(d, "NAME").Assign(SiteName(i));
            Field4(d, "LAT").AssignDouble(i * 0.01);
            Field4(d, "LON").AssignDouble(-i * 0.01);
            Field4(d, "HGT").AssignDouble(100);
            Field4memo(d, "OBSTR").Assign(memo);
            Field4(d, "SELECTED").Assign("F");
            d.Append();
        }
        return p;
    }();
    return path;
}

void BM_OpenTable(benchmark::State& state) {
    const auto& path = Table();
    for (auto _ : state) {
        Code4 code;
        Data4 d;
        if (d.Open(code, path) != 0 || !d.HasIndex()) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(d.RecCount());
    }
}
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond);

void BM_SeekEveryName(benchmark::State& state) {
    Code4 code;
    Data4 d;
    d.Open(code, Table());
    d.Select("NAME_TAG");
    for (auto _ : state)
        for (int i = 0; i < kSites; ++i)
            if (d.Seek(SiteName(i)) != 0) state.SkipWithError("seek failed");
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_SeekEveryName)->Unit(benchmark::kMillisecond);

void BM_IterateInNameOrderWithMemos(benchmark::State& state) {
    Code4 code;
    Data4 d;
    d.Open(code, Table());
    d.Select("NAME_TAG");
    for (auto _ : state) {
        double sum = 0;
        size_t memo = 0;
        for (int rc = d.Top(); rc == 0 && !d.Eof(); rc = d.Skip()) {
            sum += Field4(d, "LAT").Double();
            memo += Field4memo(d, "OBSTR").Bytes().size();
        }
        benchmark::DoNotOptimize(sum);
        // 5000 memos of 500 bytes make 2500000; a skipped record or a shortened memo changes the
        // total.
        if (memo != kSites * 500u) state.SkipWithError("walk incomplete");
    }
    state.SetItemsProcessed(state.iterations() * kSites);
}
BENCHMARK(BM_IterateInNameOrderWithMemos)->Unit(benchmark::kMillisecond);

}  // namespace
