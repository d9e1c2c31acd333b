#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orva::bench {

// Times several tasks round-robin, so that whatever else the machine does
// falls on all of them alike, and keeps the median of each.
class SideBySide {
public:
    void Add(std::string name, std::function<void()> task) { tasks_.push_back({std::move(name), std::move(task), {}}); }

    void Run(int rounds)
    {
        for (int round = 0; round < rounds; ++round)
            for (Task& task : tasks_) {
                const auto start = std::chrono::steady_clock::now();
                task.run();
                task.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
    }

    double Median(const std::string& name) const
    {
        for (const Task& task : tasks_)
            if (task.name == name) {
                std::vector<double> sorted = task.seconds;
                std::sort(sorted.begin(), sorted.end());
                return sorted[sorted.size() / 2];
            }
        return 0;
    }

private:
    struct Task {
        std::string name;
        std::function<void()> run;
        std::vector<double> seconds;
    };
    std::vector<Task> tasks_;
};

}  // namespace orva::bench
