// A list of clauses kept in one flat literal array.
//
// Clause k's literals are lits[starts[k] .. starts[k+1]); starts always has
// size()+1 entries.  Compared with one vector per clause this saves the
// per-clause vector header and heap block (about 40 bytes a clause), which is
// most of the list's memory on short clauses.  New literals go to the last
// clause only, as the reader and conflict analysis build clauses one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <vector>

// A read-only view of one clause; valid until the store changes.
class ClauseRef {
 public:
  ClauseRef(const int* b, const int* e) : b_(b), e_(e) {}
  ClauseRef(const std::vector<int>& v) : b_(v.data()), e_(v.data() + v.size()) {}  // NOLINT: implicit by design
  const int* begin() const { return b_; }
  const int* end() const { return e_; }
  std::size_t size() const { return static_cast<std::size_t>(e_ - b_); }
  bool empty() const { return b_ == e_; }
  int operator[](std::size_t k) const { return b_[k]; }
  int front() const { return *b_; }
  int back() const { return e_[-1]; }
  std::vector<int> ToVector() const { return std::vector<int>(b_, e_); }

 private:
  const int* b_;
  const int* e_;
};

bool operator==(ClauseRef a, ClauseRef b);
bool operator==(ClauseRef a, const std::vector<int>& b);
inline bool operator==(const std::vector<int>& a, ClauseRef b) { return b == a; }
inline bool operator!=(ClauseRef a, ClauseRef b) { return !(a == b); }

class ClauseStore {
 public:
  class Iterator {
   public:
    Iterator(const ClauseStore* s, std::size_t k) : s_(s), k_(k) {}
    ClauseRef operator*() const { return (*s_)[k_]; }
    Iterator& operator++() {
      ++k_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return k_ != o.k_; }
    bool operator==(const Iterator& o) const { return k_ == o.k_; }

   private:
    const ClauseStore* s_;
    std::size_t k_;
  };

  ClauseStore() = default;
  ClauseStore(std::initializer_list<std::vector<int>> clauses);

  std::size_t size() const { return starts_.size() - 1; }
  bool empty() const { return starts_.size() == 1; }
  std::size_t NumLiterals() const { return lits_.size(); }
  ClauseRef operator[](std::size_t k) const {
    const int* d = lits_.data();
    return ClauseRef(d + starts_[k], d + starts_[k + 1]);
  }
  ClauseRef back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  // Opens a new, empty last clause.
  void StartClause() { starts_.push_back(starts_.back()); }
  // Appends a literal to the last clause.
  void PushLiteral(int lit) {
    lits_.push_back(lit);
    ++starts_.back();
  }
  // Appends a whole clause (one held outside this store).
  void push_back(ClauseRef clause);
  void push_back(const std::vector<int>& clause) { push_back(ClauseRef(clause)); }
  void pop_back();
  // Removes the clause before the last one (size() >= 2).
  void EraseBeforeLast();
  // Keeps the first n clauses (n <= size()).
  void Truncate(std::size_t n);
  void clear();
  // Releases all memory.
  void Release();

  // The last clause's literals, writable, and cutting it to its first n
  // literals: for normalising a clause in place once it is complete.
  int* LastBegin() { return lits_.data() + starts_[starts_.size() - 2]; }
  int* LastEnd() { return lits_.data() + lits_.size(); }
  void ShrinkLast(std::size_t n);
  // Rewrites the store so that it holds the clauses order[0], order[1], ...
  // (indexes into the current store).
  void Permute(const std::vector<uint32_t>& order);

  std::vector<std::vector<int>> ToVectors() const;

 private:
  std::vector<int> lits_;
  std::vector<uint32_t> starts_{0};  // the total literal count stays below 2^31
};

bool operator==(const ClauseStore& a, const std::vector<std::vector<int>>& b);
inline bool operator==(const std::vector<std::vector<int>>& a, const ClauseStore& b) { return b == a; }

// Printers for test diagnostics: "{1, -2}" and "{{1, -2}, {3}}".
void PrintTo(ClauseRef c, std::ostream* os);
void PrintTo(const ClauseStore& s, std::ostream* os);
