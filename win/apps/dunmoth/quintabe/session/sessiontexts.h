#pragma once
// The receiver session's messages, by their string numbers.

#include <string>

// The text of message `id`; "(#R<id>) Internal Software Error." for an
// unknown one.
std::string SessionText(int id);
// The message with one "%s" filled in.
std::string SessionText(int id, const std::string& arg);
