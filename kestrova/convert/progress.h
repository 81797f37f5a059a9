#pragma once
// What the converter tells a progress display, and how the user's Cancel
// reaches it.

#include <cstdint>
#include <string>

namespace kestrova {

class PProgressBarAbstract {
public:
    virtual ~PProgressBarAbstract() = default;
    virtual void Setup(const std::string& title, int64_t size, bool cancellable) = 0;
    virtual void Show() = 0;
    // False when the user asked to cancel.
    virtual bool SetPosition(int64_t position) = 0;
    virtual void Close() = 0;
    virtual void SetText(const std::string& title) = 0;
};

}  // namespace kestrova
