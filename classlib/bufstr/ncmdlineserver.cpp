/*
 * Gives typed access to command line arguments by index. Both constructors fill arguments_, one
 * from an argument array and one by splitting a line at spaces, and then build the joined text.
 * The getters go through argument(), which throws for an index out of range, and the numeric ones
 * throw again when the text is not a number.
 */
#include "classlib/bufstr/ncmdlineserver.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "classlib/base/numparse.h"

namespace {

// Does not return, so the getters can call it without a value of their own to give back. snprintf
// cuts a long argument to the size of the message.
[[noreturn]] void notANumber(int index, const std::string& text)
{
    char message[NCException::kMessageSize];
    std::snprintf(message, sizeof message, "argument %d is not a number: %s", index,
                  text.c_str());
    NC_THROW_MSG(NXCmdLineServer, NXCmdLineServer::kNotANumber, message);
}

}  // namespace

NCmdLineServer::NCmdLineServer(int count, char** arguments)
{
    // A null entry is kept as an empty text, so the later arguments keep their indices.
    for (int i = 0; arguments != nullptr && i < count; ++i)
        arguments_.emplace_back(arguments[i] ? arguments[i] : "");
    join();
}

NCmdLineServer::NCmdLineServer(const char* program, const char* commandLine)
{
    if (program != nullptr)
        arguments_.emplace_back(program);
    if (commandLine != nullptr) {
        const NString line(commandLine);
        // The first empty token ends the list. With a program name the tokens start at index 1,
        // without one at index 0.
        for (int i = 0;; ++i) {
            const NString token = Token(line, i, " ");
            if (token.IsEmpty())
                break;
            arguments_.emplace_back(token.Chars());
        }
    }
    join();
}

// Appends to joined_, so it is to be called once, after arguments_ is complete.
void NCmdLineServer::join()
{
    for (size_t i = 0; i < arguments_.size(); ++i) {
        if (i > 0)
            joined_ += ' ';
        joined_ += arguments_[i].c_str();
    }
}

const std::string& NCmdLineServer::argument(int index) const
{
    if (index < 0 || index >= Count())
        NC_THROW(NXCmdLineServer, NXCmdLineServer::kNoSuchArgument);
    return arguments_[static_cast<size_t>(index)];
}

const char* NCmdLineServer::GetString(int index) const { return argument(index).c_str(); }

int32_t NCmdLineServer::GetLong(int index) const
{
    const std::string& text = argument(index);
    int32_t value = 0;
    if (!boParseLong(text.c_str(), &value))
        notANumber(index, text);
    return value;
}

float NCmdLineServer::GetFloat(int index) const
{
    const std::string& text = argument(index);
    double value = 0;
    // Parsed as a double first: 1e39 is a valid double but above FLT_MAX, about 3.4e38, and is
    // refused before the cast.
    if (!boParseDouble(text.c_str(), &value) || std::fabs(value) > FLT_MAX)
        notANumber(index, text);
    return static_cast<float>(value);
}

double NCmdLineServer::GetDouble(int index) const
{
    const std::string& text = argument(index);
    double value = 0;
    if (!boParseDouble(text.c_str(), &value))
        notANumber(index, text);
    return value;
}

bool NCmdLineServer::FileExists(int index) const
{
    // Unlike the getters, an index out of range answers false here and does not throw.
    if (index < 0 || index >= Count())
        return false;
    // With an error code, exists answers false on a file system error instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(arguments_[static_cast<size_t>(index)], ec);
}
