#pragma once
// The $PASH command language of the HLQ receivers, without a port: command
// texts, reply fields, rate codes, the host-mode file header and the names
// the listings give the receiver's files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerabell::hlq {

inline constexpr char kSet[] = "$PASHS";
inline constexpr char kQuery[] = "$PASHQ";
inline constexpr char kReply[] = "$PASHR";
// A reply tag ("$PASHR,ION,") is this long.
inline constexpr size_t kTagLength = 11;
inline constexpr size_t kIonoSize = 76;

// The receiver's character for a rate ("0" for one it has no code for).
char BaudCode(uint32_t rate);

// The n-th field of a reply (1 is the "$PASHR" tag): the first field ends
// at "," or "*", the others at "," only, so the last one keeps its
// checksum. Nullopt when the reply has fewer fields.
std::optional<std::string> PashField(int n, std::string_view reply);

// The fixed part of the 80-byte host-mode file header (most significant
// byte first); the other bytes are copied unchanged into the file.
struct HostFileHeader {
    static constexpr size_t kSize = 80;
    uint32_t start = 0;   // word address of the data
    uint32_t length = 0;  // data words; 0 ends the receiver's list
    std::string site;     // up to four characters
    uint16_t week = 0;
    uint32_t seconds = 0;
};
// Nullopt unless `size` is exactly a header's.
std::optional<HostFileHeader> DecodeHostHeader(const uint8_t* bytes, size_t size);

// Words and layout of the file a host-mode download writes.
inline constexpr uint32_t kMemoryFirstWord = 4010;
inline constexpr uint32_t kMemoryWords = 1121;  // 4010 to 5130
inline constexpr uint32_t kHostPrefix = 80 + kIonoSize + 2 * kMemoryWords;  // 2398
inline constexpr uint32_t kChunkWords = 141;
// The largest file the receiver's 32-bit word count allows us to list.
inline constexpr uint32_t kMaxHostWords = (0x7FFFFFFFu - kHostPrefix) / 2;

// Day of the year (1-366) of a week and seconds of the week.
int HostDayOfYear(uint16_t week, uint32_t seconds);

// Names the files of a host-mode listing in order: site, day of the year
// and a letter that starts at "A" for each new day. After "Z" the letter
// goes on with "0" to "9"; nullopt once those are spent too.
class HostNamer {
public:
    std::optional<std::string> Next(const HostFileHeader& header);

private:
    int lastDay_ = -1;
    char letter_ = 0;
};

// The series letter of a variant-2 receiver file name (VSITEA98.123 gives
// 'A'); '\0' for a name too short to hold one.
char SeriesLetter(std::string_view receiverName);
// The name listed for it with `letter` ('\0': none): VSITEA98.123 and 'A'
// give SITE123A.HLQ. A name too short for some positions gives their parts
// short or empty (VAB gives AB.HLQ).
std::string SeriesListedName(std::string_view receiverName, char letter);

// The flag row of a file-query reply (field 11) names a plain file when
// its second to fifth characters from the right are all "0".
bool IsPlainFileFlags(std::string_view flags);

// One series of a DAY-directory listing while its letters are settled.
struct SeriesEntry {
    std::string directory;  // DAY123, DAY123_1, ...
    char letter = 'A';  // '\0': the name holds none
    int suffix = 0;  // the number after "_" in the directory's name, 0 once settled
};
// The number after "_" of a DAY directory's name ("DAY123_2" gives 2), else 0.
int DirectorySuffix(std::string_view directory);
// Gives the series of suffixed directories the letters after those of the
// directory before them (DAY123, then DAY123_1, then DAY123_2), so listed
// names do not repeat.
void RenumberSeries(std::vector<SeriesEntry>& entries);

// A receiver file or directory name that can travel inside a command line
// (letters, digits and "._-$"; nothing that ends a field or a line).
bool IsCommandSafeName(std::string_view name);

// A whole decimal number with nothing after it (a checksum "*hh" after the
// digits is allowed, as the last field of a reply keeps it).
std::optional<uint32_t> FieldNumber(std::string_view field);

}  // namespace nerabell::hlq
