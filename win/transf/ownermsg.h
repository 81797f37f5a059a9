#pragma once
// The messages by which the transfer dialogs and the receive job ask the
// window that owns a transfer for its settings, and hand it new ones.

#include "platform/ui/defs.h"

inline constexpr owl::TMsgId WM_COMM_GETPATH = owl::WM_USER + 200;       // 1224: char[261] -> non-zero, 0: none
inline constexpr owl::TMsgId WM_COMM_GETSPEED = owl::WM_USER + 201;      // 1225: -> bits per second, 0: none
inline constexpr owl::TMsgId WM_COMM_GETPORT = owl::WM_USER + 202;       // 1226: -> port (0 for COM1), -1: none
inline constexpr owl::TMsgId WM_COMM_SETPATH = owl::WM_USER + 203;       // 1227: const char* -> non-zero
inline constexpr owl::TMsgId WM_COMM_SETSPEED = owl::WM_USER + 204;      // 1228: speed -> non-zero
inline constexpr owl::TMsgId WM_COMM_SETPORT = owl::WM_USER + 205;       // 1229: port -> non-zero
inline constexpr owl::TMsgId WM_COMM_GETSPEEDLIST = owl::WM_USER + 206;  // 1230: -> const uint16_t*, 0-ended

inline constexpr int kCommPathChars = 261;
