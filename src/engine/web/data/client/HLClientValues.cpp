#include "basekit/text/unistring.h"
#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

void HLClient::GetFieldValues(Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/,
                              const Zelto::DBCursor& /*cursor*/, int16_t /*repetitions*/,
                              const Zelto::DBField& /*field*/, Zelto::DBFieldSpec& /*spec*/,
                              const std::string& /*name*/, HLFieldEntries& /*values*/, Zelto::DBData& /*buffer*/,
                              HLDataOutputMode /*mode*/, uint32_t /*dateFormats*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetFieldValues");
}

Zelto::unistring HLClient::GetFieldName(const Zelto::DBField& /*field*/, const Zelto::DBFieldSpec& /*spec*/,
                                        const Zelto::FieldLayoutObject* /*object*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetFieldName");
}
