#pragma once
// Log codes: one number from 0 to 793 per kind of framed message, independent
// of its wire form, and the receivers' identifiers that map to them.

#include <cstdint>
#include <string_view>

enum nLogCode : int {
    N_LOG_UNKNOWN = 0,
    N_LOG_COM1A = 13,
    N_LOG_COM2A = 14,
    N_LOG_GCLA = 28,
    N_LOG_PTNL_GGK = 250,
    N_LOG_UNKNOWNOEM4A = 638,
    N_LOG_UNKNOWNOEM4B = 639,
    N_LOG_PASHR_POS = 660,
    N_LOG_FSU_TUNED = 725,
    N_LOG_FSU_DETUNED = 726,
    N_LOG_TRANSPARENTMODE_ON = 727,
    N_LOG_TRANSPARENTMODE_OFF = 728,
    N_LOG_COM1_PROMPT = 729,
    N_LOG_COM2_PROMPT = 730,
    N_LOG_COM3_PROMPT = 731,
    N_LOG_COM1_PROMPT_LF = 738,
    N_LOG_COM2_PROMPT_LF = 739,
    N_LOG_CONSOLE_PROMPT = 741,
    N_LOG_CRLF_PROMPT = 742,
    N_LOG_RECEIVER_NOTICE = 743,
    N_LOG_INVALID_COMMAND_NAME = 744,
    N_LOG_INVALID_NUMBER_OF_ARGUMENTS = 780,
    N_LOG_INVALID_DATA_LOGGER_TYPE = 781,
    N_LOG_INVALID_COMMAND_OPTION = 782,
    N_LOG_INVALID_IN_DATA = 783,
    N_LOG_INVALID_CHANNEL_NUMBER = 784,
    N_LOG_INVALID_SATELLITE_NUMBER = 785,
    N_LOG_INVALID_DOPPLER = 786,
    N_LOG_INVALID_DOPPLER_WINDOW = 787,
    N_LOG_NVM_ERROR = 788,
    N_LOG_OK_ACK = 789,
    N_LOG_ASCII_RESPONSE = 791,
    N_LOG_CODE_COUNT = 794,
};

// Kinds of framed message.
enum nMessageClass : int {
    N_MSG_NONE = 0,
    N_MSG_OEM3_ASCII = 1,
    N_MSG_OEM3_BINARY = 2,
    N_MSG_OEM4_ASCII = 3,
    N_MSG_OEM4_BINARY = 4,
    N_MSG_REPLY = 5,
    N_MSG_NMEA = 6,
    N_MSG_XFAMILY = 7,
    N_MSG_TESTBED_ASCII = 9,
    N_MSG_TESTBED_BINARY = 10,
    N_MSG_ACK = 11,
    N_MSG_ERROR = 12,
    N_MSG_PROMPT = 13,
};

struct nLogTableEntry {
    int code;
    const char* name;
    const char* description;
};

// Row `code` of the log-code table; a row that is not set (or a code outside
// 0..793) reads code 0, "NOTSET", "NOTSET". The table documents the codes;
// the classifiers below keep their own lists and never read it.
nLogTableEntry nGetLogTableEntry(int code);
// Stores a row; the texts are not copied and must outlive the table. A code
// outside 0..793 is ignored.
void nSetLogTableEntry(int code, const char* name, const char* description);
// Every row back to its documented content; each scanner does this when made.
void nFillLogTable();

// Code and class of a "$" line's name, code 0 when the name is not known.
// `second` is the line's second field (for the PASHR and PTNL sentences).
int nOem3AsciiCode(std::string_view name, std::string_view second, int& cls);
// Code of a "#" log name that does not end in "R": 638 when not known.
int nOem4AsciiCode(std::string_view name);
// OEM3-style binary message id -> code (0 when not known).
int nOem3BinaryCode(int32_t id);
// OEM4-style binary message id -> code (639 when not known).
int nOem4BinaryCode(uint16_t id);
