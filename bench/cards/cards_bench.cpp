// Memory-card images beside mtools' mcopy on the same image: putting and
// getting one file of 1.5 MB and 200 small files on a 4096 K card. Each
// of our runs is the whole operation in process (open the image, copy,
// write the image back); each mtools run is one mcopy process. Compare the
// times of a pair: ours / mcopy is the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/imagefile.h"
#include "nerabell/objects/cancelflag.h"

namespace {

namespace fs = std::filesystem;

// Times card uploads and downloads in pairs, one through DOSCardManager and one through mcopy. The
// first call of Data() builds template images: an empty card, one with the small files and one
// with the large file. Each pass then copies a template to the working image while the clock is
// paused, and times only the transfer. All benchmarks share that one working image and one output
// folder, so they must run one after another.
constexpr int32_t kCardK = 4096;
constexpr size_t kBigSize = 1536 * 1024;
constexpr int kSmallFiles = 200;
constexpr size_t kSmallSize = 600;

// The fixed seed repeats the same bytes on each run. The large file uses seed 1 and the small ones
// 2 to 201, so no two files share a seed.
std::string Random(size_t n, unsigned seed) {
    std::mt19937 r(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(r());
    return s;
}

bool Run(const std::string& command) {
    // The variables apply to this one command. MTOOLSRC points away from the user's own mtools
    // settings, and the skipped check lets mtools accept unusual layouts. Output is dropped, so
    // the exit status is the only sign of failure. The shell's start is part of each timed mcopy
    // run.
    return std::system(("MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// mformat's boot block, so mtools finds the card's layout.
std::string BootBlock(const fs::path& folder) {
    const fs::path image = folder / "boot.img";
    // The temporary stream closes at the end of the statement, so all 4194304 bytes are in the
    // file before mformat opens it.
    std::ofstream(image, std::ios::binary) << std::string(kCardK * 1024, '\0');
    // -S 1 means sectors of 256 bytes, and -T counts sectors: 4096 * 4 = 16384, and 16384 * 256
    // gives the 4096 K of the card. Both must change together with kCardK or the sector size.
    Run("mformat -i '" + image.string() + "' -S 1 -c 1 -R 1 -d 1 -r 32 -L 128 -h 1 -s 256 -T " +
        std::to_string(kCardK * 4) + " -m 0xf8 ::");
    std::ifstream in(image, std::ios::binary);
    std::string boot(256, '\0');
    in.read(boot.data(), 256);
    return boot;
}

struct Folders {
    fs::path base, empty, full, withBig, big, out;
    std::vector<nerabell::LocalFileRecord> smallRecords;
    Folders() {
        base = fs::temp_directory_path() / std::string("cards-bench-").append(std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left; the plain copy_file calls
        // below throw when their target exists.
        fs::remove_all(base);
        fs::create_directories(base / "small");
        out = base / "out";
        big = base / "BIG.CRD";
        std::ofstream(big, std::ios::binary) << Random(kBigSize, 1);
        // An empty card, formatted by us, that mtools can read too.
        empty = base / "empty.img";
        {
            // The inner scope destroys the manager before the boot block is written into the same
            // file below.
            doscard::DOSCardManager manager(doscard::ImageFile::Create(empty.string(), kCardK), nullptr);
            manager.Format();
        }
        const std::string boot = BootBlock(base);
        // Opening with in and out together keeps the rest of the image; out alone would truncate
        // it to 256 bytes. This has to come before the copies below, which take the boot block
        // over from here.
        std::fstream(empty, std::ios::binary | std::ios::in | std::ios::out).write(boot.data(), 256);
        // The same card holding the small files.
        full = base / "full.img";
        fs::copy_file(empty, full);
        // Sized once before the loop, because the records point at each other: growing the vector
        // later would move them and leave the next pointers dangling. Record 0 leads to 1 and so
        // on, and record 199 ends the chain with null.
        smallRecords.resize(kSmallFiles);
        for (int i = 0; i < kSmallFiles; ++i) {
            const fs::path file = base / "small" / std::string("S").append(std::to_string(i)).append(".CRD");
            std::ofstream(file, std::ios::binary) << Random(kSmallSize, static_cast<unsigned>(i + 2));
            nerabell::SetEntryText(smallRecords[i].path, file.c_str());
            smallRecords[i].next = i + 1 < kSmallFiles ? &smallRecords[i + 1] : nullptr;
        }
        doscard::DOSCardManager(doscard::ImageFile::Open(full.string()), nullptr).CopyFiles(smallRecords.data());
        // The same card holding the large file.
        withBig = base / "big.img";
        fs::copy_file(empty, withBig);
        doscard::DOSCardManager(doscard::ImageFile::Open(withBig.string()), nullptr).SendFile(big.c_str());
    }
    ~Folders() { fs::remove_all(base); }
    // A fresh copy of `image` to work on, and an empty output folder.
    fs::path Fresh(const fs::path& image) {
        // The path is the same on each pass, so the copy must overwrite the last pass's image.
        // Disk work here would distort the times, hence the callers pause the clock around it.
        const fs::path work = base / "work.img";
        fs::copy_file(image, work, fs::copy_options::overwrite_existing);
        fs::remove_all(out);
        fs::create_directories(out);
        return work;
    }
};

// Built on first use and removed by the destructor at program exit. The first call falls in a
// paused section or ahead of the loop, so the setup is not timed.
Folders& Data() {
    static Folders f;
    return f;
}

void PutOne_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = Data().Fresh(Data().empty);
        state.ResumeTiming();
        // Declared in the loop body, so the manager's destruction counts in the time and is over
        // before the next pass replaces the image.
        doscard::DOSCardManager manager(doscard::ImageFile::Open(work.string()), nullptr);
        if (manager.SendFile(Data().big.c_str()) != 1)
            state.SkipWithError("upload failed");
    }
}

void PutOne_Mcopy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = Data().Fresh(Data().empty);
        state.ResumeTiming();
        if (!Run("mcopy -i '" + work.string() + "' '" + Data().big.string() + "' ::/BIG.CRD"))
            state.SkipWithError("mcopy failed");
    }
}

void PutMany_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = Data().Fresh(Data().empty);
        state.ResumeTiming();
        doscard::DOSCardManager manager(doscard::ImageFile::Open(work.string()), nullptr);
        if (!manager.CopyFiles(Data().smallRecords.data()))
            state.SkipWithError("upload failed");
    }
}

void PutMany_Mcopy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = Data().Fresh(Data().empty);
        state.ResumeTiming();
        // The pattern stands outside the quotes so that the shell expands it to the 200 local
        // files.
        if (!Run("mcopy -i '" + work.string() + "' '" + (Data().base / "small").string() + "'/*.CRD ::/"))
            state.SkipWithError("mcopy failed");
    }
}

// Every file of `image` into the output folder; `files` is how many it holds.
void GetAll_Ours(benchmark::State& state, const fs::path& image, int files) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = Data().Fresh(image);
        state.ResumeTiming();
        doscard::DOSCardManager manager(doscard::ImageFile::Open(work.string()), nullptr);
        nerabell::DeviceFileEntry* list = nullptr;
        manager.ListDirectory(&list);
        // Sums the results of CopyToPC; the total must equal files, 1 for the large card and 200
        // for the small files.
        int copied = 0;
        for (auto* e = list; e; e = e->next) {
            nerabell::SetEntryText(e->localPath, (Data().out / e->name).c_str());
            copied += manager.CopyToPC(e);
        }
        // Freed before the check, so a failed download releases the list too.
        nerabell::FreeDeviceFileList(list);
        if (copied != files)
            state.SkipWithError("download failed");
    }
}

void GetAll_Mcopy(benchmark::State& state, const fs::path& image) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path work = Data().Fresh(image);
        state.ResumeTiming();
        // Here the pattern is quoted, so mcopy and not the shell matches it, against the names on
        // the card. -n keeps mcopy from asking before it overwrites a file.
        if (!Run("mcopy -n -i '" + work.string() + "' '::/*.CRD' '" + Data().out.string() + "'"))
            state.SkipWithError("mcopy failed");
    }
}

void GetOne_Ours(benchmark::State& state) { GetAll_Ours(state, Data().withBig, 1); }
void GetOne_Mcopy(benchmark::State& state) { GetAll_Mcopy(state, Data().withBig); }
void GetMany_Ours(benchmark::State& state) { GetAll_Ours(state, Data().full, kSmallFiles); }
void GetMany_Mcopy(benchmark::State& state) { GetAll_Mcopy(state, Data().full); }

}  // namespace

// Wall time is needed for a fair pair: mcopy works in a child process, whose CPU time would not
// show up in this one's.
BENCHMARK(PutOne_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PutOne_Mcopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PutMany_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PutMany_Mcopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetOne_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetOne_Mcopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetMany_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetMany_Mcopy)->Unit(benchmark::kMillisecond)->UseRealTime();
