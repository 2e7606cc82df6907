/*
 * Keeps one XML support pointer and one source text for the whole process, and makes record
 * transfers on request.
 */
#include "engine/xml/transfer/DataServicesBase.h"

#include "engine/template/DataTransferRecords.h"

namespace Zelto {

namespace {

struct DataServices {
    TF_XML* xml = nullptr;
    unistring source;
};

DataServices& GetServices() {
    // Constructed on first use, so it is ready however early a setter runs; until one does, the
    // pointer is null and the text empty.
    static DataServices services;
    return services;
}

}  // namespace

void DataServicesBase::SetSource(const unistring& source) { GetServices().source = source; }

const unistring& DataServicesBase::GetSource() { return GetServices().source; }

void DataServicesBase::SetXMLSupport(TF_XML* xml) { GetServices().xml = xml; }

TF_XML* DataServicesBase::GetXMLSupport() { return GetServices().xml; }

std::unique_ptr<DataTransferBase> DataServicesBase::CREATE(uint32_t type, const HBAbstractKey* memberKey) {
    // Only the member key is handed over here.
    if (type != kDataTransferType_Records) return nullptr;
    auto transfer = std::make_unique<DataTransferRecords>();
    transfer->SetCatalogMemberKey(memberKey);
    return transfer;
}

}  // namespace Zelto
