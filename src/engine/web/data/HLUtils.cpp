#include "engine/web/data/HLUtils.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLUtils::ConvertDBDataToUnistring(Zelto::DBDataType /*type*/, const Zelto::DBData& /*value*/,
                                                 Zelto::unistring& /*text*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::ConvertDBDataToUnistring");
}

void HLUtils::GetContainerDataFileName(const Zelto::DBBinaryData& /*data*/, Zelto::unistring& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetContainerDataFileName");
}

void HLUtils::BuildContainerDataFileName(Zelto::unistring& /*name*/, const Zelto::DBBinaryData& /*data*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::BuildContainerDataFileName");
}

Zelto::unistring HLUtils::GetBinaryDataExtension(const Zelto::DBBinaryData& /*data*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetBinaryDataExtension");
}

int HLUtils::GetMasterStreamIndex(const Zelto::DBBinaryData& /*data*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetMasterStreamIndex");
}

bool HLUtils::GetFileRefName(const Zelto::unistring& /*key*/, const Zelto::unistring& /*reference*/,
                             Zelto::unistring& /*value*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetFileRefName");
}

void HLUtils::SetUniversalPath(const Zelto::unistring& /*fileName*/, const Zelto::unistring& /*host*/,
                               Zelto::UniversalPath& /*path*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::SetUniversalPath");
}

void HLUtils::ConvertRecordIdStringToDbRowKey(const std::string& /*recordId*/, Zelto::HBAbstractKey& /*key*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::ConvertRecordIdStringToDbRowKey");
}

void HLUtils::SetDBRowKeyFromStdString(Zelto::HBAbstractKey& /*key*/, const std::string& /*recordId*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::SetDBRowKeyFromStdString");
}

void HLUtils::SetStdStringFromDBRowKey(std::string& /*recordId*/, const Zelto::HBAbstractKey& /*key*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::SetStdStringFromDBRowKey");
}

std::string HLUtils::DBFieldTypeToString(FieldType /*type*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::DBFieldTypeToString");
}

std::string HLUtils::DBDataTypeToString(Zelto::DBDataType /*type*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::DBDataTypeToString");
}

std::string HLUtils::TDisplayTypeToString(uint8_t /*displayType*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::TDisplayTypeToString");
}

Zelto::DBDataType HLUtils::StringToDBDataType(const std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::StringToDBDataType");
}

HLUtils::FieldType HLUtils::StringToDBFieldType(const std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::StringToDBFieldType");
}

void HLUtils::CheckForError(const DBError& /*error*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::CheckForError");
}

Zelto::DBError HLUtils::GetDBTableNameFromDBTableAliasKey(Zelto::TFFileUser& /*file*/,
                                                          const Zelto::HBAbstractKey& /*table*/,
                                                          std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetDBTableNameFromDBTableAliasKey");
}

std::string HLUtils::GenerateRandomHexString(int /*count*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GenerateRandomHexString");
}

std::string HLUtils::TrimString(const std::string& /*text*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::TrimString");
}

void HLUtils::DecodeFromHTML(Zelto::unistring& /*text*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::DecodeFromHTML");
}

Zelto::Directory HLUtils::GetXWBRootDirectory() {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetXWBRootDirectory");
}

Zelto::DBError HLUtils::GetUploadDir(const std::string& /*identifier*/, std::string& /*path*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetUploadDir");
}

Zelto::DBError HLUtils::convertToPublicZeltoErrror(const DBError& /*error*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::convertToPublicZeltoErrror");
}

std::string HLUtils::LookupInternalErrorString(int /*code*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::LookupInternalErrorString");
}

Zelto::unistring HLUtils::GetZeltoErrorStringFromError(const DBError& /*error*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetZeltoErrorStringFromError");
}

void HLUtils::GetPortalTableName(Zelto::TFFileUser* /*file*/, Zelto::PortalLayoutObject* /*portal*/,
                                 std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::GetPortalTableName");
}

bool HLUtils::DBFieldIsAutoEnter(const Zelto::DBField& /*field*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::DBFieldIsAutoEnter");
}

bool HLUtils::DBFieldIsStrictFourYear(const Zelto::DBField& /*field*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::DBFieldIsStrictFourYear");
}
