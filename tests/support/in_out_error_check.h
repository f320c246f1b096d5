#pragma once

// The check "this call raises EInOutError with code N and message M", for
// EXPECT_TRUE and ASSERT_TRUE:
//
//   EXPECT_TRUE(RaisesInOutError([&] { rq::SendBeep(name); }, 3, "Invalid filename"));

#include <exception>
#include <string>

#include <gtest/gtest.h>

#include "port/in_out_error.h"

namespace rq::test {

template <typename Call>
::testing::AssertionResult RaisesInOutError(Call&& call, int code, const std::string& message)
{
    const auto expected = [&] { return "EInOutError " + std::to_string(code) + " \"" + message + '"'; };
    try {
        call();
    } catch (const EInOutError& error) {
        // what() is the text the error box shows.
        if (error.ErrorCode() == code && error.Message() == message && error.what() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised EInOutError " << error.ErrorCode() << " \"" << error.what()
                                             << "\", not " << expected();
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "raised \"" << error.what() << "\", not " << expected();
    }
    return ::testing::AssertionFailure() << "raised nothing, not " << expected();
}

}  // namespace rq::test
