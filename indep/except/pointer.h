#pragma once
// Owning and checked pointers. Owned objects are never deleted by hand; every
// dereference is checked and an empty pointer throws VXInvalidPtr instead of
// crashing.


#include "indep/except/vxbase.h"

// Whether an owning pointer deletes its object. Several pointers may share one
// flag, which is read at the moment of deletion.
class VXShouldDelete {
public:
    enum DeleteType { NoDelete = 0, DefDelete = 1, Delete = 2 };

    bool OwnsElements() const { return state_ == Delete; }
    void OwnsElements(bool owns) { state_ = owns ? Delete : NoDelete; }

private:
    DeleteType state_ = Delete;
};

class VXPointerImp {
public:
    explicit VXPointerImp(VXShouldDelete* sharedFlag = nullptr) : flag_(sharedFlag ? sharedFlag : &own_) {}
    VXPointerImp(const VXPointerImp&) = delete;
    VXPointerImp& operator=(const VXPointerImp&) = delete;

    bool OwnsElements() const { return flag_->OwnsElements(); }
    // Drops a shared flag and follows the pointer's own one from now on.
    void OwnsElements(bool owns) {
        flag_ = &own_;
        own_.OwnsElements(owns);
    }

private:
    VXShouldDelete* flag_;
    VXShouldDelete own_;
};

[[noreturn]] inline void vThrowEmptyPointer(int line) {
    vThrowInvalidPtr("indep/except/pointer.h", line, kXKindNullPointer);
}

template <class T>
class VXPointerBaseNoDel : public VXPointerImp {
public:
    explicit VXPointerBaseNoDel(T* object = nullptr, VXShouldDelete* sharedFlag = nullptr)
        : VXPointerImp(sharedFlag), object_(object) {}

    T& operator*() const {
        if (!object_)
            vThrowEmptyPointer(__LINE__);
        return *object_;
    }
    T* Get() const { return object_; }
    // Hands the object to the caller without deleting it.
    T* Release() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }
    void Clear() { object_ = nullptr; }

protected:
    T* object_;
};

template <class T>
class VXPointerBase : public VXPointerBaseNoDel<T> {
public:
    using VXPointerBaseNoDel<T>::VXPointerBaseNoDel;
    ~VXPointerBase() { DeletePointee(); }

    VXPointerBase& operator=(T* object) {
        if (object != this->object_) {
            DeletePointee();
            this->object_ = object;
        }
        return *this;
    }

    void DeletePointee() {
        if (this->OwnsElements() && this->object_) {
            delete this->object_;
            this->object_ = nullptr;
        }
    }
};

template <class T>
class VXPointer : public VXPointerBase<T> {
public:
    using VXPointerBase<T>::VXPointerBase;
    using VXPointerBase<T>::operator=;

    T* operator->() const {
        if (!this->object_)
            vThrowEmptyPointer(__LINE__);
        return this->object_;
    }
};

template <class T>
class VXPointerArray : public VXPointerBaseNoDel<T> {
public:
    using VXPointerBaseNoDel<T>::VXPointerBaseNoDel;
    ~VXPointerArray() { DeleteArray(); }

    VXPointerArray& operator=(T* array) {
        if (array != this->object_) {
            DeleteArray();
            this->object_ = array;
        }
        return *this;
    }

    // Keeping the index inside the array is the caller's duty.
    T& operator[](int index) const {
        if (!this->object_)
            vThrowEmptyPointer(__LINE__);
        return this->object_[index];
    }

private:
    void DeleteArray() {
        if (this->OwnsElements() && this->object_) {
            delete[] this->object_;
            this->object_ = nullptr;
        }
    }
};

// A pointer shared by several holders; the last holder deletes the object.
template <class T>
class VXCountedPointerBase {
public:
    struct VXCountedPointerInfo {
        explicit VXCountedPointerInfo(T* object) : object(object) {}
        ~VXCountedPointerInfo() { delete object; }
        VXCountedPointerInfo(const VXCountedPointerInfo&) = delete;
        VXCountedPointerInfo& operator=(const VXCountedPointerInfo&) = delete;
        int count = 1;
        T* object;
    };

    explicit VXCountedPointerBase(T* object = nullptr) : info_(NewRecord(object)) {}
    VXCountedPointerBase(const VXCountedPointerBase& other) : info_(other.info_) { ++info_->count; }
    ~VXCountedPointerBase() { ReleaseRecord(); }

    VXCountedPointerBase& operator=(const VXCountedPointerBase& other) {
        if (other.info_ != info_) {
            ReleaseRecord();
            info_ = other.info_;
            ++info_->count;
        }
        return *this;
    }

    VXCountedPointerBase& operator=(T* object) {
        if (object == info_->object)
            return *this;  // assigning the held object again must not delete it
        if (info_->count == 1) {
            delete info_->object;
            info_->object = object;
        } else {
            VXCountedPointerInfo* fresh = NewRecord(object);
            ReleaseRecord();
            info_ = fresh;
        }
        return *this;
    }

    T* Get() const { return info_->object; }
    T& operator*() const {
        if (!info_->object)
            vThrowEmptyPointer(__LINE__);
        return *info_->object;
    }

protected:
    VXCountedPointerInfo* info_;

private:
    // When the record cannot be allocated the object is deleted and the
    // allocation failure propagates.
    static VXCountedPointerInfo* NewRecord(T* object) {
        VXPointer<T> guard(object);
        auto* info = new VXCountedPointerInfo(object);
        guard.OwnsElements(false);
        return info;
    }
    void ReleaseRecord() {
        if (--info_->count == 0)
            delete info_;
    }
};

template <class T>
class VXCountedPointer : public VXCountedPointerBase<T> {
public:
    using VXCountedPointerBase<T>::VXCountedPointerBase;
    using VXCountedPointerBase<T>::operator=;

    T* operator->() const {
        if (!this->info_->object)
            vThrowEmptyPointer(__LINE__);
        return this->info_->object;
    }
};

// Returns pointer, or throws VXInvalidPtr naming the caller's file and line:
// kind 2 for a null argument, kind 3 for a failed dynamic down-cast.
template <class T>
T* VXCheckPtr(T* pointer, const char* sourceFile, int line, int kind) {
    if (!pointer)
        vThrowInvalidPtr(sourceFile, line, kind);
    return pointer;
}

template <class T>
T* VXCheckPtr(T* pointer, int kind = kXKindNullPointer,
              VCallSite where = VCallSite::Here()) {
    return VXCheckPtr(pointer, where.file_name(), static_cast<int>(where.line()), kind);
}
