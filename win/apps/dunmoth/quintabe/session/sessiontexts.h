#pragma once
// The receiver session's messages, by their string numbers.

#include <string>

// Messages of our own, for refusals the receiver programs never made.
inline constexpr int kTextTooManyConfigurations = 9001;
inline constexpr int kTextTooManySessions = 9002;
inline constexpr int kTextUploadState = 9003;

// The text of message `id`; "(#R<id>) Internal Software Error." for an
// unknown one.
std::string SessionText(int id);
// The message with one "%s" filled in.
std::string SessionText(int id, const std::string& arg);
