#pragma once

#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class DBBinaryData;
class DBFileUser;

/// A source of an add-on's properties for its package: the information values and images by property name. This
/// interface itself knows none of them; `AddonTemplateMetadata` reads them from a file.
class IXMLTemplateMetadata {
public:
    virtual ~IXMLTemplateMetadata() = default;

    virtual unistring GetValue(const unistring& /*property*/) { return {}; }
    virtual unistring GetLocalizedValue(const unistring& /*property*/, unsigned /*languageIndex*/) { return {}; }
    /// False, with `image` empty, when there is no such image.
    virtual bool GetImageValue(const unistring& /*property*/, DBBinaryData& /*image*/) { return false; }

    DBFileUser* mFile = nullptr;
    /// 0 when the source is usable.
    Error mError;
    std::vector<unistring> mUnused;
};

}  // namespace Zelto
