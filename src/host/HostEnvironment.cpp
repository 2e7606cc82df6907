/*
 * Brings up the XML library and tffs, then lends one TF_XML to the parameter lists and to both
 * transfer services. The destructor first waits for the disk work, then undoes these steps in
 * reverse order.
 */
#include "host/HostEnvironment.h"

#include "basekit/io/DiskWork.h"
#include "basekit/process/ApplicationInfo.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/xml/transfer/DataServicesBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "host/HostClipboard.h"

namespace Zelto {

HostEnvironment::HostEnvironment() {
    TF_XML::Init();
    tffs_startup(nullptr);
    mXML = std::make_unique<TF_XML>();
    ParameterListFactory::SetXMLSupport(mXML.get());
    const unistring source = u"Tessaform " + ApplicationInfo::GetVersionString();
    // No pointer to it is kept here; the destructor ends it through DestroyClipboard.
    ObjectTransferServicesBase::AdoptClipboard(new HostClipboard);
    ObjectTransferServicesBase::SetXMLSupport(mXML.get());
    ObjectTransferServicesBase::SetSource(source);
    DataServicesBase::SetXMLSupport(mXML.get());
    DataServicesBase::SetSource(source);
}

HostEnvironment::~HostEnvironment() {
    // What the sessions left for the disk, such as the removal of a large staging folder, is done before the process
    // may end.
    DiskWork::WaitUntilIdle();
    DataServicesBase::SetXMLSupport(nullptr);
    ObjectTransferServicesBase::SetXMLSupport(nullptr);
    ObjectTransferServicesBase::DestroyClipboard();
    ParameterListFactory::SetXMLSupport(nullptr);
    // Reset by hand: left to the member's own destruction, it would go only after TF_XML::Exit had
    // run.
    mXML.reset();
    tffs_shutdown();
    TF_XML::Exit();
}

}  // namespace Zelto
