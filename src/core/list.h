// The list type of the six kinds of game object. A list owns its objects.
// Remove only unlinks: a removed object stays valid until the walk over its
// list ends or the game collects between frames, so an Update may remove
// itself or any other object (and still read it), and the walk goes on with
// the object that followed.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace zavok {

template <typename T>
class ObjectList;

template <typename T>
struct ListNode {
    std::unique_ptr<T> object;
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    ObjectList<T>* owner = nullptr;  // null once unlinked
};

template <typename T>
class ObjectList {
public:
    using Node = ListNode<T>;

    ObjectList() = default;
    // A copy holds copies of the objects still in the list, in the same
    // order, each linked to its own node. Copied between frames, where no
    // walk is running and nothing removed is waiting to be freed.
    ObjectList(const ObjectList& other) { CopyFrom(other); }
    ObjectList& operator=(const ObjectList& other) {
        if (this != &other) {
            DropAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~ObjectList() { DropAll(); }

    // Appends the object at the end; returns its node (kept in the object's link).
    Node* Append(std::unique_ptr<T> object) {
        auto* n = new Node;
        n->object = std::move(object);
        n->owner = this;
        n->prev = tail_;
        if (tail_) tail_->next = n; else head_ = n;
        tail_ = n;
        ++size_;
        return n;
    }

    // Unlinks a node of this list; a node already unlinked is left alone.
    // The node keeps its next pointer so that a walk standing on it can go on.
    void Unlink(Node* n) {
        if (!n || n->owner != this) return;
        if (n->prev) n->prev->next = n->next; else head_ = n->next;
        if (n->next) n->next->prev = n->prev; else tail_ = n->prev;
        n->owner = nullptr;
        --size_;
        graveyard_.push_back(n);
    }

    // Frees the objects removed so far; called where no Update is running.
    void Collect() {
        if (walking_ == 0) FreeGraveyard();
    }

    // Calls f(object) on every object from first to last. The walk stops early
    // when f returns false (the frame was abandoned).
    template <typename F>
    void Walk(F&& f) {
        ++walking_;
        Node* n = head_;
        while (n) {
            T& obj = *n->object;
            const bool goOn = f(obj);
            if (!goOn) break;
            // Step over every node unlinked meanwhile.
            Node* next = n->next;
            while (next && next->owner != this) next = next->next;
            n = next;
        }
        if (--walking_ == 0) FreeGraveyard();
    }

    // Removes every object, first to last.
    void Clear() {
        while (head_) Unlink(head_);
    }

    T* First() const { return head_ ? head_->object.get() : nullptr; }
    bool Empty() const { return head_ == nullptr; }
    std::size_t Size() const { return size_; }

    template <typename F>
    void ForEach(F&& f) const {
        for (Node* n = head_; n; n = n->next) f(static_cast<const T&>(*n->object));
    }

private:
    void CopyFrom(const ObjectList& other) {
        for (Node* n = other.head_; n; n = n->next) {
            auto copy = std::make_unique<T>(*n->object);
            T* object = copy.get();
            object->link = Append(std::move(copy));
        }
    }
    void FreeGraveyard() {
        for (Node* n : graveyard_) delete n;
        graveyard_.clear();
    }
    void DropAll() {
        Node* n = head_;
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        head_ = tail_ = nullptr;
        size_ = 0;
        FreeGraveyard();
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    std::size_t size_ = 0;
    int walking_ = 0;
    std::vector<Node*> graveyard_;
};

template <typename T>
struct IsObjectList : std::false_type {};
template <typename T>
struct IsObjectList<ObjectList<T>> : std::true_type {};

}  // namespace zavok
