/*
 * Keeps the whole message that an object was read from and uses it as the base when writing, so
 * that parts which the container code doesn't know survive. Reading sets the message, copying
 * shares it, and an object that was never read is written as a plain container.
 */
#include "engine/layout/objects/kinds/UnknownLayoutObject.h"

#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/style/store/ObjectStyle.h"
#include "strings/common.h"

namespace Zelto {

unistring UnknownLayoutObject::GetTypeName() const { return Localized(StringId::kMissingItem); }

std::unique_ptr<LayoutObject> UnknownLayoutObject::Create() const { return std::make_unique<UnknownLayoutObject>(); }

LayoutObjectType UnknownLayoutObject::GetStoredType() const {
    return static_cast<LayoutObjectType>(mStoredMessage ? mStoredMessage->type() : 0);
}

bool UnknownLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!mStoredMessage) return ContainerLayoutObject::Serialize(message);
    // The stored message must go in first: the container then writes its current values over it,
    // and the type is put back afterwards.
    message = *mStoredMessage;
    const bool written = ContainerLayoutObject::Serialize(message);
    message.set_type(mStoredMessage->type());
    // A new kind of object is likely to have a new type of style as well.
    if (&GetStyle().GetObjectType() == &TFStyle::kUnknown && mStoredMessage->style().has_objecttypeid()) {
        message.mutable_style()->set_objecttypeid(mStoredMessage->style().objecttypeid());
    }
    return written;
}

bool UnknownLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    mStoredMessage = std::make_shared<TFLayoutPB::LayoutObject>(message);
    return true;
}

void UnknownLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    const auto* original = source.As<UnknownLayoutObject>();
    // Both objects can share the message, because it is const. A source without one leaves the
    // current message in place.
    if (original && original->mStoredMessage) mStoredMessage = original->mStoredMessage;
    ContainerLayoutObject::CopyImpl(source, context);
}

}  // namespace Zelto
