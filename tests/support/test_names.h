// Readable names for the cases of parameterised tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A description as a test name: letters and digits kept, every other run of characters one '_'.
std::string TestName(const std::string& description);

// A key in PC form as a test name: a letter or digit as itself, any other key by its name
// ("Space", "Enter", "Esc", "Up", "F1", ...).
std::string KeyTestName(const std::string& key);

// Names each case of an instantiation after the case's `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return TestName(info.param.name);
    }
};

// Names each key of an instantiation over keys.
struct KeyName {
    std::string operator()(const ::testing::TestParamInfo<std::string>& info) const {
        return KeyTestName(info.param);
    }
};

// Prints a case of a parameterised test by its `name` field, where GoogleTest shows the
// parameter (the test's listing, a failure). A case printed otherwise keeps a PrintTo of its own,
// which is chosen before this one.
template <typename Case>
requires requires(const Case& c, std::ostream& os) {
    os << c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The cases of a test file's anonymous namespace find it there too (by their namespace, as
// GoogleTest looks a PrintTo up).
namespace {
using ::PrintTo;
}  // namespace
