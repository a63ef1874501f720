/*
 * Checks the order, membership and reference counts of ResourceList with members that log their
 * own destruction. Inserting a member adds no reference; the list works with the one the member
 * was created with. A member leaves its list when it is destroyed or inserted into another, and
 * ReleaseAll drops one reference from each.
 */
#include "engine/graphics/list_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skarn::engine {

namespace {

// Records its destruction.
class Tracked : public CListBase {
public:
    Tracked(std::string name, std::vector<std::string>& destroyed)
        : name_(std::move(name)), destroyed_(destroyed) {}
    ~Tracked() override { destroyed_.push_back(name_); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    // Belongs to the test and must outlive each Tracked, because the destructor writes to it.
    std::vector<std::string>& destroyed_;
};

std::vector<std::string> Names(ResourceList& list) {
    std::vector<std::string> names;
    list.ForEach<Tracked>([&](Tracked* member) { names.push_back(member->Name()); });
    return names;
}

TEST(ResourceList, HeadAndTailInsertionAndSelfRemovalOnDestruction) {
    std::vector<std::string> destroyed;
    ResourceList list;
    auto* a = new Tracked("a", destroyed);
    auto* b = new Tracked("b", destroyed);
    auto* c = new Tracked("c", destroyed);
    list.InsertHead(a);
    list.InsertHead(b);
    list.InsertTail(c);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(list.GetCount(), 3);
    // The count goes from 1 to 2, which shows that InsertHead took no reference of its own.
    EXPECT_EQ(a->AddRef(), 2);
    EXPECT_EQ(a->Release(), 1);
    // The last reference deletes the object, and its destructor takes it out of the list, so the
    // pointer must not be used from here on.
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a"}));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "c"}));
    b->Release();
    c->Release();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
}

TEST(ResourceList, InsertingAMemberOfAnotherListMovesIt) {
    std::vector<std::string> destroyed;
    ResourceList first;
    ResourceList second;
    auto* member = new Tracked("m", destroyed);
    first.InsertHead(member);
    second.InsertTail(member);
    EXPECT_EQ(first.GetCount(), 0);
    EXPECT_EQ(second.GetCount(), 1);
    EXPECT_EQ(member->GetList(), &second);
    // Inserting again into the same list moves the member, so the count stays 1.
    second.InsertHead(member);
    EXPECT_EQ(second.GetCount(), 1);
    member->Release();
    EXPECT_EQ(second.GetCount(), 0);
}

TEST(ResourceList, ReleasingTheListReleasesEachMemberOnceAndSurvivorsLiveDetached) {
    std::vector<std::string> destroyed;
    ResourceList list;
    auto* kept = new Tracked("kept", destroyed);
    auto* dropped = new Tracked("dropped", destroyed);
    list.InsertHead(kept);
    list.InsertHead(dropped);
    // With two references, this member survives the single release by the list and ends up
    // detached with a count of 1.
    kept->AddRef();
    list.ReleaseAll();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"dropped"}));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(kept->GetList(), nullptr);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    kept->Release();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"dropped", "kept"}));
}

}  // namespace

}  // namespace skarn::engine
