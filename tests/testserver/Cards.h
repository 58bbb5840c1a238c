// Cards for the test server's tests, written as text ("Ah Kd 7c"): the evaluator's, the table's
// and the ledger's tests fix their hands this way.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HandEvaluator.h"

namespace rarov::testserver::testcards {

inline std::vector<int> cards(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    for (std::string c; in >> c;) {
        const auto code = card::parse(c);
        EXPECT_TRUE(code) << c;
        if (code) out.push_back(*code);
    }
    return out;
}

}  // namespace rarov::testserver::testcards
