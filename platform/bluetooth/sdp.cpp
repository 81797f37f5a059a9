#include "platform/bluetooth/sdp.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>

namespace bluetooth {

namespace {

bdaddr_t ToBdaddr(const Address& a) {
    bdaddr_t b;
    std::memcpy(b.b, a.record.data(), 6);  // bdaddr_t is least significant byte first too
    return b;
}

// One SDP data element: its type (the header's upper five bits) and where
// its value lies.
struct Element {
    uint8_t type = 0;
    const uint8_t* value = nullptr;
    size_t size = 0;
};

constexpr uint8_t kUint = 1, kUuid = 3, kSequence = 6, kAlternative = 7;
constexpr uint16_t kProtocolDescriptorList = 0x0004;
constexpr uint16_t kRfcomm = 0x0003;

// Reads the element at *at (advancing it); false when it does not fit.
bool ReadElement(const uint8_t* data, size_t length, size_t* at, Element* e) {
    if (*at >= length)
        return false;
    const uint8_t header = data[(*at)++];
    e->type = header >> 3;
    const uint8_t sizeIndex = header & 7;
    size_t size = 0;
    if (e->type == 0) {
        size = 0;  // nil
    } else if (sizeIndex <= 4) {
        size = size_t{1} << sizeIndex;
    } else {
        const size_t lengthBytes = size_t{1} << (sizeIndex - 5);  // 1, 2 or 4
        if (length - *at < lengthBytes)
            return false;
        for (size_t i = 0; i < lengthBytes; ++i)
            size = size << 8 | data[(*at)++];
    }
    if (length - *at < size)
        return false;
    e->value = data + *at;
    e->size = size;
    *at += size;
    return true;
}

// The value of an unsigned integer or a 16/32-bit UUID element.
std::optional<uint32_t> Number(const Element& e) {
    if ((e.type != kUint && e.type != kUuid) || e.size == 0 || e.size > 4)
        return std::nullopt;
    uint32_t v = 0;
    for (size_t i = 0; i < e.size; ++i)
        v = v << 8 | e.value[i];
    return v;
}

// The RFCOMM channel in one protocol descriptor list (a sequence of
// protocol sequences: the protocol's UUID, then its parameters).
std::optional<uint8_t> ChannelInDescriptors(const Element& list) {
    if (list.type != kSequence)
        return std::nullopt;
    size_t at = 0;
    Element protocol;
    while (at < list.size) {
        if (!ReadElement(list.value, list.size, &at, &protocol))
            return std::nullopt;
        if (protocol.type != kSequence)
            continue;
        size_t in = 0;
        Element uuid, channel;
        if (!ReadElement(protocol.value, protocol.size, &in, &uuid) || uuid.type != kUuid || Number(uuid) != kRfcomm)
            continue;
        if (!ReadElement(protocol.value, protocol.size, &in, &channel))
            return std::nullopt;
        std::optional<uint32_t> n = Number(channel);
        if (channel.type == kUint && n && *n >= 1 && *n <= 30)  // RFCOMM channels are 1..30
            return static_cast<uint8_t>(*n);
        return std::nullopt;
    }
    return std::nullopt;
}

// The channel of a libbluetooth record, through the parser above.
std::optional<uint8_t> ChannelOf(sdp_record_t* record) {
    sdp_buf_t pdu{};
    if (sdp_gen_record_pdu(record, &pdu) < 0)
        return std::nullopt;
    std::optional<uint8_t> channel = RfcommChannelOfRecord(pdu.data, pdu.data_size);
    free(pdu.data);
    return channel;
}

}  // namespace

std::optional<uint8_t> RfcommChannelOfRecord(const uint8_t* record, size_t length) {
    // A record is a sequence of (attribute id, value) pairs. The parser is
    // our own: libbluetooth's sdp_extract_pdu does not return on some
    // truncated records.
    size_t at = 0;
    Element all;
    if (!record || !ReadElement(record, length, &at, &all) || all.type != kSequence)
        return std::nullopt;
    size_t in = 0;
    Element id, value;
    while (in < all.size) {
        if (!ReadElement(all.value, all.size, &in, &id) || !ReadElement(all.value, all.size, &in, &value))
            return std::nullopt;
        if (id.type != kUint || Number(id) != kProtocolDescriptorList)
            continue;
        if (value.type == kAlternative) {  // several lists: the first with a channel
            size_t alt = 0;
            Element list;
            while (alt < value.size && ReadElement(value.value, value.size, &alt, &list))
                if (auto channel = ChannelInDescriptors(list))
                    return channel;
            return std::nullopt;
        }
        return ChannelInDescriptors(value);
    }
    return std::nullopt;
}

std::optional<uint8_t> FindRfcommChannel(const Address& device, uint16_t serviceClass, std::string* error) {
    bdaddr_t any{}, target = ToBdaddr(device);
    sdp_session_t* session = sdp_connect(&any, &target, SDP_RETRY_IF_BUSY);
    if (!session) {
        *error = "The device " + device.Text() + " does not answer service searches (" + std::strerror(errno) + ").";
        return std::nullopt;
    }
    uuid_t uuid;
    sdp_uuid16_create(&uuid, serviceClass);
    sdp_list_t* search = sdp_list_append(nullptr, &uuid);
    uint32_t range = 0x0000ffff;
    sdp_list_t* attributes = sdp_list_append(nullptr, &range);
    sdp_list_t* found = nullptr;
    int rc = sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attributes, &found);
    sdp_list_free(search, nullptr);
    sdp_list_free(attributes, nullptr);
    std::optional<uint8_t> channel;
    for (sdp_list_t* r = found; r; r = r->next) {
        auto* record = static_cast<sdp_record_t*>(r->data);
        if (!channel)
            channel = ChannelOf(record);
        sdp_record_free(record);
    }
    sdp_list_free(found, nullptr);
    sdp_close(session);
    if (rc != 0)
        *error = "The service search on " + device.Text() + " failed.";
    else if (!channel)
        *error = "The device " + device.Text() + " offers no serial-port service.";
    return channel;
}

}  // namespace bluetooth
