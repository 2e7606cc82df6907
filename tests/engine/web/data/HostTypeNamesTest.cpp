// A host that includes the data service's headers keeps names such as `RecordData` or `HLSession` for its own types:
// the service's records and classes live in the library's namespace. This file does not compile where they do not.

#include "engine/web/data/DummySession.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "engine/web/data/FieldValue.h"
#include "engine/web/data/HLFieldMetaData.h"
#include "engine/web/data/HLLayoutInfo.h"
#include "engine/web/data/HLPortalData.h"
#include "engine/web/data/HLResultSetSpec.h"
#include "engine/web/data/HLSavedCursorState.h"
#include "engine/web/data/HLSession.h"
#include "engine/web/data/HLTransactionMgr.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/RecordData.h"
#include "engine/web/data/client/HLClient.h"
#include "engine/web/data/json/XWBServiceImpl.h"
#include "engine/web/data/json/XWBSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The host's own types, of the same names as the service's.
struct FieldValue {
    std::string label;
};
struct RecordData {
    std::vector<FieldValue> values;
};
class HLSession {
public:
    int requests = 0;
};
class HLUtils {};
class HLClient {};
struct HLResultSetSpec {};
struct HLFieldMetaData {};
struct HLLayoutInfo {};
class XWBSession {};

namespace {

TEST(HostTypeNamesTest, AHostsOwnTypesStandBesideTheServicesRecords) {
    RecordData hostRecord{{FieldValue{"visit"}}};
    Zelto::RecordData record;
    Zelto::FieldValue value;
    value.setLongLongValue(12);
    record.fieldData.emplace_back(hostRecord.values.front().label, std::vector<Zelto::FieldValue>{value});

    ASSERT_EQ(record.fieldData.size(), 1u);
    EXPECT_EQ(record.fieldData.front().first, "visit");
    EXPECT_EQ(record.fieldData.front().second.front().getValueAsString(), "12");
    EXPECT_EQ(HLSession().requests, 0);
}

}  // namespace
