#pragma once

namespace skarn::engine {

class ResourceList;

// Reference-counted base of every engine resource; kept in a per-kind list that outlives a device loss.
class CListBase {
public:
    CListBase() = default;
    CListBase(const CListBase&) = delete;
    CListBase& operator=(const CListBase&) = delete;

    virtual ~CListBase();
    // Decrements the count and destroys the object at 0; returns the new count.
    virtual int Release();
    virtual int AddRef();

    int GetReferenceCount() const { return referenceCount_; }
    ResourceList* GetList() const { return list_; }

private:
    friend class ResourceList;

    int referenceCount_ = 1;
    ResourceList* list_ = nullptr;
    CListBase* previous_ = nullptr;
    CListBase* next_ = nullptr;
};

// Intrusive doubly linked list of resources of one kind.
class ResourceList {
public:
    ResourceList() = default;
    ResourceList(const ResourceList&) = delete;
    ResourceList& operator=(const ResourceList&) = delete;
    ~ResourceList();

    // Inserting an object that is in a list moves it.
    void InsertHead(CListBase* object);
    void InsertTail(CListBase* object);
    void Remove(CListBase* object);
    // Releases every member once; members still referenced survive detached.
    void ReleaseAll();

    int GetCount() const { return count_; }
    CListBase* GetHead() const { return head_; }
    static CListBase* GetNext(const CListBase* object) { return object->next_; }

    // Calls visit(member) for each member, head first, reading the next member before each call.
    template <typename T, typename Visit>
    void ForEach(Visit visit) {
        for (CListBase* member = head_; member != nullptr;) {
            CListBase* next = member->next_;
            visit(static_cast<T*>(member));
            member = next;
        }
    }

private:
    void Detach();

    CListBase* head_ = nullptr;
    CListBase* tail_ = nullptr;
    int count_ = 0;
};

}  // namespace skarn::engine
