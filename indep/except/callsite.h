#pragma once
// The caller's file and line, taken as a default argument. Built from the
// compiler builtins that g++ and clang both have: clang 14 cannot compile
// libstdc++ 12's <source_location>.

struct VCallSite {
    static constexpr VCallSite Here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) noexcept {
        return VCallSite{file, line};
    }
    const char* file_name() const noexcept { return file_; }
    unsigned line() const noexcept { return line_; }

    const char* file_;
    unsigned line_;
};
