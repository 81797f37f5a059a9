#pragma once
// One configuration's section of the groups file: the keys of an ISGroup,
// written in a fixed order and read back into a default group. Every key is
// the current prefix (a part's, "Log" and a number, or none) and a key word.

#include "halvork/core/group.h"
#include "halvork/core/quarrprofile.h"

namespace halvork {

class CGroupProfile : public CQuarrProfile {
public:
    explicit CGroupProfile(const char16_t* path) : CQuarrProfile(path) {}
    explicit CGroupProfile(MemoryFile& file) : CQuarrProfile(file) {}

    // Writes the group into the section of its name.
    void WriteGroup(const ISGroup& group);
    // Reads the current section into `group`, which the caller made fresh: a
    // key that is missing or empty leaves its field at the default.
    void ReadGroup(ISGroup& group);

    // Current key := KeyPrefix + word, both ASCII.
    void SetKey(std::string_view word);
    void WriteString(const WideString& text);
    // Empty text when the key is missing or empty.
    WideString ReadString();

    void WriteFileLog(const FileLog& file);
    void ReadFileLog(FileLog& file);
    void WriteCorrections(const Corrections& port);
    void ReadCorrections(Corrections& port);
    void WritePort(const ComPortCorrections& port);
    void ReadPort(ComPortCorrections& port);
    void WriteRoverPort(const ComPortRoverSettings& port);
    void ReadRoverPort(ComPortRoverSettings& port);
    void WriteRtkBase(const RTKBaseLog& base);
    void ReadRtkBase(RTKBaseLog& base);
    // Writes one log entry under "Log" + LogCount and counts it.
    void WriteLogEntry(const Log& log);
    // Reads the entry `index` over `log`: keys that are missing keep what
    // `log` held. False when the entry has no port in 0..5.
    bool ReadLogEntry(int32_t index, Log& log);

    std::string KeyPrefix;
    int32_t LogCount = 0;

private:
    // SetKey's name, kept so that naming a key reuses its room.
    std::string keyName_;
    void WriteLogs(const LogList& logs);
    void PutBool(std::string_view word, bool value);
    void PutShort(std::string_view word, int32_t value);
    void PutLong(std::string_view word, int32_t value);
    void PutDouble(std::string_view word, double value);
    void PutText(std::string_view word, const WideString& value);
    bool GetBool(std::string_view word, bool& value);
    bool GetShort(std::string_view word, int16_t& value);
    bool GetLong(std::string_view word, int32_t& value);
    bool GetDouble(std::string_view word, double& value);
    WideString GetText(std::string_view word);
};

// The key prefixes of the five correction ports and five rover ports.
inline constexpr const char* kCorrectionPortPrefixes[kPortCount] = {"Com1", "Com2", "Wless", "XCom2", "XCom3"};
inline constexpr const char* kRoverPortPrefixes[kPortCount] = {"RoverCom1", "RoverCom2", "RoverAux", "RoverXCom2",
                                                              "RoverXCom3"};

}  // namespace halvork
