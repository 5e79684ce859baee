#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A home folder of its own for one benchmark, so that the files the engine writes go nowhere that matters.
struct BenchHome {
    BenchHome() {
        char pattern[] = "/tmp/corvane-engine-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        ::setenv("HOME", folder.c_str(), 1);
    }
    ~BenchHome() { std::filesystem::remove_all(folder); }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    std::string folder;
};
