#include "indep/zmodem/transportchannel.h"

namespace zmodem {

IoStatus TransportChannel::Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) {
    transport::Io r = transport::Read(link_, waits_, buffer, max, got, waits_.After(wait));
    return r == transport::Io::Ok || r == transport::Io::Timeout ? IoStatus::Ok : IoStatus::Failed;
}

IoStatus TransportChannel::Write(const uint8_t* data, size_t length) {
    size_t written = 0;
    transport::Io r = transport::Write(link_, waits_, data, length, &written, waits_.After(kWriteBound));
    return r == transport::Io::Ok && written == length ? IoStatus::Ok : IoStatus::Failed;
}

IoStatus TransportChannel::Drain() {
    return transport::Drain(link_, waits_, waits_.After(kWriteBound)) == transport::Io::Ok ? IoStatus::Ok
                                                                                            : IoStatus::Failed;
}

}  // namespace zmodem
