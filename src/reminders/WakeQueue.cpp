/*
 * Implements the queue as one linked list per second of a window starting at reached_, with a bit
 * per second in filled_ marking non-empty lists, plus a min-heap for wakes past the window. Push
 * picks list or heap; TakeUntil drains marked lists up to a second, moves reached_ on and pulls
 * heap entries the window now covers. Drained nodes are kept on a free list for later Links.
 */
#include "reminders/WakeQueue.h"

#include "reminders/Schedule.h"

#include <algorithm>
#include <bit>

namespace quellora {

void WakeQueue::Reset(qint64 from) {
  if (heads_.empty()) {
    // Taken here rather than at construction: a store that never checks a second needs none.
    heads_.assign(kWindow, kNone);
    filled_.assign(kWindow / 64, 0);
  }
  // Only the buckets in use are cleared: a reset must not cost the whole window.
  for (std::size_t word = 0; word < filled_.size(); ++word) {
    // bits &= bits - 1 clears the lowest set bit, so each pass visits exactly one filled bucket.
    for (std::uint64_t bits = filled_[word]; bits != 0; bits &= bits - 1) {
      heads_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = kNone;
    }
    filled_[word] = 0;
  }
  nodes_.clear();
  freeNodes_ = kNone;
  // std::priority_queue has no clear, so an empty one is assigned.
  far_ = decltype(far_)();
  reached_ = from;
}

void WakeQueue::Link(qint64 wake, std::uint32_t index, std::uint32_t generation) {
  std::int32_t node = freeNodes_;
  if (node != kNone) {
    freeNodes_ = nodes_[static_cast<std::size_t>(node)].next;
  } else {
    node = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(Node{});
  }
  const std::size_t slot = Slot(wake);
  // The new node goes to the front of its bucket's list, so a bucket drains in reverse push order.
  nodes_[static_cast<std::size_t>(node)] = Node{index, generation, heads_[slot]};
  heads_[slot] = node;
  filled_[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

void WakeQueue::Push(const Entry &entry) {
  // Slots repeat every kWindow seconds, so only wakes inside the window share a bucket with no
  // other second. With reached_ 1000, a wake at 66535 is linked, but one at 66536 goes to the
  // heap.
  if (entry.wake - reached_ < kWindow) {
    Link(entry.wake, entry.index, entry.generation);
  } else {
    far_.push(entry);
  }
}

void WakeQueue::MoveBucket(qint64 second, std::vector<Entry> &out) {
  const std::size_t slot = Slot(second);
  std::int32_t node = heads_[slot];
  while (node != kNone) {
    Node &n = nodes_[static_cast<std::size_t>(node)];
    out.push_back(Entry{second, n.index, n.generation});
    const std::int32_t next = n.next;
    n.next = freeNodes_;
    freeNodes_ = node;
    node = next;
  }
  heads_[slot] = kNone;
  filled_[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
}

qint64 WakeQueue::NextFilled(qint64 from, qint64 last) const {
  while (from <= last) {
    const std::size_t slot = Slot(from);
    // The shift puts `from`'s slot at bit 0, so countr_zero is the distance to the next filled
    // second.
    const std::uint64_t bits = filled_[slot / 64] >> (slot % 64);
    if (bits != 0) {
      const qint64 found = from + std::countr_zero(bits);
      return found <= last ? found : kNeverWake;
    }
    // Jumps to the next 64-aligned slot; since kWindow is a multiple of 64, this also steps
    // cleanly past the wrap to slot 0.
    from += 64 - static_cast<qint64>(slot % 64);
  }
  return kNeverWake;
}

void WakeQueue::TakeUntil(qint64 second, std::vector<Entry> &out) {
  if (second < reached_) return;
  // Buckets past the window's end would alias seconds already passed, so the scan stops there.
  const qint64 last = std::min(second, reached_ + kWindow - 1);
  for (qint64 s = NextFilled(reached_, last); s != kNeverWake; s = NextFilled(s + 1, last)) {
    MoveBucket(s, out);
  }
  reached_ = second + 1;
  // The window has moved on: what it now covers comes in from beyond it.
  while (!far_.empty() && far_.top().wake - reached_ < kWindow) {
    const Entry entry = far_.top();
    far_.pop();
    // When `second` lies beyond the old window, a heap entry can already be due and is handed out
    // directly.
    if (entry.wake <= second) {
      out.push_back(entry);
    } else {
      Link(entry.wake, entry.index, entry.generation);
    }
  }
}

qint64 WakeQueue::FirstWake() const {
  const qint64 near = NextFilled(reached_, reached_ + kWindow - 1);
  if (near != kNeverWake) return near;
  return far_.empty() ? kNeverWake : far_.top().wake;
}

}  // namespace quellora
