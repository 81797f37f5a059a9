#pragma once
// A flag that is true exactly while the object lives, also when an exception passes.

class VXBool {
public:
    explicit VXBool(bool& flag) : flag_(&flag) { *flag_ = true; }
    ~VXBool() { *flag_ = false; }
    VXBool(const VXBool&) = delete;
    VXBool& operator=(const VXBool&) = delete;

private:
    bool* flag_;
};
