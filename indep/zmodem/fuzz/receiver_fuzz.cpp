// The ZMODEM receiver fed a peer's bytes of any kind: it ends, every file it
// stores lies in its folder, and no file holds more bytes than the peer sent.

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "indep/zmodem/receiver.h"
#include "testsupport/fuzzinput.h"

namespace {

namespace fs = std::filesystem;

// The input as the line's bytes; at its end every read times out at once.
class InputChannel final : public zmodem::Channel {
public:
    InputChannel(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    zmodem::IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds) override {
        *got = std::min(max, size_ - at_);
        std::copy(data_ + at_, data_ + at_ + *got, buffer);
        at_ += *got;
        return zmodem::IoStatus::Ok;
    }
    zmodem::IoStatus Write(const uint8_t*, size_t) override { return zmodem::IoStatus::Ok; }
    zmodem::IoStatus Drain() override { return zmodem::IoStatus::Ok; }
    void PurgeInput() override {}
    uint32_t Baud() const override { return 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = fuzzinput::Folder() / "received";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);

    InputChannel channel(data, size);
    zmodem::ZmodemSession session(channel);
    session.retries = 3;
    std::vector<fs::path> received;
    zmodem::ZmodemReceive(session, folder, &received);

    const fs::path root = fs::canonical(folder);
    for (const fs::path& p : received) {
        FUZZ_CHECK(fs::weakly_canonical(p).parent_path() == root);
        FUZZ_CHECK(!fs::exists(p) || fs::file_size(p) <= size);
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        FUZZ_CHECK(entry.path().parent_path() == folder);
    return 0;
}
