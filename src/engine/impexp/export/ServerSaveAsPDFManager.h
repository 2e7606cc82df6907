#pragma once

#include "engine/impexp/export/TFSaveAsPDFManager.h"

namespace Zelto {

/// For a program without a user: a request to open or to mail the file is passed over.
class ServerSaveAsPDFManager : public TFSaveAsPDFManager {
public:
    using TFSaveAsPDFManager::TFSaveAsPDFManager;

protected:
    DBError OpenAutomatically(const UniversalPath&, bool) override { return {}; }
    DBError CreateEmail(const unistring&, const unistring&, const unistring&, const unistring&, const unistring&,
                        const UniversalPath&, bool) override {
        return {};
    }
};

}  // namespace Zelto
