#include "host/HostEnvironment.h"

#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/xml/TF_XML.h"

namespace Zelto {

HostEnvironment::HostEnvironment() {
    TF_XML::Init();
    tffs_startup(nullptr);
}

HostEnvironment::~HostEnvironment() {
    tffs_shutdown();
    TF_XML::Exit();
}

}  // namespace Zelto
