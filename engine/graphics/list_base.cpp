/*
 * Keeps the links and reference counts of resources consistent while they move between lists. An
 * object sits in at most one list: insertion first takes it out of its current one, and its
 * destructor unlinks it. Joining a list adds no reference, yet ReleaseAll gives one up per member
 * and then detaches whatever is still alive.
 */
#include "engine/graphics/list_base.h"

namespace skarn::engine {

CListBase::~CListBase() {
    if (list_ != nullptr) {
        list_->Remove(this);
    }
}

int CListBase::Release() {
    // A new object starts at 1, so its first Release without an AddRef deletes it; nothing here
    // may touch the object after that.
    const int count = --referenceCount_;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

int CListBase::AddRef() {
    return ++referenceCount_;
}

ResourceList::~ResourceList() {
    Detach();
}

void ResourceList::InsertHead(CListBase* object) {
    if (object->list_ != nullptr) {
        object->list_->Remove(object);
    }
    object->list_ = this;
    object->previous_ = nullptr;
    object->next_ = head_;
    if (head_ != nullptr) {
        head_->previous_ = object;
    } else {
        tail_ = object;
    }
    head_ = object;
    ++count_;
}

void ResourceList::InsertTail(CListBase* object) {
    if (object->list_ != nullptr) {
        object->list_->Remove(object);
    }
    object->list_ = this;
    object->next_ = nullptr;
    object->previous_ = tail_;
    if (tail_ != nullptr) {
        tail_->next_ = object;
    } else {
        head_ = object;
    }
    tail_ = object;
    ++count_;
}

void ResourceList::Remove(CListBase* object) {
    // The links of an object in another list, or in none, say nothing about this head and tail, so
    // it is left alone.
    if (object->list_ != this) {
        return;
    }
    if (object->previous_ != nullptr) {
        object->previous_->next_ = object->next_;
    } else {
        head_ = object->next_;
    }
    if (object->next_ != nullptr) {
        object->next_->previous_ = object->previous_;
    } else {
        tail_ = object->previous_;
    }
    object->list_ = nullptr;
    object->previous_ = nullptr;
    object->next_ = nullptr;
    --count_;
}

void ResourceList::ReleaseAll() {
    for (CListBase* member = head_; member != nullptr;) {
        // Read before Release, which may delete the member and clear its links through the
        // destructor.
        CListBase* next = member->next_;
        member->Release();
        member = next;
    }
    Detach();
}

// Survivors keep living without a list.
void ResourceList::Detach() {
    for (CListBase* member = head_; member != nullptr;) {
        CListBase* next = member->next_;
        member->list_ = nullptr;
        member->previous_ = nullptr;
        member->next_ = nullptr;
        member = next;
    }
    head_ = nullptr;
    tail_ = nullptr;
    count_ = 0;
}

}  // namespace skarn::engine
