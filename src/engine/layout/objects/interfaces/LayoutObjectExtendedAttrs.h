#pragma once

#include "engine/layout/objects/interfaces/ObjectInterfaces.h"

namespace Zelto {

class LayoutObject;

/// The base through which a kind of object offers its stored formats and its style.
class LayoutObjectExtendedAttrs : public IExtendedAttrs {
public:
    explicit LayoutObjectExtendedAttrs(LayoutObject& owner) : mOwner(owner) {}

    bool GetExtendedAttrs(TLayoutObjectAttrs& attrs) const override;
    void SetExtendedAttrs(TLayoutObjectAttrs& attrs) override;

private:
    LayoutObject& mOwner;
};

}  // namespace Zelto
