#include "indep/zmodem/receiver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "indep/zmodem/filename.h"
#include "indep/zmodem/filesink.h"

namespace zmodem {

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kOverAndOutWait{2000};
// A sender that was invited while it waited for the answer to its file
// offer offers again only once the line has been quiet for 5 s: invitations
// closer together than that would keep it waiting for ever.
constexpr std::chrono::milliseconds kInvitationGap{7000};
// A peer that keeps talking after ZFIN is not read for ever.
constexpr int kOverAndOutBytes = 4096;

class Receiver {
public:
    Receiver(ZmodemSession& s, fs::path folder, std::vector<fs::path>* received, const ZmodemPlacer& place)
        : s_(s), folder_(std::move(folder)), received_(received), place_(place) {}

    int Run();

private:
    int Loop();
    int AfterZfin();
    int Command();
    int ReceiveFile(const std::vector<uint8_t>& info);
    int ReceiveData();
    bool CountRepositioning();
    int Reposition(bool flush);
    enum class Open { Ok, Skip, NoMemory };
    Open OpenFile(const std::vector<uint8_t>& info);
    void SyncReceived();

    int Rinit() { return s_.SendHexHeader(ZRINIT, s_.zrinitFlags); }

    ZmodemSession& s_;
    fs::path folder_;
    std::vector<fs::path>* received_;
    const ZmodemPlacer& place_;
    std::unique_ptr<ZmodemFile> file_;
    // The folders the batch's files were committed to.
    std::set<fs::path> written_;
    std::vector<uint8_t> packet_;
    uint32_t countedAt_ = 0;
    int repositionings_ = 0;
};

int Receiver::Run() {
    s_.Status().direction = 0;
    int r = Loop();
    if (r == kEndOfBatch)
        r = kDone;
    if (r == kCancelled) {
        s_.SendAbort();
        s_.FlushInput(2);
        r = kFatal;
    }
    s_.Drain();  // nothing held back when the session ends
    file_.reset();
    SyncReceived();
    s_.Progress(r == kDone ? kStateFinished : s_.cancelled ? kStateCancelled : kStateFailed);
    return r == kDone ? 0 : 1;
}

// The batch's files reach the disk together: one sync of each file system
// written to, not one per file (their names already point at whole files).
void Receiver::SyncReceived() {
    for (const fs::path& folder : written_) {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::syncfs(fd);
        ::close(fd);
    }
    written_.clear();
}

int Receiver::Loop() {
    int r = Rinit();
    if (r != kDone)
        return r;
    s_.Progress(kStateNegotiating);
    int failures = 0;
    for (;;) {
        r = s_.ReadHeaderMs(std::max(s_.Scaled(s_.timeoutSeconds), kInvitationGap));
        if (r == kBadData || r == kTimeout) {
            if (++failures >= s_.invitations)
                return kCancelled;
            // A damaged header is refused: a sender says it again at once
            // (sz offers a file again, or repeats its end, on anything but
            // an invitation, which would make it wait for 5 s of quiet
            // first). Silence is answered with an invitation.
            if ((r = r == kBadData ? s_.SendHexHeader(ZNAK, 0) : Rinit()) != kDone)
                return r;
            continue;
        }
        if (r != kDone)
            return r;
        failures = 0;
        switch (s_.lastType) {
        case ZRQINIT:
        case ZEOF:
            r = Rinit();
            break;
        case ZRINIT:
            r = s_.FlushInput(2);
            break;
        case ZSINIT:
            s_.peerZsinitFlags = s_.lastValue;
            if (Zf0(s_.lastValue) & TESCCTL) {
                s_.EscapeAllControls();
                s_.zrinitFlags |= FlagsValue(ESCCTL);
            }
            r = s_.SendHexHeader(ZACK, 0);
            break;
        case ZFILE: {
            s_.zfileFlags = s_.lastValue;
            std::vector<uint8_t> info;
            uint8_t end = 0;
            if (s_.ReadSubpacket(info, &end) != kDone) {
                // Refused, the offer comes again at once; an invitation
                // would make sz wait for a quiet line first.
                r = s_.SendHexHeader(ZNAK, 0);
                break;
            }
            r = ReceiveFile(info);
            break;
        }
        case ZFIN:
            return AfterZfin();
        case ZCAN:
            return kFatal;
        case ZFREECNT:
            r = s_.SendHexHeader(ZACK, 0);
            break;
        case ZCOMMAND:
            r = Command();
            if (r != kDone)
                return r;
            return kEndOfBatch;
        default:
            // Whatever else a sender says between files (a refusal of a
            // damaged answer, an end again), it is waiting for an invitation:
            // a refusal would only be refused back.
            r = Rinit();
            break;
        }
        if (r != kDone)
            return r;
    }
}

// After the sender's ZFIN: answers it and takes the sender's "OO" within
// one short deadline. The batch has ended whatever comes instead: silence,
// line noise or a receiver's own output (NMEA sentences, whose '*' once
// led into a header search that failed a completed transfer).
int Receiver::AfterZfin() {
    int r = s_.SendHexHeader(ZFIN, 0);
    if (r != kDone)
        return r;
    os::Clock& clock = s_.Line().Clock();
    const auto until = clock.Monotonic() + std::min(kOverAndOutWait, s_.Scaled(s_.timeoutSeconds));
    int overs = 0;
    for (int bytes = 0; bytes < kOverAndOutBytes; ++bytes) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock.Monotonic());
        if (left.count() <= 0)
            return kEndOfBatch;
        int c = s_.ReadByte(left);
        if (c == -kTimeout)
            return kEndOfBatch;
        if (c == -kBadData)
            continue;
        if (c < 0)
            return -c;
        overs = c == 'O' ? overs + 1 : 0;
        if (overs == 2)
            return kEndOfBatch;
    }
    return kEndOfBatch;
}

// A command is never run: it is answered as failed (or done, when the
// sender wants only an acknowledgement) and the session ends at ZFIN.
int Receiver::Command() {
    uint32_t flags = s_.lastValue;
    std::vector<uint8_t> text;
    uint8_t end = 0;
    int r = s_.ReadSubpacket(text, &end);
    if (r == kBadData || r == kTimeout)
        return s_.SendHexHeader(ZNAK, 0) == kDone ? kDone : kFatal;
    if (r != kDone)
        return r;
    s_.FlushInput(0);
    uint32_t status = (Zf0(flags) & ZCACK1) ? 0 : 1;
    for (int tries = 0; tries <= s_.retries; ++tries) {
        if ((r = s_.SendHexHeader(ZCOMPL, status)) != kDone)
            return r;
        r = s_.ReadHeader(s_.timeoutSeconds);
        if (r == kDone && s_.lastType == ZFIN)
            return AfterZfin();
        if (r != kDone && r != kBadData && r != kTimeout)
            return r;
    }
    return kCancelled;
}

Receiver::Open Receiver::OpenFile(const std::vector<uint8_t>& info) {
    // Only within the received bytes, NUL or not.
    const char* p = reinterpret_cast<const char*>(info.data());
    size_t n = info.size();
    size_t nameEnd = std::find(info.begin(), info.end(), uint8_t{0}) - info.begin();
    std::string sent(p, nameEnd);
    if (sent.empty())
        sent = "zmodem.000";
    s_.expectedLength = -1;
    if (nameEnd < n) {
        std::string fields(p + nameEnd + 1, n - nameEnd - 1);
        fields = fields.substr(0, fields.find('\0'));
        if (!fields.empty() && fields[0] >= '0' && fields[0] <= '9') {
            int64_t length = 0;
            for (char c : fields) {
                if (c < '0' || c > '9' || length > (int64_t{1} << 40))
                    break;
                length = length * 10 + (c - '0');
            }
            s_.expectedLength = length;
        }
    }
    std::string name = ZmodemMakeFileName(sent);
    if (place_) {
        ZmodemTarget target = place_(name);
        file_ = ZmodemFile::Create(target.folder, target.name, ZmodemFile::Mode::Replace);
        if (!file_)
            return Open::Skip;
        s_.currentName = target.name;
        return Open::Ok;
    }
    // The sanitised name, never the name as sent, which could point anywhere.
    if ((Zf1(s_.zfileFlags) & ZMSKNOLOC) && !fs::exists(folder_ / name))
        return Open::Skip;
    ZmodemFile::Mode mode = ZmodemFile::Mode::Unique;
    switch (Zf1(s_.zfileFlags) & 0x7F) {
    case 3: mode = ZmodemFile::Mode::Append; break;
    case 4: mode = ZmodemFile::Mode::Replace; break;
    default: {
        auto unique = ZmodemMakeUniqueName(folder_, name);
        if (!unique)
            return Open::Skip;
        name = *unique;
    }
    }
    file_ = ZmodemFile::Create(folder_, name, mode);
    if (!file_)
        return Open::Skip;
    s_.currentName = name;
    return Open::Ok;
}

bool Receiver::CountRepositioning() {
    if (s_.filePosition == countedAt_) {
        ++repositionings_;
    } else {
        repositionings_ = 1;
        countedAt_ = s_.filePosition;
    }
    return repositionings_ > 2 * s_.retries;
}

// Asks the sender to go on from what has been accepted; kCancelled when
// that has been asked too often without progress.
int Receiver::Reposition(bool flush) {
    if (flush)
        s_.FlushInput(0);
    int r = s_.SendHexHeader(ZRPOS, s_.filePosition);
    if (r != kDone)
        return r;
    return CountRepositioning() ? kCancelled : kDone;
}

int Receiver::ReceiveFile(const std::vector<uint8_t>& info) {
    s_.dataPosition = s_.filePosition = 0;
    repositionings_ = 0;
    Open opened = OpenFile(info);
    if (opened == Open::Skip) {
        s_.Progress(kStateFileSkipped);
        return s_.SendHexHeader(ZSKIP, 0);
    }
    if (opened == Open::NoMemory)
        return s_.SendHexHeader(ZFERR, 0);
    int r = s_.SendHexHeader(ZRPOS, 0);
    if (r != kDone)
        return r;
    s_.Progress(kStateFileBegins);
    int silent = 0;
    s_.TakeActivity();
    const std::chrono::milliseconds full = s_.Scaled(s_.timeoutSeconds);
    for (;;) {
        // What we said (a position, an acknowledgement) may not have arrived:
        // asked again once the line has been quiet for as long as an answer
        // takes.
        const std::chrono::milliseconds wait = s_.AnswerWait(full);
        r = s_.ReadHeaderMs(wait);
        if (r == kTimeout) {
            // A peer that has stopped altogether is given up in bounded time;
            // only a whole time-out of silence counts.
            silent = s_.TakeActivity() ? 0 : silent + (wait >= full ? 1 : 0);
            if (silent >= s_.silentTimeoutLimit)
                return kCancelled;
        }
        if (r == kBadData || r == kTimeout) {
            if ((r = Reposition(true)) != kDone)
                return r;
            continue;
        }
        if (r != kDone)
            return r;
        silent = 0;
        switch (s_.lastType) {
        case ZFILE: {
            std::vector<uint8_t> again;
            uint8_t end = 0;
            s_.ReadSubpacket(again, &end);
            r = s_.SendHexHeader(ZRPOS, s_.filePosition);
            break;
        }
        case ZDATA:
            if (s_.lastValue != s_.filePosition) {
                // Data beyond what we hold would leave a gap in the file;
                // data we hold already would be answered twice, and sz,
                // which takes the first answer, waits silent after the
                // second: either way the sender hears where we are.
                r = Reposition(true);
                break;
            }
            s_.dataPosition = s_.lastValue;
            r = ReceiveData();
            if (r == kBadData || r == kTimeout)
                r = Reposition(true);
            break;
        case ZEOF:
            if (s_.lastValue != s_.filePosition) {
                r = Reposition(false);
                break;
            }
            s_.Progress(kStateFileCompleted);
            if (!file_->Commit())
                return kCancelled;
            if (received_)
                received_->push_back(file_->FinalPath());
            written_.insert(file_->FinalPath().parent_path());
            file_.reset();
            return Rinit();
        default:
            r = Reposition(true);
            break;
        }
        if (r != kDone)
            return r;
    }
}

int Receiver::ReceiveData() {
    for (;;) {
        uint8_t end = 0;
        int r = s_.ReadSubpacket(packet_, &end);
        if (r != kDone)
            return r;
        uint32_t n = static_cast<uint32_t>(packet_.size());
        bool wantsAck = end == ZCRCQ || end == ZCRCW;
        if (s_.dataPosition + n > s_.filePosition) {
            uint32_t skip = s_.filePosition - s_.dataPosition;
            s_.filePosition = s_.dataPosition + n;
            if (wantsAck && (r = s_.SendHexHeader(ZACK, s_.filePosition)) != kDone)
                return r;
            if (!file_->Write(packet_.data() + skip, n - skip))
                return kCancelled;
        } else if (wantsAck && (r = s_.SendHexHeader(ZACK, s_.filePosition)) != kDone) {
            return r;  // a repeat: not stored, but the sender still waits for its answer
        }
        s_.dataPosition += n;
        if (s_.onSubpacket)
            s_.onSubpacket(end, s_.filePosition);
        s_.Progress(kStateReceiving);
        if (end == ZCRCE || end == ZCRCW)
            return kDone;
    }
}

}  // namespace

int ZmodemReceive(ZmodemSession& session, const std::filesystem::path& folder,
                  std::vector<std::filesystem::path>* received, const ZmodemPlacer& place) {
    return Receiver(session, folder, received, place).Run();
}

}  // namespace zmodem
