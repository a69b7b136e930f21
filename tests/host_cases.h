// The table of host cases (host_cases.tsv) as the test programs read it, and
// the one way every host's tests run a row: the host's posing of it, or the
// reason the host cannot pose it.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host_cases_table.h"

struct HostCase {
  std::string name;
  std::string promise;
  std::string expected;
};

// How GoogleTest prints a row: by its name.
inline void PrintTo(const HostCase& row, std::ostream* out) { *out << row.name; }

inline std::vector<HostCase> HostCases() {
  std::vector<HostCase> rows;
  std::istringstream text(kHostCasesText);
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('\t'), second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    rows.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return rows;
}

// The test's name is the row's.
inline std::string HostCaseName(const testing::TestParamInfo<HostCase>& info) { return info.param.name; }

// Runs the host's posing of the row (a member of the host's fixture), or skips
// it with the host's reason; a row with neither fails, as does a posing or a
// reason for a row the table does not have.
template <typename Fixture>
void PoseHostCase(Fixture* fixture, const HostCase& row, const std::map<std::string, void (Fixture::*)()>& posings,
                  const std::map<std::string, std::string>& cannot) {
  for (const auto& named : posings) EXPECT_FALSE(cannot.count(named.first)) << named.first << " is both posed and not";
  std::vector<std::string> names;
  for (const HostCase& each : HostCases()) names.push_back(each.name);
  auto isRow = [&](const std::string& name) {
    for (const std::string& n : names)
      if (n == name) return true;
    return false;
  };
  for (const auto& named : posings) EXPECT_TRUE(isRow(named.first)) << named.first << " is no row of the table";
  for (const auto& named : cannot) EXPECT_TRUE(isRow(named.first)) << named.first << " is no row of the table";
  SCOPED_TRACE("promise: " + row.promise + "; expected: " + row.expected);
  const auto why = cannot.find(row.name);
  if (why != cannot.end()) GTEST_SKIP() << "this host cannot pose it: " << why->second;
  const auto posing = posings.find(row.name);
  ASSERT_NE(posing, posings.end()) << row.name << " has no posing on this host and no reason why not";
  (fixture->*(posing->second))();
}
