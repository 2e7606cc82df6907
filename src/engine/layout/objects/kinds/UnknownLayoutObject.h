#pragma once

#include <memory>

#include "engine/layout/objects/ContainerLayoutObject.h"

namespace Zelto {

/// Stands in for an object of an unknown kind or a newer version. It can be moved, styled and copied like any
/// container, and writes the rest of its stored message back as it was read.
class UnknownLayoutObject : public ContainerLayoutObject {
public:
    bool IsUnknownType() const override { return true; }
    unistring GetTypeName() const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    /// The kind that the stored message names; kNone without one.
    LayoutObjectType GetStoredType() const;

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    std::shared_ptr<const TFLayoutPB::LayoutObject> mStoredMessage;
};

}  // namespace Zelto
