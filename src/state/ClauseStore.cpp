/*
 * Edits and compares a list of clauses held as one literal array plus an array of end offsets.
 * Each operation that changes the list updates both arrays together, so the last offset equals the
 * literal count and a leading 0 remains even when the list is empty. Views into the store are
 * invalidated by these edits.
 */
#include "state/ClauseStore.h"

#include <algorithm>
#include <ostream>

bool operator==(ClauseRef a, ClauseRef b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); }

bool operator==(ClauseRef a, const std::vector<int>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

ClauseStore::ClauseStore(std::initializer_list<std::vector<int>> clauses) {
  for (const std::vector<int>& c : clauses) push_back(c);
}

void ClauseStore::push_back(ClauseRef clause) {
  lits_.insert(lits_.end(), clause.begin(), clause.end());
  starts_.push_back(static_cast<uint32_t>(lits_.size()));
}

// On an empty store size() - 1 wraps to the largest value, so Truncate returns without a change.
void ClauseStore::pop_back() { Truncate(size() - 1); }

// With starts 0, 2, 5, 9 the literals at 2..4 go, and the last clause's four move down, leaving
// starts 0, 2, 6.
void ClauseStore::EraseBeforeLast() {
  const std::size_t n = starts_.size();
  const uint32_t from = starts_[n - 2], to = starts_[n - 3];
  const uint32_t lastSize = starts_[n - 1] - from;
  lits_.erase(lits_.begin() + to, lits_.begin() + from);
  starts_.pop_back();
  starts_.back() = to + lastSize;
}

void ClauseStore::Truncate(std::size_t n) {
  if (n >= size()) return;
  starts_.resize(n + 1);
  lits_.resize(starts_.back());
}

// n must not exceed the last clause's length, or the resize would append zeros as literals.
void ClauseStore::ShrinkLast(std::size_t n) {
  const std::size_t first = starts_[starts_.size() - 2];
  lits_.resize(first + n);
  starts_.back() = static_cast<uint32_t>(lits_.size());
}

void ClauseStore::clear() {
  lits_.clear();
  starts_.assign(1, 0);
}

// Swapping with temporaries frees the heap blocks, whereas clear() keeps their capacity.
void ClauseStore::Release() {
  std::vector<int>().swap(lits_);
  std::vector<uint32_t>(1, 0).swap(starts_);
}

// Clauses absent from order are dropped: starts 0, 2, 5, 6 with order 2, 0 become 0, 1, 3.
void ClauseStore::Permute(const std::vector<uint32_t>& order) {
  std::size_t total = 0;
  for (uint32_t k : order) total += starts_[k + 1] - starts_[k];
  // A little room to spare: the clauses learned next are appended, and an
  // exactly full array would double (and be copied) at the first of them.
  std::vector<int> lits;
  lits.reserve(total + total / 16 + 4096);
  std::vector<uint32_t> starts;
  starts.reserve(order.size() + order.size() / 16 + 1024);
  starts.push_back(0);
  for (uint32_t k : order) {
    lits.insert(lits.end(), lits_.begin() + starts_[k], lits_.begin() + starts_[k + 1]);
    starts.push_back(static_cast<uint32_t>(lits.size()));
  }
  lits_.swap(lits);
  starts_.swap(starts);
}

std::vector<std::vector<int>> ClauseStore::ToVectors() const {
  std::vector<std::vector<int>> out;
  out.reserve(size());
  for (ClauseRef c : *this) out.push_back(c.ToVector());
  return out;
}

bool operator==(const ClauseStore& a, const std::vector<std::vector<int>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < b.size(); ++k)
    if (!(a[k] == b[k])) return false;
  return true;
}

void PrintTo(ClauseRef c, std::ostream* os) {
  *os << "{";
  for (std::size_t k = 0; k < c.size(); ++k) *os << (k ? ", " : "") << c[k];
  *os << "}";
}

void PrintTo(const ClauseStore& s, std::ostream* os) {
  *os << "{";
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (k) *os << ", ";
    PrintTo(s[k], os);
  }
  *os << "}";
}
