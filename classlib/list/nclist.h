#pragma once
// The class library's list templates: circular doubly linked lists of links
// with a cursor of their own. NCTList<T> holds values (NCTList<T*> pointers it
// does not own); NCPTList<T> owns its pointers, deleting and deep-copying them.
// Failures raise NCListError: 1 no element, 2 null link or element, 3 index
// at or above the count, 4 no element at the index, 5 unsupported.

#include <cstdint>
#include <memory>

#include "classlib/base/ncexception.h"

#define NCLIST_RAISE(code) throw NCListError("NCList", __LINE__, (code))

class NCLink {
public:
    virtual ~NCLink() = default;
    virtual NCLink* Next() = 0;
    virtual NCLink* Prev() = 0;
    virtual void SetNext(NCLink* link) = 0;
    virtual void SetPrev(NCLink* link) = 0;
};

template <class T>
class NCTLink : public NCLink {
public:
    explicit NCTLink(const T& element) : data_(element) {}

    NCLink* Next() override { return next_; }
    NCLink* Prev() override { return prev_; }
    // A link of another element type is stored as null.
    void SetNext(NCLink* link) override { next_ = dynamic_cast<NCTLink<T>*>(link); }
    void SetPrev(NCLink* link) override { prev_ = dynamic_cast<NCTLink<T>*>(link); }
    virtual T& Data() { return data_; }
    virtual void SetData(const T& element) { data_ = element; }

private:
    NCTLink<T>* next_ = nullptr;
    NCTLink<T>* prev_ = nullptr;
    T data_;
};

class NCList {
public:
    virtual ~NCList() = default;
    virtual void InsertFirst(NCLink* link) = 0;
    virtual void Append(NCLink* link) = 0;
    virtual void InsertBefore(NCLink* link) = 0;
    virtual NCLink* RemoveCurrent() = 0;
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual void Unsupported(int32_t) = 0;
    virtual NCLink* First() = 0;
    virtual NCLink* Last() = 0;
    virtual NCLink* Next() = 0;
    virtual NCLink* Prev() = 0;
};

template <class T>
class NCTList : public NCList {
public:
    using Link = NCTLink<T>;

    NCTList() = default;
    NCTList(const NCTList& other) { CopyFrom(other); }
    // Copies the other list's elements; the other list's cursor ends on its
    // last element. Assigning a list to itself changes nothing.
    NCTList& operator=(const NCTList& other)
    {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    ~NCTList() override { NCTList::Clear(); }

    void InsertFirst(NCLink* link) override
    {
        if (!link)
            NCLIST_RAISE(2);
        if (!tail_) {
            Ring(link);
        } else {
            NCLink* head = tail_->Next();
            link->SetNext(head);
            link->SetPrev(tail_);
            head->SetPrev(link);
            tail_->SetNext(link);
            if (current_ == head)
                current_ = link;
        }
        ++count_;
    }

    void Append(NCLink* link) override
    {
        if (!link)
            NCLIST_RAISE(2);
        if (!tail_) {
            Ring(link);
        } else {
            NCLink* head = tail_->Next();
            head->SetPrev(link);
            link->SetNext(head);
            link->SetPrev(tail_);
            tail_->SetNext(link);
            tail_ = link;
        }
        ++count_;
    }

    void Append(const T& element) { Append(static_cast<NCLink*>(new Link(element))); }

    void InsertBefore(NCLink* link) override
    {
        if (!link)
            NCLIST_RAISE(2);
        if (!current_) {
            Ring(link);
        } else {
            NCLink* p = current_->Prev();
            link->SetNext(current_);
            link->SetPrev(p);
            current_->SetPrev(link);
            p->SetNext(link);
        }
        ++count_;
    }

    NCLink* RemoveCurrent() override
    {
        if (!current_)
            return nullptr;
        NCLink* p = current_->Prev();
        NCLink* n = current_->Next();
        if (!p || !n)
            return nullptr;
        if (p == current_ && n == current_) {
            p = n = nullptr;
        } else if (p == n) {
            p->SetNext(p);
            p->SetPrev(p);
        } else {
            p->SetNext(n);
            n->SetPrev(p);
        }
        if (current_ == tail_)
            tail_ = p;
        delete current_;
        current_ = n;
        --count_;
        return n;
    }

    int Count() const override { return count_; }

    void Clear() override
    {
        if (First())
            while (RemoveCurrent()) {
            }
    }

    void Unsupported(int32_t) override { NCLIST_RAISE(5); }

    NCLink* First() override
    {
        if (!tail_)
            return nullptr;
        return current_ = tail_->Next();
    }

    NCLink* Last() override
    {
        if (!tail_)
            return nullptr;
        return current_ = tail_;
    }

    NCLink* Next() override
    {
        if (!current_ || !tail_ || current_ == tail_)
            return nullptr;
        return current_ = current_->Next();
    }

    NCLink* Prev() override
    {
        if (!current_ || !tail_ || current_ == tail_->Next())
            return nullptr;
        return current_ = current_->Prev();
    }

    T& At(int index)
    {
        if (index >= count_)
            NCLIST_RAISE(3);
        FirstItem();
        for (int i = 0; i < index; ++i)
            NextItem();
        auto* link = dynamic_cast<Link*>(current_);
        if (!link)
            NCLIST_RAISE(4);
        return link->Data();
    }

    T& FirstItem() { return moveToItem(&NCTList::First); }

    T& NextItem() { return moveToItem(&NCTList::Next); }

private:
    // Moves the cursor and returns the data there; a failed move leaves the
    // cursor where it was.
    template <class Move>
    T& moveToItem(Move move)
    {
        NCLink* saved = current_;
        auto* link = dynamic_cast<Link*>((this->*move)());
        if (!link) {
            current_ = saved;
            NCLIST_RAISE(1);
        }
        return link->Data();
    }

protected:
    NCLink* Current() const { return current_; }

private:
    void Ring(NCLink* link)
    {
        link->SetNext(link);
        link->SetPrev(link);
        tail_ = current_ = link;
    }

    // Walks the other list from its head, leaving its cursor on its tail.
    void CopyFrom(const NCTList& other)
    {
        auto& source = const_cast<NCTList&>(other);
        for (NCLink* l = source.First(); l; l = source.Next())
            if (auto* link = dynamic_cast<Link*>(l))
                Append(link->Data());
    }

    NCLink* current_ = nullptr;
    NCLink* tail_ = nullptr;
    int32_t count_ = 0;
};

template <class T>
class NCPTList : public NCTList<T*> {
    using Base = NCTList<T*>;

public:
    NCPTList() = default;
    NCPTList(const NCPTList& other) : Base() { DeepCopy(other); }
    NCPTList& operator=(const NCPTList& other)
    {
        if (this != &other) {
            NCPTList::Clear();
            DeepCopy(other);
        }
        return *this;
    }
    ~NCPTList() override { NCPTList::Clear(); }

    void Append(NCLink* link) override { Base::Append(link); }
    // The list owns the element from now on.
    void Append(T* element)
    {
        if (!element)
            NCLIST_RAISE(2);
        Base::Append(static_cast<NCLink*>(Adopt(element)));
    }
    void InsertFirst(NCLink* link) override { Base::InsertFirst(link); }
    void InsertFirst(T* element)
    {
        if (!element)
            NCLIST_RAISE(2);
        Base::InsertFirst(static_cast<NCLink*>(Adopt(element)));
    }

    // Deletes the cursor's element, then removes its link.
    NCLink* RemoveCurrent() override
    {
        auto* link = dynamic_cast<typename Base::Link*>(this->Current());
        if (!link)
            return nullptr;
        delete link->Data();
        link->SetData(nullptr);
        return Base::RemoveCurrent();
    }

    void Clear() override
    {
        if (this->First())
            while (RemoveCurrent()) {
            }
    }

private:
    // Copies every element: default construction, then assignment.
    void DeepCopy(const NCPTList& other)
    {
        auto& source = const_cast<NCPTList&>(other);
        for (NCLink* l = source.First(); l; l = source.Next()) {
            auto* link = dynamic_cast<typename Base::Link*>(l);
            if (!link || !link->Data())
                continue;
            auto copy = std::make_unique<T>();
            *copy = *link->Data();
            Append(copy.release());
        }
    }

    // The element's link; the element is deleted when no link can be had,
    // since the caller already gave it to the list.
    typename Base::Link* Adopt(T* element)
    {
        std::unique_ptr<T> owned(element);
        auto* link = new typename Base::Link(element);
        owned.release();
        return link;
    }
};
