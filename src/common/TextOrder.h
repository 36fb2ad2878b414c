#pragma once

#include <QCollator>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace quellora {

// The order Chinese users expect of names and titles: Chinese characters by their pinyin, as the
// platform's Chinese collation sorts them. The database engine would order them by code point,
// which reads as random.
class ChineseTextOrder {
 public:
  ChineseTextOrder();
  QCollatorSortKey Key(const QString &text) const { return collator_.sortKey(text); }
  bool operator()(const QString &a, const QString &b) const { return collator_.compare(a, b) < 0; }

 private:
  QCollator collator_;
};

// Sorts rows by the text textOf(row) gives; rows with equal texts keep their order.
template <typename Row, typename TextOf>
void SortByChineseText(std::vector<Row> &rows, TextOf textOf) {
  const ChineseTextOrder order;
  std::vector<QCollatorSortKey> keys;
  keys.reserve(rows.size());
  for (const Row &row : rows) keys.push_back(order.Key(textOf(row)));
  std::vector<size_t> index(rows.size());
  std::iota(index.begin(), index.end(), size_t{0});
  std::stable_sort(index.begin(), index.end(),
                   [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (size_t i : index) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

}  // namespace quellora
