#pragma once

#include <QtGlobal>

#include <cstdint>
#include <queue>
#include <vector>

namespace quellora {

// The records waiting for the second at which they next need a check, ordered by that second.
// Nearly every wake lies within the coming hours (a loop's next step, a repeat's next minute,
// tomorrow's time of day), so those are kept in one bucket per second of a sliding window, found
// through a bitmap; the few wakes beyond the window wait in a heap until the window reaches
// them. Over a long replay this costs a constant per wake where a heap of every record costs a
// walk through its levels.
class WakeQueue {
 public:
  struct Entry {
    qint64 wake;
    std::uint32_t index;
    std::uint32_t generation;
  };

  // Empties the queue; the next wake pushed must not be before `from`. A queue is used only
  // after its first Reset, which takes the window's memory.
  void Reset(qint64 from);
  // `wake` must not be before the second the queue has reached (Reset's or TakeUntil's + 1).
  void Push(const Entry &entry);
  // Moves every entry with a wake up to `second` into `out` (appended, in no particular order);
  // from then on the queue has reached second + 1.
  void TakeUntil(qint64 second, std::vector<Entry> &out);
  // The earliest wake queued, or kNeverWake.
  qint64 FirstWake() const;

 private:
  static constexpr qint64 kWindow = qint64{1} << 16;  // seconds, about eighteen hours
  static constexpr std::int32_t kNone = -1;
  struct Node {
    std::uint32_t index;
    std::uint32_t generation;
    std::int32_t next;
  };
  struct Later {
    bool operator()(const Entry &a, const Entry &b) const { return a.wake > b.wake; }
  };

  static std::size_t Slot(qint64 second) {
    return static_cast<std::size_t>(second & (kWindow - 1));
  }
  // The first second in [from, last] whose bucket holds anything, or kNeverWake.
  qint64 NextFilled(qint64 from, qint64 last) const;
  void Link(qint64 wake, std::uint32_t index, std::uint32_t generation);
  void MoveBucket(qint64 second, std::vector<Entry> &out);

  qint64 reached_ = 0;  // every queued wake is at or after it; the window starts here
  std::vector<std::int32_t> heads_;
  std::vector<std::uint64_t> filled_;
  std::vector<Node> nodes_;
  std::int32_t freeNodes_ = kNone;
  std::priority_queue<Entry, std::vector<Entry>, Later> far_;  // beyond the window
};

}  // namespace quellora
