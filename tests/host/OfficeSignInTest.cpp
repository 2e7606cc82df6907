#include <gtest/gtest.h>

#include "basekit/crypto/HashDigest.h"
#include "support/engine/OfficeSolution.h"

namespace Zelto::Test {
namespace {

/// The error of signing in to the office, and the iterations of key derivation that it cost.
std::pair<Error, uint64_t> SignIn(ScriptRunner& office, const DBAuthenticationInfo& credentials) {
    const uint64_t before = HashDigest::GetIterationsDerived();
    const Error error = office.TryReopen(credentials);
    return {error, HashDigest::GetIterationsDerived() - before};
}

// The time that a refusal takes is the time of its key derivation: one that did less work for a name that is no
// account would tell which names are.
TEST(OfficeSignInTest, ARefusalCostsTheSameWhetherOrNotTheAccountExists) {
    ScriptRunner office;
    FurnishOffice(office);
    const auto [wrong, cost] = SignIn(office, {u"Clerk", u"guess"});
    EXPECT_EQ(wrong, Error::kInvalidAccountOrPassword);
    EXPECT_GT(cost, 0u);
    const DBAuthenticationInfo refused[] = {
        {u"Nobody", u"guess"},     // no such account
        {u"Leaver", u"guess"},     // a disabled one
        {u"Auditor", u"guess"},    // another set's
        {u"Clerkx", u"clerk-pw"},  // a name near one, with its password
    };
    for (const DBAuthenticationInfo& credentials : refused) {
        EXPECT_EQ(SignIn(office, credentials), std::pair(wrong, cost)) << credentials.GetUserName();
    }
    // The right password still signs in.
    EXPECT_EQ(SignIn(office, {u"Clerk", u"clerk-pw"}).first, Error::kNone);
}

}  // namespace
}  // namespace Zelto::Test
