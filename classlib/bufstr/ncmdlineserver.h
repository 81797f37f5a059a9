#pragma once
// The program's arguments as a positional list (argument 0 is the program),
// with their joined text. There are no named options.

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"

class NXCmdLineServer : public NCException {
public:
    enum : int {
        kNoSuchArgument = 0,  // an index outside the argument list
        kNotANumber = 1,      // a numeric accessor on an argument that is not a number
    };
    using NCException::NCException;
};

class NCmdLineServer {
public:
    NCmdLineServer(int count, char** arguments);
    // Argument 0 is `program` (when not null), then the blank-separated
    // tokens of `commandLine`.
    NCmdLineServer(const char* program, const char* commandLine);
    virtual ~NCmdLineServer() = default;

    int Count() const { return static_cast<int>(arguments_.size()); }
    const NCString& Joined() const { return joined_; }

    const char* GetString(int index) const;
    // The whole argument must be a number (in the "C" locale); anything else
    // throws NXCmdLineServer kNotANumber with the argument in the message.
    int32_t GetLong(int index) const;
    float GetFloat(int index) const;
    double GetDouble(int index) const;
    // True when the argument exists and names an existing file or folder.
    bool FileExists(int index) const;

private:
    void join();
    const std::string& argument(int index) const;

    std::vector<std::string> arguments_;
    NCString joined_;
};
