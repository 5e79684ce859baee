#pragma once

#include <filesystem>

// Where Corvane keeps its files, all under $HOME (tests point HOME at a temporary folder).
namespace corvane::core::paths {

std::filesystem::path home();
// $HOME/Library/Application Support/Corvane
std::filesystem::path dataFolder();
// $HOME/Library/Logs/Corvane
std::filesystem::path logFolder();

} // namespace corvane::core::paths
