#pragma once
// The DWQ card readers' command protocol on one open port: a context record
// per port and plain functions that take it first. Each exchange is a
// framed command and a checked reply (cardframe.h), tried up to three
// times; the card operations (status, identity, directory, files, records,
// blocks, protection) are built on it.
//
// Results: 0 done, 1 done (last block or page), -1 end of data or card full,
// 2000-2010 card errors (CardMapResult), 2013 out of memory while listing,
// 2092 a record whose checksum does not match, 2093 a malformed record.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/dwq/cardframe.h"
#include "nerabell/port/portwrapper.h"
#include "platform/transport/transport.h"

namespace dwq {

// File kinds of card files (also used by the other card models).
inline constexpr int32_t kKindDwq = 15;  // letter A, ".DWQ"
inline constexpr int32_t kKindQnt = 17;  // letter Z, ".QNT"
inline constexpr int32_t kKindQn2 = 19;  // letter Y, ".QN2"
inline constexpr int32_t kKindPlk = 21;  // letter P, ".PLK" and every other extension
// A kind list entry that allows every kind.
inline constexpr int32_t kKindAny = 31;

// Result codes.
inline constexpr int32_t kCardDone = 0;
inline constexpr int32_t kCardLast = 1;
inline constexpr int32_t kCardEnd = -1;
inline constexpr int32_t kCardError = 2000;
inline constexpr int32_t kCardNotPresent = 2001;
inline constexpr int32_t kCardNotFormatted = 2010;
inline constexpr int32_t kCardOutOfMemory = 2013;
inline constexpr int32_t kCardBadChecksum = 2092;
inline constexpr int32_t kCardBadRecord = 2093;

// Reader statuses the operations look at.
inline constexpr int32_t kStatusNoCard = 0x11;
inline constexpr int32_t kStatusUnusable = 0x13;
inline constexpr int32_t kStatusProtected = 0x15;
inline constexpr int32_t kStatusNoMoreData = 0x52;
inline constexpr int32_t kStatusFileOpen = 0x54;
inline constexpr int32_t kStatusNotFound = 0x56;
inline constexpr int32_t kStatusEmptyDir = 0x5A;
inline constexpr int32_t kStatusEmptyDirToo = 0x46;

// Card formats.
inline constexpr int32_t kFormatSequential = 0;
inline constexpr int32_t kFormatFile = 1;

// Longest record text.
inline constexpr size_t kMaxRecordText = 235;
// Bytes of the data buffer.
inline constexpr size_t kDataBufferSize = 512;

struct CardBase {
    char data[kDataBufferSize + 1] = {};
    char lastCount[3] = {};
    int32_t endFlag = 0;
    int32_t blocksLeft = -1;
    int32_t readPos = 0;
    int32_t buffered = 0;
    int32_t lastBytes = -1;
    int32_t format = -1;
    int32_t freeBytes = -1;
    nerabell::port::PortHandle port = nullptr;
    IPrompt* prompt = nullptr;  // not reference-counted here
    std::string readerText;     // the last WHO reply
    // Whether the last attempt's reply arrived whole (the reader's own
    // answer), so that the reader surely did not act on a refused command.
    bool replyIntact = true;
};

struct CardDirEntry {
    std::string name;  // up to 7 characters, made safe (CardNameSanitize)
    char kind = 0;     // the kind letter
    uint32_t size = 0;
};

struct CardInfo {
    std::string reader;
    int32_t sizeK = 0;
    int32_t freeBytes = 0;
    bool batteryLow = false;
    bool writeProtected = false;
};

// Frame level.
void CardInit(CardBase* card, nerabell::port::PortHandle port, IPrompt* prompt);
int32_t CardSendFrame(CardBase* card, const uint8_t* bytes, size_t length);
// Feeds the reader the reply's bytes as they come, each waited for `gap`:
// Ok once it has done (or failed), Timeout, or Stopped by a cancel.
transport::Io CardReadReply(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis gap,
                            ReplyReader* reader);
// The reader's status or a local code; `reply` (of `capacity` bytes, then
// NUL-terminated) and `count` get the data when given.
int32_t CardReceiveReply(CardBase* card, const std::string& command, char* reply, size_t capacity,
                         int32_t* count);
int32_t CardTransact(CardBase* card, const char* command, char* reply = nullptr, size_t capacity = 0,
                     int32_t* count = nullptr);
int32_t CardTransactLen(CardBase* card, const uint8_t* command, size_t length, char* reply = nullptr,
                        size_t capacity = 0, int32_t* count = nullptr);
int32_t CardMapResult(int32_t code);
// Value of the digits in `base`; 0 when a digit is not below the base.
uint32_t CardParseNumber(const std::string& text, int base);

// Names.
char KindLetter(int32_t kind);
int32_t KindOfLetter(char letter);
// The PC extension of a kind (".DWQ", ".QNT", ".QN2", ".PLK").
const char* KindExtension(int32_t kind);
// The kind of a PC extension (with its dot, any case); 0 when none matches.
int32_t KindOfExtension(const std::string& extension);
std::string CardMakeName(const std::string& base, char kindLetter);
// Ends `name` at its first '*' (or after 7 characters); the kind letter.
char CardSplitName(std::string* name);
bool CardNameIsValid(const std::string& name);
std::string CardNameSanitize(const std::string& name);
enum : int32_t { kNameNoExtension = 1, kNameTooLong = 2, kNameOtherExtension = 4 };
int32_t CardNameFromPath(const std::string& path, std::string* cardName);
bool KindListAllows(const int32_t* kinds, int32_t kind);

// Card operations.
int32_t CardGetFormat(CardBase* card, int16_t* format);
int32_t CardGetInfo(CardBase* card, CardInfo* info);
int32_t CardListDirectory(CardBase* card, std::vector<CardDirEntry>* entries);
int32_t CardFileExists(CardBase* card, bool* exists, const char* name, int32_t kind);
int32_t CardSetWriteProtect(CardBase* card, bool on);
int32_t CardClear(CardBase* card);
int32_t CardOpen(CardBase* card, char mode, const char* name, int32_t kind);
// The record text, valid until the next read.
int32_t CardReadRecord(CardBase* card, std::string* record);
int32_t CardWriteRecord(CardBase* card, const std::string& text);
// An upload reads a text file in lines of up to this many bytes, less one;
// each line less its own end (CR LF, or LF alone) is one record.
inline constexpr size_t kUploadLineSize = 2048;
std::string CardRecordOfLine(std::string line);
// The number (from 1) of the first line of `file` that cannot travel as a
// record, read as the upload reads it: one holding a blank or 0x03, which
// the card takes for the end of a record. 0 when every line can. The file
// is read from its start and left there.
size_t CardFirstLineNotARecord(std::FILE* file);
int32_t CardClose(CardBase* card);
int32_t CardDeleteFile(CardBase* card, const std::string& pcName);
int32_t CardRenameFile(CardBase* card, const std::string& oldName, const std::string& newName);
// A binary block of up to 256 bytes appended to the open file.
int32_t CardWriteBlock(CardBase* card, const uint8_t* bytes, size_t count);
// The next block (up to 256 bytes) of the open file: 0, 1 last, 82 no more data, else an error.
int32_t CardReadBlock(CardBase* card, std::string* bytes);

// The record checksum: text + ',' + checksum add up to 0 modulo 256.
uint8_t RecordChecksum(const std::string& text);

}  // namespace dwq
