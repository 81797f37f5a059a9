/*
 * Builds serial-port service records with BlueZ's SDP library and checks which RFCOMM channel
 * RfcommChannelOfRecord reads from their bytes. SerialPortRecord encodes a record into the raw PDU
 * that both tests feed to the parser. The first test compares the channel found in whole records
 * and in an empty one; the second cuts or spoils one valid record and expects no channel.
 */
#include "platform/bluetooth/sdp.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <gtest/gtest.h>

#include <vector>

namespace bluetooth {
namespace {

// A service record as a device sends it: the serial-port class and, when
// `channel` is given, L2CAP + RFCOMM on that channel.
std::vector<uint8_t> SerialPortRecord(std::optional<uint8_t> channel, uint16_t protocol = RFCOMM_UUID) {
    sdp_record_t* record = sdp_record_alloc();
    uuid_t serial;
    sdp_uuid16_create(&serial, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* classes = sdp_list_append(nullptr, &serial);
    sdp_set_service_classes(record, classes);

    uuid_t l2cap, rfcomm;
    sdp_uuid16_create(&l2cap, L2CAP_UUID);
    sdp_uuid16_create(&rfcomm, protocol);
    sdp_list_t* l2capList = sdp_list_append(nullptr, &l2cap);
    sdp_list_t* rfcommList = sdp_list_append(nullptr, &rfcomm);
    // sdp_data_alloc reads the value through a pointer, so it needs a variable. The 0 used without
    // a channel never enters the record, as the append below is skipped.
    uint8_t ch = channel.value_or(0);
    sdp_data_t* chData = sdp_data_alloc(SDP_UINT8, &ch);
    if (channel)
        sdp_list_append(rfcommList, chData);
    sdp_list_t* protoList = sdp_list_append(nullptr, l2capList);
    sdp_list_append(protoList, rfcommList);
    sdp_list_t* access = sdp_list_append(nullptr, protoList);
    sdp_set_access_protos(record, access);

    sdp_buf_t buf{};
    sdp_gen_record_pdu(record, &buf);
    // The bytes are copied out first because the PDU buffer is freed on the next line.
    std::vector<uint8_t> bytes(buf.data, buf.data + buf.data_size);
    free(buf.data);
    sdp_data_free(chData);
    // The nullptr frees the list nodes alone: their elements are UUIDs on the stack, chData, or
    // other lists that are freed here by themselves.
    sdp_list_free(l2capList, nullptr);
    sdp_list_free(rfcommList, nullptr);
    sdp_list_free(protoList, nullptr);
    sdp_list_free(access, nullptr);
    sdp_list_free(classes, nullptr);
    sdp_record_free(record);
    return bytes;
}

TEST(SdpRecord, GivesTheRfcommChannelOfTheSerialPortService) {
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        std::optional<uint8_t> channel;
    } cases[] = {
        {"channel 1", SerialPortRecord(1), 1},
        {"channel 30", SerialPortRecord(30), 30},
        {"no channel parameter", SerialPortRecord(std::nullopt), std::nullopt},
        {"another protocol", SerialPortRecord(3, OBEX_UUID), std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RfcommChannelOfRecord(c.record.data(), c.record.size()), c.channel) << c.what;
}

TEST(SdpRecord, DamagedRecordsGiveNoChannel) {
    const std::vector<uint8_t> whole = SerialPortRecord(5);
    // Tries every proper prefix, from 0 bytes to one byte short of the whole record.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(RfcommChannelOfRecord(whole.data(), cut)) << "cut at " << cut;
    std::vector<uint8_t> bad = whole;
    bad[0] = 0xFF;  // not a sequence
    EXPECT_FALSE(RfcommChannelOfRecord(bad.data(), bad.size()));
}

}  // namespace
}  // namespace bluetooth
