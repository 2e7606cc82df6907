#pragma once

#include "engine/foundation/xml/TF_XML_Settings.h"

namespace Zelto {

/// The settings of the libxml2 parsers, which have no extended properties.
class TF_XML_Libxml_Settings final : public TF_XML_Settings {
public:
    void SetExtendedProperty(const unistring&, const unistring&) override {}
    bool GetExtendedProperty(const unistring&, unistring&) const override { return false; }
};

}  // namespace Zelto
