/*
 * Resolves a fixture name against the folder given at build time by CORVANE_TEST_FIXTURES.
 */
#include "support/StoredFileSupport.h"

namespace corvane::test {

std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(CORVANE_TEST_FIXTURES) / name;
}

} // namespace corvane::test
