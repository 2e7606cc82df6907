#include "host/HostEnvironment.h"

#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/text/lists/ParameterListFactory.h"

namespace Zelto {

HostEnvironment::HostEnvironment() {
    TF_XML::Init();
    tffs_startup(nullptr);
    mXML = std::make_unique<TF_XML>();
    ParameterListFactory::SetXMLSupport(mXML.get());
}

HostEnvironment::~HostEnvironment() {
    ParameterListFactory::SetXMLSupport(nullptr);
    mXML.reset();
    tffs_shutdown();
    TF_XML::Exit();
}

}  // namespace Zelto
