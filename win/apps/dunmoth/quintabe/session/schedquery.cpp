// The schedule query: the receiver's sessions as one reply, and whether it
// holds a schedule at all.
#include <string>

#include "win/apps/dunmoth/quintabe/session/receiversession.h"
#include "win/apps/dunmoth/quintabe/session/sessiontexts.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"
#include "win/comm/portdrv/portdrv.h"

namespace {
constexpr size_t kReplyLimit = 18619;
}

bool ReceiverSession::QuerySchedule(bool is, std::string* reply) {
    if (!connected_ || busy_)
        return false;
    busy_ = true;
    PortDrainInput(port_.get());
    auto fail = [&] {
        busy_ = false;
        return false;
    };
    if (!Send("unlogall", 1000))
        return fail();
    ReadLine(kReplyLimit + 1, 5000);
    if (is) {
        ReadLine(kReplyLimit + 1, 5000);
        if (!Send("log schdefa", 1000))
            return fail();
        Pause(timing_.pauseMs);
        ReadLine(kReplyLimit + 1, 5000);
        ReadLine(kReplyLimit + 1, 30000);
    } else {
        if (!Send("schedule", 1000))
            return fail();
        ReadLine(kReplyLimit + 1, 30000);
    }
    const char mark = is ? '#' : '$';
    const char* closing = is ? "#SCHDEFA" : "$MSGA";
    reply->clear();
    for (int guard = 0; guard < wire::kMaxReplyLines && reply->size() < kReplyLimit; ++guard) {
        bool ok = false;
        std::string line = ReadLine(static_cast<unsigned>(kReplyLimit - reply->size() + 1), 30000, &ok);
        reply->append(line);
        if (!ok && reply->compare(0, 7, "Invalid") == 0)
            return fail();  // the receiver has no schedule command: silently
        size_t at = line.find(mark);
        if (at == std::string::npos) {
            Status(SessionText(1619));
            return fail();
        }
        if (wire::StartsWithNoCase(std::string_view(line).substr(at), closing))
            break;
    }
    if (reply->empty()) {
        Status(SessionText(1534));
        return fail();
    }
    return true;  // still busy: the caller goes on
}

bool ReceiverSession::ListSchedule(bool is) {
    std::string reply;
    if (!QuerySchedule(is, &reply))
        return false;
    for (std::string_view record : wire::Records(reply, is ? '#' : '$')) {
        std::string_view type = record.substr(0, record.find(','));
        if (type == (is ? "#SCHDEFA" : "$MSGA")) {
            if (!is)
                break;
            // An IS receiver without sessions still sends one record, with an
            // empty group name: that is no schedule.
            wire::ScheduleRecord parsed;
            if (!wire::ParseIsScheduleRecord(record, &parsed))
                break;
        } else if (is) {
            break;
        }
        AddItem("Schedule.sch", 0, ReceiverItemKind::Schedule);
        break;
    }
    busy_ = false;
    return true;
}
