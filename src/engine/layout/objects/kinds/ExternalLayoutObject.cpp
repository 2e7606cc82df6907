/*
 * Keeps an external object's type, subtype and flags in its layout message, and its properties and
 * dependent fields in two records below its data node. The properties object reads and writes its
 * own record through the streams opened here, so their format stays unknown to this class.
 */
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"

#include "datacore/resource/DBResource.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "strings/style.h"

namespace Zelto {
namespace {

// The records below KExternalOptions.
constexpr HBInt16Key kDependentFieldsKey(0);
constexpr HBInt16Key kPropertiesKey(10);

}  // namespace

// The cast selects the constructor that takes the owner. A plain `*this` would also fit the base's
// copy constructor, and the call would be ambiguous.
ExternalLayoutObject::ExternalLayoutObject() : LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)) {}

unistring ExternalLayoutObject::GetTypeName() const {
    // Any type other than a chart gets the web viewer's name, including one that is not set yet.
    return Localized(mTypeID == QuadChar::kObjType_Chart ? StringId::kSubObjectChart : StringId::kSubObjectWebViewer);
}

std::unique_ptr<LayoutObject> ExternalLayoutObject::Create() const { return std::make_unique<ExternalLayoutObject>(); }

bool ExternalLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!LayoutObject::Serialize(message)) return false;
    TFLayoutPB::ExternalLayoutObject& stored = *message.mutable_externalobj();
    stored.set_type(mTypeID.AsUInt32());
    stored.set_subtype(mSubType);
    stored.set_flags(mExternalFlags);
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool ExternalLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!LayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::ExternalLayoutObject& stored = message.externalobj();
    if (stored.has_type()) mTypeID = QuadChar(stored.type());
    if (stored.has_subtype()) mSubType = static_cast<uint16_t>(stored.subtype());
    if (stored.has_flags()) mExternalFlags = static_cast<uint16_t>(stored.flags());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void ExternalLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<ExternalLayoutObject>();
    if (!original) return;
    mTypeID = original->mTypeID;
    mSubType = original->mSubType;
    mExternalFlags = original->mExternalFlags;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

void ExternalLayoutObject::SetExternalTypeID(QuadChar type) {
    mTypeID = type;
    // Must follow the assignment, as the style depends on the new type.
    RefreshStyleType();
}

bool ExternalLayoutObject::GetExternalProperties(ExternalObjProperties& properties) const {
    HBCharIStream in(GetDataNode(), KExternalOptions + kPropertiesKey);
    return properties.Read(in);
}

bool ExternalLayoutObject::SetExternalProperties(const ExternalObjProperties& properties) {
    HBCharOStream out(GetDataNode(), KExternalOptions + kPropertiesKey);
    // Marking the stream as failed before it is closed keeps a half-written record from replacing
    // the stored one. Close returns an error, hence the negation.
    if (!properties.Write(out)) out.SetFailed();
    return !out.Close();
}

bool ExternalLayoutObject::GetExternalDependentFieldSpecList(std::vector<DBFieldSpec>& fields) const {
    HBCharIStream in(GetDataNode(), KExternalOptions + kDependentFieldsKey);
    while (!in.AtEnd()) {
        DBFieldSpec field;
        field.Read(in);
        // Only a complete read is added. Fields read before the damage stay in the caller's list
        // even though the result is then false.
        if (in.IsGood()) fields.push_back(field);
    }
    return in.IsGood();
}

bool ExternalLayoutObject::SetExternalDependentFieldSpecList(const std::vector<DBFieldSpec>& fields) {
    HBCharOStream out(GetDataNode(), KExternalOptions + kDependentFieldsKey);
    for (const DBFieldSpec& field : fields) field.Write(out);
    // Close comes first so that it also runs for an empty list. The result is then false although
    // nothing failed, so false alone does not signal an error.
    return !out.Close() && !fields.empty();
}

}  // namespace Zelto
