// Two measures taken side by side: rounds alternate between them (which one
// goes first alternates too), so that a loaded or throttled machine weighs on
// both alike, and the figure reported is the median of the per-round ratios.
#ifndef TESSARAN_BENCH_SESSION_PAIRED_ROUNDS_H
#define TESSARAN_BENCH_SESSION_PAIRED_ROUNDS_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace paired_rounds {

// Rounds to run: --rounds=N on the command line, else the benchmark's own
// default; --quick runs one short round (CI runs every benchmark once so that
// none rots).
struct Options {
  int rounds = 1;
  bool quick = false;
  bool firstOnly = false;  // --first: only the first measure, to profile it
};

inline Options ParseOptions(int argc, char** argv, int defaultRounds) {
  Options options;
  options.rounds = defaultRounds;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) options.rounds = std::max(1, std::atoi(argv[i] + 9));
    if (std::strcmp(argv[i], "--quick") == 0) options.quick = true;
    if (std::strcmp(argv[i], "--first") == 0) options.firstOnly = true;
  }
  if (options.quick) options.rounds = 1;
  return options;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Seconds one call of `work` takes.
inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Pair {
  std::vector<double> a, b, ratio;  // per round: seconds of a, of b, a / b
};

// Runs `a` and `b` once per round each, alternating, after one unmeasured
// warm-up of both.
inline Pair Run(int rounds, const std::function<void()>& a, const std::function<void()>& b) {
  a();
  b();
  Pair pair;
  for (int round = 0; round < rounds; ++round) {
    double ta = 0, tb = 0;
    if (round % 2 == 0) {
      ta = Seconds(a);
      tb = Seconds(b);
    } else {
      tb = Seconds(b);
      ta = Seconds(a);
    }
    pair.a.push_back(ta);
    pair.b.push_back(tb);
    pair.ratio.push_back(ta / tb);
  }
  return pair;
}

// One line: the medians of both per unit of work and the median ratio.
inline void Print(const std::string& what, const std::string& nameA, const std::string& nameB, const Pair& pair,
                  double unitsPerCall, const char* unit) {
  const double scale = unit[0] == 'n' ? 1e9 : (unit[0] == 'u' ? 1e6 : 1e3);
  std::printf("%-34s %-28s %10.1f %s  %-28s %10.1f %s  ratio %.3f (min %.3f max %.3f, %zu rounds)\n", what.c_str(),
              nameA.c_str(), Median(pair.a) * scale / unitsPerCall, unit, nameB.c_str(),
              Median(pair.b) * scale / unitsPerCall, unit, Median(pair.ratio),
              *std::min_element(pair.ratio.begin(), pair.ratio.end()),
              *std::max_element(pair.ratio.begin(), pair.ratio.end()), pair.ratio.size());
  std::fflush(stdout);
}

}  // namespace paired_rounds

#endif  // TESSARAN_BENCH_SESSION_PAIRED_ROUNDS_H
