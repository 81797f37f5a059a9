// Configuration transfer: one log group sent as group commands, or read
// back from the receiver's group records into the log-group store.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/session/groupwire.h"
#include "win/apps/dunmoth/quintabe/session/receiversession.h"
#include "win/apps/dunmoth/quintabe/session/sessiontexts.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"
#include "win/comm/portdrv/portdrv.h"

namespace {
constexpr int kNameLimit = 9;  // a receiver group name
}  // namespace

// Uses the store that was set, or else makes one on first use and keeps it for later calls.
VQuintabeGroupHelper& ReceiverSession::Store() {
    if (!store_) {
        ownStore_ = std::make_unique<VQuintabeGroupHelper>();
        store_ = ownStore_.get();
    }
    return *store_;
}

void ReceiverSession::ClearNamesSent() {
    // NameToSend searches the whole array, not just the counted part, so the old names must go as
    // well as the count.
    namesSent_.fill(std::string());
    namesSentCount_ = 0;
}

// Picks the name for block a and puts it in the next free slot, but leaves the count alone.
// NoteNameSent advances it once the commands have gone through, so a failed configuration uses up
// no slot.
bool ReceiverSession::NameToSend(int a, std::string* sent) {
    if (namesSentCount_ >= kNamesSentSize)
        return false;  // the receiver table holds ten: refuse the eleventh
    const std::string name(FieldText(blocks_[a].name));
    // With three names sent, a second BASE goes out as 3BASE, and a second NORTHGATE as 3NORTHGAT,
    // losing its last letter.
    const bool taken = std::find(namesSent_.begin(), namesSent_.end(), name) != namesSent_.end();
    // The count digit takes one of the nine places a receiver name has.
    *sent = taken ? std::to_string(namesSentCount_) + name.substr(0, kNameLimit - 1) : name.substr(0, kNameLimit);
    namesSent_[static_cast<size_t>(namesSentCount_)] = *sent;
    return true;
}

void ReceiverSession::NoteNameSent(int a, const std::string& sent) {
    nameAsSent_[static_cast<size_t>(a)] = sent;
    ++namesSentCount_;
}

bool ReceiverSession::Command(const std::string& command, int replies, unsigned size) {
    if (!Send(command, 1000))
        return false;
    std::string reply;
    // The reply lines are joined before the test, so a failure told in any of them counts.
    for (int i = 0; i < replies; ++i)
        reply += ReadLine(size, 5000) + "\n";
    return !wire::IsFailureReply(reply);
}

bool ReceiverSession::WriteConfiguration(int a) {
    // Leftover input would otherwise be read as the reply to the first command.
    PortDrainInput(port_.get());
    std::string n;
    if (!NameToSend(a, &n)) {
        Status(SessionText(kTextTooManyConfigurations));
        return false;
    }
    const bool is = IsDialect();
    std::vector<std::string> commands;
    // The whole list is built before anything is sent, so a block that cannot be turned into
    // commands leaves the receiver untouched.
    if (!wire::ConfigurationCommands(blocks_[static_cast<size_t>(a)], n, is, &commands))
        return false;
    // Each command must be answered before the next goes out, with two lines in the IS dialect and
    // one in the plain one. The first failure ends the transfer.
    for (const std::string& c : commands)
        if (!Command(c, is ? 2 : 1, 100))
            return false;
    NoteNameSent(a, n);
    return true;
}

void ReceiverSession::FillBlockFromStore(int a, const std::string& name) {
    ScheduleInformationBlock& b = blocks_[a];
    // Starts from an empty block, so nothing of an earlier session remains; times and weekdays
    // keep their defaults.
    b = ScheduleInformationBlock{};
    SetFieldText(b.name, name);
    VQuintabeGroupHelper& store = Store();
    b.site = store.ReadSiteInfo(name.c_str());
    b.position = store.ReadPositionInfo(name.c_str());
    b.logs = store.ReadLogs(name.c_str());
}

void ReceiverSession::UploadConfiguration(const std::string& name) {
    if (!connected_ || busy_)
        return;
    // Keeps a second transfer from starting while this one waits for the user or the port. Every
    // way out below must clear it.
    busy_ = true;
    PortDrainInput(port_.get());
    const bool is = IsDialect();
    if (!(is ? AskReplaceOnReceiverIS(name) : AskReplaceOnReceiverPlain(name))) {
        busy_ = false;
        return;
    }
    Status(SessionText(1609, name));
    // With no names noted, the configuration goes out under its own name, without a digit in
    // front.
    ClearNamesSent();
    FillBlockFromStore(0, name);
    Status(WriteConfiguration(0) ? SessionText(1610, name) : SessionText(1611, name));
    busy_ = false;
}

// The plain group records up to "GRP_NUL": whether `name` is among them and
// may be replaced (deleted on the receiver), or is not there at all.
bool ReceiverSession::AskReplaceOnReceiverPlain(const std::string& name) {
    if (!Send("pdc log groupa", 1000))
        return false;
    ReadLine(300, 5000);
    // Reads records up to the closing one; false on a line without a comma.
    auto readToEnd = [&] {
        // The limit ends the loop even if the closing record never comes.
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            std::string line = ReadLine(300, 3000);
            if (line.find(',') == std::string::npos) {
                Status(SessionText(1577));
                return false;
            }
            if (wire::EqualNoCase(wire::Field(line, 1), "GRP_NUL"))
                return true;
        }
        return false;
    };
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(300, 3000);
        if (line.find(',') == std::string::npos) {
            Status(SessionText(1577));
            return false;
        }
        std::string recordName = wire::Field(line, 1);
        // The list ended without the name, so there is nothing to delete and the upload may go on.
        if (wire::EqualNoCase(recordName, "GRP_NUL"))
            return true;
        if (!wire::EqualNoCase(recordName, name))
            continue;
        const bool replace = sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel,
                                           SinkIcon::Question) == SinkAnswer::Yes;
        // The rest of the list is read whatever the answer, which is why readToEnd stands first.
        // Unread records would be taken for the reply to the next command.
        if (!readToEnd() || !replace)
            return false;
        Send("group del " + name, 500);
        ReadLine(300, 5000);
        // An empty second line means the group was deleted; any text there brings the warning and
        // stops the upload.
        if (ReadLine(300, 1000).empty())
            return true;
        sink_.Message(SessionText(1559), SessionText(1602), SinkButtons::Ok, SinkIcon::Warning);
        return false;
    }
    return false;
}

bool ReceiverSession::AskReplaceOnReceiverIS(const std::string& name) {
    if (!Send("log groupdefa", 1000))
        return false;
    ReadLine(1000, 5000);
    ReadLine(1000, 5000);
    // This list is not read up to a closing record but until ReadLine reports that no line came.
    auto readToSilence = [&] {
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            bool ok = false;
            ReadLine(1000, 3000, &ok);
            if (!ok)
                return;
        }
    };
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(1000, 3000);
        if (line.find(';') == std::string::npos) {
            // Not on the receiver: create it.
            return Command("group add " + name, 2, 100);
        }
        if (!wire::EqualNoCase(wire::QuotedAfterSemicolon(line), name))
            continue;
        const bool replace = sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel,
                                           SinkIcon::Question) == SinkAnswer::Yes;
        // Done before the answer is acted on, so that the replies to the delete command are not
        // mixed with the remaining list.
        readToSilence();
        if (!replace)
            return false;
        Send("group del " + name, 500);
        ReadLine(300, 5000);
        // Unlike in the plain dialect, the second line may hold text; only one beginning with
        // "<ERROR" counts as a refusal.
        if (!wire::StartsWithNoCase(ReadLine(300, 1000), "<ERROR"))
            return true;
        sink_.Message(SessionText(1559), SessionText(1602), SinkButtons::Ok, SinkIcon::Warning);
        return false;
    }
    return false;
}

void ReceiverSession::DownloadConfiguration(const std::string& name) {
    if (!connected_ || busy_)
        return;
    busy_ = true;
    VQuintabeGroupHelper& store = Store();
    std::string listed;
    // Goes through the store's numbered keys from 1 until one has no name. The user is asked only
    // if the group is already there.
    for (int n = 1; store.GetGroupNameByKey(listed, store.GroupKey(n).c_str()); ++n) {
        if (!wire::EqualNoCase(listed, name))
            continue;
        if (sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel, SinkIcon::Question) !=
            SinkAnswer::Yes) {
            busy_ = false;
            return;
        }
        break;  // replaced only once the receiver's record has been read
    }
    Status(SessionText(1607, name));
    blocks_[0] = ScheduleInformationBlock{};
    // ReadConfiguration finds the group by this field. A name over nine characters is cut here,
    // and the cut name is the one looked for.
    SetFieldText(blocks_[0].name, name);
    // ReadConfiguration refuses to run while busy_ is set and sets it itself, so it must be
    // cleared first.
    busy_ = false;
    if (!ReadConfiguration(0)) {
        Status(SessionText(1572, name));
        return;
    }
    sink_.ConfigurationReceived(name);
    Status(SessionText(1608, name));
}

bool ReceiverSession::ReadConfiguration(int a) {
    if (!connected_ || busy_)
        return false;
    busy_ = true;
    PortDrainInput(port_.get());
    const bool is = IsDialect();
    bool ok = is ? ReadConfigurationIS(a) : ReadConfigurationPlain(a);
    // The store is touched only after the record has been read and parsed, so a failed download
    // leaves the stored group as it was.
    if (ok)
        ok = SaveBlockToStore(a);
    busy_ = false;
    return ok;
}

bool ReceiverSession::ReadConfigurationPlain(int a) {
    ScheduleInformationBlock& block = blocks_[a];
    const std::string name(FieldText(block.name));
    if (!Send("pdc log groupa", 1000))
        return false;
    ReadLine(300, 5000);
    std::string found;
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(300, 3000);
        size_t comma = line.find(',');
        if (comma == std::string::npos) {
            Status(SessionText(1577));
            return false;
        }
        std::string recordName = wire::Field(line, 1);
        // An empty `found` means still searching. Once the record is found, the loop only reads on
        // to the closing one, so that no records are left in the input.
        if (found.empty()) {
            if (wire::EqualNoCase(recordName, "GRP_NUL"))
                return false;
            if (wire::EqualNoCase(recordName, name))
                found = line.substr(comma + 1);
            continue;
        }
        if (wire::StartsWithNoCase(recordName, "GRP_NUL"))
            break;
    }
    if (found.empty())
        return false;
    return wire::ParseGroupRecord(found, false, &block);
}

bool ReceiverSession::ReadConfigurationIS(int a) {
    ScheduleInformationBlock& block = blocks_[a];
    const std::string name(FieldText(block.name));
    if (!Send("log groupdefa", 1000))
        return false;
    ReadLine(1000, 5000);
    ReadLine(1000, 5000);
    std::string found;
    for (int guard = 0; guard < wire::kMaxReplyLines && found.empty(); ++guard) {
        std::string line = ReadLine(1000, 3000);
        if (line.find(';') == std::string::npos) {
            Status(SessionText(1577));
            return false;
        }
        if (wire::EqualNoCase(wire::QuotedAfterSemicolon(line), name))
            found = line.substr(line.find(';') + 1);
    }
    // The search stops at the matching line, so the rest of the list is read off here before the
    // next command can be sent.
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        bool ok = false;
        ReadLine(300, 3000, &ok);
        if (!ok)
            break;
    }
    return wire::ParseGroupRecord(found, true, &block);
}

// Writes the block's group into the store, replacing one of that name.
bool ReceiverSession::SaveBlockToStore(int a) {
    const ScheduleInformationBlock& b = blocks_[a];
    const std::string name(FieldText(b.name));
    VQuintabeGroupHelper& store = Store();
    if (store.HasGroup(name.c_str()))
        store.DeleteGroup(name.c_str());
    // The logs are written first; if that fails, site and position are not written and the
    // transfer counts as failed.
    if (!store.WriteLogs(b.logs, name.c_str()))
        return false;
    store.WriteSiteInfo(name.c_str(), b.site);
    store.WritePositionInfo(name.c_str(), b.position);
    return true;
}
