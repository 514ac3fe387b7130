// The flat clause list: every edit must leave the other clauses intact.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "state/ClauseStore.h"

namespace {

using Lists = std::vector<std::vector<int>>;

// Random edits applied to the store and to a vector of vectors side by side.
TEST(ClauseStore, EditsAgreeWithAVectorOfVectors) {
  // The fixed seed repeats the same draws on each run, so the step and op named in a failure can
  // be replayed.
  std::mt19937 rng(11);
  ClauseStore store;
  Lists model;
  for (int step = 0; step < 4000; ++step) {
    const unsigned op = rng() % 8;
    // An empty model also lands here, so the `pop_back` calls below have a clause to remove.
    if (op <= 2 || model.empty()) {  // build a clause literal by literal
      store.StartClause();
      model.emplace_back();
      const int n = static_cast<int>(rng() % 6);  // empty clauses too
      for (int k = 0; k < n; ++k) {
        const int lit = static_cast<int>(rng() % 50) + 1;
        store.PushLiteral(rng() % 2 ? lit : -lit);
        // The sign was drawn inside the call above, so the literal is read back from the store
        // instead of drawing again.
        model.back().push_back(store.back().back());
      }
    } else if (op == 3) {
      store.pop_back();
      model.pop_back();
    } else if (op == 4 && model.size() >= 2) {
      // Drops the second to last clause and keeps the last: {A, B, C} becomes {A, C}.
      store.EraseBeforeLast();
      model.erase(model.end() - 2);
    } else if (op == 5) {
      const std::size_t keep = rng() % (model.size() + 1);
      store.Truncate(keep);
      model.resize(keep);
    } else if (op == 6 && !model.empty() && !model.back().empty()) {
      // `keep` is below the clause's length, so at least one literal goes, and 0 leaves an empty
      // clause in the list.
      const std::size_t keep = rng() % model.back().size();
      store.ShrinkLast(keep);
      model.back().resize(keep);
    } else if (op == 7) {
      // Holds the old indexes of the surviving clauses in their new order: {2, 0} over {A, B, C}
      // gives {C, A}. About a quarter are left out.
      std::vector<uint32_t> order;
      for (std::size_t k = 0; k < model.size(); ++k)
        if (rng() % 4 != 0) order.push_back(static_cast<uint32_t>(k));
      std::shuffle(order.begin(), order.end(), rng);
      Lists permuted;
      for (uint32_t k : order) permuted.push_back(model[k]);
      store.Permute(order);
      model.swap(permuted);
    }
    ASSERT_EQ(store.ToVectors(), model) << "after step " << step << " (op " << op << ")";
  }
  std::size_t literals = 0;
  for (const auto& c : model) literals += c.size();
  EXPECT_EQ(store.NumLiterals(), literals);
  store.Release();
  EXPECT_TRUE(store.empty());
}

TEST(ClauseStore, ViewsAndComparisons) {
  const ClauseStore store{{3, -1}, {}, {2}};
  EXPECT_EQ(store.size(), 3u);
  EXPECT_TRUE(store[1].empty());
  EXPECT_EQ(store[0], (std::vector<int>{3, -1}));
  EXPECT_FALSE(store[0] == (std::vector<int>{3}));
  EXPECT_TRUE(store[2] == store.back());
  EXPECT_TRUE(store == (Lists{{3, -1}, {}, {2}}));
  // Both sides flatten to the same literals, so only the clause boundaries can tell them apart.
  EXPECT_FALSE(store == (Lists{{3, -1}, {2}}));
  std::vector<int> flat;
  for (ClauseRef c : store)
    for (int lit : c) flat.push_back(lit);
  EXPECT_EQ(flat, (std::vector<int>{3, -1, 2}));
}

}  // namespace
