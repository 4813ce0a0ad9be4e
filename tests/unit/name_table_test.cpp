// The name table behind the command log: every name found after the index
// has grown many times over and when every name has the same hash, names it
// does not hold missed, removal, and equality blind to the order of adding.

#include "base/name_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velm {
namespace {

// Names that differ only near their ends, as object files of one folder do.
std::vector<std::string> ObjectNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("src/module_" + std::to_string(i) + ".o");
  return names;
}

struct SameHashForAll {
  std::size_t operator()(std::string_view) const { return 7; }
};

template <typename Table>
void ExpectFindsEveryNameAndNoOther(int count) {
  const std::vector<std::string> names = ObjectNames(count);
  // Half added one by one, half indexed at once.
  std::vector<typename Table::Entry> entries;
  for (int i = 0; i < count / 2; ++i) entries.push_back({names[i], i});
  Table table(std::move(entries));
  for (int i = count / 2; i < count; ++i) table.Add(names[i], i);

  for (int i = 0; i < count; ++i) {
    const int* found = table.Find(names[i]);
    ASSERT_NE(found, nullptr) << names[i];
    EXPECT_EQ(*found, i);
  }
  for (const std::string_view missing :
       {"", "src/module_99999.o", "src/module_1.O", "src/module_1"}) {
    EXPECT_EQ(table.Find(missing), nullptr) << missing;
  }
  EXPECT_EQ(Table{}.Find("src/module_1.o"), nullptr);
}

TEST(NameTableTest, FindsEveryNameAddedAndNoOther) {
  ExpectFindsEveryNameAndNoOther<NameTable<int>>(10000);
}

TEST(NameTableTest, FindsEveryNameWhenAllHashesCollide) {
  ExpectFindsEveryNameAndNoOther<NameTable<int, SameHashForAll>>(200);
}

// Every other name removed, in an order unlike the order of adding, then
// some added again: what remains is found, what was removed is not.
template <typename Table>
void ExpectRemovesNamesAndFindsTheRest(int count) {
  const std::vector<std::string> names = ObjectNames(count);
  Table table;
  for (int i = 0; i < count; ++i) table.Add(names[i], i);
  for (int i = count - 1; i >= 0; --i) {
    if (i % 2 == 1) {
      EXPECT_TRUE(table.Remove(names[i])) << names[i];
    }
  }
  EXPECT_FALSE(table.Remove(names[1]));
  EXPECT_FALSE(table.Remove("never.o"));
  for (int i = 1; i < count; i += 4) table.Add(names[i], -i);

  EXPECT_EQ(table.entries().size(), static_cast<std::size_t>(count / 2 + (count + 2) / 4));
  for (int i = 0; i < count; ++i) {
    const int* found = table.Find(names[i]);
    if (i % 2 == 0) {
      ASSERT_NE(found, nullptr) << names[i];
      EXPECT_EQ(*found, i);
    } else if (i % 4 == 1) {
      ASSERT_NE(found, nullptr) << names[i];
      EXPECT_EQ(*found, -i);
    } else {
      EXPECT_EQ(found, nullptr) << names[i];
    }
  }
}

TEST(NameTableTest, RemovesNamesAndFindsTheRest) {
  ExpectRemovesNamesAndFindsTheRest<NameTable<int>>(10000);
  ExpectRemovesNamesAndFindsTheRest<NameTable<int, SameHashForAll>>(200);
  NameTable<int> empty;
  EXPECT_FALSE(empty.Remove("a.o"));
}

TEST(NameTableTest, FindsARecordToChangeInPlace) {
  NameTable<int> table;
  table.Add("a.o", 1);
  *table.Find("a.o") = 2;
  EXPECT_EQ(*table.Find("a.o"), 2);
}

TEST(NameTableTest, EqualWithTheSameRecordsInAnyOrder) {
  const std::vector<std::string> names = ObjectNames(100);
  NameTable<int> forward;
  NameTable<int> backward;
  for (int i = 0; i < 100; ++i) forward.Add(names[i], i);
  for (int i = 99; i >= 0; --i) backward.Add(names[i], i);
  EXPECT_TRUE(forward == backward);

  NameTable<int> other_record = forward;
  *other_record.Find(names[50]) = -1;
  EXPECT_FALSE(forward == other_record);

  NameTable<int> one_more = forward;
  one_more.Add("extra.o", 0);
  EXPECT_FALSE(forward == one_more);
  EXPECT_FALSE(one_more == forward);
}

}  // namespace
}  // namespace velm
