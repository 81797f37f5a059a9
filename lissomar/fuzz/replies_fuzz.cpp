// Whatever a receiver sends: the directory reader and the download engine
// take it without reading out of bounds, and a download keeps its promises:
// a file appears under its name only on success, holds exactly the size the
// header gave, and no temporary file is left behind.

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "lissomar/core/download.h"
#include "lissomar/core/filecommands.h"
#include "platform/os/clock.h"
#include "platform/transport/rfcommtransport.h"
#include "testsupport/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    int fd[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fd) != 0)
        return 0;
    int room = 1 << 20;
    ::setsockopt(fd[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    if (size > 1 && ::send(fd[1], data + 1, size - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(size - 1)) {
        ::close(fd[0]);
        ::close(fd[1]);
        return 0;
    }
    ::shutdown(fd[1], SHUT_WR);  // the receiver has said all it says

    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    transport::RfcommTransport link(fd[0]);
    lissomar::ReceiverLink receiver(link, waits, lissomar::LinkKind::Bluetooth);
    if (data[0] == 0) {
        for (const auto& e : lissomar::ListDirectory(receiver))
            (void)lissomar::DateText(e), (void)lissomar::EntryName(e);
    } else {
        const std::filesystem::path folder = fuzzinput::Folder() / "download";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        lissomar::DownloadEngine engine;
        const bool ok = engine.Run(receiver, folder.string(), "F.GPS");
        const lissomar::DownloadState s = engine.Snapshot();
        FUZZ_CHECK(s.state == lissomar::kFinished);
        FUZZ_CHECK(ok == (s.error == lissomar::kNoError));
        std::error_code ec;
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            (void)e;
            ++files;
        }
        FUZZ_CHECK(files == (ok ? 1u : 0u));
        if (ok)
            FUZZ_CHECK(std::filesystem::file_size(folder / "F.GPS") == s.written);
    }
    ::close(fd[0]);
    ::close(fd[1]);
    return 0;
}
