/*
 * Checks how the value of --http is parsed and how an Authorization header is compared with the
 * admin token. Both are called directly, without starting a server. The parameterised cases pair a
 * value with the expected host and port, or with nothing when it must be refused.
 */
#include <gtest/gtest.h>

#include "server/console/server_options.h"
#include "server/http/admin_requests.h"

namespace skarn::test {
namespace {

using server::ParseServerOptions;

struct HttpOptionCase {
    const char* value;
    std::optional<std::pair<std::string, uint16_t>> parsed;  // empty: refused
};

void PrintTo(const HttpOptionCase& c, std::ostream* out) {
    *out << '"' << c.value << '"';
}

class HttpOptionTest : public testing::TestWithParam<HttpOptionCase> {};

TEST_P(HttpOptionTest, TakesAnOptionalIPv4AddressAndAPort) {
    std::string error;
    const char* argv[] = {"Skarn_Server", "--http", GetParam().value};
    const auto options = ParseServerOptions(3, argv, error);
    // Compared first, because the branch below reads the expected pair only when options exist. A
    // refusal must name the option in its error text.
    ASSERT_EQ(options.has_value(), GetParam().parsed.has_value()) << error;
    if (options) {
        ASSERT_TRUE(options->http);
        EXPECT_EQ(options->http->host, GetParam().parsed->first);
        EXPECT_EQ(options->http->port, GetParam().parsed->second);
    } else {
        EXPECT_NE(error.find("--http"), std::string::npos);
    }
}

// A bare port binds to 127.0.0.1. Port 0 and 65535 are the accepted ends of the range and 65536 is
// one too many; a host name, a missing part or an address of three numbers is refused.
INSTANTIATE_TEST_SUITE_P(
    Values, HttpOptionTest,
    testing::Values(HttpOptionCase{"8080", std::pair<std::string, uint16_t>{"127.0.0.1", 8080}},
                    HttpOptionCase{"0", std::pair<std::string, uint16_t>{"127.0.0.1", 0}},
                    HttpOptionCase{"0.0.0.0:9100", std::pair<std::string, uint16_t>{"0.0.0.0", 9100}},
                    HttpOptionCase{"10.1.2.3:65535", std::pair<std::string, uint16_t>{"10.1.2.3", 65535}},
                    HttpOptionCase{"65536", {}}, HttpOptionCase{"", {}}, HttpOptionCase{"host:80", {}},
                    HttpOptionCase{"10.1.2.3:", {}}, HttpOptionCase{":80", {}},
                    HttpOptionCase{"10.1.2:80", {}}));

// Without the option, parsing succeeds and http stays empty; with the option but no value, parsing
// itself fails.
TEST(HttpOptionTest, OffUnlessGivenAndNeedsAValue) {
    std::string error;
    const char* none[] = {"Skarn_Server"};
    EXPECT_FALSE(ParseServerOptions(1, none, error)->http);
    const char* missing[] = {"Skarn_Server", "--http"};
    EXPECT_FALSE(ParseServerOptions(2, missing, error));
}

TEST(BearerTest, MatchesOnlyTheWholeTokenAfterTheScheme) {
    const std::string token = "0123456789abcdef";
    EXPECT_TRUE(server::BearerMatches("Bearer 0123456789abcdef", token));
    // Near misses: a character short, one too many, another letter case, no scheme, a second
    // space, another scheme.
    for (const char* header :
         {"", "Bearer ", "Bearer 0123456789abcde", "Bearer 0123456789abcdefg", "Bearer 0123456789abcdeF",
          "0123456789abcdef", "Bearer  0123456789abcdef", "Basic 0123456789abcdef"}) {
        EXPECT_FALSE(server::BearerMatches(header, token)) << header;
    }
    // An empty token matches nothing, not even a header that is equally empty after the scheme.
    EXPECT_FALSE(server::BearerMatches("Bearer ", ""));
}

}  // namespace
}  // namespace skarn::test
