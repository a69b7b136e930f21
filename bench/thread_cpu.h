// The processor time of every thread of a process, read from /proc, for the
// benchmarks that must count what a display library's own threads spend
// beside the game's one.
#pragma once
#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct ThreadCpu {
  pid_t tid = 0;
  std::string name;
  double seconds = 0;  // on a processor since the thread began
};

// Nanoseconds from schedstat where the kernel keeps it; clock ticks from stat
// otherwise, which is coarser but always there.
inline double ThreadCpuSeconds(const std::string& taskFolder) {
  std::ifstream schedstat(taskFolder + "/schedstat");
  unsigned long long onCpu = 0;
  if (schedstat >> onCpu) return static_cast<double>(onCpu) / 1e9;
  std::ifstream stat(taskFolder + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long utime = 0, stime = 0;
  // After the name come the state (field 3) and, eleven fields on, utime and stime.
  std::sscanf(line.c_str() + close + 2, "%*c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &utime, &stime);
  return static_cast<double>(utime + stime) / 100.0;
}

inline std::vector<ThreadCpu> ReadThreadCpu(pid_t pid) {
  std::vector<ThreadCpu> threads;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (folder == nullptr) return threads;
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string task = tasks + "/" + entry->d_name;
    ThreadCpu thread;
    thread.tid = static_cast<pid_t>(std::stol(entry->d_name));
    std::ifstream comm(task + "/comm");
    std::getline(comm, thread.name);
    thread.seconds = ThreadCpuSeconds(task);
    threads.push_back(thread);
  }
  closedir(folder);
  return threads;
}

// What each group of threads spent between two readings: threads of one name
// but for a trailing number (a library's pool of workers) go together; the
// main thread is its own group.
struct ThreadGroup {
  std::string name;
  int threads = 0;
  double seconds = 0;
  double busiest = 0;  // the most any one of them spent
};

inline std::vector<ThreadGroup> SpentBetween(pid_t pid, const std::vector<ThreadCpu>& before,
                                             const std::vector<ThreadCpu>& after) {
  std::map<pid_t, double> start;
  for (const ThreadCpu& thread : before) start[thread.tid] = thread.seconds;
  std::map<std::string, ThreadGroup> groups;
  for (const ThreadCpu& thread : after) {
    std::string name = thread.tid == pid ? "main" : thread.name;
    if (thread.tid != pid) {
      while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '-' || name.back() == ':'))
        name.pop_back();
      if (name.empty()) name = "unnamed";
    }
    const double spent = thread.seconds - (start.count(thread.tid) != 0 ? start[thread.tid] : 0.0);
    ThreadGroup& group = groups[name];
    group.name = name;
    ++group.threads;
    group.seconds += spent;
    if (spent > group.busiest) group.busiest = spent;
  }
  std::vector<ThreadGroup> list;
  for (auto& entry : groups) list.push_back(entry.second);
  return list;
}
