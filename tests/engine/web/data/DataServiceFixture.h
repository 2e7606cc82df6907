#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/web/data/HLResultSetSpec.h"
#include "engine/web/data/HLTransactionMgr.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {

/// The small solution with its sample records, and a data service session whose window shows the customers. `spec`
/// names that layout and the session; `manager` works on the window's transaction.
class DataServiceTest : public testing::Test, public SessionFixture {
protected:
    DataServiceTest();
    ~DataServiceTest() override;

    /// The stored values of a field, as another session sees them: what was committed.
    Texts Committed(const DBFieldSpec& field);
    /// The id of the first record of the field's occurrence whose field has that text; empty when none has.
    std::string IdOf(const DBFieldSpec& field, const std::string& text);

    /// A data service session of another account, in a session of its own, on the customers.
    struct Client {
        TFFileUser* file = nullptr;
        TFWindowModel* window = nullptr;
        HLResultSetSpec spec;
        std::unique_ptr<HLTransactionMgr> manager;
    };
    Client& SignIn(const DBAuthenticationInfo& credentials);

    TFWindowModel* window = nullptr;
    HLResultSetSpec spec;
    std::unique_ptr<HLTransactionMgr> manager;

private:
    std::vector<std::unique_ptr<Client>> mClients;
};

}  // namespace Zelto::Test
